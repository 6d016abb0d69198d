/*
 * Starts up each package: adds up the ids of its named classes and hands its global gadgets to the
 * static pool under fixed names. The engine, game and horse functions each keep a static flag of
 * their own, so the sum comes back on the first call and 0 on later ones. Gadgets and start-up
 * functions of higher modules are reached through thePackageHooks, which must be filled in before
 * the function that reads it runs. A null hook is skipped silently and, behind a spent flag, is
 * not tried again.
 */
#include "engine/app/Registration.h"

#include "engine/app/Crc.h"
#include "engine/app/FileHandlers.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Gadget.h"
#include "engine/core/Object.h"
#include "engine/core/SinTable.h"
#include "engine/render/PrtLookUp.h"
#include "engine/core/lang.h"
#include "engine/scene/MPGame.h"

// Every member starts as a null constant, so the object is ready before any constructor at load
// time runs; a module may fill in its hooks from such a constructor without having them wiped
// later.
ePackageHooks thePackageHooks;

// The bound must match the one in the header and the number of strings. A string too many does not
// compile, but one too few leaves a null entry that sumOfClassIds would pass to the lookup.
const char* const kEngineClassNames[65] = {
    "eRtcFile", "eShaderAdapter", "eObject", "eRefCounter", "eALBox", "eALZoneSensor", "eSRPCombineCtrl",
    "eFloatCtrlActorTimeWrapper", "eSoundCtrl", "eBitmap", "eTexture", "eMaterial", "eNode", "eGroup", "eTransform",
    "eObserver", "eCamera", "eBillboard", "ePivot", "eScene", "eMultiTransform", "eWSGroup", "eTouchSensor",
    "eEnvironment", "eGlobalLightCtrl", "eForest", "eForestHelper", "eMemoryCard", "eGeometry", "eTriMesh",
    "eGeoEdge", "eCylNode", "eSphNode", "eLight", "eAmbientLight", "eOmniLight", "eDirectionalLight",
    "eBezierSplineNode", "eZone", "eBoxZone", "eModifier", "ePhyTriMesh", "eMorpherMod", "eModelLinkCtor",
    "eIKLimbChainProxy", "eAnimBillboardTarget", "eAnimBillboardProxy", "eSimpleRotationCtrl", "eSimplePoint3Ctrl",
    "eFSMeshFX", "eFSGlowFX", "eGlobalSettings", "eTuneFXPostProcess", "eInstallViewSwitch", "eVibrate",
    "ePersistentFloatRef", "eMathHelpers", "ePathCamCtrl", "eCameraZonePacket", "eALBoxEntryCreator", "eLODSetter",
    "eShaderData", "eTexGenSwitcher", "eInstanceContainer", "eRecomputeVisMask"};

// eRecomputeVisMask stands in the engine's list as well, so when that class is present its id
// counts in both sums.
const char* const kGameClassNames[69] = {
    "eImitOdeHuman", "eMouseInteraction", "eUICounter", "eHorseAccessControl", "eForeTop", "eTailExample",
    "eCopyXform", "eFixRapidCameraChanges", "eBelka", "eBallPhysics", "eOde_horse", "eTail", "eTicker", "eHistory",
    "ePadGadget", "ePadLookAtCtrl", "ePadRot", "eBasePhysics", "eHeroContactCheck", "eStrafePhysics",
    "eWalkingPhysics", "ePushPhysics", "eJumpPhysics", "eStrafeJumpPhysics", "eSpringPhysics2", "eSpringTrunkHolder",
    "eSpringTrunk2", "eExactRotCtrl", "eEarWalkPhysics", "eEdgePhysics", "eObjectThrower", "eObjectThrowerPool",
    "eStrafeTarget", "eFlyingEgg", "eWaterBullet", "eGloveBullet", "eEggsFactory", "eMultiEggsFactory",
    "eEggsNotStatic", "eWaterTarget", "eGloveTarget", "eThrowerChooser", "ePowerUp", "ePowerUpManager",
    "ePowerUpManagerMP", "eZunKiller", "eEnemyKiller", "eAttackSphere", "eTraceGadget", "eGameCamera",
    "eCameraTarget", "eFollowCameraCtrl", "eSnowCameraCtrl", "eSecondCameraTarget", "eCameraShaker", "eBinoculars",
    "eParentListener", "eHeroParent", "eAddNode", "eObjectLinker", "eMoveTo", "eCylinderIsectGadget", "eBugFinder",
    "eMtlConverter", "eSetRotation", "eALBoxRebuilder", "eAccelerometer", "eSubActor", "eRecomputeVisMask"};

