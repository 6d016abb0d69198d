// Objects built from XML object files: values, nested objects, arrays, weak
// reference paths, editables, and the registries the loader consults.
#include "engine/core/Cloner.h"
#include "engine/core/EditorOptions.h"
#include "engine/core/NgCustomFileMgr.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "engine/core/WeakPtrTable.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/core/XmlDocument.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kAlignA[] = {"Left", "Right"};
const char* const kAlignB[] = {"Top", "Bottom", "Middle"};
// The two descriptions share a name but cover different values: 0 and 1 here, 10 to 12 in
// s_alignB. The property tables refer to them by pointer, so each field keeps its own description
// even though a lookup by name can answer with only one.
eNgSimpleRangedEnum s_alignA("AlignType", 0, 2, kAlignA);
eNgSimpleRangedEnum s_alignB("AlignType", 10, 3, kAlignB);

} // namespace

// A node of every value type, with a child, an array of children, a weak
// pointer and a post-edit count.
class tXNode : public eRefCounter
{
    E_TYPE(tXNode)
public:
    // Stamps the node with a running number. Tests compare the stamps to see which object was
    // post-edited first, or whether one was post-edited again.
    bool postEdit() override
    {
        postEditOrder = ++s_postEdits;
        return false;
    }
    bool _b;
    int _i;
    float _f;
    ePoint2 _p2;
    ePoint3 _p3;
    ePoint4 _p4;
    eQuat _q;
    ePoint3 _color;
    eString _s;
    int _e;
    eRef<tXNode> _child;
    eArray<eRef<tXNode>> _kids;
    // A bare pointer that holds no reference. It is filled from a path in the file and does not
    // keep its target alive.
    tXNode* _weak;
    eArray<int> _ints;
    // Declared with the general base class, while the row in s_nodeProps asks for a tXAsset. The
    // loader checks against the class in the row.
    eRef<eRefCounter> _asset;
    int postEditOrder;
    // Shared by all nodes and not reset by a load, so a test that expects exact stamps has to set
    // it to 0 first.
    static int s_postEdits;
};
int tXNode::s_postEdits = 0;

// Derives from tXNode; unrelated to it.
class tXDerived : public tXNode
{
    E_TYPE(tXDerived)
};
// Has nothing in common with tXNode but the base eRefCounter. Tests offer it where a tXNode or a
// tXAsset is required, to see a registered class refused.
class tXOther : public eRefCounter
{
    E_TYPE(tXOther)
public:
    int _e;
};
// Registered as TYPE_ABSTRACT further down, so the loader knows the name but refuses to make an
// object of it.
class tXAbstract : public eRefCounter
{
    E_TYPE(tXAbstract)
};

// An asset class with files of its own, and one served through its base.
class tXAsset : public eRefCounter
{
    E_TYPE(tXAsset)
public:
    float _f;
    eRef<tXNode> _inner;
};
class tXAssetDerived : public tXAsset
{
    E_TYPE(tXAssetDerived)
};

// An asset whose files declare editables.
class tXLayout : public eRefCounter
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject() { return new tXLayout(); }
    // The editabler needs the class record it extends and its own place inside the object, because
    // it describes its values as if they were fields of the owner.
    tXLayout() { m_ed.init(&_TypeInfo, ownerOffset()); }
    // Copies the editabler through the cloner instead of starting it with init, so that the
    // bindings of the clone lead to the clone's own objects and not to those of the source.
    tXLayout(tXLayout& source, eCloner& cloner) : eRefCounter(source, cloner)
    {
        m_ed.copy(&_TypeInfo, ownerOffset(), source, cloner);
    }
    eObject* clone(eCloner& cloner) override { return new tXLayout(*this, cloner); }
    // Answers with the editabler's record instead of the static one. A property lookup on the
    // object therefore finds its editables as well as the fields of the class, and instanceOf
    // still accepts tXLayout.
    const eTypeInfo* getType() const override { return m_ed.getType(); }
    // Pushes the value of each editable into the fields bound to it. Since a load ends with
    // post-edit, a fresh layout already holds the values declared in its file.
    bool postEdit() override
    {
        ++postEdits;
        return m_ed.postEditMasterFields();
    }
    // Distance in bytes from the eRefCounter part of the object to m_ed. The cast fixes the point
    // the offset is counted from, which has to be the same one from which the property descriptors
    // are resolved.
    int ownerOffset() const
    {
        return int(reinterpret_cast<const char*>(&m_ed) -
                   reinterpret_cast<const char*>(static_cast<const eRefCounter*>(this)));
    }
    // Given to the file manager when the class is registered, so that code which knows only the
    // object can reach its editabler.
    eNgTypeEditabler* getTypeEditabler() { return &m_ed; }

    eRef<tXNode> _child;
    float _f;
    eNgTypeEditabler m_ed;
    int postEdits;
};

// Each row ties a name used in the files to a type and an offset. Reference rows add the class
// that a referenced object must derive from. The order of the rows also shows in results: the weak
// pointer table lists the path of _child before those of _kids.
static const ePropDesc s_nodeProps[] = {
    ePropDesc::field("_b", PT_BOOL, E_OFFSETOF(tXNode, _b)),
    ePropDesc::field("_i", PT_INT, E_OFFSETOF(tXNode, _i)),
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(tXNode, _f)),
    ePropDesc::field("_p2", PT_FLOAT2, E_OFFSETOF(tXNode, _p2)),
    ePropDesc::field("_p3", PT_FLOAT3, E_OFFSETOF(tXNode, _p3)),
    ePropDesc::field("_p4", PT_FLOAT4, E_OFFSETOF(tXNode, _p4)),
    ePropDesc::field("_q", PT_QUAT, E_OFFSETOF(tXNode, _q)),
    ePropDesc::field("_color", PT_COLOR3F, E_OFFSETOF(tXNode, _color)),
    ePropDesc::field("_s", PT_STRING, E_OFFSETOF(tXNode, _s)),
    ePropDesc::field("_e", PT_ENUM, E_OFFSETOF(tXNode, _e), &s_alignA),
    ePropDesc::field("_child", PT_OBJECTREF, E_OFFSETOF(tXNode, _child), &tXNode::_TypeInfo),
    ePropDesc::field("_kids", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(tXNode, _kids), &tXNode::_TypeInfo),
    ePropDesc::field("_weak", PT_WEAKPTR, E_OFFSETOF(tXNode, _weak), &tXNode::_TypeInfo),
    ePropDesc::field("_ints", PT_INT | PT_ARRAY, E_OFFSETOF(tXNode, _ints)),
    ePropDesc::field("_asset", PT_OBJECTREF, E_OFFSETOF(tXNode, _asset), &tXAsset::_TypeInfo),
};
static const ePropDesc s_otherProps[] = {
    ePropDesc::field("_e", PT_ENUM, E_OFFSETOF(tXOther, _e), &s_alignB),
};
static const ePropDesc s_assetProps[] = {
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(tXAsset, _f)),
    ePropDesc::field("_inner", PT_OBJECTREF, E_OFFSETOF(tXAsset, _inner), &tXNode::_TypeInfo),
};
// Only _child and _f are listed. The editables that a file declares are added to the record of the
// single object at run time, through m_ed.
static const ePropDesc s_layoutProps[] = {
    ePropDesc::field("_child", PT_OBJECTREF, E_OFFSETOF(tXLayout, _child), &tXNode::_TypeInfo),
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(tXLayout, _f)),
};

