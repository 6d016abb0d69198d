/*
 * Lists the hook slots through which modules reach each other and checks that each was filled at
 * the right moment. An early constructor takes a first snapshot of the slots' values,
 * recordBoundariesBeforeRegistration takes a second, and checkBoundaryCensus compares the two
 * before it asks which slots are set now. The order matters: the second snapshot belongs before
 * the first installation and the check after registration. Both snapshots are arrays indexed like
 * the table, so entry i means the same row throughout.
 */
#include "root/Census.h"

#include <type_traits>

#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/flock/FlockEx.h"
#include "engine/anim/MorpherMod.h"
#include "engine/anim/SimpleCtrl.h"
#include "engine/anim/SortTracks.h"
#include "engine/app/Application.h"
#include "engine/app/FSMeshFX.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "engine/app/Registration.h"
#include "engine/app/Reset.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/IsectAction.h"
#include "engine/collision/OdeWorld.h"
#include "engine/collision/Probes.h"
#include "engine/core/DiscHooks.h"
#include "engine/core/EventSys.h"
#include "engine/core/Gadget.h"
#include "engine/core/IniFile.h"
#include "engine/core/Log.h"
#include "engine/core/lang.h"
#include "game/fx/FootPrints.h"
#include "game/input/PadGadget.h"
#include "game/physics/BasePhysics.h"
#include "game/physics/History.h"
#include "game/physics/TavikIA.h"
#include "game/physics/WalkingPhysics.h"
#include "game/powerup/PowerUpManager.h"
#include "game/riding/AutonomusAgent.h"
#include "game/shell/AR.h"
#include "game/shell/Autosaver.h"
#include "game/shell/GameApplication.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LevelList.h"
#include "game/shell/LoadingScreen.h"
#include "game/shell/OrezeRovidiv.h"
#include "game/shell/ScreenShower.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawModel.h"
#include "engine/render/Font.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/MessageBox.h"
#include "platform/os/os.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/PadCamera.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCover.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/Zone.h"
#include "engine/compiler/CompileHooks.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/ExtractEnumMsg.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorAssembly.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/vm/FnctSupport.h"
#include "engine/script/gadgets/MathHelpers.h"
#include "engine/script/actor/Replicator.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIManager.h"
#include "game/fx/FullScreenEffect.h"
#include "game/gadgets/look/PadLookAtCtrl.h"
#include "game/combat/smashing/ThrowerChooser.h"
#include "engine/ui/UIPackage.h"
#include "engine/ui/UIRoot.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "engine/script/models/TrackOptimizer.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "game/sound/ReadySteadyGo.h"
#include "game/fx/Shaft.h"
#include "game/combat/mp/PowerUpManagerMP.h"

// One line a slot. SETTER marks a slot installed through a setter that
// has no reader: only its installer's source is checked. To wire a waiting slot, install it from the installing
// module's register<Module>Services() and turn its WAITS(...) into
// REG("<the installing file>"). Every slot that can be read also gives its
// value, so that one set before the root runs is found (see below).
#define SLOT(header, s) header, #s, [] { return (s) != nullptr; }, [] { return slotValue(s); }, true
#define SETTER(header, s) header, #s, nullptr, nullptr, false
// A setter that answers the slot's previous value: read by setting and
// putting back.
#define SWAPPED(header, set)                                                                                           \
    header, #set, nullptr, [] { auto cur = set(nullptr); set(cur); return slotValue(cur); }, false
// A slot with a default of its own (set even while it waits): only its
// installer's source is checked, and its value is read.
#define DEFAULTED(header, s) header, #s, nullptr, [] { return slotValue(s); }, true
// For a slot that is private behind a getter. The setter's name serves only as the text shown in
// messages; both lambdas ask the getter, so reading changes nothing, unlike with SWAPPED. The row
// gets the presence check as well as the timing check. The closing flag is true in the macros that
// name the slot variable itself and false in those that go through a function.
#define READER(header, s, reader)                                                                                      \
    header, #s, [] { return (reader) != nullptr; }, [] { return slotValue(reader); }, false
// REG, START and WAITS each fill the last three fields of a row: the installing file, whether it
// installs at start-up, and what the slot waits for. REG is the strict form: an empty slot is
// reported once registration is over, provided the row has an isSet reader.
#define REG(file) file, false, nullptr
// The file is still named, but the true flag excuses the slot from being set when registration
// ends, because start-up code fills it on its own schedule. The timing check still applies: a
// readable START slot whose value changes before the second snapshot is reported, so start-up code
// has to install it after that snapshot.
#define START(file) file, true, nullptr
// Leaves the installing file null and gives the reason instead. The sense of the check turns
// round: a slot with an isSet reader is now reported when it is set, which shows that the row is
// out of date. The reason is pasted into that message after "listed as waiting for", so it should
// read well there.
#define WAITS(what) nullptr, false, what

