// A number reaches every receiver in whatever form its sender chose: a float
// or int message from code, a boxed float or int as scripts send them, or a
// script Float gadget passed as the value. One table of senders through the
// helper itself and through receivers of several modules.
#include "engine/app/Application.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "game/fx/FullScreenEffect.h"
#include "game/fx/ParticleEmiter.h"
#include "game/camera/GameCamera.h"
#include "game/physics/BasePhysics.h"
#include "game/physics/HeroParent.h"
#include "game/physics/JumpPhysics.h"
#include "game/physics/ParentListener.h"
#include "game/powerup/PowerUpManager.h"
#include "game/shell/LevelChanger.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// The same number, 3, in every form a message carries one.
std::vector<std::pair<std::string, eRef<eMsg>>> threeInEveryForm(const char* name)
{
    eRef<Float> gadget = new Float();
    gadget->value = 3.0f;
    return {
        {"float message", new eFloatMsg(name, 3.0f)},
        {"int message", new eIntMsg(name, 3)},
        {"boxed float", new eRefMsg(name, new eFloat(3.0f))},
        {"boxed int", new eRefMsg(name, new eInt(3))},
        {"script Float", new eRefMsg(name, gadget.get())},
    };
}

struct Receiver
{
    const char* what;
    const char* message;
    // Makes the receiver, sends the message to it and answers the number it
    // took.
    std::function<float(eMsg*)> deliver;
    float expected = 3.0f;
};

// The application the level changer passes its level numbers on to.
struct RecordingApp : eApplication
{
    int level = -1;
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("activateLevelByIdx") && msg->instanceOf(&eIntMsg::_TypeInfo))
            eGetMessageInt(msg, level);
        return 1;
    }
};
// A carried child that keeps the energy its parent takes away.
struct RecordingRider : Actor
{
    int energyTaken = -1;
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("decrease_energy"))
            eGetMessageInt(msg, energyTaken);
        return 1;
    }
};

// What a hero parent's number messages reach: its rider, and the rider's
// parent listener with the hero's power-up manager.
struct CarriedHero
{
    eRef<eHeroParent> parent = new eHeroParent();
    eRef<RecordingRider> rider = new RecordingRider();
    eRef<eParentListener> listener = new eParentListener();
    eRef<ePowerUpManager> powerUps = new ePowerUpManager();
    CarriedHero()
    {
        listener->powerUpManager = powerUps.get();
        parent->listener = listener.get();
        parent->child = rider.get();
    }
};
} // namespace

TEST(MessageNumber, EveryFormThroughTheHelper)
{
    for (auto& [form, msg] : threeInEveryForm("n"))
    {
        float f = 0.0f;
        int i = 0;
        EXPECT_TRUE(eGetMessageNumber(msg.get(), f)) << form;
        EXPECT_EQ(f, 3.0f) << form;
        EXPECT_TRUE(eGetMessageInt(msg.get(), i)) << form;
        EXPECT_EQ(i, 3) << form;
    }
    // Nothing to read: the value is left alone.
    eRef<eMsg> none[] = {new eMsg("n"), new eRefMsg("n", nullptr), new eStringMsg("n", "3"),
                         new eRefMsg("n", new eFloatTriple())};
    for (auto& m : none)
    {
        float f = -1.0f;
        int i = -1;
        EXPECT_FALSE(eGetMessageNumber(m.get(), f));
        EXPECT_FALSE(eGetMessageInt(m.get(), i));
        EXPECT_EQ(f, -1.0f);
        EXPECT_EQ(i, -1);
    }
    // Ints beyond a float's precision stay exact as ints.
    eRef<eMsg> big = new eIntMsg("n", 16777217);
    int i = 0;
    ASSERT_TRUE(eGetMessageInt(big.get(), i));
    EXPECT_EQ(i, 16777217);
}

TEST(MessageNumber, EveryFormThroughTheReceivers)
{
    const Receiver receivers[] = {
        {"the script Float", "set",
         [](eMsg* m) {
             eRef<Float> f = new Float();
             f->vhandler(m);
             return f->value;
         }},
        {"a pivot", "setScl",
         [](eMsg* m) {
             eRef<ePivot> p = new ePivot();
             p->vhandler(m);
             return p->localSRP.scale;
         }},
        {"an environment", "setEmissiveColor",
         [](eMsg* m) {
             eRef<eEnvironment> e = new eEnvironment();
             e->vhandler(m);
             return e->emissive.x;
         }},
        {"the full-screen effect", "blendEffect",
         [](eMsg* m) {
             eRef<eFullScreenEffect> e = new eFullScreenEffect();
             e->vhandler(m);
             return e->blendDuration;
         }},
        {"a collision cylinder", "setR",
         [](eMsg* m) {
             eRef<eCollisionCylinder> c = new eCollisionCylinder();
             c->vhandler(m);
             return c->r;
         }},
        {"a collision sphere", "setR",
         [](eMsg* m) {
             eRef<eCollisionSphere> c = new eCollisionSphere();
             c->vhandler(m);
             return c->r;
         }},
        {"the base physics", "setAnimRate",
         [](eMsg* m) {
             eRef<ePhysics> p = new ePhysics();
             p->vhandler(m);
             return p->animRate;
         }},
        {"the jump physics", "setDeltaScale",
         [](eMsg* m) {
             eRef<eJumpPhysics> p = new eJumpPhysics();
             p->vhandler(m);
             return p->deltaScale;
         }},
        {"the game camera", "setNear",
         [](eMsg* m) {
             eRef<eGameCamera> c = new eGameCamera(eString("numberCamera"));
             c->vhandler(m);
             return c->nearDist;
         }},
        {"a particle emitter (blend held to 1)", "setMasterBlend",
         [](eMsg* m) {
             eRef<ePointEmiter> e = new ePointEmiter();
             e->globalCtrl.params.masterBlend = 0.0f;
             e->vhandler(m);
             return e->globalCtrl.params.masterBlend;
         },
         1.0f},
        {"the level list", "setLastVisitedLevel",
         [](eMsg* m) {
             eRef<eLevelList> l = new eLevelList();
             l->vhandler(m);
             return float(l->getLastVisitedLevel());
         }},
        {"the hero parent's rider", "decreaseEnergy",
         [](eMsg* m) {
             CarriedHero h;
             h.parent->vhandler(m);
             return float(h.rider->energyTaken);
         }},
        {"the hero parent's power-ups", "setHeroImmortal",
         [](eMsg* m) {
             CarriedHero h;
             h.parent->vhandler(m);
             return h.powerUps->immortalTime;
         }},
        {"the level changer", "activateLevelByIdx",
         [](eMsg* m) {
             eApplication* previous = eApplication::_Current;
             RecordingApp* app = new RecordingApp();
             eRef<eLevelChanger> lc = new eLevelChanger();
             lc->vhandler(m);
             const int level = app->level;
             delete app;
             eApplication::_Current = previous;
             return float(level);
         }},
    };
    for (const Receiver& r : receivers)
        for (auto& [form, msg] : threeInEveryForm(r.message))
            EXPECT_EQ(r.deliver(msg.get()), r.expected) << r.what << " from a " << form;
}