// tXDerived and tXAssetDerived have no rows of their own. Lookup goes on to the parent, so a file
// can still set _i on a tXDerived.
E_TYPE_IMPL(tXNode, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_nodeProps, E_COUNTOF(s_nodeProps))
E_TYPE_IMPL(tXDerived, tXNode, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(tXOther, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_otherProps, E_COUNTOF(s_otherProps))
E_TYPE_IMPL(tXAbstract, eRefCounter, 0xFFFFFFFF, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(tXAsset, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_assetProps, E_COUNTOF(s_assetProps))
E_TYPE_IMPL(tXAssetDerived, tXAsset, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, nullptr, 0)
eTypeInfo tXLayout::_TypeInfo("tXLayout", 0xFFFFFFFF, &eRefCounter::_TypeInfo, &tXLayout::newObject,
                              &eObject::handler, TYPE_CLASS, s_layoutProps, E_COUNTOF(s_layoutProps));
// Registers the class by hand, as its record is written out above instead of through the macro. A
// file that names a class unknown to the registry is refused with "not registered".
static unsigned int s_layoutId = eTypeInfo::registerTypeInfo(&tXLayout::_TypeInfo);

namespace {

// n tXNode objects, each the "_child" of the one before.
std::string chainOf(int n, const std::string& innermost = "")
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "<property name=\"_child\" type=\"objectRef\" value=\"tXNode\">";
    // Placed inside the n-th element, so whatever is passed here sets a property of the deepest
    // node and not of the outermost.
    text += innermost;
    for (int i = 0; i < n; ++i)
        text += "</property>";
    return text;
}

// Assets by file name: "wrong.txa" answers with an object of another class,
// "deep.txa" is read from a file whose objects nest 60 deep.
eRef<eRefCounter> loadTestAsset(eString name, const eTypeInfo*)
{
    // Made on the first call and kept alive by this reference. All names other than the two
    // special ones get this same object, so a change made through one owner would show in every
    // other.
    static eRef<tXAsset> shared = new tXAsset();
    if (name == "wrong.txa")
        return new tXOther();
    if (name == "deep.txa")
    {
        // The node in _inner and the 59 chained below it make 60.
        const std::string text = "<a type=\"tXAsset\"><property name=\"_inner\" type=\"objectRef\" value=\"tXNode\">" +
                                 chainOf(59) + "</property></a>";
        return eXmlDeserializer::loadFromText("deep.txa", text.data(), text.size(), &tXAsset::_TypeInfo);
    }
    return shared.get();
}

struct Registrations
{
    // The asset class gets a load function and no editabler; the layout class gets an editabler
    // getter and no load function. Building the enum array afterwards fills the registry in which
    // an enumDesc name in a file is looked up.
    Registrations()
    {
        theNgCustomFileMgr.addHandler(&tXAsset::_TypeInfo, "Test assets", "*.txa", loadTestAsset, nullptr, nullptr);
        theNgCustomFileMgr.addHandler(&tXLayout::_TypeInfo, "Test layouts", "*.txl", nullptr, nullptr,
                                      eNgEditablerGetterOf(&tXLayout::getTypeEditabler));
        buildEnumDescArray();
    }
};

void registerOnce()
{
    // A static local is built on the first call only, so the handlers are added once, however many
    // tests call this and in whatever order they run.
    static Registrations r;
}

// What a load gave: the object, null if it failed, and the text printed meanwhile.
struct Result
{
    eRef<eRefCounter> obj;
    std::string log;
};

// Loads the text as if it came from a file named t.xml. The loader reports its problems on
// standard output, so that output is captured and returned beside the object.
Result load(const std::string& text, const eTypeInfo* base = &eRefCounter::_TypeInfo)
{
    registerOnce();
    Result r;
    // Only one capture of standard output can be open at a time, so a test must not call load
    // between its own CaptureStdout and GetCapturedStdout.
    testing::internal::CaptureStdout();
    r.obj = eXmlDeserializer::loadFromText("t.xml", text.data(), text.size(), base);
    r.log = testing::internal::GetCapturedStdout();
    return r;
}

// The cast is not checked: the root has to be a tXNode or derived from it. A failed load gives
// null.
tXNode* node(const Result& r)
{
    return static_cast<tXNode*>(r.obj.get());
}

} // namespace

TEST(XmlObject, NestedObjectsArraysAndWeakPathsResolveAfterTheWholeFile)
{
    tXNode::s_postEdits = 0;
    // The weak pointer stands first in the file and names an item that is built further down, so
    // it can be resolved only when the whole tree exists.
    Result r = load("<object type=\"tXNode\">\n"
                    "  <property name=\"_weak\" type=\"weakPtr\" value=\"$._kids[2]\"/>\n"
                    "  <property name=\"_child\" type=\"objectRef\" value=\"tXDerived\">\n"
                    "    <property name=\"_i\" type=\"int\" value=\"7\"/>\n"
                    "    <property name=\"_weak\" type=\"weakPtr\" value=\"$.nope\"/>\n"
                    "  </property>\n"
                    "  <property name=\"_kids\" type=\"objectRef[]\">\n"
                    "    <item value=\"null\"/>\n"
                    "    <item value=\"tXNode\"><property name=\"_i\" type=\"int\" value=\"1\"/></item>\n"
                    "    <item value=\"tXNode\"><property name=\"_i\" type=\"int\" value=\"2\"/></item>\n"
                    "  </property>\n"
                    "</object>");
    // A path that leads nowhere costs one line in the log and leaves the pointer null. The load
    // goes on.
    EXPECT_EQ(r.log, "WeakPtr reference '$.nope' not found.\n");
    tXNode* root = node(r);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->_child.get(), nullptr);
    EXPECT_TRUE(root->_child->instanceOf(&tXDerived::_TypeInfo));
    EXPECT_EQ(root->_child->_i, 7);
    EXPECT_EQ(root->_child->_weak, nullptr);
    // The null item keeps its place in the array, and paths count it: _kids[2] is the second node,
    // whose _i is 2.
    ASSERT_EQ(root->_kids.count, 3);
    EXPECT_EQ(root->_kids[0].get(), nullptr);
    EXPECT_EQ(root->_kids[2]->_i, 2);
    EXPECT_EQ(root->_weak, root->_kids[2].get());
    // Children are post-edited before their owner, in field order.
    EXPECT_EQ(root->_child->postEditOrder, 1);
    EXPECT_EQ(root->_kids[1]->postEditOrder, 2);
    EXPECT_EQ(root->_kids[2]->postEditOrder, 3);
    EXPECT_EQ(root->postEditOrder, 4);
}