const char* const kHorseClassNames[58] = {
    "eUIOptionsMenu", "eUITutorial", "eUITitleScreenLogo", "eUIFoalCare", "eUIQuestTracker", "eUICrossbreeding2",
    "eHorseStroking", "eUIPosition", "eUIScoreboard", "eUIMissionSelect", "eUISexSelection", "eUISlotSelection",
    "eUIHorseCatcher", "eHorseOpponent", "eUITimer", "eUIQuiz", "eUIQuizBrowser", "eUIQuizInfo", "eQuizManager",
    "eUIBook", "eUIBackpack", "eSignaturesSheet", "eFlowingText", "eUIIconHandler", "eUICrossMenu", "eUIPhotoViewer",
    "eUITopCustomizator", "eUICalmDown", "eUIGroomingActivities", "eUIFullscreenImage", "eUIInfo", "eUIPlayerName",
    "eScreenMessage", "eUIOptions", "eUICustomizator", "eButterflies", "eBoidsBase", "eUILoadGame", "eUIStartMenu",
    "eJumpingGroundIndicator", "eMirrorActor", "eHorseBoids", "eResultsManager", "eAskCallbackHandler",
    "eFigureRecognition", "eStarsManager", "eLayerTextureModifier", "eTextCordTracer", "eHorseCameraCtrl",
    "eGrassReplicator", "eMouseSelectionGadget", "eInstallActorTimeTexTransformCtrl", "eMetaGame",
    "eWaterStreamEffect", "eUIDirectionArrow", "ePhotoCamera", "eAutonomusAgent", "eHorseAndRiderOnOrtho"};

namespace
{
// Classes not built yet are left out of the sum.
template <int N>
unsigned int sumOfClassIds(const char* const (&names)[N])
{
    // Unsigned, so a large total wraps modulo 2^32 instead of overflowing: 0xFFFFFFFF + 2 gives 1.
    // Ids 5 and 7 with a third name not found give 12. The order of the names has no effect on the
    // result.
    unsigned int sum = 0;
    for (const char* n : names)
        if (const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n))
            sum += t->UID;
    return sum;
}

// Does nothing unless both the pool's function and the gadget are there, so callers pass hook
// members on unchecked. The pool's int result is dropped.
void registerGlobalGadget(const char* name, Gadget* g)
{
    if (thePackageHooks.registerGadget && g)
        thePackageHooks.registerGadget(name, g);
}

void call(void (*f)())
{
    if (f)
        f();
}
} // namespace

unsigned int engineRegistration()
{
    // Spent before the work starts, so a hook that calls back into this function gets 0 rather
    // than a second registration.
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    const unsigned int sum = sumOfClassIds(kEngineClassNames);
    // Both tables are filled before the gadgets, file handlers and hooks below, so code run from
    // those can already take sines and checksums.
    initSinCosTable();
    crcInit();
    // In their fixed order. Scripts know the maths helpers as "math".
    const ePackageHooks& h = thePackageHooks;
    // theMPGame, theGlobalSettings and theLang are objects of the engine itself and need only the
    // pool's function; the gadgets between them also need their module to have installed them.
    registerGlobalGadget("theMPGame", &theMPGame);
    registerGlobalGadget("theMeshInstanceMgr", h.meshInstanceMgr);
    registerGlobalGadget("theGlobalSettings", &theGlobalSettings);
    registerGlobalGadget("theNodeActions", h.nodeActions);
    registerGlobalGadget("theLang", &theLang);
    // The start-up calls createMemoryCard before this function; the other way round the save
    // device would still be null here and get no name in the pool.
    registerGlobalGadget("theMC", h.memoryCard);
    registerGlobalGadget("theAutosaver", h.autosaver);
    registerGlobalGadget("theGame", h.game);
    registerGlobalGadget("math", h.math);
    registerEngineFileHandlers();
    call(thePackageHooks.sulRegistration);
    call(thePackageHooks.soundRegistration);
    return sum;
}

// Both gadgets are read from the hooks on the first call alone; one installed after that stays out
// of the pool.
unsigned int gameRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    const unsigned int sum = sumOfClassIds(kGameClassNames);
    registerGlobalGadget("theSlowMotionCtrl", thePackageHooks.slowMotionCtrl);
    registerGlobalGadget("theObjectThrowerPool", thePackageHooks.objectThrowerPool);
    return sum;
}

void usingEngine()
{
    registerGlobalGadget("theHOF", thePackageHooks.hof);
    call(thePackageHooks.menuRegistration);
    call(thePackageHooks.navimapRegistration);
    call(thePackageHooks.navimeshRegistration);
    // Runs whether or not a particle package is installed, and ahead of its hook, so the table is
    // ready when that package registers.
    ePrtLookUp::initialize(); // the particle emitters' sines
    call(thePackageHooks.particleRegistration);
}

// A call made while the hook is unset uses nothing up: it returns 0, and the first call after the
// installation still does the work. A result of 0 therefore does not tell a missing package from
// one already registered.
unsigned int aiRegistration()
{
    // The package keeps its own once flag.
    return thePackageHooks.aiRegistration ? thePackageHooks.aiRegistration() : 0;
}

unsigned int horseRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    const unsigned int sum = sumOfClassIds(kHorseClassNames);
    // A reference, not a copy. With metaGame unset, for example, theResultsManager directly
    // follows theAAManager in the pool.
    const ePackageHooks& h = thePackageHooks;
    registerGlobalGadget("theAAManager", h.aaManager);
    registerGlobalGadget("theMetaGame", h.metaGame);
    registerGlobalGadget("theResultsManager", h.resultsManager);
    registerGlobalGadget("theQuizManager", h.quizManager);
    registerGlobalGadget("theMissionManager", h.missionManager);
    registerGlobalGadget("theQuestTracker", h.questTracker);
    registerGlobalGadget("theUIIconManager", h.uiIconManager);
    return sum;
}
