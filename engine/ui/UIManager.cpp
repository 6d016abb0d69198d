/*
 * Builds the overlay's node tree when the gadget begins, hands out its groups while it runs and
 * lets go of them when it ends. The begin method fills _groups with the player groups first and
 * the common group last, and getUIGroup relies on that order; while the list is empty it answers
 * null. Fading is split in two: setVisible and restart only store a target in _visibility, and
 * updateVisibility moves the environment's alpha towards it and copies the result to
 * _FSSpriteAlpha. Scripts reach the methods through the handler.
 */
#include "engine/ui/UIManager.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/app/Startup.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/Ortho2D.h"

#include <cstdio>

E_TYPE_IMPL(eUIManager, Gadget, 0x027C1B28, TYPE_CLASS, eUIManager::handler, nullptr, 0)

eUIManager theUIManager;
eUIManager::Hooks eUIManager::_Hooks;
float eUIManager::_FSSpriteAlpha = 1.0f;

eUIManager::eUIManager() : _sender(nullptr), _commonGroup(nullptr), _visibility(1.0f), _environment(nullptr)
{
    setName("theUIManager");
}

eUIManager::~eUIManager() = default;

int eUIManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            const eTypeInfo* c = &eUIManager::_TypeInfo;
            // Listed by name alone because no method stands behind it: the handler answers it
            // below, where it can read the message's sender.
            e->enumMsg("setSender", nullptr);
            enumMethod<&eUIManager::getOrthoW>(e, "getOrthoW", c);
            enumMethod<&eUIManager::getOrthoH>(e, "getOrthoH", c);
            enumMethod<&eUIManager::getAspect>(e, "getAspect", c);
            enumMethod<&eUIManager::setAspect>(e, "setAspect", c);
            enumMethod<&eUIManager::setVisible>(e, "setVisible", c);
        }
        // Passing the listing on lets the base class add its own entries.
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (self && msg->equals("setSender"))
    {
        if (!msg->sender || !msg->sender->instanceOf(&Actor::_TypeInfo))
            errorf("setSender can be called only from character actor");
        static_cast<eUIManager*>(self)->_sender = static_cast<Actor*>(msg->sender);
        return 1;
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

int eUIManager::players() const
{
    // A hook that was never set counts as single player.
    return _Hooks.isMPMode && _Hooks.isMPMode() ? 2 : 1;
}

void eUIManager::begin(Actor* a, State* state)
{
    Gadget::begin(a, state);
    if (eApplication::_Current)
        eApplication::_Current->addPostUpdateCallback(this);
    _ortho = new eOrtho2D();
    _ortho->setName("OrthoNode");
    _ortho->setApplyPostProcess(true);
    eEnvironment* env = new eEnvironment(eString("UI Enviroment"));
    _ortho->attachChild(env, -1);
    _environment = env;
    // The mode is read once, so the number of groups stays fixed until the next begin.
    const int n = players();
    if (n == 2)
    {
        eStaticSwitch* sw = new eStaticSwitch();
        sw->setName("UI Switch Node");
        env->attachChild(sw, -1);
        _switchNode = sw;
    }
    else
        _switchNode = env;
    for (int i = 0; i < n; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "UI group for player %d", i);
        eGroup* g = new eGroup();
        g->setName(name);
        _groups.add(eRef<eGroup>(g));
        _switchNode->attachChild(g, -1);
    }
    eGroup* common = new eGroup();
    common->setName("UI Common Group");
    _groups.add(eRef<eGroup>(common));
    env->attachChild(common, -1);
}

void eUIManager::end(Actor* a, State* state)
{
    _groups.empty();
    _ortho = nullptr;
    _switchNode = nullptr;
    // This pointer is not counted, so it must be cleared along with _ortho; updateVisibility tests
    // it before touching the node.
    _environment = nullptr;
    if (eApplication::_Current)
        eApplication::_Current->removePostUpdateCallback(this);
    Gadget::end(a, state);
}

void eUIManager::restart()
{
    Gadget::restart();
    _visibility = 1.0f;
}

eGroup* eUIManager::getUIGroup(Actor* actor, bool common)
{
    if (_groups.isEmpty())
        return nullptr;
    const int n = _groups.count - 1; // the common group's element
    // A group given to setCommonGroup serves only requests with common set; the fallback below
    // uses the manager's own group.
    if (common)
        return _commonGroup ? _commonGroup : _groups[n].get();
    // With two players n is 2: slots 0 and 1 get their own groups, while -1 or 3 falls back to the
    // common one.
    const int s = theMPGame.findPlayer(actor);
    // Not a player, or a slot past the groups: the common group.
    if (s < 0 || s > n)
        return _groups[n].get();
    return _groups[s].get();
}

void eUIManager::updateVisibility()
{
    if (!_environment)
        return;
    eScene* scene = eScene::current();
    const float dt = scene ? scene->getAnimate()->getDelta() : 0.0f;
    const float a = _environment->getAlpha();
    const float dir = _visibility < a ? -1.0f : (_visibility > a ? 1.0f : 0.0f);
    // With a delta of 1, alpha 0.35 fading out becomes 0.25. From 0.05 the step gives -0.05, which
    // the clamp turns into exactly 0, so the fade stops there. Without a scene the step is 0 and
    // alpha stays.
    float b = a + 0.1f * dt * dir;
    b = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
    _environment->setAlpha(b);
    _FSSpriteAlpha = b;
}

void eUIManager::postUpdate()
{
    if (eInputManager::isDown(PAD_R1))
        informationf(" KF_R1 pressed\n");
}

float eUIManager::getOrthoW()
{
    return ORTHO_W;
}

float eUIManager::getOrthoH()
{
    return ORTHO_H;
}

float eUIManager::getAspect()
{
    return g_startup.aspectRatio;
}

void eUIManager::setAspect(int x, int y)
{
    // The ratio divides by the height, and the 2-D screen's width is made
    // from it: a term of 0 or below would leave them infinite, NaN or
    // mirrored, so the call is refused, as the "-aspect=" option refuses it.
    if (x <= 0 || y <= 0)
    {
        warningf("WARNING: theUIManager.setAspect(%i, %i): both terms must be above 0; the aspect stays %i:%i.\n", x,
                 y, g_startup.aspectRatioX, g_startup.aspectRatioY);
        return;
    }
    setAspectRatio(x, y);
}