TEST(XmlObject, ValuesFollowTheirTypesSyntax)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* value;
        // Picks the field under test and turns it into text, so that rows of different types can
        // share one comparison. The lambdas capture nothing and so convert to plain function
        // pointers.
        std::string (*read)(tXNode&);
        const char* expected;
    };
    // The word "true" reads as 0, and only a number sets the flag. Integers skip leading blanks,
    // stop at the first character that does not fit, and are 0 without digits. 4294967297 is 2^32
    // + 1 and wraps to 1. An enum is stored as the number given: 11 lands in _e although s_alignA
    // covers only 0 and 1.
    const Case cases[] = {
        {"_b", "bool", "true", [](tXNode& n) { return std::to_string(n._b); }, "0"},
        {"_b", "bool", "1", [](tXNode& n) { return std::to_string(n._b); }, "1"},
        {"_i", "int", "  -12abc", [](tXNode& n) { return std::to_string(n._i); }, "-12"},
        {"_i", "int", "x", [](tXNode& n) { return std::to_string(n._i); }, "0"},
        {"_i", "int", "4294967297", [](tXNode& n) { return std::to_string(n._i); }, "1"},
        {"_e", "enum", "11", [](tXNode& n) { return std::to_string(n._e); }, "11"},
        {"_f", "float", " 2.5e1kg", [](tXNode& n) { return std::to_string(n._f); }, "25.000000"},
        {"_p2", "float2", "1,2", [](tXNode& n) { return std::to_string(n._p2.x) + " " + std::to_string(n._p2.y); },
         "1.000000 2.000000"},
        {"_p3", "float3", "1,2",
         [](tXNode& n) { return std::to_string(n._p3.x) + " " + std::to_string(n._p3.y) + " " + std::to_string(n._p3.z); },
         "1.000000 2.000000 0.000000"},
        {"_color", "color3f", "0.5,0.25,1",
         [](tXNode& n) { return std::to_string(n._color.x) + " " + std::to_string(n._color.z); },
         "0.500000 1.000000"},
        {"_p4", "float4", "1,2,3,4", [](tXNode& n) { return std::to_string(n._p4.w); }, "4.000000"},
        {"_q", "quat", "",
         [](tXNode& n) {
             // An empty text gives the identity rotation, with w = 1. In the next row a single
             // number replaces x and leaves w at 1.
             return std::to_string(n._q.x) + " " + std::to_string(n._q.y) + " " + std::to_string(n._q.z) + " " +
                    std::to_string(n._q.w);
         },
         "0.000000 0.000000 0.000000 1.000000"},
        {"_q", "quat", "0.5", [](tXNode& n) { return std::to_string(n._q.x) + " " + std::to_string(n._q.w); },
         "0.500000 1.000000"},
        {"_s", "string", " a &amp; b ", [](tXNode& n) { return std::string(n._s.c_str()); }, " a & b "},
        {"_child", "objectRef", "null", [](tXNode& n) { return std::to_string(n._child.get() == nullptr); }, "1"},
    };
    for (const Case& c : cases)
    {
        Result r = load(std::string("<o type=\"tXNode\"><property name=\"") + c.name + "\" type=\"" + c.type +
                        "\" value=\"" + c.value + "\"/></o>");
        ASSERT_NE(node(r), nullptr) << c.name << " " << c.value;
        EXPECT_EQ(c.read(*node(r)), c.expected) << c.name << " " << c.value;
        // None of these texts causes a message, not even those with missing numbers or trailing
        // letters.
        EXPECT_EQ(r.log, "") << c.name << " " << c.value;
    }
}

TEST(XmlObject, PropertiesThatDoNotFitAreSkippedOrFailTheObject)
{
    struct Case
    {
        const char* body;
        // False if no object comes back at all. True means that the owner was made, even if the
        // property in the row was left out.
        bool loads;
        const char* log;
    };
    // What decides is the place of the trouble. A foreign element directly under the object or
    // inside one of its arrays fails the object, while a property with the wrong type, class or
    // name costs only its own field.
    const Case cases[] = {
        // Unknown names are ignored silently; a mistyped property is logged and skipped.
        {"<property name=\"_nothing\" type=\"int\" value=\"1\"/>", true, ""},
        {"<property name=\"_i\" type=\"float\" value=\"1\"/>", true,
         "Type of prop [float] of prop '_i' does not match object [tXNode] property type.\n"},
        {"<property name=\"_ints\" type=\"int\" value=\"1\"/>", true,
         "Type of prop [int] of prop '_ints' does not match object [tXNode] property type.\n"},
        {"<property type=\"int\" value=\"1\"/>", true, "Warning: property 'name' not defined at node 'property'.\n"},
        {"<prop name=\"_i\" type=\"int\" value=\"1\"/>", false, "FATAL: Tag 'property' expected. Found 'prop'.\n"},
        {"<editable name=\"a\" type=\"float\" value=\"1\"/>", true,
         "<editable> node found in xml file, but root object is not editabled.\n"},
        {"<property name=\"_ints\" type=\"int[]\"><item value=\"1\"/><x/></property>", false,
         "FATAL: Tag 'item' expected. Found 'x'.\n"},
        // A nested object that fails leaves its field null; the owner loads.
        {"<property name=\"_child\" type=\"objectRef\" value=\"tXNode\"><bad/></property>", true,
         "FATAL: Tag 'property' expected. Found 'bad'.\n"},
        {"<property name=\"_child\" type=\"objectRef\" value=\"tXMissing\"/>", true,
         "FATAL: Type 'tXMissing' not registered.\n"},
        {"<property name=\"_child\" type=\"objectRef\" value=\"tXAbstract\"/>", true,
         "FATAL: Type 'tXAbstract' is now abstract.\n"},
        {"<property name=\"_child\" type=\"objectRef\" value=\"\"/>", true, "FATAL: object type has empty name.\n"},
        // The field's class holds: another registered class is refused.
        {"<property name=\"_child\" type=\"objectRef\" value=\"tXOther\"/>", true,
         "FATAL: Type 'tXOther' not derived from 'tXNode'.\n"},
        {"<property name=\"_weak\" type=\"weakPtr\" value=\"$._asset\"/>"
         "<property name=\"_asset\" type=\"objectRef\" value=\"a.txa\"/>",
         true, "WeakPtr reference '$._asset' is a 'tXAsset', not a 'tXNode'.\n"},
        {"<property name=\"_i\" type=\"int\" value=\"$(a)\"/>", true,
         "Editable '$(a)' used, but root object is not editabled.\n"},
    };
    for (const Case& c : cases)
    {
        Result r = load(std::string("<o type=\"tXNode\">") + c.body + "</o>");
        EXPECT_EQ(r.obj.get() != nullptr, c.loads) << c.body;
        EXPECT_EQ(r.log, c.log) << c.body;
        if (r.obj)
        {
            // No row manages to fill _child or _weak, so both must be null in each object that
            // loads, whatever the reason for the refusal was.
            EXPECT_EQ(node(r)->_child.get(), nullptr) << c.body;
            EXPECT_EQ(node(r)->_weak, nullptr) << c.body;
        }
    }
}

TEST(XmlObject, TheRootsClassComesFromItsTypeOrTheBase)
{
    struct Case
    {
        const char* text;
        const eTypeInfo* base;
        const eTypeInfo* made; // null: nothing made
        const char* log;
    };
    // A missing type falls back to the base with a warning, an empty one without. The base is also
    // a bound, since a class named in the file must derive from it. Falling back does not help if
    // the base itself is abstract. A text without an element fails before a class is chosen.
    const Case cases[] = {
        {"<o/>", &tXNode::_TypeInfo, &tXNode::_TypeInfo, "Warning: property 'type' not defined at node 'o'.\n"},
        {"<o type=\"\"/>", &tXNode::_TypeInfo, &tXNode::_TypeInfo, ""},
        {"<o type=\"tXDerived\"/>", &tXNode::_TypeInfo, &tXDerived::_TypeInfo, ""},
        {"<o type=\"tXOther\"/>", &tXNode::_TypeInfo, nullptr, "FATAL: Type 'tXOther' not derived from 'tXNode'.\n"},
        {"<o/>", &tXAbstract::_TypeInfo, nullptr,
         "Warning: property 'type' not defined at node 'o'.\nFATAL: Type 'tXAbstract' is now abstract.\n"},
        {"<!-- nothing -->", &tXNode::_TypeInfo, nullptr,
         "t.xml: XML error at line 1: no element found.\nFATAL: xml syntax error in file 't.xml'.\n"},
    };
    for (const Case& c : cases)
    {
        Result r = load(c.text, c.base);
        EXPECT_EQ(r.log, c.log) << c.text;
        EXPECT_EQ(r.obj ? r.obj->getType() : nullptr, c.made) << c.text;
    }
}

