/*
 * Sends an actor's shake message to one camera. begin loads the named controller once; handler
 * looks the camera up afresh for each message, lends it the controller, forwards the message and
 * takes the controller back, so the loan never outlasts the call. getSplineFromMsg stands apart
 * and shares no state with the gadget.
 */
#include "game/camera/CameraShaker.h"

#include "engine/anim/Ctrl.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/camera/GameCamera.h"
#include "game/input/PadGadget.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cstddef>

E_TYPE_IMPL(eCameraUser, Gadget, 0xCA3E7A1F, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eCameraShaker, eCameraUser, 0xCA3E7A11, TYPE_CLASS, &eCameraShaker::handler, nullptr, 0)

int eCameraUser::vhandler(eMsg* msg)
{
    return eObject::handler(this, msg);
}

eCameraShaker::eCameraShaker() = default;
eCameraShaker::~eCameraShaker() = default;

void eCameraShaker::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // An empty name leaves shakeCtrl unset, and handler then passes null to the camera.
    if (ctrlName.length() > 0)
        shakeCtrl = eGameCamera::loadShakingCameraOffsetCtrl(ctrlName.c_str());
}

eGameCamera* eCameraShaker::findPlayerCamera() const
{
    if (!actor)
        return nullptr;
    int player = theMPGame.convertActorNameToMPViewportIndex(actor);
    // When activeViewport is 0 or more, the index goes through the network hook if one is
    // installed. Otherwise a negative index falls back to viewport 0, so the shake can still reach
    // a camera.
    if (theMPGame.activeViewport >= 0)
    {
        const auto convert = ePadGadget::_NetHooks.convertAvatarToPlayer;
        if (convert)
            player = convert((unsigned char)player);
    }
    else if (player < 0)
        player = 0;
    if (player < 0 || player >= theMPGame.numViewports)
        return nullptr;
    eObserver* o = theMPGame.getObserver(player);
    return o && o->instanceOf(&eGameCamera::_TypeInfo) ? static_cast<eGameCamera*>(o) : nullptr;
}

int eCameraShaker::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("shake", nullptr);
        e->enumMsg("shake", &eFloat::_TypeInfo);
        e->enumMsg("shake", &eFloatTriple::_TypeInfo);
        e->enumAutoSProp3("ctrlName", int(offsetof(eCameraShaker, ctrlName)), "");
        return eObject::handler(self, msg);
    }
    eCameraShaker* g = static_cast<eCameraShaker*>(self);
    if (g && msg->equals("shake"))
    {
        if (eGameCamera* camera = g->findPlayerCamera())
        {
            // Without a controller of its own the camera's default shakes.
            camera->setActiveShakeCtrl(g->shakeCtrl.get());
            // The message belongs to the caller, so its sender is put back once the camera has
            // answered.
            eObject* const sender = msg->sender;
            msg->setSender(g);
            const int answer = camera->vhandler(msg);
            msg->setSender(sender);
            camera->setActiveShakeCtrl(nullptr);
            return answer;
        }
    }
    // A shake that finds no camera also ends here.
    return eObject::handler(self, msg);
}

eNode* getSplineFromMsg(eMsg* msg, int colour, bool)
{
    eRefCounter* v = msg && msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
    if (!v || !v->instanceOf(&eNode::_TypeInfo))
        return nullptr;
    eNode* node = static_cast<eNode*>(v);
    // Red is the low byte.
    if (colour >= 3)
        node->overallColor = 0x0000FFFFu;
    else if (colour >= 0)
        node->overallColor = 0xFFu << (8 * colour);
    else
        node->overallColor = 0;
    // Parents are included because a culled parent would take the node with it.
    for (eNode* n = node; n; n = n->getParent())
    {
        if (n->instanceOf(&eEnvironment::_TypeInfo) || n->instanceOf(&eScene::_TypeInfo))
            break;
        n->setSphBoundStatic(true);
        n->setSphBound(eSphere(ePoint3(0.0f), 1000000.0f));
    }
    return node;
}
