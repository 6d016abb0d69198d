/*
 * Compiles small actor scripts from string literals and compares the full, ordered list of
 * reported messages with the expected one, then inspects what the compile left behind: function
 * slots, fields, gadgets, properties, reactions and states. Constructing the CheckedScript alias
 * does the compiling, so the assertions mostly read its results. The native gadget defined first
 * supplies the events, properties and constant that the gadget scripts refer to by name. The last
 * test also feeds node declarations to the Context by hand, between opening and closing a scope.
 */
#include "engine/core/EnumMsg.h"
#include "engine/core/Gadget.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/core/Object.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/codegen/Check1.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/When.h"
#include "support/TestSupport.h"
#include "engine/script/support/CheckSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A gadget raising one event.
class eLander : public Gadget
{
    E_TYPE(eLander)
    E_HANDLER(eLander)
public:
    // The handler repeats the first four initial values in its property declarations, and the
    // listing expected in GadgetProperties prints them, so the three places must change together.
    bool grounded = false;
    float height = 0.5f;
    int legs = 2;
    eString label;
    Gadget* partner = nullptr;
};

// An enum message collects the class's declarations. Every message, enum or not, then goes on to
// Gadget's handler, whose result is returned.
int eLander::handler(eObject* self, eMsg* msg)
{
    // The name alone does not prove the message's class, so the type is tested too before the
    // static casts.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        // Declared as landed then bounced, while GadgetsAndReactions expects bounced first: the
        // listing is sorted by name.
        static_cast<eEnumMsg*>(msg)->enumEvent("landed", nullptr);
        static_cast<eEnumMsg*>(msg)->enumEvent("bounced", nullptr);
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        // The offset ties a script property to this member; GadgetProperties compares it with the
        // compiled property's memberOffset.
        em->enumAutoBProp3("grounded", E_OFFSETOF(eLander, grounded), false);
        em->enumAutoFProp3("height", E_OFFSETOF(eLander, height), 0.5f);
        em->enumAutoIProp3("legs", E_OFFSETOF(eLander, legs), 2);
        em->enumAutoSProp3("label", E_OFFSETOF(eLander, label), "");
        em->enumAutoGProp3("partner", E_OFFSETOF(eLander, partner), &eLander::_TypeInfo);
        // Lets a script write MAX for the number: prop feet.legs = MAX must compile to 7.
        em->enumIConst("MAX", 7);
    }
    return Gadget::handler(self, msg);
}

E_TYPE_IMPL(eLander, Gadget, 0xFFFFFFFFu, TYPE_CLASS, &eLander::handler, nullptr, 0)

using Pass1 = CheckedScript;
} // namespace

TEST(Pass1, FunctionSlotsAndOverriding)
{
    // The same name with other parameter types is another function, so g(float) in V neither
    // overrides g(int) nor draws a message. The f in T has the root's signature and does count as
    // overriding.
    Pass1 p("actor A {\n"
            "  void f() {}\n"
            "  void f() {}\n"
            "  void g(int a) {}\n"
            "  overridden void h() {}\n"
            "  state S { overridden void f() {} }\n"
            "  state T { void f() {}\n"
            "    state U {}\n"
            "  }\n"
            "  state V { void g(float a) {} }\n"
            "}\n");
    // The whole list is compared, so an extra, missing or reordered message fails too.
    EXPECT_EQ(p.messages, (Messages{"function 'f' already declared elsewhere.",
                                    "function 'h' has <overridden> modifier, but not found in super context.",
                                    "overriding function 'f' requires explicit <overridden> modifier."}));
    State *s = p.state("S"), *t = p.state("T"), *u = p.state("U"), *v = p.state("V");
    ASSERT_TRUE(s && t && u && v);
    // Slots: f, g, h, then V's g(float) as a new slot seen by V alone.
    EXPECT_EQ(p.script->functionSlots.length(), 4);
    EXPECT_EQ(v->functionSlots.length(), 4);
    // 0x7fff marks a slot without a function: the root has room for V's g(float) but cannot see
    // it.
    EXPECT_EQ(p.script->functionSlots[3], 0x7fff);
    EXPECT_NE(v->functionSlots[3], 0x7fff);
    // A function's index is its slot number plus 7, so slot 3 gives 10 and slot 0, tested below,
    // gives 7.
    EXPECT_EQ(p.slot(v, 3)->index, 3 + 7);
    // The second f of the root still took the slot; S and T have their own
    // versions and U sees T's.
    EXPECT_EQ(p.script->functionSlots[0], 1);
    EXPECT_NE(s->functionSlots[0], p.script->functionSlots[0]);
    EXPECT_NE(t->functionSlots[0], s->functionSlots[0]);
    EXPECT_EQ(u->functionSlots[0], t->functionSlots[0]);
    EXPECT_EQ(p.slot(t, 0)->index, 7);
    // The flag is set even though T's declaration was reported for lacking the modifier.
    EXPECT_TRUE(p.slot(t, 0)->flags & MF_META_NEW);
}

