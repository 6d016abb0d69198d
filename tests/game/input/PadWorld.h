// A scripted actor in a scene of its own, compiled from a source by the
// project's compiler, begun, launched and stepped as the game steps it (one
// sub-step each 1/60 s, half an animation frame long), with the pad the
// input manager hands to single-player games (pad 0) under the test's hand.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/app/InputManager.h"
#include "engine/core/Msg.h"
#include "game/input/Accelerometer.h"
#include "game/input/PadGadget.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/State.h"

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

struct PadWorld : ScriptActorWorld
{
    // The source compiles; begin runs unless told not to (for its errors).
    explicit PadWorld(const std::string& source, bool start = true)
    {
        eInputManager::pad[0].cur.clear();
        eInputManager::pad[0].prev.clear();
        eInputManager::pad[0].cur.acc = ePoint3(0.0f, 0.0f, 1.0f);
        eInputManager::pad[0].cur.nunchukAcc = ePoint3(0.0f, 0.0f, 1.0f);
        if (!compileActor(source))
            return;
        theEvents.clear();
        actor->addListener(nullptr, logEvent, nullptr, nullptr);
        if (start)
            begin();
    }
    ~PadWorld() { eInputManager::pad[0].cur.clear(); }
    void step(int n = 1) { ScriptActorWorld::step(n, 0.5f); }
    ePadGadget* pad() const { return gadget<ePadGadget>(); }
    eAccelerometer* gestures() const { return gadget<eAccelerometer>(); }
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
