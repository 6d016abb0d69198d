// Public net data and the level checksum.
#include "game/net/NetSupport.h"

#include "game/net/Wire.h"

namespace
{
// Checks how a manager's table of attached buffers is filled, sent as blocks of changes and
// counted into the level checksum. Attached buffers lie end to end in one snapshot, in attach
// order; a block is built by comparing two snapshots, and unpacking writes it back into the
// buffers. The mutator here adds incoming bytes instead of copying them, so a result shows which
// path a buffer took.
struct Adder : eNetDataMutator
{
    void updateNetData(void* buffer, const void* data, int size) override
    {
        for (int i = 0; i < size; ++i)
            static_cast<unsigned char*>(buffer)[i] += static_cast<const unsigned char*>(data)[i];
    }
};
} // namespace

TEST(NetData, LimitsOfTheTable)
{
    static unsigned char bytes[40][4];
    eNetMgr m;
    for (int i = 0; i < 32; ++i)
        m.attachPublicNetData(nullptr, bytes[i], 4);
    // A buffer of size 0 still takes an entry, so the count reaches its limit while the bytes stay
    // at 32 * 4 = 128.
    m.attachPublicNetData(nullptr, bytes[32], 0); // 33 buffers, 128 bytes
    m.attachPublicNetData(nullptr, bytes[0], 2);  // again: the first size stays
    EXPECT_EQ(m._netDataCount, 33);
    EXPECT_EQ(m._netDataSize, 128);
    // This attach would break both limits (34 buffers, 129 bytes); the message shows that the
    // count is tested first.
    EXPECT_FATAL(m.attachPublicNetData(nullptr, bytes[33], 1),
                 "Too many publicNetData buffers attached. E_MAX_NET_DATA_BUFS=33.");
    eNetMgr n;
    for (int i = 0; i < 32; ++i)
        n.attachPublicNetData(nullptr, bytes[i], 4);
    EXPECT_FATAL(n.attachPublicNetData(nullptr, bytes[32], 1),
                 "Too many publicNetData bytes attached (129 B). E_MAX_NET_DATA_SIZE=128.");
    n.postEnd();
    EXPECT_EQ(n._netDataCount, 0);
}

TEST(NetData, BlocksCarryTheChangedBuffersAndRefuseForeignOnes)
{
    unsigned char a[2] = {1, 2}, b[3] = {3, 4, 5}, c[1] = {6};
    Adder adder;
    eNetMgr m;
    m.attachPublicNetData(nullptr, a, 2);
    m.attachPublicNetData(nullptr, b, 3);
    m.attachPublicNetData(&adder, c, 1);
    unsigned char old[8], cur[8], block[16];
    m.collectNetData(old);
    EXPECT_EQ(std::memcmp(old, "\x01\x02\x03\x04\x05\x06", 6), 0);
    std::memcpy(cur, old, 6);
    // Offset 3 is b[1], as a fills 0 and 1; offset 5 is c[0].
    cur[3] = 40;
    cur[5] = 10;
    const unsigned char* end = m.putNetData(block, block + sizeof block, old, cur, "test");
    // A count byte, then index and contents of each changed buffer: b goes whole (1 + 3), c takes
    // 1 + 1, a is left out.
    EXPECT_EQ(end - block, 1 + 4 + 2);
    EXPECT_EQ(block[0], 2);
    EXPECT_FATAL(m.putNetData(block, block + 6, old, cur, "sv: netData"), "sv: netData: netData: buffer overrun.");

    eWireReader r(block, int(end - block));
    EXPECT_TRUE(m.unpackNetData(r));
    EXPECT_EQ(b[1], 40);
    // 6 + 10: the block carries the new value, not the difference of 4.
    EXPECT_EQ(c[0], 16); // the mutator added
    const unsigned char none[1] = {0};
    eWireReader empty(none, 1);
    EXPECT_TRUE(m.unpackNetData(empty));
    EXPECT_EQ(empty.remaining(), 0);

    const unsigned char foreign[] = {1, 3, 9};       // entry 3 does not exist
    const unsigned char shortBlock[] = {1, 1, 9, 9}; // entry 1 has 3 bytes
    for (const auto& bad : {std::vector<unsigned char>(foreign, foreign + 3),
                            std::vector<unsigned char>(shortBlock, shortBlock + 4)})
    {
        eWireReader br(bad.data(), int(bad.size()));
        EXPECT_FALSE(m.unpackNetData(br));
    }
    // Copying the short block's two bytes before refusing it would have left 9 here.
    EXPECT_EQ(b[1], 40);
}

TEST(LevelChecksum, FollowsTheLevelsLayout)
{
    NetActors world(2);
    unsigned char buf[4];
    Adder adder;
    eNetMgr plain, mutated, other;
    plain.attachPublicNetData(nullptr, buf, 4);
    mutated.attachPublicNetData(&adder, buf, 4);
    const unsigned int base = plain.computeLevelCRC();
    EXPECT_EQ(base, plain.computeLevelCRC());
    // Same buffer and size: the mutator alone changes the sum.
    EXPECT_NE(base, mutated.computeLevelCRC());
    EXPECT_NE(base, other.computeLevelCRC());
    world.actors[1]->anim.tracks.add(new eTrack("t", 0.0f, 12.5f, ANIM_REPEAT));
    EXPECT_NE(base, plain.computeLevelCRC());
    for (int i = 0; i < 34; ++i)
        world.actors[0]->nodes.add(nullptr);
    EXPECT_FATAL(plain.computeLevelCRC(), "'': Too many noderefs (34, max 32 + 1).");
    world.actors[0]->nodes.empty();
}