TEST(Pass1, StateCodeAndSpecialBlocks)
{
    // The assignments stand on both sides of a function, to show that loose statements are
    // gathered whatever is declared between them.
    Pass1 p("actor A {\n"
            "  int _n\n"
            "  _n = 1\n"
            "  void f() {}\n"
            "  _n = 2\n"
            "  enter {}\n"
            "  enter {}\n"
            "}\n");
    EXPECT_EQ(p.messages, Messages{"multiple <enter> blocks."});
    // Both statements went, in order, into one latent state-code function
    // after the declarations.
    StxNode* actor = p.tree;
    // Top-level nodes are linked by next; the walk skips what stands before the actor and ends
    // with null if there is none.
    while (actor && actor->kind != K_ACTOR)
        actor = actor->next;
    ASSERT_TRUE(actor);
    StxNode* code = last(actor->D);
    ASSERT_EQ(code->kind, K_STATE_FN);
    EXPECT_TRUE(code->modifiers & MF_LATENT);
    EXPECT_EQ(length(code->D), 2);
    // The script has just an enter block and loose statements, so these two standard functions
    // must be filled.
    EXPECT_TRUE(p.script->standardFunctions[6]);
    EXPECT_TRUE(p.script->standardFunctions[0]);
}

TEST(Pass1, FieldsAndInitialValues)
{
    // The limits are probed from both sides: 127 and -128 fit a byte, which is therefore signed,
    // while 300 does not. -32768 is the lowest short.
    Pass1 p("actor A {\n"
            "  byte _b\n"
            "  byte _c\n"
            "  byte _d\n"
            "  short _s\n"
            "  float _f\n"
            "  int _i\n"
            "  int _i\n"
            "  persistent str _name\n"
            "  persistent int[] _counts\n"
            "  persistent str[] _names\n"
            "  state S { editable int _e }\n"
            "  initial {\n"
            "    _b = 300\n"
            "    _c = 127\n"
            "    _d = -128\n"
            "    _s = -32768\n"
            "    _f = 3\n"
            "    _i = 2.5\n"
            "    _c = 1\n"
            "    _missing = 1\n"
            "    S._e = 4\n"
            "  }\n"
            "  initial {}\n"
            "}\n");
    // _counts is absent here because a persistent array of int is accepted, unlike str and arrays
    // of str.
    EXPECT_EQ(p.messages, (Messages{"Field '_i' redeclared.", "persistent <str> not supported (field '_name').",
                                    "persistent array of <str> not supported (field '_names').",
                                    "editable field can be placed only in topmost state (field '_e').",
                                    "'byte' constant overflow.",
                                    "Field 'int _i' must be initialized using -integer constant-.",
                                    "Field '_c' already initialized.", "Field '_missing' not found.",
                                    "<initial> block already declared elsewhere."}));
    // Goes through firstCell, since a field number need not equal a cell number. Fields count from
    // _b as 0, so _c is 1, _d is 2, _s is 3 and _f is 4.
    auto cell = [&](int field) { return p.script->initialCells[p.script->fields[field].firstCell]; };
    EXPECT_EQ(cell(1), 1); // the later value of _c
    EXPECT_EQ(cell(2), -128);
    EXPECT_EQ(cell(3), -32768);
    float f;
    int bits = cell(4);
    // _f was given the integer 3, but its cell holds the bits of a float. Copying the bytes gives
    // 3.0 back; converting the cell as a number would give 1077936128.
    std::memcpy(&f, &bits, sizeof f);
    EXPECT_EQ(f, 3.0f);
    // Fields of a nested state follow the root's, so the last one is S._e, set from the root's
    // initial block by its dotted name.
    EXPECT_EQ(cell(p.script->fields.length() - 1), 4); // S._e
}