TEST(XmlObject, ArrayWithAStrayChildLeavesTheArrayAsItWas)
{
    registerOnce();
    eRef<tXNode> n = new tXNode();
    // An item already in the array shows whether it is touched. The 1 that was read before the
    // stray element must not appear, so new items may not go straight into the field.
    n->_ints.add(7);
    eRef<eXmlDocument> doc = new eXmlDocument();
    const char* text = "<o><property name=\"_ints\" type=\"int[]\"><item value=\"1\"/><x/></property>"
                       "<property name=\"_i\" type=\"int\" value=\"3\"/></o>";
    doc->load("t.xml", text, std::strlen(text), "windows-1250");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(eXmlDeserializer::loadContentFromXmlNode(n, doc->getRoot()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL: Tag 'item' expected. Found 'x'.\n");
    ASSERT_EQ(n->_ints.count, 1);
    EXPECT_EQ(n->_ints[0], 7);
    EXPECT_EQ(n->_i, 0); // applying stopped at the failure
}

TEST(XmlObject, NodeChecksNameWhatTheyFound)
{
    registerOnce();
    eRef<eXmlDocument> doc = new eXmlDocument();
    doc->load("t.xml", "<a/>", 4, "windows-1250");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(eXmlDeserializer::checkNode(doc->getRoot(), "a"));
    EXPECT_FALSE(eXmlDeserializer::checkNode(doc->getRoot(), "b"));
    // A null node is reported as '<null>' and not followed, so callers may pass on a missing root.
    EXPECT_FALSE(eXmlDeserializer::checkNode(nullptr, "b"));
    // Zero is the answer both for "void" and for "[]", but only the second is logged as unknown.
    // The suffix in "color3f[]" adds the PT_ARRAY flag to the type of the items.
    EXPECT_EQ(eXmlDeserializer::convertStringToPropType("void"), 0);
    EXPECT_EQ(eXmlDeserializer::convertStringToPropType("color3f[]"), PT_COLOR3F | PT_ARRAY);
    EXPECT_EQ(eXmlDeserializer::convertStringToPropType("[]"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL: Tag 'b' expected. Found 'a'.\n"
                                                      "FATAL: Tag 'b' expected. Found '<null>'.\n"
                                                      "Type '[]' not found.\n");
}

// Objects nested in one file stop at their own bound, 256 levels.
TEST(XmlObject, InFileNestingStopsAtItsBound)
{
    for (int levels : {256, 257})
    {
        // The root counts as the first level, so levels - 1 chained nodes make the total. With 257
        // the innermost node is left out and logged, and the 256 around it stay.
        Result r = load("<o type=\"tXNode\">" + chainOf(levels - 1) + "</o>");
        ASSERT_NE(node(r), nullptr);
        int depth = 0;
        for (tXNode* n = node(r); n; n = n->_child.get())
            ++depth;
        EXPECT_EQ(depth, 256) << levels;
        EXPECT_EQ(r.log, levels == 256 ? "" : "Objects nested too deep in one file (max 256).\n");
        // Back at 0 after the load that was cut short as well; a count left behind would be
        // charged to later loads.
        EXPECT_EQ(eXmlDeserializer::_LoadFromXmlDepth, 0);
    }
}

// A file 60 deep naming an asset whose file is 60 deep loads whole: nesting
// inside files does not count against the bound of nested asset loads.
TEST(XmlObject, DeepFileNamingADeepAssetLoadsWhole)
{
    // The root and 59 chained nodes make 60, and the innermost one names an asset file that brings
    // 60 more. No message may appear.
    Result r = load("<o type=\"tXNode\">" +
                    chainOf(59, "<property name=\"_asset\" type=\"objectRef\" value=\"deep.txa\"/>") + "</o>");
    EXPECT_EQ(r.log, "");
    ASSERT_NE(node(r), nullptr);
    int outer = 1;
    tXNode* n = node(r);
    // Stops at the node without a child, the innermost one, because that is the node whose _asset
    // is examined next.
    for (; n->_child; n = n->_child.get())
        ++outer;
    EXPECT_EQ(outer, 60);
    ASSERT_NE(n->_asset.get(), nullptr);
    ASSERT_TRUE(n->_asset->instanceOf(&tXAsset::_TypeInfo));
    int inner = 0;
    // Counting starts at _inner, so the asset object itself is not among the 60.
    for (tXNode* k = static_cast<tXAsset*>(n->_asset.get())->_inner.get(); k; k = k->_child.get())
        ++inner;
    EXPECT_EQ(inner, 60);
    EXPECT_EQ(eXmlDeserializer::_LoadFromXmlDepth, 0);
}

TEST(XmlObject, AssetsComeFromTheirHandlers)
{
    // Three asset references in one file. Properties written under the first are ignored with a
    // message, the second answers with an object of the wrong class and is refused, and the third
    // has an empty name and stays null without a message.
    Result r = load("<o type=\"tXNode\">"
                    "<property name=\"_asset\" type=\"objectRef\" value=\"a.txa\">"
                    "<property name=\"_f\" type=\"float\" value=\"1\"/></property>"
                    "<property name=\"_kids\" type=\"objectRef[]\"><item value=\"tXNode\">"
                    "<property name=\"_asset\" type=\"objectRef\" value=\"wrong.txa\"/></item>"
                    "<item value=\"tXNode\"><property name=\"_asset\" type=\"objectRef\" value=\"\"/></item>"
                    "</property></o>");
    EXPECT_EQ(r.log, "Ignore property of subasset [tXAsset].\n"
                     "FATAL: Type 'tXOther' not derived from 'tXAsset'.\n");
    ASSERT_NE(node(r), nullptr);
    ASSERT_NE(node(r)->_asset.get(), nullptr);
    EXPECT_TRUE(node(r)->_asset->instanceOf(&tXAsset::_TypeInfo));
    // The 1 in the file must not arrive here, because the handler gives the same object to
    // everyone who asks for an ordinary asset.
    EXPECT_EQ(static_cast<tXAsset*>(node(r)->_asset.get())->_f, 0.0f);
    EXPECT_EQ(node(r)->_kids[0]->_asset.get(), nullptr);
    EXPECT_EQ(node(r)->_kids[1]->_asset.get(), nullptr);
}

// ---------------------------------------------------------------------------
// Editables

namespace {

// Two bindings inside the child cannot hold: _i is an int while "a" is a float, and "zz" is not
// declared. Each is logged, and the other fields of the same node are bound all the same. The
// editables stand before the properties that use them.
const char* const kLayout = "<layout type=\"tXLayout\">\n"
                            "  <editable name=\"a\" type=\"float\" value=\"1.5\"/>\n"
                            "  <editable name=\"b\" type=\"float2\" value=\"1,2\"/>\n"
                            "  <property name=\"_f\" type=\"float\" value=\"$(a)\"/>\n"
                            "  <property name=\"_child\" type=\"objectRef\" value=\"tXNode\">\n"
                            "    <property name=\"_f\" type=\"float\" value=\"$(a)\"/>\n"
                            "    <property name=\"_p2\" type=\"float2\" value=\"$(b)\"/>\n"
                            "    <property name=\"_i\" type=\"int\" value=\"$(a)\"/>\n"
                            "    <property name=\"_s\" type=\"string\" value=\"$(zz)\"/>\n"
                            "  </property>\n"
                            "</layout>";

// Unchecked like node, so it is valid only for files whose root is a tXLayout.
tXLayout* layout(const Result& r)
{
    return static_cast<tXLayout*>(r.obj.get());
}

} // namespace

TEST(XmlObject, EditablesBindAndPropagateThroughPostEdit)
{
    Result r = load(kLayout);
    EXPECT_EQ(r.log, "Type [int] of property '_i' does not match type [float] of editable 'a'.\n"
                     "Editable '$(zz)' not found.\n");
    tXLayout* l = layout(r);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->instanceOf(&tXLayout::_TypeInfo));
    ASSERT_NE(l->_child.get(), nullptr);
    // The load's post-edit propagated the initial values.
    EXPECT_EQ(l->_f, 1.5f);
    EXPECT_EQ(l->_child->_f, 1.5f);
    EXPECT_EQ(l->_child->_p2.y, 2.0f);
    EXPECT_EQ(l->m_ed.getEditableFloat("a"), 1.5f);

    // Remembered because setting an editable does more than write the bound fields: the objects
    // that own them are post-edited again, so the child's stamp has to rise.
    int before = l->_child->postEditOrder;
    l->m_ed.setEditableFloat("a", 2.0f);
    EXPECT_EQ(l->_child->_f, 2.0f);
    EXPECT_EQ(l->_f, 2.0f); // the owner is a slave: its postEdit propagates
    EXPECT_GT(l->_child->postEditOrder, before);

    testing::internal::CaptureStdout();
    // Both setters name an editable of another type. They are refused with a message and change
    // nothing: _p2.x stays 1 and _f stays 2. Reading an unknown name gives 0 and a message.
    l->m_ed.setEditableFloat("b", 1.0f);
    l->m_ed.setEditablePoint2("a", ePoint2(3, 4));
    EXPECT_EQ(l->m_ed.getEditableFloat("none"), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Editable param 'b' found, but is not of type 'float' (got 'float2').\n"
              "Editable param 'a' found, but is not of type 'float2' (got 'float').\n"
              "Editable param 'none' not found.\n");
    EXPECT_EQ(l->_child->_p2.x, 1.0f);
    EXPECT_EQ(l->_f, 2.0f);
}

TEST(XmlObject, ClonedLayoutsDriveTheirOwnObjects)
{
    Result r = load(kLayout);
    tXLayout* l = layout(r);
    ASSERT_NE(l, nullptr);
    eCloner cloner;
    eRef<tXLayout> copy = static_cast<tXLayout*>(cloner.cloneObject(l));
    ASSERT_NE(copy.get(), nullptr);
    // The child has to be copied along with the layout. With a shared child the two layouts would
    // write to the same fields.
    ASSERT_NE(copy->_child.get(), l->_child.get());
    // Only the copy's master is changed. If its bindings still led to the source, the original
    // would lose its 1.5 here.
    copy->m_ed.setEditableFloat("a", 5.0f);
    EXPECT_EQ(copy->_child->_f, 5.0f);
    EXPECT_EQ(copy->_f, 5.0f);
    EXPECT_EQ(l->_child->_f, 1.5f);
    EXPECT_EQ(l->_f, 1.5f);
}

TEST(XmlObject, EditablesAreLimitedAndSlavesOfDroppedObjectsAreForgotten)
{
    std::string text = "<layout type=\"tXLayout\">";
    // Makes e0 to e16, one more than the 16 that fit, so the last one is reported and left out. e3
    // is an int so that it can be bound to an item of _ints.
    for (int i = 0; i < 17; ++i)
        text += "<editable name=\"e" + std::to_string(i) + "\" type=\"" + (i == 3 ? "int" : "float") +
                "\" value=\"1\"/>";
    // An object dropped after binding (its load fails, or a later property
    // replaces it) must not stay a slave.
    text += "<property name=\"_child\" type=\"objectRef\" value=\"tXNode\">"
            "<property name=\"_f\" type=\"float\" value=\"$(e0)\"/><oops/></property>"
            "<property name=\"_child\" type=\"objectRef\" value=\"tXNode\">"
            "<property name=\"_f\" type=\"float\" value=\"$(e1)\"/></property>"
            "<property name=\"_child\" type=\"objectRef\" value=\"tXNode\">"
            "<property name=\"_f\" type=\"float\" value=\"$(e2)\"/>"
            "<property name=\"_ints\" type=\"int[]\"><item value=\"$(e3)\"/><item value=\"5\"/></property>"
            "</property></layout>";
    Result r = load(text);
    EXPECT_EQ(r.log, "Too many editables. Max 16. [Increase MAX_MASTER_FIELDS.]\n"
                     "FATAL: Tag 'property' expected. Found 'oops'.\n");
    tXLayout* l = layout(r);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->m_ed.type.propertyCount, 16);
    // The node bound to e0 failed to load, and the one bound to e1 was replaced by the next
    // _child. Their entries had to go with them, as a push would otherwise write into freed
    // objects. The node bound to e2 is the one that stayed.
    EXPECT_EQ(l->m_ed.masters[0].slaves.count, 0);
    EXPECT_EQ(l->m_ed.masters[1].slaves.count, 0);
    EXPECT_EQ(l->m_ed.masters[2].slaves.count, 1);
    // An array item is bound by its index.
    ASSERT_EQ(l->_child->_ints.count, 2);
    EXPECT_EQ(l->_child->_ints[0], 1);
    eNgMasterField* m = l->m_ed.findMasterFieldByName("e3");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->slaves.count, 1);
    EXPECT_EQ(m->slaves[0].index, 0);
    int nine = 9;
    // Writes into the master's storage behind the back of the setters, so nothing has been passed
    // on yet. The call that follows pushes this one master and no other.
    std::memcpy(m->value, &nine, sizeof nine);
    l->m_ed.postEditSingleMasterField(m);
    EXPECT_EQ(l->_child->_ints[0], 9);
    EXPECT_EQ(l->_child->_ints[1], 5);
    // Reloaded shorter, the array no longer has the item: nothing is written.
    l->_child->_ints.empty();
    // The slave still holds index 0 from the time it was bound, so the index has to be compared
    // with the length of the array on each write and not only when binding.
    l->m_ed.postEditSingleMasterField(m);
    EXPECT_EQ(l->_child->_ints.count, 0);
}

