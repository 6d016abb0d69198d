#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/core/Object.h"
#include "engine/core/Property.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/ExtractEnumMsg.h"
#include "engine/compiler/FeatureList.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Argument classes of a message: a base and a class derived from it.
class eFeatArg : public eRefCounter
{
    E_TYPE(eFeatArg)
};
class eFeatArgDerived : public eFeatArg
{
    E_TYPE(eFeatArgDerived)
};

class eFeatBase : public eRefCounter
{
    E_TYPE(eFeatBase)
    E_HANDLER(eFeatBase)
public:
    int twice(int v) { return 2 * v; }
    bool flag = true;
    float speed = 0.5f;
    int count = 7;
    unsigned int colour = 0xFF8040C0u;
    eString label;
};

class eFeatDerived : public eFeatBase
{
    E_TYPE(eFeatDerived)
    E_HANDLER(eFeatDerived)
};

int eFeatBase::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        em->enumMsg("move", &eFloat::_TypeInfo);
        em->enumMsg("move", nullptr);
        em->enumMsg("move", &eFloatPair::_TypeInfo);
        em->enumStatus("ready", nullptr);
        em->enumMsg("greet", &eFeatArg::_TypeInfo);
        em->enumEvent("landed", nullptr);
        em->enumAutoBProp3("flag", E_OFFSETOF(eFeatBase, flag), true);
        em->enumAutoFProp3("speed", E_OFFSETOF(eFeatBase, speed), 0.5f);
        em->enumAutoIProp3("count", E_OFFSETOF(eFeatBase, count), 7);
        em->enumAutoCProp3("colour", E_OFFSETOF(eFeatBase, colour), 0xFF8040C0u);
        em->enumAutoSProp3("label", E_OFFSETOF(eFeatBase, label), nullptr);
        em->enumIConst("LIMIT", 3);
        em->enumFConst("LIMIT", 2.5f);
        enumMethod<&eFeatBase::twice>(em, "twice", &eFeatBase::_TypeInfo);
    }
    return eObject::handler(self, msg);
}

int eFeatDerived::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        em->enumAutoSProp3("title", E_OFFSETOF(eFeatBase, label), "");
        em->enumMsg("abort", nullptr);
    }
    return eFeatBase::handler(self, msg);
}

E_TYPE_IMPL(eFeatArg, eRefCounter, 0xFFFFFFFFu, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFeatArgDerived, eFeatArg, 0xFFFFFFFFu, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFeatBase, eRefCounter, 0xFFFFFFFFu, TYPE_CLASS, &eFeatBase::handler, nullptr, 0)
E_TYPE_IMPL(eFeatDerived, eFeatBase, 0xFFFFFFFFu, TYPE_CLASS, &eFeatDerived::handler, nullptr, 0)

std::vector<std::string> names(const FeatureList& l)
{
    std::vector<std::string> v;
    for (const Feature& f : l.features)
        v.push_back(f.name);
    return v;
}

// Repeats a feature its parent declares too: the parent's answer goes into
// the same list.
int repeatingHandler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumStatus("ready", nullptr);
    return eFeatBase::handler(self, msg);
}

int silentHandler(eObject* self, eMsg* msg)
{
    return eObject::handler(self, msg);
}
} // namespace

TEST(Features, SortedRecordsOfEveryDeclarationKind)
{
    Context ctx;
    std::unique_ptr<FeatureList> l(extractFeatures(&eFeatDerived::_TypeInfo));
    EXPECT_EQ(l->typeInfo, &eFeatDerived::_TypeInfo);
    // Sorted byte-wise; equal names keep their declaration order (the
    // derived class's own declarations come before the inherited ones).
    EXPECT_EQ(names(*l), (std::vector<std::string>{"LIMIT", "LIMIT", "abort", "colour", "count", "flag", "greet",
                                                   "label", "landed", "move", "move", "move", "ready", "speed",
                                                   "title", "twice"}));

    Feature* colour = l->findFeature("colour");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->kind, FK_PROP);
    EXPECT_EQ(colour->type, T_INT);
    EXPECT_EQ(unsigned(colour->defaultValue.i), 0xFF8040C0u);
    EXPECT_EQ(colour->value, E_OFFSETOF(eFeatBase, colour));

    Feature* speed = l->findFeature("speed");
    EXPECT_EQ(speed->type, T_FLOAT);
    EXPECT_EQ(speed->defaultValue.f, 0.5f);
    EXPECT_EQ(l->findFeature("flag")->type, T_BOOL);
    EXPECT_TRUE(l->findFeature("flag")->defaultValue.b);

    // A null str default is the empty text; equal defaults share a position.
    Feature* label = l->findFeature("label");
    Feature* title = l->findFeature("title");
    EXPECT_EQ(label->type, T_STR);
    EXPECT_EQ(label->defaultValue.i, title->defaultValue.i);
    EXPECT_EQ(Context::getPropValueStringByIndex(label->defaultValue.i), eString(""));

    // An int and a float constant of one name are two features.
    EXPECT_EQ(l->features[0].type, T_INT);
    EXPECT_EQ(l->features[0].value, 3);
    EXPECT_EQ(l->features[1].type, T_FLOAT);
    float limit;
    int bits = int(l->features[1].value);
    std::memcpy(&limit, &bits, sizeof limit);
    EXPECT_EQ(limit, 2.5f);
    EXPECT_EQ(l->findConst("ready"), nullptr);

    Feature* ready = l->findFeature("ready", FK_STATUS);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->type, T_BOOL);
    EXPECT_EQ(l->findFeature("ready", FK_MSG), nullptr);
    EXPECT_EQ(l->findFeature("landed")->kind, FK_EVENT);
    EXPECT_EQ(l->findFeature("nothing"), nullptr);

    Feature* twice = l->findFeature("twice", FK_NATIVE_FNCT);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->type, T_INT);
    // The same method declared again (here through the base class alone)
    // files no second table entry.
    std::unique_ptr<FeatureList> base(extractFeatures(&eFeatBase::_TypeInfo));
    EXPECT_EQ(base->findFeature("twice")->value, twice->value);
}