TEST(Pass1, GadgetsAndReactions)
{
    Pass1 p("actor A {\n"
            "  gadget eLander feet\n"
            "  gadget eLander feet\n"
            "  gadget eNoSuchClass x\n"
            "  gadget eNode n\n"
            "  int _x\n"
            "  when feet.landed() {}\n"
            "  when feet.flew() {}\n"
            "  when me.touch() {}\n"
            "  when Me.touch() {}\n"
            "  when nobody.touch() {}\n"
            "  when feet.landed() {}\n"
            "}\n");
    // A class not derived from Gadget is reported but its gadget n is kept, unlike the gadget of
    // an unregistered class.
    EXPECT_EQ(p.messages, (Messages{"Gadget name 'feet' already used.", "Class 'eNoSuchClass' is not registered.",
                                    "Class 'eNode' not derived from 'Gadget'.",
                                    "event 'flew' not exported by [c++ gadget eLander] 'feet'.",
                                    "gadget 'nobody' not found.", "when 'feet.landed' already defined."}));
    std::string pad(40, ' ');
    // The unknown event feet.flew makes the compiler list the events that feet does export.
    EXPECT_EQ(p.listing, "  <when>  " + pad + "feet.bounced()\n  <when>  " + pad + "feet.landed()\n");
    // Of six when blocks three survive: feet.landed, me.touch and Me.touch. The unknown event, the
    // unknown gadget and the repeated block add nothing.
    ASSERT_EQ(p.script->whens.length(), 3);
    EXPECT_TRUE(dynamic_cast<WhenGadget*>(p.script->whens[0].get()));
    EXPECT_TRUE(dynamic_cast<WhenMe*>(p.script->whens[1].get()));
    // "Me" names an actor class, not the script itself.
    EXPECT_TRUE(dynamic_cast<WhenActorClass*>(p.script->whens[2].get()));
    // The root starts with its animation and timer gadgets, then the
    // declared ones in order; the repeated and unknown ones take no slot.
    const struct
    {
        const char* name;
        const char* type;
    } want[] = {{"anim", "Anim"}, {"timer", "Timer"}, {"feet", "eLander"}, {"n", "eNode"}};
    ASSERT_EQ(p.script->gadgets.length(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const GadgetDesc& d = p.script->gadgets[i];
        EXPECT_EQ(d.name, eString(want[i].name));
        EXPECT_EQ(d.index, i) << want[i].name;
        ASSERT_TRUE(d.type);
        EXPECT_STREQ(d.type->name, want[i].type);
    }
}

TEST(Pass1, States)
{
    // Counting the root as depth 0, the chain D1 to D12 ends at depth 12, deep enough to draw the
    // limit message once.
    Pass1 p("actor A {\n"
            "  default state S {}\n"
            "  default state T {}\n"
            "  state S {}\n"
            "  overridden state W {}\n"
            "  final state F { state G {} state H {} }\n"
            "  state E extends F {}\n"
            "  state D1 { state D2 { state D3 { state D4 { state D5 { state D6 { state D7 {\n"
            "    state D8 { state D9 { state D10 { state D11 { state D12 {} } } } } } } } } } } }\n"
            "}\n");
    EXPECT_EQ(p.messages, (Messages{"<default> state already present.", "state 'S' already declared elsewhere.",
                                    "state 'W' has <overridden> modifier, but not found in super context.",
                                    "state 'F' marked as <final> and can't be overridden.",
                                    "actor too deep: max 12 levels."}));
    // E is built although extending the final state F was reported, so its inherited children can
    // be examined.
    State* e = p.state("E");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->children.length(), 2);
    EXPECT_EQ(e->children[0]->name, eString("G"));
    // E has a G record of its own, linked to the G that the lookup by name returns.
    EXPECT_EQ(e->children[0]->inherited.get(), p.state("G"));
    EXPECT_EQ(e->children[0]->depth, 2);
}

