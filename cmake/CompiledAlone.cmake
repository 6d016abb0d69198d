# The engine's modules compile their files eight to a unit (engine_module).
# These files define helpers under the same names as a neighbour's, each in
# its own anonymous namespace, or names that a neighbour's includes also
# declare, and so are compiled on their own.
set(ENGINE_COMPILED_ALONE
  engine/anim/MultiCtrl.cpp
  engine/collision/IsectAction.cpp
  engine/core/XmlDeserializer.cpp
  engine/render/ShadowVolume.cpp
  engine/script/classes/StaticPool.cpp
  engine/script/codegen/Check2.cpp
  engine/script/codegen/CodeGen_calls.cpp
  engine/script/codegen/CodeGen_create.cpp
  engine/script/codegen/CodeGen_data.cpp
  engine/script/codegen/CodeGen_ops.cpp
  engine/script/codegen/Context_props.cpp
  engine/script/gadgets/ValueGadgets.cpp
  engine/script/models/ModelSet.cpp
  game/ai/enemies/BaseCtrl.cpp
  game/ai/flock/FlockEx.cpp
  game/ai/flock/FlockEx_separation.cpp
  game/ai/flock/FlockEx_status.cpp
  game/ai/follow/FollowLeader_obstacles.cpp
  game/ai/follow/FollowLeader_trace.cpp
  game/ai/groups/GroupManager_coins.cpp
  game/camera/CameraFilters.cpp
  game/camera/CameraTarget.cpp
  game/camera/FollowCameraCtrl.cpp
  game/camera/GameCamera.cpp
  game/camera/PathCamCtrl.cpp
  game/camera/SnowCameraCtrl.cpp
  game/care/UIGroomingActivities_hearts.cpp
  game/career/ResultsManager.cpp
  game/combat/melee/ZunKiller.cpp
  game/combat/mp/ScorpionAttack.cpp
  game/combat/mp/TrackerHelper.cpp
  game/combat/projectiles/FlyingEgg.cpp
  game/combat/smashing/IsectGadgets.cpp
  game/combat/throwers/FirePosMaster.cpp
  game/combat/thrown/SphereBasedPhysics.cpp
  game/combat/thrown/ThrowableObject.cpp
  game/fx/TrialEffectGadget.cpp
  game/fx/ViewSwitch.cpp
  game/fx/WaterCircles.cpp
  game/gadgets/spawn/AddNode.cpp
  game/gadgets/spawn/AddPowerUp.cpp
  game/physics/ContactNotifier.cpp
  game/physics/JumpPhysics.cpp
  game/physics/ParentListener.cpp
  game/physics/Physics.cpp
  game/physics/SpringTrunk.cpp
  game/physics/StrafePhysics.cpp
  game/physics/TavikIA_shapes.cpp
  game/physics/TavikIA_tri.cpp
  game/riding/Belka.cpp
  game/riding/FigureRecognition.cpp
  game/riding/ForeTop.cpp
  game/riding/ode_horse_course.cpp
  game/riding/ode_horse_motion.cpp
  game/screens/UINameEntry.cpp
  game/screens/UIQuizBrowser.cpp
  game/shell/GameApplication.cpp
  game/shell/Gamelet_flow.cpp
  game/sound/RtcFile.cpp
  game/sound/SndEmiter.cpp
  game/sound/TextWriterEx.cpp
  game/sound/TipsWriter.cpp
  platform/pad/pad.cpp
  platform/video/videoPacing.cpp
  platform/video/videoPng.cpp
)
foreach(f ${ENGINE_COMPILED_ALONE})
  get_filename_component(dir ${f} DIRECTORY)
  # The property belongs to the folder of the module that compiles the file.
  while(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
