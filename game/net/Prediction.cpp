/*
 * Keeps the client's recent moves in a ring and runs the unconfirmed ones again on its actor.
 * record() adds at head, replay() drops from tail what the server time has passed, then passes the
 * rest, oldest first, to apply(). All of it works on g_prediction, whose flag the installed hooks
 * read afresh at each call.
 */
#include "game/net/Prediction.h"

#include "engine/app/Application.h"
#include "engine/collision/OdeWorld.h"
#include "game/fx/FullScreenEffect.h"
#include "game/gadgets/look/PadLookAtCtrl.h"
#include "game/net/NetMgr.h"
#include "game/net/Wire.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/ReadySteadyGo.h"

PredictionState g_prediction;

void eClInput::write(eWireWriter& w) const
{
    w.u8(buttons);
    w.u8(uint8_t(lx));
    w.u8(uint8_t(ly));
    w.u8(weapon);
    for (float f : dir)
        w.f32(f);
}

void eClInput::read(eWireReader& r)
{
    // Two of the eight bits carry no button and are dropped: 0xFF arrives as 0x3F.
    buttons = r.u8() & 0x3F;
    lx = (signed char)r.u8();
    ly = (signed char)r.u8();
    weapon = r.u8();
    for (float& f : dir)
        f = r.f32();
}

void ePrediction::record(const eClInput& input, float time30, float dt30)
{
    // One slot stays unused so that head == tail can only mean empty. With 127 moves held, the
    // next record pushes tail on and loses the oldest.
    const int next = nextMove(head);
    if (next == tail)
        tail = nextMove(tail);
    moves[head].input = input;
    moves[head].time30 = time30;
    moves[head].dt30 = dt30;
    head = next;
}

void ePrediction::apply(Actor* actor, const eClInput& input, float time30, float dt30)
{
    theNetMgr.applyClInput(input, theNetMgr._clientIndex, 0);
    // The frame's own time and step are kept here and put back after the move has run.
    const float keptTime = theNetMgr.sceneTime();
    eApplication* app = eApplication::_Current;
    eScene* scene = app ? app->getScene() : nullptr;
    const float keptDelta = scene ? scene->anim.getDelta() : 0.0f;
    theNetMgr.setSceneTime(time30, dt30);
    if (theOdeWorld.enabled)
    {
        invokeOdeWorldStep(dt30 / 30.0f);
        actor->updatePivot(dt30);
    }
    else if (scene)
        actor->update(&scene->anim, dt30, time30, &scene->worldSRP, true);
    theNetMgr.setSceneTime(keptTime, keptDelta);
}

int ePrediction::replay(Actor* actor, float T)
{
    replayedMoves = 0;
    while (tail != head && moves[tail].time30 < T)
        tail = nextMove(tail);
    if (tail == head)
        return 0;
    // The part of the first kept move that lies after T: a move ending at 100.5 with T at 100.0 is
    // run for 0.5 only.
    const float r = moves[tail].time30 - T;
    const float threshold = length() == 1 ? 0.001f : 0.1f;
    if (r > threshold)
    {
        if (length() >= E_MAX_REPLAYED_MOVES)
        {
            clear();
            return 0;
        }
        apply(actor, moves[tail].input, T, r);
        ++replayedMoves;
        for (int i = nextMove(tail); i != head; i = nextMove(i))
        {
            apply(actor, moves[i].input, moves[i].time30, moves[i].dt30);
            ++replayedMoves;
        }
        return replayedMoves;
    }
    // The first move ends with the server's time: it is merged into the next.
    if (length() - 1 >= E_MAX_REPLAYED_MOVES)
    {
        // The first move is not run by itself here, so nine must wait before the ring is emptied,
        // against eight above.
        clear();
        return 0;
    }
    bool first = true;
    for (int i = nextMove(tail); i != head; i = nextMove(i))
    {
        if (first)
            apply(actor, moves[i].input, moves[i].time30 - r, moves[i].dt30 + r);
        else
            apply(actor, moves[i].input, moves[i].time30, moves[i].dt30);
        first = false;
        ++replayedMoves;
    }
    return replayedMoves;
}

void installReplayFlag()
{
    eReadySteadyGo::_IsReplay = [] { return g_prediction._IsReplay; };
    // Screen effects hold their blends while the frames are re-run.
    eFullScreenEffect::_IsReplay = [] { return g_prediction._IsReplay; };
    // The player's head does not glance twice for one frame.
    ePadLookAtCtrl::_IsReplay = [] { return g_prediction._IsReplay; };
}