TEST(Features, SearchByArgumentClassAndMask)
{
    Context ctx;
    std::unique_ptr<FeatureList> l(extractFeatures(&eFeatBase::_TypeInfo));
    Feature* withFloat = l->findFFeatureByTypeAndMask("move", &eFloat::_TypeInfo, FM_MSG);
    Feature* bare = l->findFFeatureByTypeAndMask("move", nullptr, FM_MSG);
    ASSERT_TRUE(withFloat && bare);
    EXPECT_EQ(withFloat->typeInfo, &eFloat::_TypeInfo);
    EXPECT_EQ(bare->typeInfo, nullptr);
    EXPECT_EQ(l->findFFeatureByTypeAndMask("move", nullptr, FM_STATUS), nullptr);
    EXPECT_EQ(l->findFFeatureByTypeAndMask("move", &eFloatTriple::_TypeInfo, FM_CALLABLE), nullptr);
    EXPECT_EQ(l->findFFeatureByTypeAndMask("ready", nullptr, FM_CALLABLE)->kind, FK_STATUS);

    // A message taking an object accepts derived classes, not a missing one.
    EXPECT_TRUE(l->findFFeatureByTypeAndMask("greet", &eFeatArgDerived::_TypeInfo, FM_MSG));
    EXPECT_TRUE(l->findFFeatureByTypeAndMask("greet", &eFeatArg::_TypeInfo, FM_MSG));
    EXPECT_EQ(l->findFFeatureByTypeAndMask("greet", nullptr, FM_MSG), nullptr);
    EXPECT_EQ(l->findFFeatureByTypeAndMask("greet", &eRefCounter::_TypeInfo, FM_MSG), nullptr);

    EXPECT_EQ(l->getFeaturePossibleArguments("move", FM_CALLABLE), eString("(float) or () or (float, float)"));
    EXPECT_EQ(l->getFeaturePossibleArguments("greet", FM_MSG), eString("(eFeatArg)"));
    EXPECT_EQ(l->getFeaturePossibleArguments("move", FM_STATUS), eString(""));
    EXPECT_EQ(l->getFeaturePossibleArguments("unknown", FM_CALLABLE), eString(""));
}

TEST(Features, EmptyAndDuplicatedDeclarations)
{
    Context ctx;
    eTypeInfo silent("eFeatSilent", 0xFFFFFFFFu, &eRefCounter::_TypeInfo, nullptr, &silentHandler, TYPE_CLASS,
                     nullptr, 0);
    std::unique_ptr<FeatureList> empty(extractFeatures(&silent));
    EXPECT_EQ(empty->features.length(), 0);
    EXPECT_EQ(empty->findFeature("x"), nullptr);
    EXPECT_EQ(empty->getFeaturePossibleArguments("x", FM_CALLABLE), eString(""));

    eTypeInfo repeating("eFeatRepeating", 0xFFFFFFFFu, &eFeatBase::_TypeInfo, nullptr, &repeatingHandler,
                        TYPE_CLASS, nullptr, 0);
    EXPECT_FATAL(delete extractFeatures(&repeating), "Class eFeatRepeating has duplicated feature 'status ready'.\n");
}