TEST(TypeEditabler, MastersStartNeutralAndCountTheirSlots)
{
    tXLayout l;
    eNgTypeEditabler& e = l.m_ed;
    EXPECT_TRUE(l.instanceOf(&tXLayout::_TypeInfo));
    EXPECT_NE(ePropDesc::getFieldByName(&l, "_child"), nullptr);
    eNgMasterField* q = e.addMasterField("q", PT_QUAT, nullptr);
    eNgMasterField* f = e.addMasterField("f", PT_FLOAT, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(e.type.propertyCount, 2);
    float v[4];
    // The value is raw storage, so it is copied into floats before it is read.
    std::memcpy(v, q->value, sizeof v);
    // A new rotation is the identity, with w = 1, while a new float is 0. A master without a value
    // in the file is therefore usable at once.
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(e.getEditableFloat(f), 0.0f);
    // The master's descriptor addresses its value inside the owner.
    const ePropDesc* d = ePropDesc::getFieldByName(&l, "f");
    ASSERT_NE(d, nullptr);
    // The owner's property list and the master must lead to the same bytes; otherwise the general
    // property code would change a value that the editabler does not see.
    EXPECT_EQ(d->addressIn(&l), f->value);
    eNgMasterField* s = e.addMasterField("s", PT_STRING, nullptr);
    // A string is an object and does not live in the raw value bytes, so its descriptor has to
    // point to stringValue instead.
    EXPECT_EQ(ePropDesc::getFieldByName(&l, "s")->addressIn(&l), reinterpret_cast<unsigned char*>(&s->stringValue));
}

TEST(TypeExtender, AddsFieldsBehindTheClassRecord)
{
    eNgTypeExtender x;
    x.init(&tXNode::_TypeInfo);
    // The extended record carries the name of the class and has the class record as its parent, so
    // a lookup that finds nothing among the added slots can go on to the ordinary fields.
    EXPECT_EQ(x.type.parent, &tXNode::_TypeInfo);
    EXPECT_STREQ(x.type.name, "tXNode");
    x.setNumProps(3);
    EXPECT_EQ(x.type.propertyCount, 3);
    // Slots that have been counted but not yet set are marked PROP_NONE.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(x.slots[i].kind, PROP_NONE);
    x.setField(1, "_extra", PT_FLOAT, 8);
    EXPECT_EQ(x.slots[1].kind, PROP_FIELD);
    testing::internal::CaptureStdout();
    // Slots run from 0 to 127, so 129 is too many as a count and 128 is one too far as an index.
    // Both calls are refused with a message, and the count stays at 3.
    x.setNumProps(129);
    x.setField(128, "_over", PT_INT, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Type extender of 'tXNode': 129 properties requested, max 128.\n"
              "Type extender of 'tXNode': property slot 128 out of range, max 128.\n");
    EXPECT_EQ(x.type.propertyCount, 3);
}

// ---------------------------------------------------------------------------
// Registries

TEST(EnumDescs, RegistryKeepsTheFirstOfANameWithoutDuplicates)
{
    buildEnumDescArray();
    int n = g_ngEnumDescs.descs.count;
    buildEnumDescArray();
    EXPECT_EQ(g_ngEnumDescs.descs.count, n);
    int alignA = g_ngEnumDescs.descs.find(&s_alignA);
    int alignB = g_ngEnumDescs.descs.find(&s_alignB);
    ASSERT_GE(alignA, 0);
    ASSERT_GE(alignB, 0);
    // Other classes of the program may have an "AlignType" of their own:
    // the first in registry order answers.
    int first = -1;
    for (int i = 0; i < g_ngEnumDescs.descs.count && first < 0; ++i)
        if (g_ngEnumDescs.descs[i]->getLongName() == "AlignType")
            first = i;
    ASSERT_GE(first, 0);
    // Not tested for equality, because an "AlignType" from elsewhere in the program may stand
    // before both of these.
    EXPECT_LE(first, alignA < alignB ? alignA : alignB);
    EXPECT_EQ(getEnumDescByName("AlignType"), g_ngEnumDescs.descs[first]);
    // Names are compared with their case, so this one is not found and gives null without falling
    // back to a similar entry.
    EXPECT_EQ(getEnumDescByName("aligntype"), nullptr);
    EXPECT_EQ(getEnumDescByName("PlatformID"), &eEditorOptions::platformIDs());
    EXPECT_STREQ(s_alignB.getIthName(2).c_str(), "Middle");
    // The value is the start of the range plus the index, 10 + 2.
    EXPECT_EQ(s_alignB.getIthValue(2), 12);
}

TEST(EnumDescs, EditorOptionsDefaults)
{
    eRef<eEditorOptions> o = static_cast<eEditorOptions*>(eEditorOptions::_TypeInfo.factory());
    EXPECT_EQ(o->getRefCount(), 1); // only the global holds itself
    EXPECT_GE(theEditorOptions.getRefCount(), 1);
    EXPECT_STREQ(o->_langID.c_str(), "en");
    EXPECT_EQ(o->_platformID, 0);
    EXPECT_TRUE(o->_canOpenRecentAtStartup && o->_canShowSafeFrame && o->_canShowSelectedObject);
    EXPECT_FALSE(o->_showingSelectArea || o->_canSortProperties);
    EXPECT_EQ(eEditorOptions::_TypeInfo.propertyCount, 16);
    EXPECT_STREQ(eEditorOptions::_TypeInfo.properties[14].name.c_str(), "_platformID");
}

TEST(EditablesInFiles, EnumAndClassEditablesNeedTheirDescriptions)
{
    struct Case
    {
        const char* editable;
        const char* log;
    };
    // An enum editable must name a registered enum, and a reference or weak pointer a registered
    // class. An array editable takes its items from child elements, as an array property does.
    const Case cases[] = {
        {"<editable name=\"e\" type=\"enum\" enumDesc=\"PlatformID\" value=\"1\"/>", ""},
        {"<editable name=\"e\" type=\"enum\" enumDesc=\"Nope\" value=\"1\"/>", "FATAL: Enum 'Nope' not registered.\n"},
        {"<editable name=\"e\" type=\"objectRef\" baseClass=\"tXNode\" value=\"null\"/>", ""},
        {"<editable name=\"e\" type=\"weakPtr\" baseClass=\"tXMissing\" value=\"null\"/>",
         "FATAL: Type 'tXMissing' not registered.\n"},
        {"<editable name=\"e\" type=\"vector\" value=\"1\"/>", "Type 'vector' not found.\n"},
        {"<editable name=\"e\" type=\"int[]\"><item value=\"4\"/><item value=\"5\"/></editable>", ""},
    };
    for (const Case& c : cases)
    {
        Result r = load(std::string("<l type=\"tXLayout\">") + c.editable + "</l>");
        EXPECT_EQ(r.log, c.log) << c.editable;
        // In this table any message means that no layout comes back, even for the unknown type
        // "vector", whose message does not begin with FATAL. An ordinary property that does not
        // fit would only be skipped.
        EXPECT_EQ(r.obj.get() != nullptr, c.log[0] == 0) << c.editable;
    }
}

TEST(CustomFileMgr, BaseClassHandlersServeDerivedClassesInRegistrationOrder)
{
    registerOnce();
    // No handler was added for tXAssetDerived itself, so the answer is the one of its parent.
    const eNgCustomFileHandler* h = theNgCustomFileMgr.findHandler(&tXAssetDerived::_TypeInfo);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->type, &tXAsset::_TypeInfo);
    EXPECT_EQ(theNgCustomFileMgr.findHandler(&tXNode::_TypeInfo), nullptr);
    eNgCustomFileMgr mgr;
    mgr.addHandler(&tXAsset::_TypeInfo, "first", "*.a", nullptr, nullptr, nullptr);
    mgr.addHandler(&tXAssetDerived::_TypeInfo, "second", "*.b", nullptr, nullptr, nullptr);
    // Both handlers fit, and the one added first wins although the second names the exact class. A
    // handler for a derived class must therefore be added before that of its base if it is to be
    // used.
    EXPECT_STREQ(mgr.findHandler(&tXAssetDerived::_TypeInfo)->description, "first");
    eRef<tXAssetDerived> asset = new tXAssetDerived();
    eRef<tXNode> plain = new tXNode();
    // Goes by the handlers in theNgCustomFileMgr: this class is served through its base, while
    // tXNode has no handler at all.
    EXPECT_TRUE(eWeakPtrTable::isExternalAsset(asset));
    EXPECT_FALSE(eWeakPtrTable::isExternalAsset(plain));
}

