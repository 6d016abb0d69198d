// Replication of script calls. On a server, the messages that locally run
// actors post to replicable objects, and the calls some gadgets make through
// their numbered dispatch entry, are written during one application frame
// into a replication frame (eRplBuffer) by theReplicator; the network
// manager carries the frames; on a client eRplBufferPlayer replays each
// record: the actor is first put in the state it was in when the call was
// recorded, then the same call reaches the same object.
//
// Frame (big-endian): u16 length including itself, then records: a flags
// byte (bit 0 type, bits 1-3 parameter kind, bits 5-7 "state, actor,
// object index follows"), u16 call index, the u16 indices that changed
// since the previous record of the frame, then the parameter (nothing, a
// u16 object index, a length byte and characters, or 1-3 floats).
//
// Frames come from another machine or a demo file: the player checks every
// length, index and kind against what it holds and drops the rest of a
// frame with a warning on the first one that does not fit.
#pragma once

class Actor;
class Script;
class State;
class eObject;
class eRefCounter;
class eString;

enum
{
    E_MAX_RPL_BUFFER_SIZE = 4096
};

enum eRplType
{
    RPL_MESSAGE = 0,
    RPL_DISPATCH = 1
};

struct eRplBuffer
{
    int writePos = -1;
    int frameSize = 0;
    unsigned char data[E_MAX_RPL_BUFFER_SIZE] = {};

    void beginSave();
    void endSave();
    void reset();
    // Fatal when the frame would pass E_MAX_RPL_BUFFER_SIZE bytes.
    void put(const void* bytes, int n);
};

struct eReplicator
{
    // 1 while a replication frame is being played back, so receivers can
    // tell a replayed message from a live one.
    static unsigned char _FromReplicator;

    eRplBuffer* buffer;
    unsigned short lastStateIndex;
    unsigned short lastActorIndex;
    unsigned short lastGadgetIndex;

    void beginFrame(eRplBuffer* b);
    void endFrame();
    bool isRecording() const { return buffer != nullptr; }
    void record(Actor* actor, eRefCounter* receiver, int callIndex, eRefCounter* param, eRplType type);
};

extern eReplicator theReplicator;

struct eRplBufferPlayer
{
    const unsigned char* end = nullptr;
    const unsigned char* cursor = nullptr;

    // Steps over skipCount frames of data and plays the next playCount; size
    // bounds every read.
    void play(const unsigned char* data, int size, int skipCount, int playCount);
    // False when the frame held something the player refuses.
    bool playSingleFrame();

    bool has(int n) const { return cursor && end - cursor >= n; }
    unsigned int getB();
    unsigned int getS();
    unsigned int getX();
    float getF();
    eString getT();
    void get(void* out, unsigned int n);
};

State* getStateByIndex(Actor* actor, unsigned int index);
State* getActorState(Actor* actor);
unsigned int getActorStateIndex(Actor* actor);
void shiftActorToState(Actor* actor, unsigned int index);
State* findCommonParent(Actor* actor, State* a, State* b);