namespace
{
// Brings slots of many pointer types down to one type, so that a snapshot can be a plain array and
// two values can be compared with !=. The result is an identity only: it is compared with null or
// with another snapshot, and is never called or dereferenced. A slot has to be a raw pointer for
// this to compile; a std::function, for example, has no conversion to const void*.
template <class T>
const void* slotValue(T v)
{
    // A pointer to a function cannot be static_cast to const void*, while a pointer to data can,
    // so the two kinds need different casts. The pointer is stripped from T first because
    // is_function_v is false for a pointer to a function. if constexpr matters here: with a plain
    // if, both casts would be compiled for every T, and the static_cast would fail for function
    // slots.
    if constexpr (std::is_function_v<std::remove_pointer_t<T>>)
        return reinterpret_cast<const void*>(v);
    else
        return static_cast<const void*>(v);
}

// Reads the music hooks, which are reached only through a setter that answers the previous ones.
// Both music rows come through here, each swapping the whole set to look at one member, so one
// snapshot swaps it twice. This is the structure's counterpart of what SWAPPED does for a single
// pointer; it needs its own function because this setter takes the address of a set of hooks, not
// the hook itself.
eMusicMuteHooks swapMusicMuteHooks()
{
    // Between this call and the next the setter has been given null, so nothing may rely on these
    // hooks in that moment. The snapshots should therefore be taken while no other thread can
    // reach them.
    eMusicMuteHooks cur = setMusicMuteHooks(nullptr);
    // Gives the setter back what it just answered. Without this, merely taking a snapshot would
    // change the program, and the later snapshot would no longer see what the earlier one saw.
    setMusicMuteHooks(&cur);
    return cur;
}
} // namespace

