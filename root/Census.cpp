#include "engine/Census.h"

#include <type_traits>

#include "ai/ActorHelpers.h"
#include "ai/FlockEx.h"
#include "anim/MorpherMod.h"
#include "anim/SimpleCtrl.h"
#include "anim/SortTracks.h"
#include "app/Application.h"
#include "app/FSMeshFX.h"
#include "app/GlobalSettings.h"
#include "app/InputManager.h"
#include "app/Registration.h"
#include "app/Reset.h"
#include "collision/CollisionGadgets.h"
#include "collision/IsectAction.h"
#include "collision/OdeWorld.h"
#include "collision/Probes.h"
#include "core/DiscHooks.h"
#include "core/EventSys.h"
#include "core/Gadget.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/lang.h"
#include "fx/FootPrints.h"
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
#include "render/DrawContext.h"
#include "render/DrawModel.h"
#include "render/Font.h"
#include "render/ImageLoad.h"
#include "render/MessageBox.h"
#include "platform/os/os.h"
#include "render/ReloadTextures.h"
#include "scene/Billboard.h"
#include "scene/MPGame.h"
#include "scene/MultiTransform.h"
#include "scene/NodeUtil.h"
#include "scene/Observer.h"
#include "scene/PadCamera.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/SceneCover.h"
#include "scene/ScenePasses.h"
#include "scene/Traverse.h"
#include "scene/Zone.h"
#include "script/compiler/CompileHooks.h"
#include "script/compiler/ExtType.h"
#include "script/compiler/ExtractEnumMsg.h"
#include "script/actor/Actor.h"
#include "script/actor/ActorAssembly.h"
#include "script/actor/ActorModels.h"
#include "script/vm/FnctSupport.h"
#include "script/gadgets/MathHelpers.h"
#include "script/actor/Replicator.h"
#include "script/classes/Script.h"
#include "script/classes/State.h"
#include "ui/UIEffects.h"
#include "ui/UIManager.h"
#include "fx/FullScreenEffect.h"
#include "game/gadgets/PadLookAtCtrl.h"
#include "game/combat/ThrowerChooser.h"
#include "ui/UIPackage.h"
#include "ui/UIRoot.h"
#include "script/models/Model.h"
#include "script/models/ModelCache.h"
#include "script/models/TrackOptimizer.h"
#include "script/gadgets/ValueGadgets.h"
#include "sound/ReadySteadyGo.h"
#include "fx/Shaft.h"
#include "game/combat/PowerUpManagerMP.h"

// One line a slot. SETTER marks a slot installed through a setter that
// has no reader: only its installer's source is checked. To wire a waiting slot, install it from the installing
// module's register<Module>Services() and turn its WAITS(...) into
// REG("<the installing file>"). Every slot that can be read also gives its
// value, so that one set before the root runs is found (see below).
#define SLOT(header, s) header, #s, [] { return (s) != nullptr; }, [] { return slotValue(s); }
#define SETTER(header, s) header, #s, nullptr, nullptr
// A setter that answers the slot's previous value: read by setting and
// putting back.
#define SWAPPED(header, set) header, #set, nullptr, [] { auto cur = set(nullptr); set(cur); return slotValue(cur); }
// A slot with a default of its own (set even while it waits): only its
// installer's source is checked, and its value is read.
#define DEFAULTED(header, s) header, #s, nullptr, [] { return slotValue(s); }
#define READER(header, s, reader) header, #s, [] { return (reader) != nullptr; }, [] { return slotValue(reader); }
#define REG(file) file, false, nullptr
#define START(file) file, true, nullptr
#define WAITS(what) nullptr, false, what

namespace
{
template <class T>
const void* slotValue(T v)
{
    if constexpr (std::is_function_v<std::remove_pointer_t<T>>)
        return reinterpret_cast<const void*>(v);
    else
        return static_cast<const void*>(v);
}

eMusicMuteHooks swapMusicMuteHooks()
{
    eMusicMuteHooks cur = setMusicMuteHooks(nullptr);
    setMusicMuteHooks(&cur);
    return cur;
}
} // namespace