TEST(WeakPtrTable, PathsNameEveryRouteAndSkipNullItemsAndCycles)
{
    eRef<tXNode> root = new tXNode();
    eWeakPtrTable lone;
    lone.setRoot(root);
    ASSERT_EQ(lone.entries.count, 1);
    EXPECT_STREQ(lone.entries[0].path.c_str(), "$");

    eRef<tXNode> shared = new tXNode();
    root->_kids.add(nullptr);
    root->_kids.add(new tXNode());
    root->_kids.add(shared);
    root->_child = shared;
    shared->_child = root; // a cycle
    eWeakPtrTable t;
    t.setRoot(root);
    std::string paths;
    for (const eWeakPtrTable::Entry& e : t.entries)
        paths += std::string(e.path.c_str()) + " ";
    // Item 0 is null and gets no path. The shared node is listed under both routes that lead to
    // it. Its own _child leads back to the root and is not followed, or the list would never end.
    EXPECT_EQ(paths, "$ $._child $._kids[1] $._kids[2] ");
    EXPECT_EQ(t.toPtr("$._kids[2]"), shared.get());
    EXPECT_EQ(t.toPtr("$._child"), shared.get());
    EXPECT_EQ(t.toPtr("$._KIDS[2]"), nullptr);
    EXPECT_EQ(t.findEntryByXmlStr("$._kids[0]"), nullptr);
    // The root and the shared node hold references to each other. Without this line their counts
    // would never reach zero and neither would be freed.
    shared->_child = nullptr;

    // Indexes of more than one digit, below another indexed item.
    eRef<tXNode> deep = new tXNode();
    // Twelve items give the indexes 10 and 11, and the last one is a known node. A reader that
    // took only one digit would answer with item 1 instead.
    for (int i = 0; i < 12; ++i)
        root->_kids[1]->_kids.add(i == 11 ? deep : eRef<tXNode>(new tXNode()));
    // The tree has grown since the first call, so the table is built anew.
    t.setRoot(root);
    EXPECT_EQ(t.toPtr("$._kids[1]._kids[11]"), deep.get());
    EXPECT_EQ(t.toPtr("$._kids[1]._kids[10]"), root->_kids[1]->_kids[10].get());
}