// One row per slot: the declaring header, the name shown in messages, the isSet and value readers,
// a flag, then the three fields of REG, START or WAITS. A SLOT row with REG is thus checked for
// presence and for timing, a DEFAULTED or SWAPPED row for timing alone. The rows must stay
// constant-initialised, as string literals, null and captureless lambdas are, because the early
// constructor walks them before ordinary initialisers have run. The slot's header has to be
// included above, since the lambdas name the slot itself.
const eBoundarySlot theBoundaryCensus[] = {
    // platform
    {SWAPPED("platform/os/os.h", osSetFatalHandler), REG("engine/core/Log.cpp")},
    // core
    {READER("engine/core/IniFile.h", eIniFile::setReader, eIniFile::getReader()), REG("engine/app/IniFile.cpp")},
    {READER("engine/core/Log.h", setPanicScreenHook, getPanicScreenHook()), START("engine/app/Startup.cpp")},
    {SWAPPED("engine/core/DiscHooks.h", setErrorBoxHook), START("engine/app/HomeMenu.cpp")},
    {SWAPPED("engine/core/DiscHooks.h", setRestartDemandHook), START("engine/app/HomeMenu.cpp")},
    {"engine/core/DiscHooks.h", "eMusicMuteHooks.mute", nullptr, [] { return slotValue(swapMusicMuteHooks().mute); }, false, REG("game/sound/Services.cpp")},
    {"engine/core/DiscHooks.h", "eMusicMuteHooks.turnOn", nullptr, [] { return slotValue(swapMusicMuteHooks().turnOn); }, false, REG("game/sound/Services.cpp")},
    {SLOT("engine/core/EventSys.h", eAction::_Hooks.playerCount), REG("engine/scene/Scene.cpp")},
    {SLOT("engine/core/EventSys.h", eAction::_Hooks.playerHero), REG("engine/scene/Scene.cpp")},
    {SLOT("engine/core/EventSys.h", eAction::_Hooks.playerObserver), REG("engine/scene/Scene.cpp")},
    {SLOT("engine/core/EventSys.h", eAction::_Hooks.isInactiveActor), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/core/EventSys.h", eAction::_Hooks.currentEventSys), REG("engine/scene/Scene.cpp")},
    {SLOT("engine/core/Gadget.h", Gadget::_Hooks.describeActor), REG("engine/script/actor/GadgetLookup.cpp")},
    {SLOT("engine/core/Gadget.h", Gadget::_Hooks.findGadget), REG("engine/script/actor/GadgetLookup.cpp")},
    {SLOT("engine/core/Gadget.h", Gadget::_Hooks.actorNode), REG("engine/script/actor/GadgetLookup.cpp")},
    {SLOT("engine/core/Gadget.h", Gadget::_Hooks.scriptName), REG("engine/script/actor/GadgetLookup.cpp")},
    {SLOT("engine/core/lang.h", eLang::_Hooks.checkButton), REG("engine/app/InputMapper.cpp")},
    {SLOT("engine/core/lang.h", eLang::_Hooks.loadButtons), REG("engine/app/InputMapper.cpp")},
    // script/compiler
    {SLOT("engine/compiler/ExtType.h", theExtTypeHooks.scriptName), REG("engine/script/classes/CompilerHooks.cpp")},
    {SLOT("engine/compiler/ExtType.h", theExtTypeHooks.scriptPath), REG("engine/script/classes/CompilerHooks.cpp")},
    {SLOT("engine/compiler/ExtType.h", theExtTypeHooks.extractFeatures), REG("engine/script/classes/CompilerHooks.cpp")},
    {SLOT("engine/compiler/ExtType.h", theExtTypeHooks.extractScriptFeatures), REG("engine/script/codegen/ScriptFeatures.cpp")},
    {SLOT("engine/compiler/ExtType.h", theExtTypeHooks.factoryScript), REG("engine/script/codegen/ScriptLoad.cpp")},
    {SLOT("engine/compiler/ExtType.h", theExtTypeHooks.freeStaticData), REG("engine/script/classes/CompilerHooks.cpp")},
    {SLOT("engine/compiler/ExtractEnumMsg.h", theFeatureHooks.indexOfNativeMemberFnct), REG("engine/script/classes/CompilerHooks.cpp")},
    {SLOT("engine/compiler/ExtractEnumMsg.h", theFeatureHooks.describeNativeMemberFnct), REG("engine/script/classes/CompilerHooks.cpp")},
    {SLOT("engine/compiler/CompileHooks.h", theScriptCompileHooks.factoryScript), REG("engine/script/codegen/ScriptLoad.cpp")},
    {SLOT("engine/compiler/CompileHooks.h", theScriptCompileHooks.compileMultiple), REG("engine/script/codegen/ScriptLoad.cpp")},
    // anim
    {SLOT("engine/anim/MorpherMod.h", eMorpherMod::_FrameNumber), REG("engine/render/DrawContext.cpp")},
    {SLOT("engine/anim/SimpleCtrl.h", eSimpleRotationCtrl::_IsAnimLowQuality), REG("engine/app/GlobalSettings.cpp")},
    {SLOT("engine/anim/SortTracks.h", eSortTracksInModel::_ProcessSoundCtrl), REG("game/sound/Services.cpp")},
    // render
    {SLOT("engine/render/DrawContext.h", eDrawContext::_Hooks.applyObserver), REG("engine/scene/Observer.cpp")},
    {SLOT("engine/render/DrawContext.h", eDrawContext::_Hooks.transformWorldScale), REG("engine/scene/Transform.cpp")},
    {SLOT("engine/render/DrawContext.h", eDrawContext::_Hooks.fogEnvColor), REG("engine/scene/Environment.cpp")},
    {SLOT("engine/render/DrawContext.h", eDrawContext::_Hooks.drawInstances), REG("engine/scene/MultiTransform.cpp")},
    {SLOT("engine/render/DrawContext.h", eDrawContext::_Hooks.isInOrthoNode), REG("engine/ui/Ortho2D.cpp")},
    {SLOT("engine/render/DrawModel.h", _DrawModelHooks.perspective), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/DrawModel.h", _DrawModelHooks.windowAspect), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/DrawModel.h", _DrawModelHooks.clearDepthBuffer), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/DrawModel.h", _DrawModelHooks.getSetDepthFunc), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/Font.h", eFont::_Hooks.convertButton), REG("engine/app/InputMapper.cpp")},
    {SLOT("engine/render/Font.h", eFont::_Hooks.consolePlatform), REG("engine/app/InputMapper.cpp")},
    {SLOT("engine/render/Font.h", eFont::_Hooks.nameButton), REG("engine/app/InputMapper.cpp")},
    {SLOT("engine/render/ImageLoad.h", eBitmapLoad_Hooks.settings), REG("engine/app/GlobalSettings.cpp")},
    {SLOT("engine/render/ImageLoad.h", eBitmapLoad_Hooks.levelSetting), REG("engine/app/GlobalSettings.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.beginFrame), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.showFrame), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.readControllers), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.maybeBeginHomeMenu), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.showHomeIcon), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.disableHomeMenu), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.enableHomeMenu), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.stopRumble), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/MessageBox.h", _MessageBoxHooks.returnToMenu), START("engine/app/HomeMenu.cpp")},
    {SLOT("engine/render/ReloadTextures.h", reloadTextures_modelPass), REG("engine/script/models/ModelSet.cpp")},
    {SLOT("engine/render/ReloadTextures.h", eReloadTextures::_LoadImageList), REG("game/fx/ParticleSet.cpp")},
    // scene
    {SLOT("engine/scene/Billboard.h", eBillboard::_GetObserver), REG("engine/app/Application.cpp")},
    {SLOT("engine/scene/MPGame.h", eMPGame::_Hooks.preFrame), REG("game/tools/MeshInstanceMgr.cpp")},
    {SLOT("engine/scene/MPGame.h", eMPGame::_Hooks.postFrame), REG("game/tools/MeshInstanceMgr.cpp")},
    {SLOT("engine/scene/MPGame.h", eMPGame::_Hooks.playerAvatar), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/scene/MPGame.h", eMPGame::_Hooks.registerNode), REG("engine/script/classes/StaticPool.cpp")},
    {SLOT("engine/scene/MPGame.h", eMPGame::_Hooks.leaderId), REG("game/shell/LevelList.cpp")},
    {SLOT("engine/scene/MultiTransform.h", _IsWiiOrSim), REG("engine/app/SceneSettings.cpp")},
    {SLOT("engine/scene/NodeUtil.h", _ConvertNoMaterialToDiffuseTexture), REG("game/tools/LevelLoadPasses.cpp")},
    {SLOT("engine/scene/Observer.h", eObserver::_Hooks.cameraView), REG("game/camera/Camera.cpp")},
    {SLOT("engine/scene/Observer.h", eObserver::_Hooks.windowWidth), REG("engine/app/FrameGlue.cpp")},
    {SLOT("engine/scene/Observer.h", eObserver::_Hooks.windowHeight), REG("engine/app/FrameGlue.cpp")},
    {SLOT("engine/scene/Observer.h", eObserver::_Hooks.windowAspect), REG("engine/app/FrameGlue.cpp")},
    {SLOT("engine/scene/Observer.h", eObserver::_Hooks.perspProjection), REG("engine/app/FrameGlue.cpp")},
    {SLOT("engine/scene/Observer.h", eObserver::_Hooks.orthoProjection), REG("engine/app/FrameGlue.cpp")},
    {SLOT("engine/scene/PadCamera.h", eXXXPadCamera::_Hooks.getLX), REG("engine/app/PadCameraInput.cpp")},
    {SLOT("engine/scene/PadCamera.h", eXXXPadCamera::_Hooks.getLY), REG("engine/app/PadCameraInput.cpp")},
    {SLOT("engine/scene/PadCamera.h", eXXXPadCamera::_Hooks.getRX), REG("engine/app/PadCameraInput.cpp")},
    {SLOT("engine/scene/PadCamera.h", eXXXPadCamera::_Hooks.getRY), REG("engine/app/PadCameraInput.cpp")},
    {SLOT("engine/scene/PadCamera.h", eXXXPadCamera::_Hooks.isDown), REG("engine/app/PadCameraInput.cpp")},
    {SLOT("engine/scene/Pivot.h", ePivot::_CurrentObserver), REG("engine/app/Application.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.loadActor), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.scriptPath), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.hasScript), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.clearScriptPath), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.reloadScript), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.launch), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.postRestart), REG("engine/script/actor/ProxyHooks.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.uploadSamples), REG("game/sound/SndEmiterProxy.cpp")},
    {SLOT("engine/scene/Proxy.h", eProxy::_Hooks.outputARName), REG("engine/app/SceneSettings.cpp")},
    {SLOT("engine/scene/Scene.h", eScene::_Hooks.dumpLine), REG("game/tools/DumpAction.cpp")},
    {SLOT("engine/scene/SceneCover.h", g_sceneCover.beginPasses), REG("engine/ui/UICover.cpp")},
    {SLOT("engine/scene/SceneCover.h", g_sceneCover.endPasses), REG("engine/ui/UICover.cpp")},
    {SLOT("engine/scene/ScenePasses.h", _IsPS2OrSim), REG("engine/app/SceneSettings.cpp")},
    {SLOT("engine/scene/Traverse.h", eTraverseAction2::_Hooks.rootState), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/scene/Traverse.h", eTraverseAction2::_Hooks.traverseStates), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/scene/Traverse.h", eTraverseAction2::_Hooks.inherited), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/scene/Traverse.h", eTraverseAction2::_Hooks.stateGadgetCount), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/scene/Traverse.h", eTraverseAction2::_Hooks.stateGadget), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/scene/Traverse.h", eTraverseAction2::_Hooks.scriptName), REG("engine/script/actor/Services.cpp")},
    {SLOT("engine/scene/Zone.h", eALZoneSensor::_Hooks.isActorOfClass), REG("engine/script/actor/ZoneLookup.cpp")},
    // collision
    {SLOT("engine/collision/CollisionGadgets.h", eCollision::_GetHero), REG("game/shell/Services.cpp")},
    {SLOT("engine/collision/CollisionGadgets.h", eCollision::_ActorHooks.addCollision), REG("engine/script/actor/Actor_collision.cpp")},
    {SLOT("engine/collision/CollisionGadgets.h", eCollision::_ActorHooks.stringProp), REG("engine/script/actor/Actor_collision.cpp")},
    {SLOT("engine/collision/IsectAction.h", eIsectAction::_IsectCollisions), REG("engine/script/actor/Actor_collision.cpp")},
    {SLOT("engine/collision/Probes.h", eGroundTest::_ScriptPathOf), REG("engine/script/actor/Actor_collision.cpp")},
    // app
    {SLOT("engine/app/Application.h", eApplication::_SceneHooks.staticPoolRestart), REG("engine/script/classes/StaticPool.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.start), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.stop), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.restart), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.requestRestart), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.preUpdate), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.postUpdate), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.isClientWaiting), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.isClientWithoutSlot), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.isLocalView), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.isMPServer), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.hasActiveViewport), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.localClientIndex), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_NetHooks.isHoldingConnectingMessage), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.setDirtyFlagForSounds), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.updateSoundsFromPausedEmiters), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.removeSmplsAndTerminate), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.levelFreed), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.uploadSpeeches), REG("game/sound/Services.cpp")},
    {SLOT("engine/script/models/Model.h", eModel::_PrepareSndEmiter), REG("game/sound/Services.cpp")},
    {SLOT("engine/script/models/Model.h", eModel::_Hooks.dumpScene), REG("game/tools/SceneDumper.cpp")},
    {SLOT("engine/script/models/ModelCache.h", eModelCache::_SetEmiterState), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.initialize), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Application.h", eApplication::_SoundHooks.setNoSound), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/FSMeshFX.h", eFSMeshFX::_Hooks.newOverlay), REG("engine/ui/Ortho2D.cpp")},
    {SLOT("engine/app/GlobalSettings.h", eGlobalSettings::_Hooks.setGameProgressField), REG("game/career/Services.cpp")},
    {SLOT("engine/app/GlobalSettings.h", eGlobalSettings::_Hooks.getPersistentFloat), REG("game/shell/Services.cpp")},
    {SLOT("engine/app/GlobalSettings.h", eGlobalSettings::_Hooks.setPersistentFloat), REG("game/shell/Services.cpp")},
    {SLOT("engine/app/InputManager.h", eInputManager::_Hooks.isVibrationEnabled), REG("engine/script/gadgets/Vibrate.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.registerGadget), REG("engine/script/classes/StaticPool.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.sulRegistration), REG("engine/script/gadgets/ScriptPackage.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.soundRegistration), REG("game/sound/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.menuRegistration), REG("engine/ui/UIPackage.cpp")},
    {SLOT("engine/ui/UIManager.h", eUIManager::_Hooks.isMPMode), REG("game/shell/Services.cpp")},
    {SLOT("engine/ui/UIRoot.h", eUIRoot::_LoadSound), REG("game/sound/MenuSounds.cpp")},
    {SLOT("engine/ui/UIRoot.h", eUIRoot::_PlaySound), REG("game/sound/MenuSounds.cpp")},
    {SLOT("engine/ui/UIEffects.h", eUIColorEffect::_Hooks.isParticleNode), REG("game/fx/UIParticleEmiter.cpp")},
    {SLOT("engine/ui/UIEffects.h", eUIColorEffect::_Hooks.setParticleColor), REG("game/fx/UIParticleEmiter.cpp")},
    {SLOT("engine/ui/UIPackage.h", theMenuPackageHooks.addParticleAssetFileType), REG("game/fx/ParticlePackage.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.navimapRegistration), REG("game/ai/navi/NPCMap.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.navimeshRegistration), REG("game/ai/navi/NaviWorld.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.particleRegistration), REG("game/fx/ParticlePackage.cpp")},
    {SLOT("game/fx/FootPrints.h", eFootPrints::_Hooks.attachAndPlayAt), REG("game/gadgets/spawn/AddFX.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.aiRegistration), REG("game/ai/AiPackage.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.vfdRegistration), REG("game/shell/NgObject.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.aaManager), REG("game/riding/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.metaGame), REG("game/career/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.resultsManager), REG("game/career/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.quizManager), REG("game/screens/QuizManager.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.missionManager), REG("game/career/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.questTracker), REG("game/career/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.uiIconManager), REG("game/screens/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.slowMotionCtrl), REG("game/camera/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.objectThrowerPool), REG("game/combat/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.levelChanger), REG("game/shell/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.meshInstanceMgr), REG("game/tools/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.nodeActions), REG("game/tools/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.newMemoryCard), REG("game/shell/MemoryCardWII.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.autosaver), REG("game/shell/Autosaver.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.game), REG("game/shell/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.hof), REG("game/shell/Services.cpp")},
    {SLOT("engine/app/Registration.h", thePackageHooks.math), REG("engine/script/gadgets/Services.cpp")},
    // script/vm
    {SLOT("engine/script/vm/FnctSupport.h", theScriptReplicationHooks.isRecording), REG("engine/script/actor/Replicator.cpp")},
    {SLOT("engine/script/vm/FnctSupport.h", theScriptReplicationHooks.record), REG("engine/script/actor/Replicator.cpp")},
    // script/classes
    {DEFAULTED("engine/script/classes/Script.h", Script::_PlayerModelChoice), REG("game/shell/Services.cpp")},
    {SLOT("engine/script/classes/State.h", State::_Hooks.enterState), REG("engine/script/gadgets/StateDumper.cpp")},
    {SLOT("engine/script/classes/State.h", State::_Hooks.leaveState), REG("engine/script/gadgets/StateDumper.cpp")},
    // script/actor
    {DEFAULTED("engine/script/actor/Actor.h", Actor::_RouteMsg), WAITS("none: a match carries actor states, replicated script calls and text commands, never actor messages; each machine routes those through the actor's own states")},
    {SLOT("engine/script/actor/Actor.h", Actor::_IsLocalPlayerActor), REG("game/net/NetMgr.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.factory), REG("engine/script/models/ModelSet.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.addRef), REG("engine/script/models/ModelCache.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.release), REG("engine/script/models/ModelCache.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.cloneCache), REG("engine/script/models/ModelCache.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.updateSoundEmiter), REG("engine/script/models/ModelCache.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.setModel), REG("engine/script/models/ModelCache.cpp")},
    {SLOT("engine/script/actor/ActorModels.h", theActorModelHooks.animPrefix), REG("engine/script/models/Anim.cpp")},
    {SLOT("engine/script/actor/ActorAssembly.h", theActorAssemblyHooks.translateCharacter), REG("game/custom/CustomisationAssetManager.cpp")},
    {SLOT("engine/script/actor/ActorAssembly.h", theActorAssemblyHooks.mergeSound), REG("game/sound/ActorSounds.cpp")},
    {SLOT("engine/script/actor/ActorAssembly.h", theActorAssemblyHooks.fixSound), REG("game/sound/ActorSounds.cpp")},
    {SLOT("engine/script/actor/ActorAssembly.h", theActorAssemblyHooks.registerEmitters), REG("game/sound/ActorSounds.cpp")},
    // script/gadgets
    {SLOT("engine/script/gadgets/MathHelpers.h", eMathHelpers::_ProjectToScreen), REG("game/camera/Camera.cpp")},
    {DEFAULTED("engine/script/gadgets/ValueGadgets.h", CommitableFloat::_GetCommitted), REG("game/shell/Services.cpp")},
    {DEFAULTED("engine/script/gadgets/ValueGadgets.h", CommitableFloat::_SetCommitted), REG("game/shell/Services.cpp")},
    // game/shell
    {SLOT("game/input/PadGadget.h", ePadGadget::_NetHooks.getLocalPlayerActor), REG("game/net/NetMgr.cpp")},
    {SLOT("game/input/PadGadget.h", ePadGadget::_NetHooks.convertAvatarToPlayer), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.groupManagerPreUpdate), REG("game/ai/groups/GroupManager.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.setHeroParentChild), REG("game/physics/HeroParent.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.newGameCamera), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.setActivePad), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.forceDebugCamera), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.forceGameCamera), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.updateMouseExclusive), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.postQuickSaveLoad), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.heroesThatFit), REG("game/riding/ode_horse_bodies.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.refuseMatch), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.loadCustomisationBanks), REG("game/custom/CustomisationAssetManager.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.dumpCustomisationTimes), REG("game/custom/CustomisationController.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.loadCustomizatorMedia), REG("game/custom/UICustomizatorMedia.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.freeCustomizatorMedia), REG("game/custom/UICustomizatorMedia.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.hasHostName), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.setHostName), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.start), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.stop), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.requestStartMatch), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.genNaviData), REG("game/ai/navi/NaviWorld.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.netPreBegin), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.netPostBegin), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.netPostEnd), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.grayCollisionOnlyMeshes), REG("game/tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.convertProxies), REG("game/tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.computeVisMasks), REG("game/tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.attachWaterModifiers), REG("game/tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.assetNameOf), REG("game/tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.compileMeshInstances), REG("game/tools/MeshInstanceMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.purgeMeshInstances), REG("game/tools/MeshInstanceMgr.cpp")},
    {SLOT("game/shell/AR.h", eAR::_Hooks.dumpScene), REG("game/tools/SceneDumper.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.shadowsPostBegin), REG("game/fx/ShadowManager.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.parentsPostBegin), REG("game/physics/HeroParent.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.muteMusic), REG("game/sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.stopMusicDriver), REG("game/sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.turnOnMusic), REG("game/sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.updateMusic), REG("game/sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.getStereoMode), REG("game/sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.setSteroMode), REG("game/sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.getMasterSFXVolume), REG("game/sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.setMasterSFXVolume), REG("game/sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.getMasterMusicVolume), REG("game/sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.setMasterMusicVolume), REG("game/sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.handleConnections), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.isMatchLost), REG("game/net/NetMgr.cpp")},
    {SLOT("game/shell/ScreenShower.h", eScreenShower::_UpdateMusic), REG("game/sound/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.startSingleplayer), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.startMultiplayer), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.addPlayer), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.numLevels), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.setFirstLevelEmpty), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.playMultiplayerSequence), REG("game/career/Services.cpp")},
    // game/powerup
    {SLOT("game/powerup/PowerUpManager.h", ePowerUpManager::_AcceptPushable), REG("game/physics/PushPhysics.cpp")},
    // game/physics
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.enemyKillerOf), REG("game/combat/melee/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.isJumpAttacking), REG("game/combat/melee/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.isAttacking), REG("game/combat/melee/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.addEnemy), REG("game/combat/melee/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.releaseEnemies), REG("game/combat/melee/EnemyKiller.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.modelEmitter), REG("game/sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.findEmitter), REG("game/sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.loadSample), REG("game/sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.play), REG("game/sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.setMaterialType), REG("game/sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.setEmitterHistory), REG("game/sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.cameraFollow), REG("game/camera/CameraTarget.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.setPlayerHistory), REG("game/net/NetMgr.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.neckSetWaterTop), REG("game/gadgets/look/GiraffeNeck.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.splineRollBack), REG("game/gadgets/routes/SplineExtension.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.splineTranslate), REG("game/gadgets/routes/SplineExtension.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.playFX), REG("game/gadgets/spawn/AddFX.cpp")},
    {SLOT("game/physics/WalkingPhysics.h", eWalkingPhysics::_Hooks.enemies), REG("game/combat/melee/EnemyKiller.cpp")},
    // game/riding
    {SLOT("game/riding/AutonomusAgent.h", eAutonomusAgentManager::_Hooks.moveToBoundary), REG("game/ai/navi/NaviWorld.cpp")},
    {SLOT("game/riding/AutonomusAgent.h", eAutonomusAgentManager::_Hooks.isReachable), REG("game/ai/navi/NaviWorld.cpp")},
    // ai
    {SLOT("game/ai/enemies/ActorHelpers.h", theActorHelperNetHooks.isMatchRunning), REG("game/net/NetMgr.cpp")},
    {SLOT("game/ai/enemies/ActorHelpers.h", theActorHelperNetHooks.convertAvatarToPlayer), REG("game/net/NetMgr.cpp")},
    {SLOT("game/ai/enemies/ActorHelpers.h", theActorCombatHooks.hasEnemyCombatState), REG("game/combat/melee/ZunKiller.cpp")},
    {SLOT("game/ai/enemies/ActorHelpers.h", theActorCombatHooks.lastAttackerOf), REG("game/combat/melee/ZunKiller.cpp")},
    {SLOT("game/ai/flock/FlockEx.h", theFlockTraceHooks.traceGadgetIndex), REG("game/combat/melee/TraceGadget.cpp")},
    {SLOT("game/ai/flock/FlockEx.h", theFlockTraceHooks.canTraceTo), REG("game/combat/melee/TraceGadget.cpp")},
    // fx
    {SLOT("game/fx/FullScreenEffect.h", eFullScreenEffect::_IsReplay), REG("game/net/Prediction.cpp")},
    {SLOT("game/sound/ReadySteadyGo.h", eReadySteadyGo::_IsReplay), REG("game/net/Prediction.cpp")},
    {SLOT("game/fx/Shaft.h", eShaft::_Hooks.isActorPair), REG("game/ai/enemies/ActorHelpers.cpp")},
    {SLOT("game/fx/Shaft.h", eShaft::_Hooks.findPowerUpManagerMP), REG("game/combat/mp/PowerUpManagerMP.cpp")},
    {SLOT("game/fx/Shaft.h", eShaft::_Hooks.setLastTouchSender), REG("game/combat/mp/PowerUpManagerMP.cpp")},
    // game/combat
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.attachPublicNetData), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.getWeapon), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.setWeapon), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.convertAvatarToPlayer), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.getClientIndex), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.getLocalPlayerActor), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/mp/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.isWarmup), REG("game/net/NetMgr_data.cpp")},
    {SLOT("game/combat/smashing/ThrowerChooser.h", eThrowerChooser::_Hooks.containerLength), REG("game/gadgets/spawn/NodeContainer.cpp")},
    {SLOT("game/combat/smashing/ThrowerChooser.h", eThrowerChooser::_Hooks.containerNode), REG("game/gadgets/spawn/NodeContainer.cpp")},
    // game/gadgets
    {SLOT("game/gadgets/look/PadLookAtCtrl.h", ePadLookAtCtrl::_IsReplay), REG("game/net/Prediction.cpp")},
};