// The duplicate check over a long list: only the same kind, type, class and
// name is a duplicate, wherever it stands and however the feature came in.
TEST(Features, DuplicatesInALongList)
{
    struct Case
    {
        FeatureKind kind;
        int type;
        const eTypeInfo* cls;
        const char* name;
        bool duplicate;
    };
    const Case cases[] = {
        {FK_PROP, T_INT, nullptr, "f3", true},
        {FK_PROP, T_INT, nullptr, "f199", true},
        {FK_PROP, T_FLOAT, nullptr, "f3", false},
        {FK_MSG, T_INT, nullptr, "f3", false},
        {FK_PROP, T_INT, &eFeatBase::_TypeInfo, "f3", false},
        {FK_PROP, T_INT, nullptr, "f3x", false},
        {FK_PROP, T_INT, nullptr, "appended", true},
    };
    for (const Case& c : cases)
    {
        FeatureList list(&eFeatBase::_TypeInfo);
        for (int i = 0; i < 200; ++i)
            list.add(FK_PROP, T_INT, ("f" + std::to_string(i)).c_str(), i, nullptr);
        list.resort();
        // One put into the array directly, as a script's own features are.
        Feature f{};
        f.kind = FK_PROP;
        f.type = T_INT;
        f.name = strdup("appended");
        list.features.add(f);
        if (c.duplicate)
            EXPECT_FATAL(list.add(c.kind, c.type, c.name, 0, c.cls),
                         std::string("Class eFeatBase has duplicated feature '") + _FeatureDesciption[c.kind] + " " +
                             c.name + "'.\n");
        else
            EXPECT_NE(list.add(c.kind, c.type, c.name, 0, c.cls), nullptr) << c.name;
    }
}

// A sorted list with features appended after it, as a script's list is
// made: sorting again gives the stable sort of the whole array, equal names
// in the order they were added, whether they stood before or after.
TEST(Features, SortingAgainKeepsEqualNamesInTheirOrder)
{
    const std::vector<std::vector<const char*>> appendedCases = {
        {},
        {"m", "a", "zz", "m", "b"},
        {"a", "a", "a"},
        {"n1"},
        {"zz", "y", "x", "f", "a"},
    };
    for (const auto& appended : appendedCases)
    {
        FeatureList list(&eFeatBase::_TypeInfo);
        for (const char* n : {"m", "b", "x", "a", "m2", "n1"})
            list.add(FK_PROP, T_INT, n, 0, nullptr);
        list.add(FK_MSG, T_VOID, "m", 0, nullptr);
        list.resort();
        intptr_t order = 100;
        for (const char* n : appended)
        {
            Feature f{};
            f.kind = FK_PROP;
            f.type = T_FLOAT;
            f.name = strdup(n);
            f.value = order++;
            list.features.add(f);
        }
        std::vector<std::pair<std::string, std::pair<int, intptr_t>>> expected;
        for (const Feature& f : list.features)
            expected.push_back({f.name, {int(f.kind), f.value}});
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        list.resort();
        ASSERT_EQ(list.features.length(), int(expected.size()));
        for (int i = 0; i < list.features.length(); ++i)
        {
            const Feature& f = list.features[i];
            EXPECT_EQ(f.name, expected[size_t(i)].first) << i;
            EXPECT_EQ(int(f.kind), expected[size_t(i)].second.first) << f.name;
            EXPECT_EQ(f.value, expected[size_t(i)].second.second) << f.name;
        }
    }
}

TEST(Features, Listings)
{
    Context ctx;
    std::unique_ptr<FeatureList> l(extractFeatures(&eFeatBase::_TypeInfo));
    testing::internal::CaptureStdout();
    l->dumpProps("g");
    l->dumpEvents("g");
    l->dumpStatusOrMsgOrProc();
    std::string out = testing::internal::GetCapturedStdout();
    std::string pad36(36, ' ');
    auto padTo = [](int n) { return std::string(n > 0 ? n : 0, ' '); };
    std::string expected =
        // properties: the pad is 40 less the instance and type names and one
        "  <prop>  " + padTo(40 - 5) + "int  g.colour = " + std::to_string(int(0xFF8040C0u)) + "\n" +
        "  <prop>  " + padTo(40 - 5) + "int  g.count = 7\n" +
        "  <prop>  " + padTo(40 - 6) + "bool  g.flag = true\n" +
        "  <prop>  " + padTo(40 - 5) + "str  g.label = \"\"\n" +
        "  <prop>  " + padTo(40 - 7) + "float  g.speed = 0.5\n" +
        "  <when>  " + padTo(40) + "g.landed()\n" +
        "  <msg>     " + pad36 + "void greet(eFeatArg)\n" +
        "  <msg>     " + pad36 + "void move(float)\n" +
        "  <msg>     " + pad36 + "void move()\n" +
        "  <msg>     " + pad36 + "void move(float, float)\n" +
        "  <status>  " + pad36 + "bool ready()\n" +
        "  <proc>    " + padTo(40 - 3) + "int twice(int)\n";
    EXPECT_EQ(out, expected);

    // A name long enough leaves no pad spaces.
    testing::internal::CaptureStdout();
    l->dumpProps("an_instance_name_of_thirty_five_chars");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(0, out.find('\n')), "  <prop>  int  an_instance_name_of_thirty_five_chars.colour = " +
                                                 std::to_string(int(0xFF8040C0u)));
}