// Following a path from the root answers what the full table answers, for
// paths that name an entry, reach one only through a cycle, or are written
// in any way the table does not write them.
TEST(WeakPtrTable, FollowingAPathAnswersAsTheTable)
{
    eRef<tXNode> root = new tXNode();
    eRef<tXNode> shared = new tXNode();
    eRef<tXNode> deep = new tXNode();
    root->_kids.add(nullptr);
    root->_kids.add(new tXNode());
    root->_kids.add(shared);
    root->_child = shared;
    shared->_child = root; // a cycle back to the root
    shared->_kids.add(deep);
    deep->_child = shared; // and one below it
    for (int i = 0; i < 11; ++i)
        root->_kids[1]->_kids.add(new tXNode());
    eWeakPtrTable t;
    t.setRoot(root);
    // Here resolve is compared with the table, which finds a path only if it is written exactly as
    // the table writes it. So "$._kids[01]" must fail although item 1 exists. 4294967297 is 2^32 +
    // 1 and would become 1, an existing item, if it were cut to 32 bits; 2147483650 is beyond the
    // largest int.
    const char* const paths[] = {
        "$", "$._child", "$._child._kids[0]", "$._kids[2]._kids[0]", "$._kids[1]._kids[10]", "$._kids[1]._kids[1]",
        // through a cycle, or not there
        "$._child._child", "$._child._kids[0]._child", "$._kids[0]", "$._kids[3]", "$._kids[1]._kids[11]",
        // written otherwise
        "", "$.", "$x", "$._kids[01]", "$._kids[+1]", "$._kids[1", "$._kids1]", "$._kids[]", "$._kids", "$._child.",
        "$._child[0]", "$._childx", "$._KIDS[2]", "$._kids[2]x", "$..", "._child", "$._kids[4294967297]",
        "$._kids[00]", "$._kids[-1]", "$._kids[2147483650]", "$._kids[1]._kids[010]", "$._kid[2]", "$._kids[2]."};
    for (const char* p : paths)
        EXPECT_EQ(eWeakPtrTable::resolve(root, p), t.toPtr(p)) << p;
    // Agreement with the table would also hold if both answered null, so this path is tied to its
    // object as well.
    EXPECT_EQ(eWeakPtrTable::resolve(root, "$._child._kids[0]"), deep.get());
    EXPECT_EQ(eWeakPtrTable::resolve(nullptr, "$"), nullptr);

    // Every object listed, each once.
    std::vector<const eRefCounter*> reached;
    eWeakPtrTable::collectReachable(root, reached);
    std::set<const eRefCounter*> listed;
    for (const eWeakPtrTable::Entry& e : t.entries)
        listed.insert(e.object);
    // Compared as sets, so the order in which objects are reached does not count. The sizes then
    // show that no object was reached twice.
    EXPECT_EQ(std::set<const eRefCounter*>(reached.begin(), reached.end()), listed);
    EXPECT_EQ(reached.size(), listed.size());
    // Two rings of references were built above, one through the root and one between the shared
    // and the deep node. Both have to be opened so that the nodes can be freed.
    shared->_child = nullptr;
    deep->_child = nullptr;
}

#include "engine/core/FsFixture.h"

