// Four boundary installs by static initialisers, each written in a form a
// pattern over the source once let through, and two that run before every
// initialiser: a pre-initialiser entry and an ifunc resolver. The census
// must name every one (ProbesTest.cpp): this program exists only to hold
// them, apart from the programs whose boundaries must stay clean.
#include "game/physics/TavikIA.h"
#include "engine/anim/SimpleCtrl.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/ScenePasses.h"
#include "engine/script/actor/Actor.h"

namespace
{
bool probeLocalPlayer(Actor*) { return true; }
bool probeWiiOrSim() { return true; }
void probeConvert(eNode*) {}
bool probeAttacking(Gadget*) { return true; }
} // namespace

// A pointer-typed variable.
static void* probeA = (Actor::_IsLocalPlayerActor = &probeLocalPlayer, nullptr);
// A long constant.
static const long probeB = (_IsWiiOrSim = &probeWiiOrSim, 0L);
// Brace initialisation.
static const bool probeC{(_ConvertNoMaterialToDiffuseTexture = &probeConvert, true)};
// A one-line struct whose constructor assigns the slot.
struct ProbeD { ProbeD() { eTavikIA::_Hooks.isAttacking = &probeAttacking; } } probeD;

// Before every initialiser: the program's pre-initialisers run once it is
// relocated, ahead of the libraries' initialisers.
namespace
{
bool probePreinitLowQuality() { return true; }
[[gnu::no_sanitize("address", "undefined")]] void probePreinit()
{
    eSimpleRotationCtrl::_IsAnimLowQuality = &probePreinitLowQuality;
}
} // namespace
[[gnu::section(".preinit_array"), gnu::used]] static void (*probePreinitEntry)() = &probePreinit;

// Earlier still: an ifunc's resolver runs while the program is relocated,
// before the sanitizers are set up, so it is left unchecked by them.
extern "C"
{
static bool probeIfuncPS2() { return true; }
static int probeIfuncTarget() { return 1; }
using ProbeIfuncTarget = int (*)();
[[gnu::no_sanitize("address", "undefined"), gnu::used]] static ProbeIfuncTarget probeIfuncResolver()
{
    _IsPS2OrSim = &probeIfuncPS2;
    return &probeIfuncTarget;
}
}
int probeIfunc() __attribute__((ifunc("probeIfuncResolver")));

// Kept, so that no optimiser drops the initialisers as unused.
bool probesLinked()
{
    return probeA == nullptr && probeB == 0L && probeC && probeIfunc() == 1;
}
