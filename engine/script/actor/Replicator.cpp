/*
 * Turns script calls into compact binary records and plays such records back. While beginFrame has
 * a buffer attached, the installed hooks hand script messages to record, which writes an index
 * only when it differs from the previous record's; endFrame fills in the frame length and detaches
 * the buffer, after which calls are ignored. The player reads the same layout, shifts the actor to
 * the recorded state and then sends or dispatches the call. Writer and reader must agree on field
 * order, on the kind numbers and on indices that start at zero in each frame.
 */
#include "engine/script/actor/Replicator.h"

#include "engine/app/Application.h" // the statistics plot
#include "engine/core/FloatPair.h"
#include "engine/core/Gadget.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/scene/Node.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/vm/FnctSupport.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/ShiftLink.h"
#include "platform/os/ByteOrder.h"

#include <cstring>

eReplicator theReplicator;
unsigned char eReplicator::_FromReplicator = 0;

namespace
{
// The kinds travel as three bits of the flags byte, so a new one must stay within 0 to 7 and be
// known to both record and playSingleFrame. MAX_DEPTH is not sent; it bounds the owner chains in
// shiftActorToState.
enum
{
    KIND_NULL = 0,
    KIND_OBJECT = 1,
    KIND_STRING = 2,
    KIND_FLOAT = 3,
    KIND_PAIR = 4,
    KIND_TRIPLE = 5,
    MAX_DEPTH = 12
};

void putU16(eRplBuffer* b, unsigned int v)
{
    unsigned char t[2];
    putBE16(t, uint16_t(v));
    b->put(t, 2);
}

void putF(eRplBuffer* b, float f)
{
    unsigned char t[4];
    putBEFloat(t, f);
    b->put(t, 4);
}

// An object whose index equals INDEX_MASK has no index to send, so record has to write its value
// instead.
bool isRegistered(eRefCounter* o) { return o->getObjectIndex() != eRefCounter::INDEX_MASK; }

bool recordingHook() { return theReplicator.isRecording(); }

// A value that is not an eRefCounter becomes a null param, so the call is recorded as one without
// a parameter.
void recordHook(ScriptInstance* actor, eObject* target, int name, eObject* value)
{
    eRefCounter* param = value && value->instanceOf(&eRefCounter::_TypeInfo) ? static_cast<eRefCounter*>(value)
                                                                               : nullptr;
    theReplicator.record(actor->asActor(), static_cast<eRefCounter*>(target), name, param, RPL_MESSAGE);
}
} // namespace

void installReplicationRecorder()
{
    theScriptReplicationHooks.isRecording = recordingHook;
    theScriptReplicationHooks.record = recordHook;
}

// --- Frames ---------------------------------------------------------------------------

void eRplBuffer::beginSave()
{
    // The first two bytes are kept free for the length, which is known only at endSave.
    writePos = 2;
    frameSize = 2;
}

void eRplBuffer::endSave()
{
    frameSize = writePos;
    putBE16(data, uint16_t(writePos));
    // A position of -1 marks the buffer as closed: put treats a write as an overrun until the next
    // beginSave.
    writePos = -1;
}

// Leaves a well-formed empty frame: two bytes holding the length 2, which the player steps through
// without finding a record.
void eRplBuffer::reset()
{
    beginSave();
    endSave();
}

void eRplBuffer::put(const void* bytes, int n)
{
    if (writePos < 0 || writePos + n > E_MAX_RPL_BUFFER_SIZE)
        errorf("eRplBuffer::put: buffer overrun (E_MAX_RPL_BUFFER_SIZE = %i).", int(E_MAX_RPL_BUFFER_SIZE));
    std::memcpy(data + writePos, bytes, size_t(n));
    writePos += n;
}

// --- Recording ------------------------------------------------------------------------

void eReplicator::beginFrame(eRplBuffer* b)
{
    buffer = b;
    b->beginSave();
    // The player starts each frame from the same zeros, so a first record for state 0, actor 0 and
    // object 0 carries no index fields.
    lastStateIndex = lastActorIndex = lastGadgetIndex = 0;
}

void eReplicator::endFrame()
{
    if (!buffer)
        return;
    buffer->endSave();
    // The statistics plot's page 7 shows the size of each closed frame.
    if (egetKeyToggleCount(92) % 13 == 7)
    {
        g_application.userYData = float(buffer->frameSize / 4);
        g_application.userYName = "dataSize / 4";
    }
    buffer = nullptr;
}