const eBoundarySlot theBoundaryCensus[] = {
    // platform
    {SWAPPED("platform/os/os.h", osSetFatalHandler), REG("core/Log.cpp")},
    // core
    {READER("core/IniFile.h", eIniFile::setReader, eIniFile::getReader()), REG("app/IniFile.cpp")},
    {READER("core/Log.h", setPanicScreenHook, getPanicScreenHook()), START("app/Startup.cpp")},
    {SWAPPED("core/DiscHooks.h", setErrorBoxHook), START("app/HomeMenu.cpp")},
    {SWAPPED("core/DiscHooks.h", setRestartDemandHook), START("app/HomeMenu.cpp")},
    {"core/DiscHooks.h", "eMusicMuteHooks.mute", nullptr, [] { return slotValue(swapMusicMuteHooks().mute); }, REG("sound/Services.cpp")},
    {"core/DiscHooks.h", "eMusicMuteHooks.turnOn", nullptr, [] { return slotValue(swapMusicMuteHooks().turnOn); }, REG("sound/Services.cpp")},
    {SLOT("core/EventSys.h", eAction::_Hooks.playerCount), REG("scene/Scene.cpp")},
    {SLOT("core/EventSys.h", eAction::_Hooks.playerHero), REG("scene/Scene.cpp")},
    {SLOT("core/EventSys.h", eAction::_Hooks.playerObserver), REG("scene/Scene.cpp")},
    {SLOT("core/EventSys.h", eAction::_Hooks.isInactiveActor), REG("script/actor/Services.cpp")},
    {SLOT("core/EventSys.h", eAction::_Hooks.currentEventSys), REG("scene/Scene.cpp")},
    {SLOT("core/Gadget.h", Gadget::_Hooks.describeActor), REG("script/actor/GadgetLookup.cpp")},
    {SLOT("core/Gadget.h", Gadget::_Hooks.findGadget), REG("script/actor/GadgetLookup.cpp")},
    {SLOT("core/Gadget.h", Gadget::_Hooks.actorNode), REG("script/actor/GadgetLookup.cpp")},
    {SLOT("core/Gadget.h", Gadget::_Hooks.scriptName), REG("script/actor/GadgetLookup.cpp")},
    {SLOT("core/lang.h", eLang::_Hooks.checkButton), REG("app/InputMapper.cpp")},
    {SLOT("core/lang.h", eLang::_Hooks.loadButtons), REG("app/InputMapper.cpp")},
    // script/compiler
    {SLOT("script/compiler/ExtType.h", theExtTypeHooks.scriptName), REG("script/classes/CompilerHooks.cpp")},
    {SLOT("script/compiler/ExtType.h", theExtTypeHooks.scriptPath), REG("script/classes/CompilerHooks.cpp")},
    {SLOT("script/compiler/ExtType.h", theExtTypeHooks.extractFeatures), REG("script/classes/CompilerHooks.cpp")},
    {SLOT("script/compiler/ExtType.h", theExtTypeHooks.extractScriptFeatures), REG("script/codegen/ScriptFeatures.cpp")},
    {SLOT("script/compiler/ExtType.h", theExtTypeHooks.factoryScript), REG("script/codegen/ScriptLoad.cpp")},
    {SLOT("script/compiler/ExtType.h", theExtTypeHooks.freeStaticData), REG("script/classes/CompilerHooks.cpp")},
    {SLOT("script/compiler/ExtractEnumMsg.h", theFeatureHooks.indexOfNativeMemberFnct), REG("script/classes/CompilerHooks.cpp")},
    {SLOT("script/compiler/ExtractEnumMsg.h", theFeatureHooks.describeNativeMemberFnct), REG("script/classes/CompilerHooks.cpp")},
    {SLOT("script/compiler/CompileHooks.h", theScriptCompileHooks.factoryScript), REG("script/codegen/ScriptLoad.cpp")},
    {SLOT("script/compiler/CompileHooks.h", theScriptCompileHooks.compileMultiple), REG("script/codegen/ScriptLoad.cpp")},
    // anim
    {SLOT("anim/MorpherMod.h", eMorpherMod::_FrameNumber), REG("render/DrawContext.cpp")},
    {SLOT("anim/SimpleCtrl.h", eSimpleRotationCtrl::_IsAnimLowQuality), REG("app/GlobalSettings.cpp")},
    {SLOT("anim/SortTracks.h", eSortTracksInModel::_ProcessSoundCtrl), REG("sound/Services.cpp")},
    // render
    {SLOT("render/DrawContext.h", eDrawContext::_Hooks.applyObserver), REG("scene/Observer.cpp")},
    {SLOT("render/DrawContext.h", eDrawContext::_Hooks.transformWorldScale), REG("scene/Transform.cpp")},
    {SLOT("render/DrawContext.h", eDrawContext::_Hooks.fogEnvColor), REG("scene/Environment.cpp")},
    {SLOT("render/DrawContext.h", eDrawContext::_Hooks.drawInstances), REG("scene/MultiTransform.cpp")},
    {SLOT("render/DrawContext.h", eDrawContext::_Hooks.isInOrthoNode), REG("ui/Ortho2D.cpp")},
    {SLOT("render/DrawModel.h", _DrawModelHooks.perspective), START("app/HomeMenu.cpp")},
    {SLOT("render/DrawModel.h", _DrawModelHooks.windowAspect), START("app/HomeMenu.cpp")},
    {SLOT("render/DrawModel.h", _DrawModelHooks.clearDepthBuffer), START("app/HomeMenu.cpp")},
    {SLOT("render/DrawModel.h", _DrawModelHooks.getSetDepthFunc), START("app/HomeMenu.cpp")},
    {SLOT("render/Font.h", eFont::_Hooks.convertButton), REG("app/InputMapper.cpp")},
    {SLOT("render/Font.h", eFont::_Hooks.consolePlatform), REG("app/InputMapper.cpp")},
    {SLOT("render/ImageLoad.h", eBitmapLoad_Hooks.settings), REG("app/GlobalSettings.cpp")},
    {SLOT("render/ImageLoad.h", eBitmapLoad_Hooks.levelSetting), REG("app/GlobalSettings.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.beginFrame), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.showFrame), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.readControllers), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.maybeBeginHomeMenu), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.showHomeIcon), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.disableHomeMenu), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.enableHomeMenu), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.stopRumble), START("app/HomeMenu.cpp")},
    {SLOT("render/MessageBox.h", _MessageBoxHooks.returnToMenu), START("app/HomeMenu.cpp")},
    {SLOT("render/ReloadTextures.h", reloadTextures_modelPass), REG("script/models/ModelSet.cpp")},
    {SLOT("render/ReloadTextures.h", eReloadTextures::_LoadImageList), REG("fx/ParticleSet.cpp")},
    // scene
    {SLOT("scene/Billboard.h", eBillboard::_GetObserver), REG("app/Application.cpp")},
    {SLOT("scene/MPGame.h", eMPGame::_Hooks.preFrame), REG("tools/MeshInstanceMgr.cpp")},
    {SLOT("scene/MPGame.h", eMPGame::_Hooks.postFrame), REG("tools/MeshInstanceMgr.cpp")},
    {SLOT("scene/MPGame.h", eMPGame::_Hooks.playerAvatar), REG("net/NetMgr.cpp")},
    {SLOT("scene/MPGame.h", eMPGame::_Hooks.registerNode), REG("script/classes/StaticPool.cpp")},
    {SLOT("scene/MPGame.h", eMPGame::_Hooks.leaderId), REG("game/shell/LevelList.cpp")},
    {SLOT("scene/MultiTransform.h", _IsWiiOrSim), REG("app/SceneSettings.cpp")},
    {SLOT("scene/NodeUtil.h", _ConvertNoMaterialToDiffuseTexture), REG("tools/LevelLoadPasses.cpp")},
    {SLOT("scene/Observer.h", eObserver::_Hooks.cameraView), REG("game/camera/Camera.cpp")},
    {SLOT("scene/Observer.h", eObserver::_Hooks.windowWidth), REG("app/FrameGlue.cpp")},
    {SLOT("scene/Observer.h", eObserver::_Hooks.windowHeight), REG("app/FrameGlue.cpp")},
    {SLOT("scene/Observer.h", eObserver::_Hooks.windowAspect), REG("app/FrameGlue.cpp")},
    {SLOT("scene/Observer.h", eObserver::_Hooks.perspProjection), REG("app/FrameGlue.cpp")},
    {SLOT("scene/Observer.h", eObserver::_Hooks.orthoProjection), REG("app/FrameGlue.cpp")},
    {SLOT("scene/PadCamera.h", eXXXPadCamera::_Hooks.getLX), REG("app/PadCameraInput.cpp")},
    {SLOT("scene/PadCamera.h", eXXXPadCamera::_Hooks.getLY), REG("app/PadCameraInput.cpp")},
    {SLOT("scene/PadCamera.h", eXXXPadCamera::_Hooks.getRX), REG("app/PadCameraInput.cpp")},
    {SLOT("scene/PadCamera.h", eXXXPadCamera::_Hooks.getRY), REG("app/PadCameraInput.cpp")},
    {SLOT("scene/PadCamera.h", eXXXPadCamera::_Hooks.isDown), REG("app/PadCameraInput.cpp")},
    {SLOT("scene/Pivot.h", ePivot::_CurrentObserver), REG("app/Application.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.loadActor), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.scriptPath), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.hasScript), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.clearScriptPath), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.reloadScript), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.launch), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.postRestart), REG("script/actor/ProxyHooks.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.uploadSamples), REG("sound/SndEmiterProxy.cpp")},
    {SLOT("scene/Proxy.h", eProxy::_Hooks.outputARName), REG("app/SceneSettings.cpp")},
    {SLOT("scene/Scene.h", eScene::_Hooks.dumpLine), REG("tools/DumpAction.cpp")},
    {SLOT("scene/SceneCover.h", g_sceneCover.beginPasses), REG("ui/UICover.cpp")},
    {SLOT("scene/SceneCover.h", g_sceneCover.endPasses), REG("ui/UICover.cpp")},
    {SLOT("scene/ScenePasses.h", _IsPS2OrSim), REG("app/SceneSettings.cpp")},
    {SLOT("scene/Traverse.h", eTraverseAction2::_Hooks.rootState), REG("script/actor/Services.cpp")},
    {SLOT("scene/Traverse.h", eTraverseAction2::_Hooks.traverseStates), REG("script/actor/Services.cpp")},
    {SLOT("scene/Traverse.h", eTraverseAction2::_Hooks.inherited), REG("script/actor/Services.cpp")},
    {SLOT("scene/Traverse.h", eTraverseAction2::_Hooks.stateGadgetCount), REG("script/actor/Services.cpp")},
    {SLOT("scene/Traverse.h", eTraverseAction2::_Hooks.stateGadget), REG("script/actor/Services.cpp")},
    {SLOT("scene/Traverse.h", eTraverseAction2::_Hooks.scriptName), REG("script/actor/Services.cpp")},
    {SLOT("scene/Zone.h", eALZoneSensor::_Hooks.isActorOfClass), REG("script/actor/ZoneLookup.cpp")},
    // collision
    {SLOT("collision/CollisionGadgets.h", eCollision::_GetHero), REG("game/shell/Services.cpp")},
    {SLOT("collision/CollisionGadgets.h", eCollision::_ActorHooks.addCollision), REG("script/actor/Actor_collision.cpp")},
    {SLOT("collision/CollisionGadgets.h", eCollision::_ActorHooks.stringProp), REG("script/actor/Actor_collision.cpp")},
    {SLOT("collision/IsectAction.h", eIsectAction::_IsectCollisions), REG("script/actor/Actor_collision.cpp")},
    {SLOT("collision/Probes.h", eGroundTest::_ScriptPathOf), REG("script/actor/Actor_collision.cpp")},
    // app
    {SLOT("app/Application.h", eApplication::_SceneHooks.staticPoolRestart), REG("script/classes/StaticPool.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.start), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.stop), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.restart), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.requestRestart), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.preUpdate), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.postUpdate), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.isClientWaiting), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.isClientWithoutSlot), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.isLocalView), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.isMPServer), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.hasActiveViewport), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.localClientIndex), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_NetHooks.isHoldingConnectingMessage), REG("net/NetMgr.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.setDirtyFlagForSounds), REG("sound/Services.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.updateSoundsFromPausedEmiters), REG("sound/Services.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.removeSmplsAndTerminate), REG("sound/Services.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.levelFreed), REG("sound/Services.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.uploadSpeeches), REG("sound/Services.cpp")},
    {SLOT("script/models/Model.h", eModel::_PrepareSndEmiter), REG("sound/Services.cpp")},
    {SLOT("script/models/Model.h", eModel::_Hooks.dumpScene), REG("tools/SceneDumper.cpp")},
    {SLOT("script/models/ModelCache.h", eModelCache::_SetEmiterState), REG("sound/Services.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.initialize), REG("sound/Services.cpp")},
    {SLOT("app/Application.h", eApplication::_SoundHooks.setNoSound), REG("sound/Services.cpp")},
    {SLOT("app/FSMeshFX.h", eFSMeshFX::_Hooks.newOverlay), REG("ui/Ortho2D.cpp")},
    {SLOT("app/GlobalSettings.h", eGlobalSettings::_Hooks.setGameProgressField), REG("game/career/Services.cpp")},
    {SLOT("app/GlobalSettings.h", eGlobalSettings::_Hooks.getPersistentFloat), REG("game/shell/Services.cpp")},
    {SLOT("app/GlobalSettings.h", eGlobalSettings::_Hooks.setPersistentFloat), REG("game/shell/Services.cpp")},
    {SLOT("app/InputManager.h", eInputManager::_Hooks.isVibrationEnabled), REG("script/gadgets/Vibrate.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.registerGadget), REG("script/classes/StaticPool.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.sulRegistration), REG("script/gadgets/ScriptPackage.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.soundRegistration), REG("sound/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.menuRegistration), REG("ui/UIPackage.cpp")},
    {SLOT("ui/UIManager.h", eUIManager::_Hooks.isMPMode), REG("game/shell/Services.cpp")},
    {SLOT("ui/UIRoot.h", eUIRoot::_LoadSound), REG("sound/MenuSounds.cpp")},
    {SLOT("ui/UIRoot.h", eUIRoot::_PlaySound), REG("sound/MenuSounds.cpp")},
    {SLOT("ui/UIEffects.h", eUIColorEffect::_Hooks.isParticleNode), REG("fx/UIParticleEmiter.cpp")},
    {SLOT("ui/UIEffects.h", eUIColorEffect::_Hooks.setParticleColor), REG("fx/UIParticleEmiter.cpp")},
    {SLOT("ui/UIPackage.h", theMenuPackageHooks.addParticleAssetFileType), REG("fx/ParticlePackage.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.navimapRegistration), REG("ai/NPCMap.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.navimeshRegistration), REG("ai/NaviWorld.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.particleRegistration), REG("fx/ParticlePackage.cpp")},
    {SLOT("fx/FootPrints.h", eFootPrints::_Hooks.attachAndPlayAt), REG("game/gadgets/AddFX.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.aiRegistration), REG("ai/AiPackage.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.vfdRegistration), REG("game/shell/NgObject.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.aaManager), REG("game/riding/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.metaGame), REG("game/career/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.resultsManager), REG("game/career/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.quizManager), REG("game/screens/QuizManager.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.missionManager), REG("game/career/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.questTracker), REG("game/career/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.uiIconManager), REG("game/screens/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.slowMotionCtrl), REG("game/camera/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.objectThrowerPool), REG("game/combat/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.levelChanger), REG("game/shell/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.meshInstanceMgr), REG("tools/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.nodeActions), REG("tools/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.newMemoryCard), REG("game/shell/MemoryCardWII.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.autosaver), REG("game/shell/Autosaver.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.game), REG("game/shell/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.hof), REG("game/shell/Services.cpp")},
    {SLOT("app/Registration.h", thePackageHooks.math), REG("script/gadgets/Services.cpp")},
    // script/vm
    {SLOT("script/vm/FnctSupport.h", theScriptReplicationHooks.isRecording), REG("script/actor/Replicator.cpp")},
    {SLOT("script/vm/FnctSupport.h", theScriptReplicationHooks.record), REG("script/actor/Replicator.cpp")},
    // script/classes
    {DEFAULTED("script/classes/Script.h", Script::_PlayerModelChoice), REG("game/shell/Services.cpp")},
    {SLOT("script/classes/State.h", State::_Hooks.enterState), REG("script/gadgets/StateDumper.cpp")},
    {SLOT("script/classes/State.h", State::_Hooks.leaveState), REG("script/gadgets/StateDumper.cpp")},
    // script/actor
    {DEFAULTED("script/actor/Actor.h", Actor::_RouteMsg), WAITS("none: a match carries actor states, replicated script calls and text commands, never actor messages; each machine routes those through the actor's own states")},
    {SLOT("script/actor/Actor.h", Actor::_IsLocalPlayerActor), REG("net/NetMgr.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.factory), REG("script/models/ModelSet.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.addRef), REG("script/models/ModelCache.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.release), REG("script/models/ModelCache.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.cloneCache), REG("script/models/ModelCache.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.updateSoundEmiter), REG("script/models/ModelCache.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.setModel), REG("script/models/ModelCache.cpp")},
    {SLOT("script/actor/ActorModels.h", theActorModelHooks.animPrefix), REG("script/models/Anim.cpp")},
    {SLOT("script/actor/ActorAssembly.h", theActorAssemblyHooks.translateCharacter), REG("game/custom/CustomisationAssetManager.cpp")},
    {SLOT("script/actor/ActorAssembly.h", theActorAssemblyHooks.mergeSound), REG("sound/ActorSounds.cpp")},
    {SLOT("script/actor/ActorAssembly.h", theActorAssemblyHooks.fixSound), REG("sound/ActorSounds.cpp")},
    {SLOT("script/actor/ActorAssembly.h", theActorAssemblyHooks.registerEmitters), REG("sound/ActorSounds.cpp")},
    // script/gadgets
    {SLOT("script/gadgets/MathHelpers.h", eMathHelpers::_ProjectToScreen), REG("game/camera/Camera.cpp")},
    {DEFAULTED("script/gadgets/ValueGadgets.h", CommitableFloat::_GetCommitted), REG("game/shell/Services.cpp")},
    {DEFAULTED("script/gadgets/ValueGadgets.h", CommitableFloat::_SetCommitted), REG("game/shell/Services.cpp")},
    // game/shell
    {SLOT("game/input/PadGadget.h", ePadGadget::_NetHooks.getLocalPlayerActor), REG("net/NetMgr.cpp")},
    {SLOT("game/input/PadGadget.h", ePadGadget::_NetHooks.convertAvatarToPlayer), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.factoryActor), WAITS("the game's actor factory: not built yet (game/gadgets holds the look-at, neck and roll gadgets)")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.groupManagerPreUpdate), REG("ai/GroupManager.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.setHeroParentChild), REG("game/physics/HeroParent.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.newGameCamera), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.setActivePad), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.forceDebugCamera), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.forceGameCamera), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.stepDebugView), WAITS("views for the debug camera to step through: no camera has any yet (the game camera's debug mode is the '*' key's toggle alone)")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.updateMouseExclusive), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/GameApplication.h", eGameApplication::_Hooks.postQuickSaveLoad), REG("game/camera/GameCamera.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.loadCustomisationBanks), REG("game/custom/CustomisationAssetManager.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.dumpCustomisationTimes), REG("game/custom/CustomisationController.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.loadCustomizatorMedia), REG("game/custom/UICustomizatorMedia.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.freeCustomizatorMedia), REG("game/custom/UICustomizatorMedia.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.hasHostName), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.setHostName), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.start), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.stop), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_NetHooks.requestStartMatch), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.genNaviData), REG("ai/NaviWorld.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.netPreBegin), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.netPostBegin), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.netPostEnd), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.grayCollisionOnlyMeshes), REG("tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.convertProxies), REG("tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.computeVisMasks), REG("tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.attachWaterModifiers), REG("tools/LevelLoadPasses.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.compileMeshInstances), REG("tools/MeshInstanceMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.purgeMeshInstances), REG("tools/MeshInstanceMgr.cpp")},
    {SLOT("game/shell/AR.h", eAR::_Hooks.dumpScene), REG("tools/SceneDumper.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.shadowsPostBegin), REG("fx/ShadowManager.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.parentsPostBegin), REG("game/physics/HeroParent.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.muteMusic), REG("sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.turnOnMusic), REG("sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.updateMusic), REG("sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.getStereoMode), REG("sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.setSteroMode), REG("sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.getMasterSFXVolume), REG("sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.setMasterSFXVolume), REG("sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.getMasterMusicVolume), REG("sound/Services.cpp")},
    {DEFAULTED("game/shell/Autosaver.h", eAutosaver::_MusicHooks.setMasterMusicVolume), REG("sound/Services.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.handleConnections), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/Gamelet.h", eDod2Gamelet::_Hooks.isMatchLost), REG("net/NetMgr.cpp")},
    {SLOT("game/shell/ScreenShower.h", eScreenShower::_UpdateMusic), REG("sound/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.startSingleplayer), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.startMultiplayer), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.addPlayer), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.numLevels), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.setFirstLevelEmpty), REG("game/career/Services.cpp")},
    {SLOT("game/shell/OrezeRovidiv.h", rOrezeRovidiv::_MetaGame.playMultiplayerSequence), REG("game/career/Services.cpp")},
    // game/powerup
    {SLOT("game/powerup/PowerUpManager.h", ePowerUpManager::_AcceptPushable), REG("game/physics/PushPhysics.cpp")},
    // game/physics
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.enemyKillerOf), REG("game/combat/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.isJumpAttacking), REG("game/combat/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.isAttacking), REG("game/combat/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.addEnemy), REG("game/combat/EnemyKiller.cpp")},
    {SLOT("game/physics/TavikIA.h", eTavikIA::_Hooks.releaseEnemies), REG("game/combat/EnemyKiller.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.modelEmitter), REG("sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.findEmitter), REG("sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.loadSample), REG("sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.play), REG("sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.setMaterialType), REG("sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.setEmitterHistory), REG("sound/Services.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.cameraFollow), REG("game/camera/CameraTarget.cpp")},
    {SLOT("game/physics/History.h", eHistory::_Hooks.setPlayerHistory), REG("net/NetMgr.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.neckSetWaterTop), REG("game/gadgets/GiraffeNeck.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.splineRollBack), REG("game/gadgets/SplineExtension.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.splineTranslate), REG("game/gadgets/SplineExtension.cpp")},
    {SLOT("game/physics/BasePhysics.h", eBasePhysics::_Hooks.playFX), REG("game/gadgets/AddFX.cpp")},
    {SLOT("game/physics/WalkingPhysics.h", eWalkingPhysics::_Hooks.enemies), REG("game/combat/EnemyKiller.cpp")},
    // game/riding
    {SLOT("game/riding/AutonomusAgent.h", eAutonomusAgentManager::_Hooks.moveToBoundary), REG("ai/NaviWorld.cpp")},
    {SLOT("game/riding/AutonomusAgent.h", eAutonomusAgentManager::_Hooks.isReachable), REG("ai/NaviWorld.cpp")},
    // ai
    {SLOT("ai/ActorHelpers.h", theActorHelperNetHooks.isMatchRunning), REG("net/NetMgr.cpp")},
    {SLOT("ai/ActorHelpers.h", theActorHelperNetHooks.convertAvatarToPlayer), REG("net/NetMgr.cpp")},
    {SLOT("ai/ActorHelpers.h", theActorCombatHooks.hasEnemyCombatState), REG("game/combat/ZunKiller.cpp")},
    {SLOT("ai/ActorHelpers.h", theActorCombatHooks.lastAttackerOf), REG("game/combat/ZunKiller.cpp")},
    {SLOT("ai/FlockEx.h", theFlockTraceHooks.traceGadgetIndex), REG("game/combat/TraceGadget.cpp")},
    {SLOT("ai/FlockEx.h", theFlockTraceHooks.canTraceTo), REG("game/combat/TraceGadget.cpp")},
    // fx
    {SLOT("fx/FullScreenEffect.h", eFullScreenEffect::_IsReplay), REG("net/Prediction.cpp")},
    {SLOT("sound/ReadySteadyGo.h", eReadySteadyGo::_IsReplay), REG("net/Prediction.cpp")},
    {SLOT("fx/Shaft.h", eShaft::_Hooks.isActorPair), REG("ai/ActorHelpers.cpp")},
    {SLOT("fx/Shaft.h", eShaft::_Hooks.findPowerUpManagerMP), REG("game/combat/PowerUpManagerMP.cpp")},
    {SLOT("fx/Shaft.h", eShaft::_Hooks.setLastTouchSender), REG("game/combat/PowerUpManagerMP.cpp")},
    // game/combat
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.attachPublicNetData), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.getWeapon), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.setWeapon), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.convertAvatarToPlayer), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.getClientIndex), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.getLocalPlayerActor), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/PowerUpManagerMP.h", ePowerUpManagerMP::_NetHooks.isWarmup), REG("net/NetMgr_data.cpp")},
    {SLOT("game/combat/ThrowerChooser.h", eThrowerChooser::_Hooks.containerLength), REG("game/gadgets/NodeContainer.cpp")},
    {SLOT("game/combat/ThrowerChooser.h", eThrowerChooser::_Hooks.containerNode), REG("game/gadgets/NodeContainer.cpp")},
    // game/gadgets
    {SLOT("game/gadgets/PadLookAtCtrl.h", ePadLookAtCtrl::_IsReplay), REG("net/Prediction.cpp")},
};