// Every class of the engine answers "enum" without a broken declaration
// (a duplicated feature is fatal), and its list comes out sorted.
TEST(Features, EveryRegisteredClassAnswersEnum)
{
    Context ctx;
    ASSERT_TRUE(eTypeInfo::_RegisteredTypeInfos);
    int withFeatures = 0;
    for (eTypeInfo* ti : *eTypeInfo::_RegisteredTypeInfos)
    {
        std::string fatal;
        FeatureList* l = nullptr;
        fatal = FATAL_TEXT(l = extractFeatures(ti));
        EXPECT_EQ(fatal, "<no fatal error>") << ti->name;
        if (!l)
            continue;
        for (int i = 1; i < l->features.length(); ++i)
            EXPECT_LE(std::strcmp(l->features[i - 1].name, l->features[i].name), 0) << ti->name;
        withFeatures += l->features.length() > 0;
        delete l;
    }
    // The node and actor classes declare their interfaces.
    EXPECT_GT(withFeatures, 0);
    std::unique_ptr<FeatureList> node(extractFeatures(eTypeInfo::getTypeInfoByName("eNode")));
    EXPECT_TRUE(node->findFFeatureByTypeAndMask("hide", nullptr, FM_MSG));
}

// A few declarations per engine class, checked by name and kind through the
// registry, inherited ones included.
TEST(Features, EngineClassesDeclareTheirInterfaces)
{
    Context ctx;
    struct Case
    {
        const char* cls;
        const char* name;
        FeatureKind kind;
    };
    static const Case cases[] = {
        {"eCamera", "cut_to_camera", FK_MSG},
        {"eCamera", "setSideMoveLimits", FK_MSG},
        {"eCamera", "setLookAtHero", FK_NATIVE_FNCT},
        {"eCamera", "isLookAtHero", FK_NATIVE_FNCT},
        {"eCamera", "hide", FK_MSG},
        {"eEnvironment", "setEmissiveColor", FK_MSG},
        {"eEnvironment", "addLight", FK_NATIVE_FNCT},
        {"eSkinManager", "setModel", FK_MSG},
        {"eSkinManager", "numSkins", FK_PROP},
    };
    for (const Case& c : cases)
    {
        const eTypeInfo* ti = eTypeInfo::getTypeInfoByName(c.cls);
        ASSERT_TRUE(ti) << c.cls;
        std::unique_ptr<FeatureList> l(extractFeatures(ti));
        ASSERT_TRUE(l) << c.cls;
        EXPECT_TRUE(l->findFeature(c.name, c.kind)) << c.cls << "." << c.name;
    }
    // A message with a number carries the boxed float scripts send.
    static const Case numbers[] = {{"eEnvironment", "setEmissiveColor", FK_MSG}, {"eSkinManager", "setModel", FK_MSG}};
    for (const Case& c : numbers)
    {
        std::unique_ptr<FeatureList> l(extractFeatures(eTypeInfo::getTypeInfoByName(c.cls)));
        EXPECT_TRUE(l->findFFeatureByTypeAndMask(c.name, &eFloat::_TypeInfo, FM_MSG)) << c.cls << "." << c.name;
    }
}

// A copied list owns its names in one block, beside names it holds on their
// own; copying again, adding and sorting keep every name intact, and the
// list frees each exactly once (the sanitizer build checks the freeing).
TEST(Features, CopiesKeepTheirNamesApart)
{
    FeatureList from;
    for (const char* n : {"speed", "jump", "a", ""})
        from.add(FK_PROP, T_FLOAT, n, 4, nullptr);
    auto names = [](const FeatureList& l) {
        std::string s;
        for (const Feature& f : l.features)
            s += std::string(f.name) + ",";
        return s;
    };
    {
        FeatureList to;
        to.add(FK_MSG, T_VOID, "own", 0, nullptr);
        to.copyFeaturesOf(from, 2);
        to.copyFeaturesOf(from, 0); // the first copy's names move out of its block
        to.add(FK_CONST, T_INT, "later", 1, nullptr);
        to.resort();
        EXPECT_EQ(names(to), ",,a,a,jump,jump,later,own,speed,speed,");
        for (const Feature& f : to.features)
            for (const Feature& g : from.features)
                EXPECT_NE(f.name, g.name);
    }
    FeatureList empty;
    empty.copyFeaturesOf(FeatureList(), 0);
    EXPECT_EQ(empty.features.length(), 0);
    EXPECT_EQ(names(from), "speed,jump,a,,");
}