void eReplicator::record(Actor* actor, eRefCounter* receiver, int callIndex, eRefCounter* param, eRplType type)
{
    if (!buffer || !receiver)
        return;
    int actorIndex = Actor::theActors.find(actor);
    if (actorIndex < 0)
        return;
    unsigned int gadgetIndex = receiver->getObjectIndex();
    unsigned int stateIndex = getActorStateIndex(actor);
    int kind;
    float number = 0.0f;
    // The order of the tests matters: a registered object goes by index even if it is also a
    // string or a number, and the value kinds are tried only for unregistered ones.
    if (!param)
        kind = KIND_NULL;
    else if (isRegistered(param))
        kind = KIND_OBJECT;
    else if (param->instanceOf(&eString2::_TypeInfo))
        kind = KIND_STRING;
    else if (eGetNumber(param, number))
        kind = KIND_FLOAT;
    else if (param->instanceOf(&eFloatPair::_TypeInfo))
        kind = KIND_PAIR;
    else if (param->instanceOf(&eFloatTriple::_TypeInfo))
        kind = KIND_TRIPLE;
    else
        errorf("Unknown param type: %s.", param->getType()->name);

    // The record's fields are 16 bits and a text's length one byte: a value
    // that does not fit would replay as another object or corrupt the rest
    // of the frame, so the call is left out.
    if (callIndex < 0 || callIndex > 0xFFFF || actorIndex > 0xFFFF || stateIndex > 0xFFFF || gadgetIndex > 0xFFFF ||
        (kind == KIND_OBJECT && param->getObjectIndex() > 0xFFFF) ||
        (kind == KIND_STRING && static_cast<eString2*>(param)->value.length() > 255))
    {
        warningf("eReplicator::record: call %i of actor %i does not fit a replication record; not recorded.",
                 callIndex, actorIndex);
        return;
    }

    // Nothing has been written up to here, so a refused call leaves the frame and the last indices
    // as they were. Example: a message with a float parameter starts as 0 | 3 * 2 = 0x06 and
    // becomes 0x26 when its state index differs from the previous record's.
    unsigned int flags = unsigned(type) | unsigned(kind) * 2;
    if (stateIndex != lastStateIndex)
        flags |= 0x20;
    if (unsigned(actorIndex) != lastActorIndex)
        flags |= 0x40;
    if (gadgetIndex != lastGadgetIndex)
        flags |= 0x80;
    unsigned char f = (unsigned char)flags;
    buffer->put(&f, 1);
    putU16(buffer, unsigned(callIndex));
    if (flags & 0x20)
        putU16(buffer, stateIndex);
    if (flags & 0x40)
        putU16(buffer, unsigned(actorIndex));
    if (flags & 0x80)
        putU16(buffer, gadgetIndex);
    lastStateIndex = (unsigned short)stateIndex;
    lastActorIndex = (unsigned short)actorIndex;
    lastGadgetIndex = (unsigned short)gadgetIndex;

    switch (kind)
    {
    case KIND_OBJECT:
        putU16(buffer, param->getObjectIndex());
        break;
    case KIND_STRING:
    {
        const eString& s = static_cast<eString2*>(param)->value;
        unsigned char n = (unsigned char)s.length();
        buffer->put(&n, 1);
        buffer->put(s.c_str(), s.length());
        break;
    }
    case KIND_FLOAT:
        putF(buffer, number);
        break;
    case KIND_PAIR:
        putF(buffer, static_cast<eFloatPair*>(param)->first);
        putF(buffer, static_cast<eFloatPair*>(param)->second);
        break;
    case KIND_TRIPLE:
        putF(buffer, static_cast<eFloatTriple*>(param)->x);
        putF(buffer, static_cast<eFloatTriple*>(param)->y);
        putF(buffer, static_cast<eFloatTriple*>(param)->z);
        break;
    default:
        break;
    }
}

// --- Replay ---------------------------------------------------------------------------

unsigned int eRplBufferPlayer::getB() { return *cursor++; }

// The getters advance the cursor without looking at end, so the caller must first ask has() for
// the full size it is about to read.
unsigned int eRplBufferPlayer::getS()
{
    unsigned int v = getBE16(cursor);
    cursor += 2;
    return v;
}

