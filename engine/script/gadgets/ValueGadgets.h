// The built-in value gadgets: a float variable with arithmetic messages and
// comparison statuses (Float), one that keeps its value over restarts
// (SessionFloat), one that a restart returns to its last committed value
// (CommitableFloat), a stopwatch in frames (Timer), debug-keyboard keys
// (Key) and random numbers (Rnd). theKey ("key") and theRnd ("rnd") are the
// global instances every script reaches.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"

class Float : public Gadget
{
    E_TYPE(Float)
    E_HANDLER(Float)
public:
    Float();
    virtual float get() { return value; }
    bool getNumber(float& out) override
    {
        out = get();
        return true;
    }

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void restart() override;
    void serialize(eArchive& ar) override;
    bool isReplicable() override { return false; }

    float value;
};

class SessionFloat : public Float
{
    E_TYPE(SessionFloat)
public:
    void restart() override {}
};

class CommitableFloat : public Float, public eCommitable
{
    E_TYPE(CommitableFloat)
public:
    enum
    {
        POOL_SIZE = 32
    };
    CommitableFloat();
    ~CommitableFloat() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void commit() override;

    int slot;
    static CommitableFloat* _Pool[POOL_SIZE];

    // Where committed values live: the level list's commitable floats,
    // installed by the game shell; by default a table of this module.
    static float (*_GetCommitted)(int slot);
    static void (*_SetCommitted)(int slot, float value);
};

class Timer : public Gadget
{
    E_TYPE(Timer)
    E_HANDLER(Timer)
public:
    Timer();
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    // Unknown statuses answer 0, not a fatal error.
    int getStatus(const eString& name, eObject* argument) override;

    float value; // frames of 1/30 second
};

class Key : public Gadget
{
    E_TYPE(Key)
    E_HANDLER(Key)
public:
    Key();
    eObject* clone(eCloner&) override { return this; }
    // A one-character name: true once per debug toggle of that key code.
    int getStatus(const eString& name, eObject* argument) override;
};

class Rnd : public Gadget
{
    E_TYPE(Rnd)
    E_HANDLER(Rnd)
public:
    enum
    {
        MIN_DRAWS = 20,
        // Draws allowed after the first 20 while the draw repeats the chosen
        // number: an n that admits only that number would loop for ever.
        MAX_EXTRA_DRAWS = 1000
    };
    Rnd();
    eObject* clone(eCloner&) override { return this; }
    int getStatus(const eString& name, eObject* argument) override;
    // Draws at least 20 times, and on while the draw equals the chosen number.
    void chooseNumber(float n);
    // One draw of the shared generator: u in [0, 1].
    static float draw();

    int chosenNumber;
};

extern Key theKey;
extern Rnd theRnd;

extern unsigned int Float_ClassID;
extern unsigned int SessionFloat_ClassID;
extern unsigned int CommitableFloat_ClassID;
extern unsigned int Timer_ClassID;
extern unsigned int Key_ClassID;
extern unsigned int Rnd_ClassID;
