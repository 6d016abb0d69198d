// The AI package's registration: the start-up names the package's gadget
// classes once, so that a program without them fails to link rather than
// to load a level.
#include "ai/BaseCtrl.h"
#include "ai/Boids.h"
#include "ai/FlockEx.h"
#include "ai/FollowLeader.h"
#include "ai/GroupCtrl.h"
#include "ai/GroupInfo.h"
#include "ai/GroupManager.h"
#include "ai/NaviMeshHelper.h"
#include "app/Registration.h"
#include "core/Object.h"

unsigned int aiPackageRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    // The group manager joins the static pool first.
    const unsigned int groups = groupManagerRegistration() + eGroupCtrl::_TypeInfo.UID + eGroupInfo::_TypeInfo.UID +
                                eNaviMeshHelper::_TypeInfo.UID;
    return groups + eBaseCtrl::_TypeInfo.UID + eEmptyCtrl::_TypeInfo.UID + eTargeting::_TypeInfo.UID + eBoids::_TypeInfo.UID +
           eFlockEx::_TypeInfo.UID + eFollowLeader::_TypeInfo.UID;
}

void installAiPackage()
{
    thePackageHooks.aiRegistration = [] { aiPackageRegistration(); };
}
