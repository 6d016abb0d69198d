// The XML object writer against the reader: a graph of every value type,
// nested objects, arrays and weak pointers written and read back equal; and
// enumeration values written by name, each property decoding names through
// its own descriptor even where two enumerations share one name.
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/core/Ref.h"
#include "engine/core/XmlDeserializer.h"
#include "engine/core/XmlSerializer.h"
#include "support/TestSupport.h"

#include <string>

namespace
{
// The two name tables share CENTER at index 1, while the number ranges below start at different
// values, so one name stands for different numbers in each enumeration.
const char* const kSides[] = {"LEFT", "CENTER", "RIGHT"};
const char* const kRows[] = {"TOP", "CENTER", "BOTTOM", "JUSTIFIED"};
// Values count up from the second argument: here LEFT is 0, CENTER 1, RIGHT 2. In s_rows they
// start at 5, so CENTER is 6 and JUSTIFIED 8. Both descriptors carry the name AlignType, so that
// name alone cannot tell them apart.
eNgSimpleRangedEnum s_sides("AlignType", 0, 3, kSides);
eNgSimpleRangedEnum s_rows("AlignType", 5, 4, kRows);
} // namespace

class tSNode : public eRefCounter
{
    E_TYPE(tSNode)
public:
    bool _b;
    int _i;
    float _f;
    ePoint2 _p2;
    ePoint4 _p4;
    ePoint3 _color;
    eString _s;
    int _side;
    eRef<tSNode> _child;
    eArray<eRef<tSNode>> _kids;
    // A plain pointer that holds no reference: its target must be kept alive elsewhere in the
    // graph, here by _child or _kids.
    tSNode* _weak;
    eArray<float> _floats;
};
class tSOther : public tSNode
{
    E_TYPE(tSOther)
public:
    int _row;
};

// Each row ties an XML property name to a member's offset and value type, so the type must match
// the member's declaration. Enumeration and object rows also pass the descriptor or type used to
// resolve their values.
static const ePropDesc s_nodeProps[] = {
    ePropDesc::field("_b", PT_BOOL, E_OFFSETOF(tSNode, _b)),
    ePropDesc::field("_i", PT_INT, E_OFFSETOF(tSNode, _i)),
    ePropDesc::field("_f", PT_FLOAT, E_OFFSETOF(tSNode, _f)),
    ePropDesc::field("_p2", PT_FLOAT2, E_OFFSETOF(tSNode, _p2)),
    ePropDesc::field("_p4", PT_FLOAT4, E_OFFSETOF(tSNode, _p4)),
    ePropDesc::field("_color", PT_COLOR3F, E_OFFSETOF(tSNode, _color)),
    ePropDesc::field("_s", PT_STRING, E_OFFSETOF(tSNode, _s)),
    ePropDesc::field("_side", PT_ENUM, E_OFFSETOF(tSNode, _side), &s_sides),
    ePropDesc::field("_child", PT_OBJECTREF, E_OFFSETOF(tSNode, _child), &tSNode::_TypeInfo),
    ePropDesc::field("_kids", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(tSNode, _kids), &tSNode::_TypeInfo),
    ePropDesc::field("_weak", PT_WEAKPTR, E_OFFSETOF(tSNode, _weak), &tSNode::_TypeInfo),
    ePropDesc::field("_floats", PT_FLOAT | PT_ARRAY, E_OFFSETOF(tSNode, _floats)),
};
// Only the added member is listed. The inherited ones come through the base type given to
// E_TYPE_IMPL, which is how a tSOther also reads _side.
static const ePropDesc s_otherProps[] = {
    ePropDesc::field("_row", PT_ENUM, E_OFFSETOF(tSOther, _row), &s_rows),
};
E_TYPE_IMPL(tSNode, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_nodeProps, E_COUNTOF(s_nodeProps))
E_TYPE_IMPL(tSOther, tSNode, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_otherProps, E_COUNTOF(s_otherProps))

namespace
{
// Parses text as one object and returns null when nothing was loaded. The cast is unchecked, and r
// keeps the object alive until the returned reference has taken over.
eRef<tSNode> read(const std::string& text)
{
    eRef<eRefCounter> r = eXmlDeserializer::loadFromText("t.xml", text.data(), text.size(), &tSNode::_TypeInfo);
    return eRef<tSNode>(static_cast<tSNode*>(r.get()));
}
} // namespace