unsigned int eRplBufferPlayer::getX() { return getS(); }

float eRplBufferPlayer::getF()
{
    const float f = getBEFloat(cursor);
    cursor += 4;
    return f;
}

eString eRplBufferPlayer::getT()
{
    unsigned int n = getB();
    eString s;
    s.create(reinterpret_cast<const char*>(cursor), int(n));
    cursor += n;
    return s;
}

void eRplBufferPlayer::get(void* out, unsigned int n)
{
    std::memcpy(out, cursor, n);
    cursor += n;
}

void eRplBufferPlayer::play(const unsigned char* data, int size, int skipCount, int playCount)
{
    // The early exits below break out of the loop instead of returning, so the flag is cleared at
    // the end on those paths too.
    eReplicator::_FromReplicator = 1;
    const unsigned char* limit = data + (size > 0 ? size : 0);
    cursor = data;
    for (int f = 0; f < skipCount + playCount; ++f)
    {
        // The length field is checked against the whole data. Once the length is known, end is
        // narrowed to this frame, so the has() tests stop a record from running into the next one.
        end = limit;
        if (!has(2))
        {
            warningf("eRplBufferPlayer::play: %i frame(s) missing.", skipCount + playCount - f);
            break;
        }
        const unsigned char* start = cursor;
        unsigned int length = getS();
        // The length counts its own two bytes, so 2 is an empty frame. A smaller value would put
        // end before the cursor, inside the length field just read.
        if (length < 2 || length > unsigned(limit - start))
        {
            warningf("eRplBufferPlayer::play: bad frame length %u.", length);
            break;
        }
        end = start + length;
        if (f >= skipCount && !playSingleFrame())
            warningf("eRplBufferPlayer::play: the rest of a frame was dropped.");
        // Playback resumes at the next frame whether this one was skipped, played to its end or
        // dropped midway.
        cursor = end;
    }
    eReplicator::_FromReplicator = 0;
}

bool eRplBufferPlayer::playSingleFrame()
{
    // These live across the records of a frame: a record without an index field reuses the value
    // of the one before it.
    unsigned int stateIndex = 0, actorIndex = 0, gadgetIndex = 0;
    while (cursor < end)
    {
        if (!has(3))
            return false;
        unsigned int flags = getB();
        unsigned int call = getX();
        // Flags 0x60, for example, announce a state and an actor index, so need is 4.
        int need = ((flags & 0x20) ? 2 : 0) + ((flags & 0x40) ? 2 : 0) + ((flags & 0x80) ? 2 : 0);
        if (!has(need))
            return false;
        if (flags & 0x20)
            stateIndex = getX();
        if (flags & 0x40)
            actorIndex = getX();
        if (flags & 0x80)
            gadgetIndex = getX();
        // An index left out of the first record is 0 and is tested like one that was sent, so an
        // empty table refuses it as well.
        if (actorIndex >= unsigned(Actor::theActors.length()) || gadgetIndex >= unsigned(theObjects.length()))
            return false;
        Actor* actor = Actor::theActors[int(actorIndex)];
        eRefCounter* receiver = theObjects[int(gadgetIndex)];
        if (!actor || !actor->script || !receiver || stateIndex >= unsigned(actor->script->states.length()))
            return false;
        bool dispatch = (flags & 1) != 0;
        // For a message, call indexes the string pool and must lie inside it; a node also refuses
        // call numbers 0 to 2. For a dispatch, call is the number handed to the gadget, so these
        // tests do not apply.
        if (!dispatch && (call >= unsigned(Script::_stringPool.length()) || !receiver->isReplicable() ||
                          (receiver->instanceOf(&eNode::_TypeInfo) && call < 3)))
            return false;

        eRef<eRefCounter> param;
        switch ((flags >> 1) & 7)
        {
        case KIND_NULL:
            break;
        case KIND_OBJECT:
        {
            if (!has(2))
                return false;
            unsigned int i = getX();
            if (i >= unsigned(theObjects.length()) || !theObjects[int(i)])
                return false;
            param = theObjects[int(i)];
            break;
        }
        case KIND_STRING:
            // The length byte must be known to be present before it sizes the second test: a
            // length of 5 needs 6 bytes in all.
            if (!has(1) || !has(1 + int(cursor[0])))
                return false;
            param = new eString2(getT());
            break;
        case KIND_FLOAT:
            if (!has(4))
                return false;
            param = new eFloat(getF());
            break;
        case KIND_PAIR:
        {
            if (!has(8))
                return false;
            // The first half is read in its own statement because C++ does not fix the order in
            // which two getF() arguments would be evaluated, and the halves could swap.
            float a = getF();
            param = new eFloatPair(a, getF());
            break;
        }
        case KIND_TRIPLE:
        {
            if (!has(12))
                return false;
            eFloatTriple* t = new eFloatTriple();
            param = t;
            t->x = getF();
            t->y = getF();
            t->z = getF();
            break;
        }
        default:
            warningf("Unknown param type (%i).", int((flags >> 1) & 7));
            return false;
        }

        // An actor the hook reports as the local player's keeps its present state, yet the call
        // below still reaches the receiver. With no hook set, each recorded actor is shifted.
        if (!(Actor::_IsLocalPlayerActor && Actor::_IsLocalPlayerActor(actor)))
            shiftActorToState(actor, stateIndex);
        if (dispatch)
        {
            // A dispatch record whose receiver is not a gadget is passed over, and the frame goes
            // on.
            if (receiver->instanceOf(&Gadget::_TypeInfo))
                static_cast<Gadget*>(receiver)->dispatch(int(call), param.get());
        }
        else if (!param)
        {
            eMsg msg(Script::_stringPool[int(call)]);
            actor->send(receiver, &msg);
        }
        else
        {
            eRefMsg msg(Script::_stringPool[int(call)], param.get());
            actor->send(receiver, &msg);
        }
    }
    return true;
}