// Taken from the array's own size, so adding or removing a row needs no second edit. It is a
// constant expression, which the early constructor depends on: a count worked out by an ordinary
// initialiser would still be 0 when readSlotsAsLoaded runs, and the first snapshot would be empty.
// The cast to int matches the signed loop counters below.
const int theBoundaryCensusCount = int(sizeof theBoundaryCensus / sizeof theBoundaryCensus[0]);

namespace
{
// Every readable slot's value twice: as the program was loaded, before any
// dynamic initialiser of the engine ran (null, or for a slot with a default
// of its own that default), and as registerEngineServices() found it. A
// slot whose two values differ was set by a static initialiser, however
// that was written: a pattern in the source cannot see every form, the
// values can. A slot set as loaded was set earlier still (a constant
// initialiser, an ifunc resolver, a pre-initialiser).
struct CensusRecord
{
    // Null until readSlotsAsLoaded has run; the checks take a null array to mean that there is no
    // snapshot and skip the comparison. Inside the array a null entry has two meanings: the slot
    // was empty, or its row has no value reader.
    const void** loaded = nullptr;
    // Null until the first call of recordBoundariesBeforeRegistration. If that call is never made,
    // slots set by static initialisers go unreported, while the other checks still run.
    const void** atRoot = nullptr;
};
// Has to be constant-initialised, as two null raw pointers are. The early constructor writes to it
// before ordinary initialisers run, so a member whose constructor runs at start-up could be built
// afterwards and wipe the first snapshot.
CensusRecord g_census;

// Reads the current value of each slot in table order. It can run at two very different moments,
// before the engine's initialisers and just before registration, so it uses nothing but the
// constant table and the rows' own readers. The caller owns the array; both callers hand it to
// g_census, where it stays for the checks.
const void** readSlots()
{
    // new leaves the entries uninitialised, so the loop below has to write each of them, including
    // those of rows that cannot be read. A raw array also keeps CensusRecord down to plain
    // pointers, which its early use needs.
    const void** values = new const void*[size_t(theBoundaryCensusCount)];
    // A row without a value reader gets null in both snapshots and so can never appear to have
    // changed. For the other rows the entry is the slot's address at this moment, or null when the
    // slot is empty.
    for (int i = 0; i < theBoundaryCensusCount; ++i)
        values[i] = theBoundaryCensus[i].value ? theBoundaryCensus[i].value() : nullptr;
    return values;
}

// Runs before the default-priority initialisers of everything linked with
// the engine, whether it is linked as one shared library or into the
// program: the linker places prioritised initialisers first. It reads
// constants only.
__attribute__((constructor(101))) void readSlotsAsLoaded()
{
    // Slots have static storage, so at this point they hold zero or their constant initialiser;
    // that is why a DEFAULTED slot shows its default here and a SLOT is expected to show null.
    // Rows that read through a function, as SWAPPED, READER and the music rows do, call engine
    // code this early. Those setters and getters must therefore not depend on any object that an
    // ordinary initialiser still has to build.
    g_census.loaded = readSlots();
}
} // namespace

