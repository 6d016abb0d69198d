// The AI package's registration: once at start-up, the sum of the package's
// class ids (read from the class registry, so a class not in the program
// yet adds nothing) and its two global gadgets in the static pool, the group
// manager first, then the level changer the game shell installs.
#include "game/ai/AiPackage.h"

#include "game/ai/groups/GroupManager.h"
#include "engine/app/Registration.h"
#include "engine/core/Object.h"
#include "engine/script/classes/StaticPool.h"

const char* const kAiClassNames[46] = {
    "eWindEffect",       "eHeroNotificator",    "eIflWrapper",       "eCloneChild",       "eDegradateActor",
    "eSkyColorModyfier", "eTrialEffectGadget",  "eTipsWriter",       "eTrackerHelper",    "eTransformExplosion",
    "eGenericIsectAction", "eEnergyThrower",    "eFullScreenEffect", "eThrowableObject",  "eSphereBasedPhysics",
    "eBaseCtrl",         "eFlockEx",            "eEmptyCtrl",        "eTargeting",        "eGroupManager",
    "eGroupCtrl",        "eDirectionCtrl",      "eFloatObject",      "eBoids",            "eNeckCtrl",
    "eExtraPosMultiCtrl", "eCinemaMode",        "eSplineBase",       "eSplineWalk",       "eGravitation",
    "eFootPrints",       "eAnimNotyfier",       "eParticleManager",  "eWaterCircles",     "eLinkToObject",
    "eRollCtrl",         "eLevelChanger",       "eSpeaking",         "eMovie",            "eTextWriterEx",
    "eReadySteadyGo",    "eFollowLeader",       "eNaviMeshHelper",   "eAddPowerUp",       "eGroupInfo",
    "eNodeContainer"};

uint32_t aiPackageRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    // The sum wraps at 32 bits whatever the host's long is.
    uint32_t sum = 0;
    for (const char* n : kAiClassNames)
        if (const eTypeInfo* t = eTypeInfo::getTypeInfoByName(n))
            sum += uint32_t(t->UID);
    once = false;
    groupManagerRegistration();
    if (Gadget* lc = thePackageHooks.levelChanger)
        theStaticPool.registerGadget("theLevelChanger", lc);
    return sum;
}

void installAiPackage()
{
    thePackageHooks.aiRegistration = &aiPackageRegistration;
}
