// Session begin, restart, launch and end carried to gadgets and node
// references, the listeners gadget classes declare, and the XML
// configuration of a script's editable gadget properties.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Gadget.h"
#include "engine/core/Msg.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/NotifyComponentsAction.h"
#include "engine/script/classes/Property.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/classes/ScriptConfig.h"

#include <cstddef>
#include <string>

namespace
{
std::string g_log;

// Declares automatic properties at real member offsets (offsets 0 and 1
// are the message and queried sentinels), two editable ones, a string and
// a listener of "ping" messages.
class SessionGadget : public Gadget
{
    E_TYPE(SessionGadget)
    E_HANDLER(SessionGadget)
public:
    void begin(Actor* a, State* s) override
    {
        Gadget::begin(a, s);
        g_log += "begin " + std::string(name.c_str()) + "@" + s->name.c_str() + ";";
    }
    void end(Actor* a, State* s) override
    {
        g_log += "end " + std::string(name.c_str()) + ";";
        Gadget::end(a, s);
    }
    void restart() override { g_log += "restart " + std::string(name.c_str()) + ";"; }
    void launch() override { g_log += "launch " + std::string(name.c_str()) + ";"; }
    int postAutomateEditableProps() override
    {
        ++automated;
        return 0;
    }
    static int onPing(eObject* o, eMsg*)
    {
        ++static_cast<SessionGadget*>(o)->pings;
        return -1;
    }

    float limit = 0.0f;
    int count = 0;
    bool on = false;
    bool off = true;
    unsigned int tint = 0;
    eString label;
    int untouched = 7;
    int automated = 0;
    int pings = 0;
};

int SessionGadget::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("label", int(offsetof(SessionGadget, label)), "fresh");
        e->enumAutoIProp3("untouched", Property::OFFSET_QUERIED, 99);
        e->beginEditableProps();
        e->enumAutoFProp3("limit", int(offsetof(SessionGadget, limit)), 1.5f);
        e->enumAutoIProp3("count", int(offsetof(SessionGadget, count)), 4);
        e->enumAutoBProp3("on", int(offsetof(SessionGadget, on)), false);
        e->enumAutoBProp3("off", int(offsetof(SessionGadget, off)), true);
        e->enumAutoCProp3("tint", int(offsetof(SessionGadget, tint)), 0x11223344u);
        e->endEditableProps();
        e->enumListener3("ping", &SessionGadget::onPing, nullptr);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

GadgetDesc desc(const char* n, int slot) { return GadgetDesc(eString(n), &SessionGadget::_TypeInfo, slot); }

// Base: root declares "t" (slot 0). Derived: root overrides the base root
// and declares "u" (slot 1); a sub-state "inner" declares "v" (slot 2).
struct Scripts
{
    eRef<Script> base, derived;
    eRef<State> inner;
    Scripts()
    {
        base = new Script();
        base->name = "Base";
        base->gadgets.add(desc("t", 0));
        base->gadgetCount = 1;
        derived = new Script();
        derived->name = "Derived";
        derived->superScript = base;
        derived->inherited = base.get();
        derived->gadgets.add(desc("u", 1));
        inner = new State();
        inner->name = "inner";
        inner->depth = 1;
        inner->index = 1;
        inner->ownerIndex = 0;
        inner->gadgets.add(desc("v", 2));
        derived->addChild(inner);
        derived->registerState(inner);
        derived->gadgetCount = 3;
    }
};

SessionGadget* gadget(Actor* a, int slot) { return static_cast<SessionGadget*>(a->gadgets[slot].get()); }
} // namespace

E_TYPE_IMPL(SessionGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, SessionGadget::handler, nullptr, 0)

TEST(Session, NotifiesGadgetsInOrderAndResetsAutomaticMembers)
{
    Scripts sc;
    eRef<Actor> a(new Actor());
    a->setName("horse");
    a->setScript(sc.derived);
    SessionGadget* t = gadget(a, 0);
    t->label = "stale";
    t->limit = 9.0f;
    t->untouched = 5;

    g_log.clear();
    a->begin();
    // The base root's gadget is begun first, with the derived root as its
    // state; the sub-state's gadget follows.
    EXPECT_EQ(g_log, "begin t@Derived;begin u@Derived;begin v@inner;");
    EXPECT_EQ(t->label, "fresh");
    EXPECT_EQ(t->limit, 1.5f);
    EXPECT_EQ(t->count, 4);
    EXPECT_EQ(t->tint, 0x11223344u);
    EXPECT_EQ(t->untouched, 5); // offset 1: queried, never reset
    EXPECT_EQ(t->getActor(), a.get());
    EXPECT_NE(t->getObjectIndex(), unsigned(eRefCounter::INDEX_MASK));
    // Begin leaves the root alone on the active path.
    EXPECT_EQ(a->activeStateCount, 1);

    // Each gadget installed its listener once; a listener answering -1
    // passes the message on.
    EXPECT_EQ(a->listeners.length(), 3);
    eMsg ping("ping");
    a->vhandler(&ping);
    EXPECT_EQ(t->pings, 1);
    EXPECT_EQ(gadget(a, 2)->pings, 1);

    g_log.clear();
    a->restart(a->getAnimate());
    EXPECT_EQ(g_log, "restart t;restart u;restart v;");

    // A second session resets members a previous one changed.
    g_log.clear();
    a->end();
    EXPECT_EQ(g_log, "end t;end u;end v;");
    EXPECT_EQ(a->activeStateCount, 0);
    EXPECT_EQ(t->getActor(), nullptr);
    EXPECT_EQ(t->getObjectIndex(), unsigned(eRefCounter::INDEX_MASK));
    EXPECT_EQ(a->listeners.length(), 0); // not installed twice by the next begin
    t->limit = 8.0f;
    a->begin();
    EXPECT_EQ(t->limit, 1.5f);
    EXPECT_EQ(a->listeners.length(), 3);
    a->end();
}