// Takes the second snapshot and has to be called before the first service is installed. By then
// the static initialisers of the program have run, so whatever differs from the first snapshot is
// their doing. Called later, it would record properly registered hooks as well, and the check
// would blame them on static initialisers.
void recordBoundariesBeforeRegistration()
{
    // Only the first call counts. Suppose registration is run twice: a slot that was null as
    // loaded is null at the first call, but holds its hook at the second. Taking the snapshot
    // again would make null and the hook's address differ, and each slot that registration had
    // filled would be reported as set too early.
    if (!g_census.atRoot)
        g_census.atRoot = readSlots();
}

// Compares what each row promises with whether its slot is set now. It works on the table it is
// given and touches neither g_census nor the snapshots, so it can be run on a small table of its
// own as well as on the census. It is meaningful only after registration: before it, REG rows with
// a reader would be reported simply because nothing has been installed yet.
std::vector<std::string> checkBoundarySlots(const eBoundarySlot* slots, int count)
{
    std::vector<std::string> problems;
    // Rows are taken in table order and each adds at most one message, so the result lists
    // problems in the order of the table. A count of 0 gives an empty list.
    for (int i = 0; i < count; ++i)
    {
        const eBoundarySlot& s = slots[i];
        // DEFAULTED and SWAPPED rows have no isSet and are left out. For a slot with a default,
        // being non-null proves nothing, since it is so before anyone installs a hook. This also
        // covers Actor::_RouteMsg, which waits although it is set: without this test its default
        // would be reported as something having installed it.
        if (!s.isSet)
            continue;
        // The slot is asked once and both tests below use the one answer. Only presence is
        // examined: a hook installed by a different file than the row names still counts as set
        // here.
        const bool set = s.isSet();
        // The outcomes are: REG and empty is reported, REG and set passes; START passes either
        // way; WAITS and empty passes, WAITS and set is reported. For example, if
        // eLang::_Hooks.checkButton were still null, the message would read
        // "eLang::_Hooks.checkButton (engine/core/lang.h): not installed after registration;
        // engine/app/InputMapper.cpp should install it". Testing installedBy and waitsFor first
        // also keeps a null pointer from being appended to the std::string.
        if (s.installedBy && !s.atStartUp && !set)
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn + "): not installed after registration; " +
                               s.installedBy + " should install it");
        else if (s.waitsFor && set)
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn + "): listed as waiting for " + s.waitsFor +
                               ", but something installs it");
    }
    // An empty list means that no row broke its promise. Nothing is logged or stopped here; what
    // to do about a problem is left to the caller.
    return problems;
}

