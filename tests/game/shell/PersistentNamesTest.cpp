// Names of persistent floats, the options that preset the default pools,
// script references to a persistent float, and the named buffers.
#include "SaveSupport.h"

#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "game/shell/PfaPool.h"
#include "game/shell/PersistentBuffers.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cstring>
#include <string>

namespace
{
// Hands the text as a "parseOption" message straight to the static handler, with no gadget behind
// it. The result is the handler's own: the tests below expect 1 for an option it took and -1 for
// one that is not its own.
int offerOption(const char* option)
{
    eRef<eString2> value(new eString2(eString(option)));
    eRefMsg msg("parseOption", value.get());
    return ePersistentFloatRef::handler(nullptr, &msg);
}

// The value travels as an eFloat inside the message; f holds a reference to it until the gadget's
// handler has returned.
int post(Gadget* g, const char* name, float v)
{
    eRef<eFloat> f(new eFloat(v));
    eRefMsg m(name, f);
    return g->vhandler(&m);
}

// theGame's persistent float i, put back afterwards.
struct KeepFloat
{
    int i;
    float saved;
    float defaultSaved;
    explicit KeepFloat(int index)
        : i(index), saved(theGame.getPersistentFloat(index)), defaultSaved(theGame.defaultFloats[index])
    {
    }
    // Runs also when a failed ASSERT leaves the test early, so a changed float or default does not
    // reach the tests that share theGame.
    ~KeepFloat()
    {
        theGame.setPersistentFloat(i, saved);
        theGame.defaultFloats[i] = defaultSaved;
    }
};
} // namespace

TEST(PfaPool, DefinitionsNameIndicesByPrefix)
{
    // Only three of these lines count for "PFA_": a, hasSaddle and again. A bare prefix gives no
    // name, 1.5 and "x" are not whole numbers, and the AID_ line belongs to the other pool.
    const std::string text = "#define PFA_a 3\n"
                             "#define PFA_ 5\n"
                             "#define PFA_hasSaddle 12\n"
                             "#define PFA_half 1.5\n"
                             "#define PFA_text \"x\"\n"
                             "#define AID_speed 3\n"
                             "#define PFA_again 3\n";
    ePfaPool pfa("PFA_", true);
    ePfaPool aid("AID_", false);
    pfa.loadText("persistent_floats.def", text.c_str(), (long long)text.size());
    aid.loadText("persistent_floats.def", text.c_str(), (long long)text.size());
    ASSERT_EQ(pfa.getNumValues(), 3);
    EXPECT_EQ(pfa.getIthName(0), "a");
    // Entries keep the order of the text and skipped lines leave no gap, so hasSaddle is entry 1.
    EXPECT_EQ(pfa.getIthValue(1), 12);
    EXPECT_EQ(pfa.getNameById(3), "a"); // the first of two names for 3
    EXPECT_EQ(pfa.getNameById(999), "???");
    EXPECT_FALSE(pfa.isBoolean(999));
    // Float 12 counts as a bool through its name, hasSaddle; an index without a name does not.
    EXPECT_TRUE(pfa.isBoolean(12));
    ASSERT_EQ(aid.getNumValues(), 1);
    EXPECT_EQ(aid.getIthName(0), "speed");
    EXPECT_EQ(aid.getIthName(5), "???");

    // The published names are properties; editing them writes the floats.
    const eTypeInfo* type = pfa.getType();
    // A pool with published names has a type of its own in place of the class's shared one.
    EXPECT_NE(type, &ePfaPool::_TypeInfo);
    KeepFloat keep3(3), keep12(12);
    // Entries 0 and 2 both stand for float 3 and get the same value, so the check does not depend
    // on which is written last. Entry 1 is a bool and is set through boolValue, which arrives in
    // float 12 as 1.0.
    pfa.entries[0].value = 4.5f;
    pfa.entries[1].boolValue = 1;
    pfa.entries[2].value = 4.5f; // the other name of float 3
    pfa.postEdit();
    EXPECT_EQ(theGame.getPersistentFloat(3), 4.5f);
    EXPECT_EQ(theGame.getPersistentFloat(12), 1.0f);
}

