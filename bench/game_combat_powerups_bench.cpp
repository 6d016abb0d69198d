// The multiplayer power-up managers' per-frame work: the update of eight
// heroes' managers in one sub-step (timers, the held item's count-down, the
// remote players' weapon bytes, the server's drains and chariot ticks), and
// the merge of a received block of 20 item counts.
#include "engine/anim/Animate.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/shell/LevelList.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <vector>

// Eight heroes of a served match, each with a magnet held, wheels running
// and another player's weapon byte changing every frame.
static void BM_PowerUpManagerMPUpdate8(benchmark::State& state)
{
    static int frame = 0;
    const ePowerUpManagerMP::NetHooks kept = ePowerUpManagerMP::_NetHooks;
    ePowerUpManagerMP::_NetHooks.getWeapon = [](int p) { return (unsigned char)(9 + (frame + p) % 3); };
    ePowerUpManagerMP::_NetHooks.getClientIndex = [] { return 7; };
    theMPGame.setActiveViewport(0);
    theMPGame.isServer = true;
    theGame.setMPMode(true);
    std::vector<eRef<Actor>> heroes;
    std::vector<eRef<ePowerUpManagerMP>> managers;
    for (int i = 0; i < 8; ++i)
    {
        eRef<Actor> a = new Actor();
        eRef<ePowerUpManagerMP> m = new ePowerUpManagerMP();
        a->gadgets.add(m.get());
        m->actor = a.get();
        m->playerIndex = i;
        m->resetWeapons();
        m->itemCounts[2] = m->itemCounts[7] = 255;
        m->magnetActive = true;
        m->chariotWheelsActive = true;
        m->currentSlot = 2;
        heroes.push_back(a);
        managers.push_back(m);
    }
    eAnimate clock;
    clock.setDelta(1.0f);
    for (auto _ : state)
    {
        ++frame;
        for (eRef<ePowerUpManagerMP>& m : managers)
            m->update(&clock);
    }
    theGame.setMPMode(false);
    theMPGame.setMPSplitScreenMode();
    theMPGame.isServer = false;
    ePowerUpManagerMP::_NetHooks = kept;
}
BENCHMARK(BM_PowerUpManagerMPUpdate8)->Unit(benchmark::kMicrosecond);

// A block of 20 counts against the local ones, every count changing.
static void BM_PowerUpManagerMPUpdateNetData(benchmark::State& state)
{
    eRef<ePowerUpManagerMP> m = new ePowerUpManagerMP();
    m->currentSlot = 9;
    unsigned char blocks[2][20];
    for (int i = 0; i < 20; ++i)
    {
        blocks[0][i] = (unsigned char)(i * 7);
        blocks[1][i] = (unsigned char)(i * 7 + 1);
    }
    int k = 0;
    for (auto _ : state)
    {
        m->updateNetData(m->itemCounts, blocks[k], 20);
        k ^= 1;
        benchmark::DoNotOptimize(m->itemCounts[19]);
    }
}
BENCHMARK(BM_PowerUpManagerMPUpdateNetData)->Unit(benchmark::kNanosecond);