TEST(Session, LinksNodeReferencesAtBeginAndReleasesThemAtEnd)
{
    eRef<eScene> scene(new eScene());
    eRef<Script> s(new Script());
    s->name = "Rider";
    s->nodePaths.add(eString("saddle"));
    s->nodePaths.add(eString("*/stirrup*"));
    s->nodes.add(eRef<NodeDesc>(new NodeDesc(eString("saddle"), &eGroup::_TypeInfo, 0, nullptr, false, 0)));
    s->nodes.add(eRef<NodeDesc>(new NodeDesc(eString("stirrups"), &eGroup::_TypeInfo, 1, nullptr, false, 1)));
    eRef<Actor> a(new Actor());
    a->setName("rider");
    a->setScript(s);
    scene->attachChild(a, -1);
    eGroup* saddle = new eGroup(eString("saddle"), a);
    new eGroup(eString("stirrupR"), saddle);
    new eGroup(eString("stirrupL"), saddle);

    a->begin();
    EXPECT_EQ(a->nodes[0], saddle);
    TRefArray* both = reinterpret_cast<TRefArray*>(a->nodes[1]);
    ASSERT_NE(both, nullptr);
    ASSERT_EQ(both->length(), 2);
    EXPECT_EQ(static_cast<eNode*>(both->get(0))->name, "stirrupL");
    both->addRef(); // watch the array outlive the actor's reference
    a->end();
    EXPECT_EQ(a->nodes[0], nullptr);
    EXPECT_EQ(a->nodes[1], nullptr);
    EXPECT_EQ(both->getRefCount(), 1);
    both->release();
    scene->detachChild(a);
}

TEST(ScriptConfig, ReadsTheFileAndWritesOnlyItsValues)
{
    Scripts sc;
    sc.base->sourceName = "cfg\\actor.def";
    eRef<ScriptConfig> cfg(new ScriptConfig(sc.base));
    sc.derived->scriptConfig = cfg;
    cfg->buildDefaultConfig(sc.derived);
    ASSERT_EQ(cfg->gadgetConfigs.length(), 3);
    ASSERT_NE(cfg->getGadgetConfig(0), nullptr);
    EXPECT_EQ(cfg->getGadgetConfig(0)->properties.length(), 5); // the editable ones only
    EXPECT_EQ(ScriptConfig::getScriptConfigName(sc.base), "cfg\\actor.xml");

    // "t" lives in the base script: found through the extends chain. The
    // later element overrides the earlier one; "ghost" names no gadget.
    std::string xml = "<ScriptConfig><GadgetConfig _name=\"t\" limit=\"2\"/><!-- note -->"
                      "<GadgetConfig _name=\"t\" limit=\"12.9\" count=\"-3.7\" on=\"TRUE\" off=\"1\""
                      " tint=\"4294967295\" label=\"x\"/><GadgetConfig _name=\"ghost\" limit=\"1\"/></ScriptConfig>";
    cfg->loadXml(sc.derived, "cfg\\actor.xml", xml.data(), unsigned(xml.size()));
    GadgetConfig* t = cfg->getGadgetConfig(0);
    EXPECT_EQ(t->properties[0]->value, [] {
        float f = 12.9f;
        unsigned u;
        std::memcpy(&u, &f, 4);
        return u;
    }());
    EXPECT_EQ(int(t->properties[1]->value), -3);
    EXPECT_EQ(t->properties[2]->value, 1u);
    EXPECT_EQ(t->properties[3]->value, 0u);
    EXPECT_EQ(t->properties[4]->value, 0xFFFFFFFFu); // a colour is read exactly
    for (Property* p : t->properties)
        EXPECT_FALSE(p->isExplicit());

    // Only what the file gave reaches the gadget at launch, and each
    // configured gadget is told afterwards.
    std::string partial = "<ScriptConfig><GadgetConfig _name=\"u\" count=\"12.9\"/></ScriptConfig>";
    cfg->buildDefaultConfig(sc.derived);
    cfg->loadXml(sc.derived, "cfg\\actor.xml", partial.data(), unsigned(partial.size()));
    eRef<Actor> a(new Actor());
    a->setScript(sc.derived);
    a->begin();
    SessionGadget* u = gadget(a, 1);
    EXPECT_EQ(u->count, 12); // applied while linking
    u->limit = 6.0f;
    u->count = 0;
    a->launch();
    EXPECT_EQ(u->count, 12);
    EXPECT_EQ(u->limit, 6.0f); // the declared default is not written
    EXPECT_EQ(u->automated, 1);
    EXPECT_EQ(gadget(a, 0)->automated, 1);
    EXPECT_EQ(gadget(a, 2)->automated, 0); // declared below the root
    a->end();

    std::string noName = "<ScriptConfig><GadgetConfig limit=\"1\"/></ScriptConfig>";
    EXPECT_FATAL(cfg->loadXml(sc.derived, "cfg\\actor.xml", noName.data(), unsigned(noName.size())),
                 "cfg\\actor.xml: xml read error: need '_name' attribute");
}

TEST(ScriptConfig, ScriptsWithoutXmlHaveNone)
{
    Scripts sc;
    EXPECT_EQ(sc.derived->findMiscXmlOwner(), nullptr);
    Property* xml = new Property(short(Script::addString(eString("xml"))));
    xml->setBoolValue(true);
    sc.base->properties.add(eRef<Property>(xml));
    EXPECT_EQ(sc.derived->findMiscXmlOwner(), sc.base.get());
}