TEST(PfaPool, BoolNamesCodeAndOverflow)
{
    // A prefix such as "has" or "is" counts only when no small letter follows: a capital, a digit
    // or the end of the name will do. So "is" passes and "island" does not.
    for (const char* name : {"hasSaddle", "isOpen", "was2", "is", "can"})
        EXPECT_TRUE(ePfaPool::isBooleanByName(name)) << name;
    for (const char* name : {"canter", "island", "hash", "open", ""})
        EXPECT_FALSE(ePfaPool::isBooleanByName(name)) << name;

    ePfaPool pool("PFA_", false);
    // PFA_first and the 65 names of the loop make 66 definitions, two more than the pool holds.
    // The assignment on the second line is there to draw the warning about code.
    std::string text = "#define PFA_first 1\nx = 1;\n";
    for (int i = 0; i < 65; ++i)
        text += "#define PFA_n" + std::to_string(i) + " " + std::to_string(i) + "\n";
    const std::string out =
        printedBy([&] { pool.loadText("persistent_floats.def", text.c_str(), (long long)text.size()); });
    EXPECT_EQ(pool.getNumValues(), 64);
    EXPECT_NE(out.find("Code not expected in 'persistent_floats.def'."), std::string::npos) << out;
    // The second search starts just behind the first hit, so finding nothing means the warning was
    // printed a single time.
    EXPECT_EQ(out.find("Code not expected", out.find("Code not expected") + 1), std::string::npos) << "once";
    EXPECT_NE(out.find("ePfaPool: Too many entries for prefix 'PFA_'. Increase MAX_ENTRIES (64)."), std::string::npos);
}

TEST(PersistentFloatRef, OptionsPresetTheDefaultPools)
{
    KeepFloat keep(12);
    std::string out = printedBy([] { EXPECT_EQ(offerOption("-setpf12=0.5"), 1); });
    EXPECT_NE(out.find("setpf #12 = 0.5"), std::string::npos) << out;
    EXPECT_EQ(theGame.defaultFloats[12], 0.5f);
    const unsigned int bools = theGame.defaultBools[0];
    // The index may be hexadecimal, and no value is needed to set a bool. Bool 7 is bit 7 of the
    // first word, hence the mask 0x80.
    out = printedBy([] { EXPECT_EQ(offerOption("-setpb0x7"), 1); });
    EXPECT_NE(out.find("setpb #7 = 1"), std::string::npos) << out;
    EXPECT_EQ(theGame.defaultBools[0] & 0x80u, 0x80u);
    // KeepFloat covers floats only, so the word of bools is put back by hand.
    theGame.defaultBools[0] = bools;

    struct Case
    {
        const char* option;
        const char* fatal;
    };
    // 256 is the first index out of range. The twenty-digit number is held at the largest 64-bit
    // value instead of wrapping round, so it cannot turn into a valid index. "-setpf12" lacks a
    // value and "-setpf=1" an index.
    const Case cases[] = {
        {"-setpf300=1", "-setpf300=1: ID <300> out of range. Valid range is [0..256>"},
        {"-setpf-1=1", "-setpf-1=1: ID <-1> out of range. Valid range is [0..256>"},
        {"-setpf12", "unable to parse -setpf12"},
        {"-setpf=1", "unable to parse -setpf=1"},
        {"-setpb256", "-setpb256: ID <256> out of range. Valid range is [0..256>"},
        {"-setpb99999999999999999999", "-setpb99999999999999999999: ID <9223372036854775807> out of range. Valid "
                                      "range is [0..256>"},
    };
    for (const Case& c : cases)
        EXPECT_FATAL(offerOption(c.option), c.fatal);
    EXPECT_EQ(offerOption("-setpx"), -1);
}