// --- Actor states -----------------------------------------------------------------------

State* getStateByIndex(Actor* actor, unsigned int index)
{
    return actor && actor->script ? actor->script->getState(int(index)) : nullptr;
}

State* getActorState(Actor* actor)
{
    // The innermost active state is the last entry of the stack. With an empty stack, or a count
    // out of range, the script itself serves as the state.
    if (actor->activeStateCount > 0 && actor->activeStateCount <= Actor::MAX_ACTIVE_STATES)
        return actor->activeStates[actor->activeStateCount - 1];
    return actor->script;
}

unsigned int getActorStateIndex(Actor* actor)
{
    State* s = getActorState(actor);
    return s ? unsigned(s->index) : 0;
}

// Climbs from the target through its owners until it meets one that the current state also lies
// under, then unwinds to it and descends to the target. Example: with A1 in A active and B2 in B
// as target, A and B both owned by the script, up is B2, B, script and down is A1, A; A1 and A are
// popped, then B and B2 pushed. If no common owner turns up within MAX_DEPTH steps, the actor is
// left unchanged.
void shiftActorToState(Actor* actor, unsigned int index)
{
    Script* script = actor->script;
    State* target = getStateByIndex(actor, index);
    State* current = getActorState(actor);
    if (!target || target == current)
        return;
    State* up[MAX_DEPTH];
    int nUp = 0;
    for (State* t = target; t && nUp < MAX_DEPTH; t = t->getOwner(script))
    {
        up[nUp++] = t;
        State* down[MAX_DEPTH];
        int nDown = 0;
        State* c = current;
        while (c && c != t && nDown < MAX_DEPTH)
        {
            down[nDown++] = c;
            c = c->getOwner(script);
        }
        if (c != t)
            continue;
        for (int i = 0; i < nDown; ++i)
        {
            down[i]->popProperties(actor);
            if (actor->activeStateCount > 0)
                actor->activeStates[--actor->activeStateCount] = nullptr;
        }
        // The last entry of up is the common owner, which stays active, so entering starts one
        // below it, outermost first. When the target already encloses the current state, nUp is 1
        // and nothing is pushed.
        for (int i = nUp - 2; i >= 0; --i)
        {
            up[i]->pshProperties(actor);
            if (actor->activeStateCount < Actor::MAX_ACTIVE_STATES)
                actor->activeStates[actor->activeStateCount++] = up[i];
        }
        return;
    }
}

// A shift from a state to itself leaves and re-enters it: the common
// parent is its owner.
State* findCommonParent(Actor* actor, State* a, State* b)
{
    if (a == b)
        return a ? a->getOwner(actor->script) : nullptr;
    // This calls the overload that takes the script, not this function again.
    return findCommonParent(actor->script.get(), a, b);
}