const int theBoundaryCensusCount = int(sizeof theBoundaryCensus / sizeof theBoundaryCensus[0]);

namespace
{
// Every readable slot's value twice: as the program was loaded, before any
// dynamic initialiser of the engine ran (the declaring module's own default:
// null, or a constant), and as registerEngineServices() found it. A slot
// whose two values differ was set by a static initialiser, however that was
// written: a pattern in the source cannot see every form, the values can.
struct CensusRecord
{
    const void** loaded = nullptr;
    const void** atRoot = nullptr;
};
CensusRecord g_census;

const void** readSlots()
{
    const void** values = new const void*[size_t(theBoundaryCensusCount)];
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
    g_census.loaded = readSlots();
}
} // namespace

void recordBoundariesBeforeRegistration()
{
    if (!g_census.atRoot)
        g_census.atRoot = readSlots();
}

std::vector<std::string> checkBoundaryCensus()
{
    std::vector<std::string> problems;
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        const eBoundarySlot& s = theBoundaryCensus[i];
        if (s.value && g_census.loaded && g_census.atRoot && g_census.loaded[i] != g_census.atRoot[i])
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn +
                               "): set before registerEngineServices() ran, by a static initialiser; install it "
                               "from register<Module>Services()");
        if (!s.isSet)
            continue;
        const bool set = s.isSet();
        if (s.installedBy && !s.atStartUp && !set)
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn + "): not installed after registration; " +
                               s.installedBy + " should install it");
        else if (s.waitsFor && set)
            problems.push_back(std::string(s.slot) + " (" + s.declaredIn + "): listed as waiting for " + s.waitsFor +
                               ", but something installs it");
    }
    return problems;
}
