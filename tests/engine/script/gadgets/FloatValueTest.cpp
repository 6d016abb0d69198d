// Blendable float values on an animation clock, their script interface, and
// the boxed float pair's archive record.

#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/script/gadgets/FloatValue.h"
#include "engine/script/classes/Property.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Clocked
{
    eAnimate clock;
    eFloatValue v;
    Clocked() { v.restart(&clock); }
    float at(float t)
    {
        clock.setOuterTime(t);
        return v.computeValue();
    }
};

int send(eFloatValue& v, eMsg* msg)
{
    return v.handler(nullptr, 0, "intensity", msg, 5.0f);
}

int send(eFloatValue& v, const char* name, eRefCounter* carried)
{
    eRef<eRefCounter> keep(carried);
    eObjectMsg msg(name, carried);
    return send(v, &msg);
}

struct Declared : eEnumMsg
{
    std::vector<std::string> lines;
    void enumAutoFProp3(const char* name, int offset, float def) override
    {
        lines.push_back("prop " + std::string(name) + " @" + std::to_string(offset) + " =" +
                        std::to_string(int(def)));
    }
    void enumMsg(const char* name, const eTypeInfo* arg) override
    {
        lines.push_back("msg " + std::string(name) + (arg ? std::string(" ") + arg->name : std::string()));
    }
};
} // namespace

TEST(FloatValue, BlendsOnTheClock)
{
    Clocked c;
    c.v.set(2.0f);
    EXPECT_EQ(c.at(0.0f), 2.0f);

    // A blend of no time (or less) is the value at once.
    for (float t : {0.0f, -1.0f})
    {
        c.v.blend(3.0f + t, t);
        EXPECT_EQ(c.v.computeValue(), 3.0f + t);
        EXPECT_LE(c.v.duration, 0.0f);
    }

    // Eases 0 and 0: linear; from the value the blend started at.
    c.v.easeFrom = c.v.easeTo = 0.0f;
    c.v.set(0.0f);
    c.at(10.0f);
    c.v.blend(8.0f, 4.0f);
    EXPECT_FLOAT_EQ(c.at(11.0f), 2.0f);
    EXPECT_FLOAT_EQ(c.at(13.0f), 6.0f);
    // A clock behind the start counts as the start.
    EXPECT_FLOAT_EQ(c.at(9.0f), 0.0f);
    // At the end: exactly the target, and the blend has stopped.
    EXPECT_EQ(c.at(14.0f), 8.0f);
    EXPECT_EQ(c.v.duration, 0.0f);
    EXPECT_EQ(c.at(12.0f), 8.0f);

    // A new blend starts from where a running one is.
    c.v.blend(0.0f, 2.0f);
    c.at(13.0f);
    c.v.blend(10.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.at(13.5f), 7.0f);

    // The default eases ramp in and out: slow at the ends, half way at the
    // middle.
    Clocked e;
    e.v.blend(1.0f, 2.0f);
    EXPECT_LT(e.at(0.2f), 0.1f * 0.5f);
    EXPECT_FLOAT_EQ(e.at(1.0f), 0.5f);
    EXPECT_EQ(e.at(2.0f), 1.0f);

    // Without a clock the time stays 0: a blend never advances.
    eFloatValue still;
    still.set(1.0f);
    still.blend(9.0f, 1.0f);
    EXPECT_EQ(still.computeValue(), 1.0f);
    EXPECT_EQ(still.getTime(), 0.0f);
}

