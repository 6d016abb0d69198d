// The game camera's frame: its blend queue evaluated with 1 to 4 entries
// (a follow controller and placed cameras blending in), in one sub-step and
// in the three sub-steps of the look-at filter (time per frame, and heap
// allocations per frame, which must stay 0).
#include "game/camera/CameraTarget.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    return ::operator new(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

// A follow controller whose eye circles its target.
class Follow : public eCameraTarget, public eCameraCtrl2
{
public:
    void setCameraZonePacket(eCameraZonePacket*, eTransform*) override {}
    bool makeBlend() override { return true; }
    void makeCut() override {}
    void resetTarget() override {}
    void eval(float dt) override { angle += 0.01f * dt; }
    ePoint3 getFinalEye() override { return ePoint3(600.0f * std::cos(angle), 600.0f * std::sin(angle), 200.0f); }
    ePoint3 getLookAtPt() override { return ePoint3(0.0f, 0.0f, 100.0f); }
    float getFovYAngle() override { return 1.0f; }
    float getRollAngle() override { return 0.0f; }
    void notifyCutToOtherCamera(eCamera*) override {}
    eObject* queryInterface(const eTypeInfo*) override { return this; }
    bool isLowPassFilterEnabled() override { return lowPass; }
    float angle = 0.0f;
    bool lowPass = false;
};

void BM_GameCameraFrame(benchmark::State& state)
{
    const bool lowPass = state.range(0) == 3;
    const int entries = int(state.range(1));
    eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
    eRef<Follow> follow = new Follow;
    follow->lowPass = lowPass;
    follow->slaveCameraBlendTime = 1e9f; // the blends never finish
    eRef<eCamera> cams[3];
    for (int i = 0; i < 3; ++i)
    {
        cams[i] = new eCamera;
        cams[i]->worldSRP.position = cams[i]->localSRP.position = ePoint3(1000.0f * float(i), -800.0f, 300.0f);
        cams[i]->attachCtrl(new ePathCamCtrl(cams[i].get()));
    }
    cam->setFollowCtrl(follow.get(), true, false);
    cam->stepObserver(1.0f, 0.0f);
    for (int i = 1; i < entries; ++i)
    {
        cam->blendTo(cams[i - 1].get(), PATH_SEARCH_NONE);
        cam->stepObserver(1.0f, 0.0f);
    }
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
    {
        cam->stepObserver(1.0f, 0.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames ? frames : 1);
    state.counters["entries"] = cam->getBlendCount();
    state.counters["substeps"] = cam->lastSubSteps();
}
BENCHMARK(BM_GameCameraFrame)->ArgsProduct({{1, 3}, {1, 2, 3, 4}})->Unit(benchmark::kNanosecond);

} // namespace