TEST(Pass1, GadgetProperties)
{
    // Properties can be set in the parentheses after a gadget, in a single prop line or in a
    // grouped one. The three forms fill the same list, so they can collide.
    Pass1 p("actor A {\n"
            "  int _n\n"
            "  float _h\n"
            "  gadget eLander feet (\n"
            "    grounded = 1\n"
            "    height = 3\n"
            "    label = \"x\"\n"
            "  )\n"
            "  gadget eLander wing\n"
            "  prop feet.legs = MAX\n"
            "  prop feet.grounded = 2\n"
            "  prop feet.height = _n\n"
            "  prop feet.partner = wing\n"
            "  prop feet.partner = _n\n"
            "  prop feet.nothing = 1\n"
            "  prop feet.height = _h\n"
            "  prop wing(legs = 4 label = _h)\n"
            "}\n");
    // The value is judged before the repetition: feet.grounded = 2 and feet.height = _n name
    // properties already set but are reported for their value only. feet.height = _h has a fitting
    // type and so reaches the repetition message.
    EXPECT_EQ(p.messages, (Messages{"prop 'feet.grounded' requires -bool- value.",
                                    "float property 'height' requires -float- field (got 'int').",
                                    "'_n' is not a gadget (got 'field').", "unknown prop 'feet.nothing'.",
                                    "prop 'feet.height' already defined.",
                                    "str property 'label' requires -str- field (got 'float')."}));
    // Makes the type names end in the same column: bool gets 31 blanks and gadget 29, which is 35
    // characters either way.
    auto pad = [](const char* type) { return std::string(40 - (4 + std::strlen(type) + 1), ' '); };
    // Prompted by the unknown feet.nothing. It shows the defaults declared by the class, not the
    // script's values: legs is printed as 2 although it was set to 7.
    EXPECT_EQ(p.listing, "  <prop>  " + pad("bool") + "bool  feet.grounded = false\n" + "  <prop>  " + pad("float") +
                             "float  feet.height = 0.5\n" + "  <prop>  " + pad("str") + "str  feet.label = \"\"\n" +
                             "  <prop>  " + pad("int") + "int  feet.legs = 2\n" + "  <prop>  " + pad("gadget") +
                             "gadget  feet.partner = null\n");
    // feet: grounded, label, legs, partner, height (linked to _h); wing: legs.
    // Slots 0 and 1 hold the implicit anim and timer gadgets.
    const int feet = 2, wing = 3;
    ASSERT_EQ(p.script->properties.length(), 6);
    // The gadget number is part of the search because feet and wing both have a legs property.
    // Null means that the property was not recorded.
    auto find = [&](int gadget, const char* key) -> Property* {
        for (Property* q : p.script->properties)
            if (q->getGadgetIdx() == gadget && q->getKey(p.script) == key)
                return q;
        return nullptr;
    };
    Property* grounded = find(feet, "grounded");
    ASSERT_TRUE(grounded);
    EXPECT_EQ(grounded->getKind(), PTYPE_BOOL);
    EXPECT_EQ(grounded->memberOffset, E_OFFSETOF(eLander, grounded));
    EXPECT_TRUE(grounded->isExplicit());
    ASSERT_TRUE(find(feet, "legs") && find(wing, "legs"));
    EXPECT_EQ(find(feet, "legs")->value, 7u);
    EXPECT_EQ(find(wing, "legs")->value, 4u);
    Property* height = find(feet, "height");
    ASSERT_TRUE(height);
    EXPECT_TRUE(height->isFieldLinked());
    // A linked property stores the first cell of its field, here _h, field 1. The repeated
    // declaration was reported but still replaced the constant 3.
    EXPECT_EQ(int(height->value), p.script->fields[1].firstCell);
    Property* partner = find(feet, "partner");
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->getKind(), PTYPE_GADGET);
    // A gadget property stores the target's gadget number. The refused partner = _n left it alone.
    EXPECT_EQ(partner->value, unsigned(wing));
}