TEST_F(DiscTest, ObjectFilesAreReadThroughTheFileSystem)
{
    registerOnce();
    put("media/ui/a.exui", "<o type=\"tXNode\"><property name=\"_i\" type=\"int\" value=\"5\"/></o>");
    put("media/ui/empty.exui", "<!-- no element -->");
    eRef<eXmlDocument> doc = new eXmlDocument("ui/a.exui", "windows-1250");
    // The file has no XML declaration, so the version takes its default and the declared encoding
    // stays empty, whatever encoding the caller passed in.
    EXPECT_STREQ(doc->version.c_str(), "1.0");
    EXPECT_STREQ(doc->declaredEncoding.c_str(), "");
    EXPECT_STREQ(doc->getRoot()->getName().c_str(), "o");

    eRef<eRefCounter> obj = eXmlDeserializer::loadFromFile("ui/a.exui", &tXNode::_TypeInfo);
    ASSERT_NE(obj.get(), nullptr);
    EXPECT_EQ(static_cast<tXNode*>(obj.get())->_i, 5);
    testing::internal::CaptureStdout();
    // A file without an element gives null and two messages, while a file that is not there ends
    // in the fatal error tested below.
    EXPECT_EQ(eXmlDeserializer::loadFromFile("ui/empty.exui", &tXNode::_TypeInfo).get(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ui/empty.exui: XML error at line 1: no element found.\n"
                                                      "FATAL: xml syntax error in file 'ui/empty.exui'.\n");
    EXPECT_FATAL(eXmlDeserializer::loadFromFile("ui/none.exui", &tXNode::_TypeInfo), "'ui/none.exui': File not found.");
}

TEST_F(DiscTest, InsideALoadAFileIsParsedOnceWhileItsBytesStayTheSame)
{
    registerOnce();
    auto load = [](const char* name) {
        eRef<eRefCounter> o = eXmlDeserializer::loadFromFile(name, &tXNode::_TypeInfo);
        return eRef<tXNode>(static_cast<tXNode*>(o.get()));
    };
    // Writes the same name with another number. 5 and 7 give files of equal length, so a change
    // cannot be noticed by the size alone.
    auto file = [this](int i) {
        put("media/ui/b.exui", ("<o type=\"tXNode\"><property name=\"_i\" type=\"int\" value=\"" +
                                std::to_string(i) + "\"/></o>").c_str());
    };
    file(5);
    put("media/ui/bad.exui", "<!-- no element -->");
    // The counter runs on through the whole program, so only its growth is compared.
    const long long before = eXmlDeserializer::parsesSaved();
    load("ui/b.exui");
    load("ui/b.exui");
    EXPECT_EQ(eXmlDeserializer::parsesSaved(), before); // no load under way
    {
        // Parsed documents are kept only while such a scope exists. The first load inside still
        // parses, and the second is the first one saved.
        eXmlDeserializer::ParsedFileScope level;
        eRef<tXNode> a = load("ui/b.exui");
        a->_i = 9; // objects built from one document are each their own
        eRef<tXNode> b = load("ui/b.exui");
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(b->_i, 5);
        EXPECT_EQ(eXmlDeserializer::parsesSaved(), before + 1);
        {
            // The end of an inner scope must not drop what the outer one still keeps: the next
            // load is saved too, which makes before + 2.
            eXmlDeserializer::ParsedFileScope nested;
        }
        EXPECT_EQ(load("ui/b.exui")->_i, 5);
        EXPECT_EQ(eXmlDeserializer::parsesSaved(), before + 2);

        // New bytes under the same name are parsed again.
        file(7);
        // The first load after the change parses the new bytes, and only the second is saved, so
        // the count rises by one for the pair.
        EXPECT_EQ(load("ui/b.exui")->_i, 7);
        EXPECT_EQ(load("ui/b.exui")->_i, 7);
        EXPECT_EQ(eXmlDeserializer::parsesSaved(), before + 3);

        // A file whose parse reports an error reports it every time.
        for (int i = 0; i < 2; ++i)
        {
            testing::internal::CaptureStdout();
            const bool loaded = load("ui/bad.exui");
            const std::string said = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(loaded);
            EXPECT_NE(said.find("XML error"), std::string::npos) << said;
        }
        // A file that failed to parse is not kept, so neither of the two loads counts as saved.
        EXPECT_EQ(eXmlDeserializer::parsesSaved(), before + 3);
    }
    // The end of the outermost scope lets go of all documents, so memory is not held between
    // loads.
    EXPECT_EQ(eXmlDeserializer::parsedFilesKept(), 0);
}

TEST(XmlObject, AnObjectEditableThatReplacesASlaveForgetsIt)
{
    // The layout's child is bound to "n" and then replaced by a node whose
    // own child is bound to "n" too: propagating "n" drops that node.
    Result r = load("<layout type=\"tXLayout\">"
                    "<editable name=\"n\" type=\"objectRef\" baseClass=\"tXNode\" value=\"tXNode\"/>"
                    "<property name=\"_child\" type=\"objectRef\" value=\"$(n)\"/>"
                    "<property name=\"_child\" type=\"objectRef\" value=\"tXNode\">"
                    "<property name=\"_child\" type=\"objectRef\" value=\"$(n)\"/></property>"
                    "</layout>");
    EXPECT_EQ(r.log, "");
    tXLayout* l = layout(r);
    ASSERT_NE(l, nullptr);
    eNgMasterField* n = l->m_ed.findMasterFieldByName("n");
    ASSERT_NE(n, nullptr);
    // The field holds the editable's own object and not a copy of it.
    EXPECT_EQ(l->_child.get(), n->objectValue.get());
    // Two fields were bound to "n". Setting the layout's _child released the node that owned the
    // second one, so a slave can vanish from the list while the value is being pushed, and the
    // push has to allow for that.
    ASSERT_EQ(n->slaves.count, 1);
    EXPECT_EQ(n->slaves[0].object, l);
    // A second push finds the value already in place. It must neither release the object nor
    // replace it.
    l->m_ed.postEditMasterFields();
    EXPECT_EQ(l->_child.get(), n->objectValue.get());
}

// An editable object whose own field is bound to that editable would hold
// itself once the value is pushed (in the loaded layout and in every copy):
// the push is refused with a warning, and nothing is left that the counts
// cannot free (the leak checker watches this program).
TEST(XmlObject, AnEditableObjectBoundToItselfIsNotSetIntoItself)
{
    // The editable's node binds its _child to "n", which is that node itself. The layout's own
    // _child is bound to "n" too, and that binding is sound: it must be set while the inner one is
    // refused.
    const std::string text = "<l type=\"tXLayout\">"
                             "<editable name=\"n\" type=\"objectRef\" baseClass=\"tXNode\" value=\"tXNode\">"
                             "<property name=\"_child\" type=\"objectRef\" value=\"$(n)\"/>"
                             "</editable>"
                             "<property name=\"_child\" type=\"objectRef\" value=\"$(n)\"/>"
                             "</l>";
    Result r = load(text, &tXLayout::_TypeInfo);
    ASSERT_NE(r.obj.get(), nullptr);
    tXLayout* l = static_cast<tXLayout*>(r.obj.get());
    ASSERT_NE(l->_child.get(), nullptr);
    EXPECT_EQ(l->_child->_child.get(), nullptr);
    testing::internal::CaptureStdout();
    // The copy has masters and slaves of its own, so its push meets the same ring once more and
    // has to refuse it for the copied objects.
    eCloner cloner;
    eRef<eRefCounter> copy = static_cast<eRefCounter*>(cloner.cloneObject(l));
    static_cast<tXLayout*>(copy.get())->m_ed.postEditMasterFields();
    const std::string log = testing::internal::GetCapturedStdout();
    tXLayout* c = static_cast<tXLayout*>(copy.get());
    ASSERT_NE(c->_child.get(), nullptr);
    // Were the node shared between the two layouts, the null check that follows would say nothing
    // about the copy.
    EXPECT_NE(c->_child.get(), l->_child.get());
    EXPECT_EQ(c->_child->_child.get(), nullptr);
    EXPECT_NE(log.find("Editable 'n' would make its own object hold itself: '_child' not set."), std::string::npos)
        << log;
}

// Vectors and rotations are read as scanf reads "%f,%f,...": the numbers the
// files hold and every other form alike, missing ones left at their default.
TEST(XmlObject, VectorTextsReadAsScanfReadsThem)
{
    // Reading stops at the first part that does not fit. "1 ,2" gives only the 1, because a blank
    // stands where the comma is expected, while "1, 2" gives both, because %f skips blanks in
    // front of a number.
    const char* texts[] = {"140,96",  "-0.5,12.25,3", "0,0,0,1", "1e5,2",   " 1,2",   "1,",       "1.,2",
                           ".5,1",    "-0,-7",        "nan,1",   "1,2,3,4,5", "12345678.9,3", "1,x", "",
                           "1 ,2",    "1, 2",         "+1,2",    "0x10,1",  "3.40282347e+39,1", "7"};
    for (const char* t : texts)
    {
        float ref[4] = {0, 0, 0, 0};
        std::sscanf(t, "%f,%f,%f,%f", &ref[0], &ref[1], &ref[2], &ref[3]);
        float two[4] = {0, 0, 0, 0}, three[4] = {0, 0, 0, 0};
        std::sscanf(t, "%f,%f", &two[0], &two[1]);
        std::sscanf(t, "%f,%f,%f", &three[0], &three[1], &three[2]);
        // The rotation starts with w = 1 and the vectors with zeros. sscanf leaves numbers it does
        // not find untouched, so these are the defaults for short texts.
        float quat[4] = {0, 0, 0, 1};
        std::sscanf(t, "%f,%f,%f,%f", &quat[0], &quat[1], &quat[2], &quat[3]);
        const ePoint2 p2 = eXmlDeserializer::toPoint2(t);
        const ePoint3 p3 = eXmlDeserializer::toPoint3(t);
        const ePoint4 p4 = eXmlDeserializer::toPoint4(t);
        const eQuat q = eXmlDeserializer::toQuat(t);
        const float got[] = {p2.x, p2.y, p3.x, p3.y, p3.z, p4.x, p4.y, p4.z, p4.w, q.x, q.y, q.z, q.w};
        const float want[] = {two[0], two[1], three[0], three[1], three[2], ref[0], ref[1], ref[2], ref[3],
                              quat[0], quat[1], quat[2], quat[3]};
        // Compares bytes and not values: with == a nan would differ even from itself, and -0 would
        // pass for 0.
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << t;
    }
}