TEST(FloatValue, ScriptInterface)
{
    Declared d;
    eFloatValue v;
    EXPECT_EQ(v.handler(nullptr, 40, "intensity", &d, 5.0f), -1);
    const std::vector<std::string> want = {
        "prop intensity_blendTime @40 =0",
        "prop intensity_easeFrom @44 =25",
        "prop intensity_easeTo @48 =25",
        "prop intensity @0 =5",
        "msg intensity_blend eFloatPair",
        "msg intensity_blend eFloat",
        "msg intensity_set eFloat",
        "msg intensity_setDefault",
        "msg intensity_blendDefault eFloat",
        "msg intensity_blendToDefault eFloat",
    };
    EXPECT_EQ(d.lines, want);

    Clocked c;
    c.v.easeFrom = c.v.easeTo = 0.0f;
    EXPECT_EQ(send(c.v, "intensity_set", new eFloat(1.0f)), 1);
    EXPECT_EQ(c.at(0.0f), 1.0f);
    // Back to the default 5 over 2 time units.
    EXPECT_EQ(send(c.v, "intensity_blendToDefault", new eFloat(2.0f)), 1);
    EXPECT_FLOAT_EQ(c.at(1.0f), 3.0f);
    EXPECT_EQ(c.at(2.0f), 5.0f);
    // A pair is (value, time); a float blends over the own blend time.
    EXPECT_EQ(send(c.v, "intensity_blend", new eFloatPair(7.0f, 4.0f)), 1);
    EXPECT_FLOAT_EQ(c.at(3.0f), 5.5f);
    c.v.blendTime = 0.0f;
    EXPECT_EQ(send(c.v, "intensity_blend", new eFloat(-1.0f)), 1);
    EXPECT_EQ(c.at(3.0f), -1.0f);
    EXPECT_EQ(send(c.v, "intensity_blendDefault", new eFloat(123.0f)), 1);
    EXPECT_EQ(c.at(3.0f), 5.0f);
    EXPECT_EQ(send(c.v, "intensity_set", new eFloat(0.0f)), 1);
    eMsg bare("intensity_setDefault");
    EXPECT_EQ(send(c.v, &bare), 1);
    EXPECT_EQ(c.at(3.0f), 5.0f);

    // Not this value's: another name, another word, a message without the
    // number it needs, or a value that is no number for set.
    eMsg noValue("intensity_set");
    EXPECT_EQ(send(c.v, &noValue), -1);
    EXPECT_EQ(send(c.v, "intensityX_set", new eFloat(1.0f)), -1);
    EXPECT_EQ(send(c.v, "intensity_grow", new eFloat(1.0f)), -1);
    EXPECT_EQ(send(c.v, "intensity_set", new eFloatTriple()), -1);
    EXPECT_EQ(send(c.v, "intensity_blendToDefault", new eFloatPair()), -1);
    EXPECT_EQ(c.at(3.0f), 5.0f);
    // A number in whatever form it was sent: a boxed int, a float message.
    EXPECT_EQ(send(c.v, "intensity_set", new eInt(2)), 1);
    EXPECT_EQ(c.at(3.0f), 2.0f);
    eFloatMsg direct("intensity_blend", 4.0f);
    EXPECT_EQ(send(c.v, &direct), 1);
    EXPECT_EQ(c.at(3.0f), 4.0f);
    EXPECT_EQ(send(c.v, &bare), 1);
    eRef<eFloatTriple> wrong(new eFloatTriple());
    eObjectMsg bad("intensity_blend", wrong.get());
    EXPECT_FATAL(send(c.v, &bad), "intensity::blend(): unknown msg type eFloatTriple.");

    // A changed property of the setting's name blends to its value.
    eRef<Property> p(new Property());
    p->setFloatValue(9.0f);
    const eString key("intensity"), other("volume");
    ePropChangedMsg changed;
    changed.property = p.get();
    changed.key = &other;
    EXPECT_EQ(send(c.v, &changed), -1);
    changed.key = &key;
    EXPECT_EQ(send(c.v, &changed), 1);
    EXPECT_EQ(c.at(3.0f), 9.0f);
}

TEST(FloatPair, ArchiveRecordRoundTrips)
{
    eRef<eFloatPair> pair(new eFloatPair(1.5f, -2.0f));
    const std::vector<unsigned char> bytes = saveRoot(pair.get(), 177);
    // The record ends with the two floats, little-endian.
    ASSERT_GE(bytes.size(), 8u);
    const unsigned char tail[8] = {0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0};
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 8, tail, 8), 0);
    eRef<eFloatPair> back = loadRootAs<eFloatPair>(bytes, 177, 177);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, 1.5f);
    EXPECT_EQ(back->second, -2.0f);
    EXPECT_EQ(saveRoot(back.get(), 177), bytes);

    eCloner cloner;
    eRef<eFloatPair> copy(static_cast<eFloatPair*>(pair->clone(cloner)));
    EXPECT_EQ(copy->first, 1.5f);
    EXPECT_EQ(copy->second, -2.0f);

    // Made by the registry's factory: both zero.
    eRef<eFloatPair> made(static_cast<eFloatPair*>(eFloatPair::_TypeInfo.factory()));
    EXPECT_EQ(made->first, 0.0f);
    EXPECT_EQ(made->second, 0.0f);
}