// Runs the whole check on the real table: first when each slot was set, from the two snapshots,
// then whether it is set now, through checkBoundarySlots. The timing half needs the snapshots and
// is passed over for whichever is missing; the second half needs only the slots. Call it once
// registration is complete, since slots that are still to be filled would otherwise be listed as
// problems.
std::vector<std::string> checkBoundaryCensus()
{
    std::vector<std::string> problems;
    // The snapshots were filled by a loop over this same table, so the index alone ties a row to
    // its two recorded values.
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        // Two timing faults are told apart, and a row gets at most one of them. Take a SLOT row:
        // null then null is fine; null then a hook means a static initialiser set it; a hook in
        // the first snapshot means it was set earlier still. The first test asks for isSet because
        // only rows with that reader are expected to start empty. A DEFAULTED row that starts with
        // its default therefore passes it, and is reported only if the second snapshot holds
        // something else.
        const eBoundarySlot& s = theBoundaryCensus[i];
        // A slot without a default of its own is empty as loaded: what set
        // it ran before every initialiser (a constant initialiser, an ifunc
        // resolver, a pre-initialiser), and wires it in every program.
        if (s.isSet && s.value && g_census.loaded && g_census.loaded[i])
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn +
                               "): set before the program's initialisers ran, by a constant initialiser, an ifunc "
                               "resolver or a pre-initialiser; leave it empty and install it from "
                               "register<Module>Services()");
        else if (s.value && g_census.loaded && g_census.atRoot && g_census.loaded[i] != g_census.atRoot[i])
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn +
                               "): set before registerEngineServices() ran, by a static initialiser; install it "
                               "from register<Module>Services()");
    }
    // This half looks at the slots as they are at this moment, not at the snapshots, so it sees
    // what registration has done since the second one was taken.
    const std::vector<std::string> state = checkBoundarySlots(theBoundaryCensus, theBoundaryCensusCount);
    // The presence problems follow the timing problems, so the list is in table order within each
    // half but not overall. One slot can appear in both: a waiting SLOT filled by a static
    // initialiser is reported once for being set too early and once for being set at all.
    problems.insert(problems.end(), state.begin(), state.end());
    // Empty only when both halves found nothing.
    return problems;
}
