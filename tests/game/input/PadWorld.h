// A scripted actor in a scene of its own, compiled from a source by the
// project's compiler, begun, launched and stepped as the game steps it (one
// sub-step each 1/60 s, half an animation frame long), with the pad the
// input manager hands to single-player games (pad 0) under the test's hand.
#pragma once

#include "script/runtime/CompileSupport.h"

#include "app/InputManager.h"
#include "core/Msg.h"
#include "game/input/Accelerometer.h"
#include "game/input/PadGadget.h"
#include "scene/Scene.h"
#include "script/classes/State.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> theEvents;

// The events the actor's gadgets raise.
int logEvent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&Gadget::_TypeInfo))
        theEvents.push_back(msg->name.c_str());
    return -1;
}

struct PadWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    CompiledScript* compiled = nullptr;
    Actor* actor = nullptr;
    float t = 0.0f;
    bool begun = false;

    // The source compiles; begin runs unless told not to (for its errors).
    explicit PadWorld(const std::string& source, bool start = true)
    {
        scene->setAsCurrent();
        eInputManager::pad[0].cur.clear();
        eInputManager::pad[0].prev.clear();
        eInputManager::pad[0].cur.acc = ePoint3(0.0f, 0.0f, 1.0f);
        eInputManager::pad[0].cur.nunchukAcc = ePoint3(0.0f, 0.0f, 1.0f);
        compiled = new CompiledScript(source);
        EXPECT_TRUE(compiled->ok()) << compiled->fatal;
        actor = compiled->actor.get();
        if (!actor)
            return;
        scene->attachChild(actor, -1);
        theEvents.clear();
        actor->addListener(nullptr, logEvent, nullptr, nullptr);
        if (start)
            begin();
    }
    void begin()
    {
        actor->begin();
        begun = true;
        scene->restart(nullptr);
        actor->launch();
    }
    ~PadWorld()
    {
        if (actor && begun)
            actor->end();
        if (actor)
            scene->detachChild(actor);
        delete compiled;
        eScene::currentScene = previous;
        eInputManager::pad[0].cur.clear();
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            t += 0.5f;
            scene->update(0.5f, t);
        }
    }
    ePadGadget* pad() const
    {
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && g->instanceOf(&ePadGadget::_TypeInfo))
                return static_cast<ePadGadget*>(g);
        return nullptr;
    }
    eAccelerometer* gestures() const
    {
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && g->instanceOf(&eAccelerometer::_TypeInfo))
                return static_cast<eAccelerometer*>(g);
        return nullptr;
    }
    static void hold(int button, bool down) { eInputManager::pad[0].cur.buttons[button] = down ? 1 : 0; }
    static void stick(float x, float y) { eInputManager::pad[0].cur.leftStick = ePoint2(x, y); }
    static void rightStick(float x, float y) { eInputManager::pad[0].cur.rightStick = ePoint2(x, y); }
    static void acc(const ePoint3& remote, const ePoint3& nunchuk)
    {
        eInputManager::pad[0].cur.acc = remote;
        eInputManager::pad[0].cur.nunchukAcc = nunchuk;
    }
    int field(const char* name) const { return compiled->intField(name); }
    std::string events()
    {
        std::string s;
        for (const std::string& e : theEvents)
            s += (s.empty() ? "" : " ") + e;
        theEvents.clear();
        return s;
    }
};
} // namespace