TEST(PersistentFloatRef, MessagesWorkOnThePersistentFloat)
{
    KeepFloat keep(12);
    theGame.setPersistentFloat(12, 1.0f);
    eRef<ePersistentFloatRef> a(new ePersistentFloatRef());
    eRef<ePersistentFloatRef> b(new ePersistentFloatRef());
    a->ID = 12;
    b->ID = 12;
    EXPECT_EQ(post(a.get(), "add", 2.0f), 1);
    EXPECT_EQ(theGame.getPersistentFloat(12), 3.0f);
    EXPECT_EQ(b->get(), 3.0f); // two references always agree
    // Written past both references on purpose: b must compare the new 10 with 5, not the 3 it read
    // before.
    theGame.setPersistentFloat(12, 10.0f);
    eRef<eFloat> five(new eFloat(5.0f));
    EXPECT_TRUE(b->getStatus("gt", five.get()));

    eRef<ePersistentFloatRef> wrong(new ePersistentFloatRef());
    // Setting the ID raises nothing; the range is checked when the value is read.
    wrong->ID = 256;
    EXPECT_NE(FATAL_TEXT(wrong->get()).find("ID <256> out of range. Valid range is [0..256>"), std::string::npos);
}

TEST(PersistentBuffers, LookupCreationAndLimits)
{
    ePersistentBuffers buffers;
    unsigned char dst[8];
    // The filler makes sure that the zeros checked below were written by getBuffer.
    std::memset(dst, 0xEE, sizeof dst);
    // The first request for an unknown name creates its buffer, clears dst and returns true. The
    // second finds the buffer and returns false.
    EXPECT_TRUE(buffers.getBuffer("new", dst, 8));
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[7], 0);
    EXPECT_FALSE(buffers.getBuffer("new", dst, 8));

    // A part of a stored name finds it; a longer name is a new entry.
    buffers.setBuffer("My_X", "mine", 4);
    buffers.setBuffer("missions", "abcd", 4);
    // Indices follow the order of creation: "new" is 0, "My_X" 1 and "missions" 2.
    EXPECT_EQ(buffers.find("miss"), 2);
    EXPECT_EQ(buffers.find("X"), 1);
    buffers.setBuffer("missionsExtra", "eeee", 4);
    EXPECT_EQ(buffers.find("missionsExtra"), 3);
    EXPECT_EQ(buffers.find("missions"), 2);
    buffers.setBuffer("X", "xxxx", 4); // the buffer "My_X" is the one found
    // Four bytes are read into five; the last stays zero and ends the string.
    char text[5] = {};
    buffers.getBuffer("My_X", text, 4);
    EXPECT_STREQ(text, "xxxx");
    buffers.setBuffer("My_X", "mine", 4);

    const std::string out = printedBy([&] {
        // A size that differs from the stored one moves what both have.
        EXPECT_TRUE(buffers.setBuffer("missions", "123456", 6));
        char longer[6] = {'?', '?', '?', '?', '?', '?'};
        // The entry keeps its size of 4 although 6 bytes were offered: "1234" comes back and the
        // rest of the destination is cleared, replacing the question marks.
        EXPECT_FALSE(buffers.getBuffer("missions", longer, 6));
        EXPECT_EQ(std::memcmp(longer, "1234\0\0", 6), 0);
        buffers.getBuffer("missionsExtra", text, 4); // the next buffer is untouched
        EXPECT_STREQ(text, "eeee");
        // What would overrun the table is refused.
        EXPECT_FALSE(buffers.setBuffer("a_name_of_twenty_eight_chars", "x", 1));
        // The four buffers so far hold 8 + 4 + 4 + 4 = 20 bytes, so a request for 8192 more no
        // longer fits the data area.
        std::vector<unsigned char> big(8192);
        EXPECT_FALSE(buffers.setBuffer("big", big.data(), 8192));
        // The refused names took no entry, so this fills 4 to 63. The numbers must rise: were
        // "b40" stored first, "b4" would find it as a part of its name and create nothing.
        for (int i = buffers.getCount(); i < 64; ++i)
            EXPECT_TRUE(buffers.setBuffer(("b" + std::to_string(i)).c_str(), "z", 1));
        EXPECT_FALSE(buffers.setBuffer("one_more", "z", 1));
    });
    EXPECT_NE(out.find("longer than 27 characters"), std::string::npos) << out;
    EXPECT_NE(out.find("no room for 'big'"), std::string::npos) << out;
    EXPECT_NE(out.find("no room for 'one_more': all 64 names are taken"), std::string::npos) << out;
    EXPECT_EQ(buffers.getCount(), 64);
}