TEST(XmlSerializer, AGraphRoundTrips)
{
    eRef<tSNode> root = new tSNode();
    root->_b = true;
    root->_i = -7;
    // Neither 0.1f nor the third below has an exact short decimal form, so the exact comparisons
    // after reading need enough digits in the text.
    root->_f = 0.1f;
    root->_p2 = ePoint2(1.0f / 3.0f, -2.5f);
    root->_p4 = ePoint4(1, 2, 3, 4);
    root->_color = ePoint3(0.25f, 0.5f, 0.75f);
    // Quotes, angle brackets and the ampersand must be escaped inside an attribute value and
    // restored on reading.
    root->_s = "a <\"quoted\"> & text";
    root->_side = 2;
    // A derived object in a field declared as tSNode: the text must carry the real type, or _row
    // would be lost.
    tSOther* other = new tSOther();
    other->_row = 8;
    other->_side = 7; // outside the table: written as a number
    root->_child = other;
    tSNode* kid = new tSNode();
    root->_kids.add(eRef<tSNode>(kid));
    root->_kids.add(eRef<tSNode>(new tSNode()));
    // The weak links cross branches: the root points into _kids, and that kid points to the object
    // held by _child.
    root->_weak = kid;
    kid->_weak = other;
    root->_floats.add(1.5f);
    root->_floats.add(-0.0625f);

    const std::string text = eXmlSerializer::toText(root);
    EXPECT_NE(text.find("value=\"RIGHT\""), std::string::npos);
    EXPECT_NE(text.find("value=\"JUSTIFIED\""), std::string::npos);
    eRef<tSNode> back = read(text);
    ASSERT_NE(back.get(), nullptr);
    EXPECT_TRUE(back->_b);
    EXPECT_EQ(back->_i, -7);
    EXPECT_EQ(back->_f, 0.1f);
    EXPECT_EQ(back->_p2.x, 1.0f / 3.0f);
    EXPECT_EQ(back->_p4.w, 4.0f);
    EXPECT_EQ(back->_color.z, 0.75f);
    EXPECT_EQ(back->_s, "a <\"quoted\"> & text");
    EXPECT_EQ(back->_side, 2);
    ASSERT_NE(back->_child.get(), nullptr);
    // This must hold before the cast below, which does not check the type itself.
    ASSERT_TRUE(back->_child->instanceOf(&tSOther::_TypeInfo));
    EXPECT_EQ(static_cast<tSOther*>(back->_child.get())->_row, 8);
    EXPECT_EQ(back->_child->_side, 7);
    ASSERT_EQ(back->_kids.count, 2);
    // The weak pointers must lead to the copies inside the new graph, so they are compared with
    // its own objects.
    EXPECT_EQ(back->_weak, back->_kids[0].get());
    EXPECT_EQ(back->_kids[0]->_weak, back->_child.get());
    ASSERT_EQ(back->_floats.count, 2);
    EXPECT_EQ(back->_floats[1], -0.0625f);
    // Written again, the copy gives the same text.
    EXPECT_EQ(eXmlSerializer::toText(back), text);
}

TEST(XmlSerializer, EnumerationsReadNamesThroughTheirOwnDescriptors)
{
    struct Case
    {
        const char* value;
        int side; // -1: refused, the default kept
    } cases[] = {{"CENTER", 1}, {"RIGHT", 2}, {"2", 2}, {" +3", 3}, {"", 0}, {"BOTTOM", -1}, {"center", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("<o type=\"tSNode\"><property name=\"_side\" type=\"enum\" value=\"") +
                                 c.value + "\"/></o>";
        testing::internal::CaptureStdout();
        eRef<tSNode> n = read(text);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(n.get(), nullptr);
        EXPECT_EQ(n->_side, c.side < 0 ? 0 : c.side);
        // A refused value must print something and an accepted one nothing.
        EXPECT_EQ(out.empty(), c.side >= 0) << out;
    }
    // The same name numbers apart in the other enumeration of that name.
    eRef<tSNode> n = read("<o type=\"tSOther\"><property name=\"_row\" type=\"enum\" value=\"CENTER\"/>"
                          "<property name=\"_side\" type=\"enum\" value=\"CENTER\"/></o>");
    ASSERT_NE(n.get(), nullptr);
    // CENTER is index 1, so 5 + 1 = 6 here and 0 + 1 = 1 for _side.
    EXPECT_EQ(static_cast<tSOther*>(n.get())->_row, 6);
    EXPECT_EQ(n->_side, 1);
}
