// The multiplayer power-up managers' public net data between a server and a
// client on the loopback pair: the frags block's bytes, and how received
// counts merge into the client's inventory.
#include "game/net/NetSupport.h"

#include "game/combat/mp/PowerUpManagerMP.h"

namespace
{
eNetMgr* theTarget = nullptr;

// A server's manager and a client's manager, each with its blocks in its
// network manager's table, both inventories reset (200 in slots 9-11,
// slot 9 selected).
struct PowerUpPair : NetPair
{
    eRef<ePowerUpManagerMP> onServer = new ePowerUpManagerMP();
    eRef<ePowerUpManagerMP> onClient = new ePowerUpManagerMP();
    ePowerUpManagerMP::NetHooks kept = ePowerUpManagerMP::_NetHooks;

    PowerUpPair()
    {
        ePowerUpManagerMP::_NetHooks = ePowerUpManagerMP::NetHooks();
        ePowerUpManagerMP::_NetHooks.attachPublicNetData = [](eNetDataMutator* m, void* buffer, int size) {
            theTarget->attachPublicNetData(m, buffer, size);
        };
        for (ePowerUpManagerMP* m : {onServer.get(), onClient.get()})
        {
            theTarget = m == onServer.get() ? &server : &client;
            m->attachNetBlocks();
            m->resetWeapons();
            m->setCursor(9, true);
        }
    }
    ~PowerUpPair() { ePowerUpManagerMP::_NetHooks = kept; }
};
} // namespace

// The blocks are frags (2 bytes, high byte first: -2 is FF FE), the reserved
// 4 and the 20 counts, in that order; the frags and counts the server
// changes arrive on the client.
TEST(PowerUpNet, BlocksReachTheClient)
{
    PowerUpPair p;
    ASSERT_EQ(p.server._netDataCount, 3);
    EXPECT_EQ(p.server._netData[0].mutator, nullptr);
    EXPECT_EQ(p.server._netData[2].size, 20);
    p.play();
    p.onServer->setNumFrags(-2);
    p.onServer->itemCounts[4] = 7;
    unsigned char bytes[E_MAX_NET_DATA_SIZE] = {};
    p.server.collectNetData(bytes);
    const unsigned char head[] = {0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 200, 200, 200};
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + sizeof head), std::vector<unsigned char>(head, head + sizeof head));
    for (int i = 0; i < 10; ++i)
        p.frame();
    EXPECT_EQ(p.onClient->getFrags(), -2);
    EXPECT_EQ(p.onClient->itemCounts[4], 7);
}

// Lower counts overwrite without selecting; a higher count selects its slot
// only when the selected slot has run empty and changes are allowed.
TEST(PowerUpNet, ReceivedCountsAndTheCursor)
{
    struct Row
    {
        bool canChange;
        int selectedAfter;
    };
    for (const Row& r : {Row{true, 12}, Row{false, 9}})
    {
        PowerUpPair p;
        p.play();
        p.onClient->canChangeWeapon = r.canChange;
        p.onServer->itemCounts[9] = 0;  // the client's selected slot runs empty
        p.onServer->itemCounts[10] = 3; // lower: overwritten, nothing selected
        p.onServer->itemCounts[12] = 5; // higher: may be selected
        for (int i = 0; i < 10; ++i)
            p.frame();
        EXPECT_EQ(p.onClient->itemCounts[9], 0);
        EXPECT_EQ(p.onClient->itemCounts[10], 3);
        EXPECT_EQ(p.onClient->itemCounts[12], 5);
        EXPECT_EQ(p.onClient->currentSlot, r.selectedAfter) << r.canChange;
    }
    // The merge reads no more than it is given, and nothing of the
    // reserved block.
    eRef<ePowerUpManagerMP> m = new ePowerUpManagerMP();
    const unsigned char three[3] = {1, 2, 3};
    m->updateNetData(m->itemCounts, three, 3);
    m->updateNetData(m->reservedNetBlock, three, 3);
    EXPECT_EQ(m->itemCounts[2], 3);
    EXPECT_EQ(m->itemCounts[3], 0);
    EXPECT_EQ(m->reservedNetBlock[0], 0);
}
