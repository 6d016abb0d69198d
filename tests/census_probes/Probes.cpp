// Four boundary installs by static initialisers, each written in a form a
// pattern over the source once let through. The census must name every one
// (ProbesTest.cpp): this program exists only to hold them, apart from the
// programs whose boundaries must stay clean.
#include "game/physics/TavikIA.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/NodeUtil.h"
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

// Kept, so that no optimiser drops the initialisers as unused.
bool probesLinked()
{
    return probeA == nullptr && probeB == 0L && probeC;
}
