// The script dump of a checked script and of a script derived from it, kept
// as golden text beside the tests (ENGINE_UPDATE_GOLDEN=1 rewrites it).

#include "engine/script/support/CheckSupport.h"
#include "engine/script/support/Golden.h"
#include "engine/script/support/ScriptAsm.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/ScriptDumper.h"
#include "engine/script/classes/When.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// A gadget with one automatic property of each literal kind; they arrive as
// messages or are queried, so the offsets the dump prints do not follow the
// host's layout of the class.
class eLamp : public Gadget
{
    E_TYPE(eLamp)
    E_HANDLER(eLamp)
};

int eLamp::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        em->enumAutoBProp3("lit", Property::OFFSET_MESSAGE, false);
        em->enumAutoFProp3("level", Property::OFFSET_MESSAGE, 0.0f);
        em->enumAutoIProp3("bulbs", Property::OFFSET_QUERIED, 1);
        em->enumAutoCProp3("tint", Property::OFFSET_QUERIED, 0);
        em->enumAutoSProp3("label", Property::OFFSET_MESSAGE, "");
        em->enumEvent("flicker", nullptr);
    }
    return Gadget::handler(self, msg);
}

E_TYPE_IMPL(eLamp, Gadget, 0xFFFFFFF1u, TYPE_CLASS, &eLamp::handler, nullptr, 0)

Fnct* code(std::vector<eRef<Fnct>>& keep, const char* name, const ScriptAsm& a)
{
    Fnct* f = new Fnct(name, stdExtType(T_VOID));
    keep.push_back(eRef<Fnct>(f));
    f->setData(a.b.data(), int(a.b.size()));
    return f;
}

const char* const baseSource = "actor Base {\n"
                               "  int _hits\n"
                               "  float _speed\n"
                               "  gadget eLamp lamp (\n"
                               "    lit = 1\n"
                               "    level = _speed\n"
                               "    label = \"on\"\n"
                               "  )\n"
                               "  node eGroup body(\"body\")\n"
                               "  int count() { return _hits }\n"
                               "  default state idle {\n"
                               "    gadget eLamp spare\n"
                               "    gadget eLamp second\n"
                               "    prop spare.level = 2.5\n"
                               "    prop spare.bulbs = 3\n"
                               "    when lamp.flicker() {}\n"
                               "    state inner {}\n"
                               "    default state resting {}\n"
                               "  }\n"
                               "  terminal state walk {\n"
                               "    void step(int n, float d) {}\n"
                               "  }\n"
                               "}\n";
} // namespace

TEST(ScriptDump, NestedTreeWithInheritedDeclarations)
{
    CheckedScript base(baseSource, 2, "Base");
    ASSERT_EQ(base.messages, Messages{});

    // The derived script starts as a copy; its idle state declares a gadget
    // of its own and both get code to list.
    eCloner cloner;
    eRef<Script> derived(static_cast<Script*>(cloner.cloneObject(base.script)));
    derived->name = "Derived";
    State* idle = derived->getChild("idle");
    State* walk = derived->getChild("walk");
    ASSERT_TRUE(idle && walk);
    idle->gadgets.add(GadgetDesc("extra", &eLamp::_TypeInfo, derived->gadgetCount++));
    idle->shiftTargets.add(ShiftTarget{(unsigned short)walk->index, (unsigned short)derived->index});
    std::vector<eRef<Fnct>> keep;
    ScriptAsm enter;
    enter.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0).op(E_OP_PUSH_I1).op(E_OP_IADD).toField(0);
    enter.op(E_OP_SHIFT1).x(0).p(2).op(E_OP_END);
    idle->standardFunctions[FN_ENTER] = code(keep, "<enter>", enter);
    ScriptAsm inl;
    inl.op(E_OP_YIELD).op(E_OP_END);
    walk->standardFunctions[FN_STATECODE] = code(keep, "<statecode>", inl);
    walk->animName = "trot";
    walk->animTrack = 2;

    std::ostringstream os;
    dumpScript(derived, os);
    EXPECT_EQ(os.str(), goldenText("script_dump.txt", os.str()));

    // The script's own dump is the same text from its indentation on.
    std::ostringstream viaScript;
    derived->dump(nullptr, viaScript, 0);
    EXPECT_EQ(viaScript.str(), os.str());
}

TEST(ScriptDump, BareStatePrintsItsHeaderAndBraces)
{
    CheckedScript s("actor E {\n  default state s {}\n}\n", 2, "E");
    std::ostringstream os;
    dumpScript(s.script, os);
    // The root holds only the implicit gadgets; the state holds nothing.
    EXPECT_EQ(os.str(), "actor E level=0, index=0 // -- E, 1 child(ren)\n{\n"
                        "    /* 2 gadget(s) */\n    #1: [Anim]: anim\n    #2: [Timer]: timer\n"
                        "    default state s level=1, index=1 // -- E::s\n    {\n    }\n"
                        "}\nScript has 0 field(s)\n           0 initial(s)\n");
}

TEST(ScriptDump, FieldDescriptions)
{
    CheckedScript s("actor F {\n  int _a\n  float _b\n}\n", 1, "F");
    ScriptDumper d(s.script, std::cout);
    eRef<Property> p(new Property(short(Script::addString("x"))));
    p->setField(PTYPE_FLOAT, s.script->fields[1].firstCell);
    EXPECT_EQ(d.getFieldDesc('f', p), eString("field f#1 (_b)"));
    p->setField(PTYPE_FLOAT, 7);
    EXPECT_EQ(d.getFieldDesc('f', p), eString());
    EXPECT_EQ(d.getFullName(), eString());
}