TEST(ContextNodes, DeclaringAndOverridingNodes)
{
    Pass1 p("actor A {\n"
            "  node eGroup body(\"body\")\n"
            "  node eGroup body(\"again\")\n"
            "  node eNoSuchNode x(\"x\")\n"
            "  overridden node eGroup ghost(\"g\")\n"
            "  int _n\n"
            "  model_node head(\"bip/head\")\n"
            "  model_node head(\"bip/head2\")\n"
            "}\n");
    // The first pass lets repeated and unknown nodes through without a message; the Context calls
    // below report them.
    ASSERT_TRUE(p.messages.empty());
    // Nodes are declared by the second pass, in order, into the actor's scope.
    Context& c = p.ctx;
    c.beginScope(p.script);
    c.addField("_n", Context::_StdExtTypesRemap[T_INT], 0);
    // An inherited node, as a base script's state would bring it.
    InstanceInfo* inherited = c.addCiInstance(FK_NODE, eTypeInfo::getTypeInfoByName("eNode"), nullptr, "legs", 0, 0);
    // Tells an inherited node from one declared here: redeclaring legs counts as overriding,
    // redeclaring body as a repetition.
    inherited->own = false;
    // legs is the first node, so its path must be the first too, where overriding will replace it.
    p.script->nodePaths.add(eString("old/legs"));
    StxNode* actor = p.tree;
    while (actor && actor->kind != K_ACTOR)
        actor = actor->next;
    ASSERT_TRUE(actor);
    std::vector<StxNode*> decls;
    // Order matters: the second body is reported only because the first is already in scope.
    for (StxNode* n = actor->D; n; n = n->next)
    {
        if (n->kind == K_NODE)
            c.addNormalNode(n);
        else if (n->kind == K_MODEL_NODE)
            c.addModelNode(n);
        else if (n->kind == K_FIELD)
            decls.push_back(n);
    }
    const yyltype at{9, 1, 9, 1, "t.def", nullptr};
    // Equivalent to node eGroup legs("new/legs"): the children give class, name and path, in that
    // order.
    StxNode legs(at, K_NODE, new StxNode(at, K_IDENTIFIER, "eGroup"), new StxNode(at, K_IDENTIFIER, "legs"),
                 new StxNode(at, K_LITERAL, T_STR, "new/legs"));
    c.addNormalNode(&legs);
    // The unmarked declaration was reported but still counted as the override, so this marked one
    // is refused as already overridden.
    legs.modifiers = MF_OVERRIDDEN;
    c.addNormalNode(&legs);
    StxNode clash(at, K_NODE, new StxNode(at, K_IDENTIFIER, "eGroup"), new StxNode(at, K_IDENTIFIER, "_n"),
                  new StxNode(at, K_LITERAL, T_STR, "n"));
    c.addNormalNode(&clash);
    c.endScope();
    // p.messages covers only the compile in the constructor, so the messages of the direct calls
    // are collected here.
    std::vector<std::string> messages = reportMessages(FATAL_TEXT(errmgrEnd("semantic check2")));
    EXPECT_EQ(messages, (Messages{"node/actor 'body' already declared.", "Class 'eNoSuchNode' is not registered.",
                                  "node/actor 'ghost' has <overridden> modifier, but not found in super context.",
                                  "model_node 'head' already declared.",
                                  "overriding node/actor 'legs' requires explicit <overridden> modifier.",
                                  "Type of node 'legs' overridden from 'c++ node eNode' to 'c++ node eGroup'.",
                                  "node/actor 'legs' already overridden.",
                                  "Type of node 'legs' overridden from 'c++ node eNode' to 'c++ node eGroup'.",
                                  "Node name '_n' already used."}));
    // body, ghost; the overriding declarations only replace the path.
    ASSERT_EQ(p.script->nodes.length(), 2);
    EXPECT_EQ(p.script->nodes[0]->name, eString("body"));
    // ghost is the second own node but has index 2, because the inherited legs holds 0 and body 1.
    EXPECT_EQ(p.script->nodes[1]->index, 2);
    ASSERT_EQ(p.script->nodePaths.length(), 3);
    EXPECT_EQ(p.script->nodePaths[0], eString("new/legs"));
    EXPECT_EQ(p.script->nodePaths[1], eString("again")); // reported, but still taken
    EXPECT_EQ(p.script->nodePaths[2], eString("g"));
    ASSERT_EQ(p.script->modelNodeRefs.length(), 1);
    // For model nodes the first path stays after a repetition, the reverse of what happens to
    // body.
    EXPECT_EQ(p.script->modelNodeRefs[0].text, eString("bip/head"));
}
