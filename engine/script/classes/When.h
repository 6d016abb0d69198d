// When: a message handler of a state ("when sender.message() { ... }").
// The sender kinds are one class each: a script class, a gadget of the
// actor, the actor itself ("me") and the world. Routing asks the handlers of
// the active path, deepest state first; the first that accepts a message
// consumes it by running its body in the state that holds it.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <iosfwd>

class ScriptInstance;
class Fnct;
class State;
class eMsg;

class When : public eRefCounter
{
    E_TYPE(When)
public:
    When();
    When(int message, int sender);
    When(When& source, eCloner& cloner);
    ~When() override;

    eObject* clone(eCloner& cloner) override;
    // Prints "when sender.message()" on one line after indent spaces.
    virtual void dump(ScriptInstance* actor, State* state, std::ostream& out, int indent);
    virtual bool equals(eObject* other);
    virtual bool canConsumeMsg(eMsg* msg, ScriptInstance* actor);
    virtual eString getSenderAsString(ScriptInstance* actor) const;
    // Runs the body in state (performing a shift it asks for); 1 always.
    int consume(eMsg* msg, State* state, ScriptInstance* actor);

    eRef<Fnct> body;
    short message; // index in Script::_stringPool
    short sender;  // class name index, gadget slot, or -1
    unsigned char isNew;
};

class WhenActorClass : public When
{
    E_TYPE(WhenActorClass)
public:
    WhenActorClass() = default;
    WhenActorClass(int className, int msg) : When(msg, className) {}
    WhenActorClass(WhenActorClass& source, eCloner& cloner) : When(source, cloner) {}
    eObject* clone(eCloner& cloner) override { return new WhenActorClass(*this, cloner); }
    bool equals(eObject* other) override;
    bool canConsumeMsg(eMsg* msg, ScriptInstance* actor) override;
    eString getSenderAsString(ScriptInstance* actor) const override;
};

class WhenGadget : public When
{
    E_TYPE(WhenGadget)
public:
    WhenGadget() = default;
    WhenGadget(int gadgetSlot, int msg) : When(msg, gadgetSlot) {}
    WhenGadget(WhenGadget& source, eCloner& cloner) : When(source, cloner) {}
    eObject* clone(eCloner& cloner) override { return new WhenGadget(*this, cloner); }
    bool equals(eObject* other) override;
    bool canConsumeMsg(eMsg* msg, ScriptInstance* actor) override;
    eString getSenderAsString(ScriptInstance* actor) const override;
};

class WhenMe : public When
{
    E_TYPE(WhenMe)
public:
    WhenMe() = default;
    explicit WhenMe(int msg) : When(msg, -1) {}
    WhenMe(WhenMe& source, eCloner& cloner) : When(source, cloner) {}
    eObject* clone(eCloner& cloner) override { return new WhenMe(*this, cloner); }
    bool equals(eObject* other) override;
    eString getSenderAsString(ScriptInstance*) const override { return "me"; }
};

class WhenWorld : public When
{
    E_TYPE(WhenWorld)
public:
    WhenWorld() = default;
    explicit WhenWorld(int msg) : When(msg, -1) {}
    WhenWorld(WhenWorld& source, eCloner& cloner) : When(source, cloner) {}
    eObject* clone(eCloner& cloner) override { return new WhenWorld(*this, cloner); }
    bool equals(eObject* other) override;
    eString getSenderAsString(ScriptInstance*) const override { return "world"; }
};

extern unsigned int When_ClassID;
extern unsigned int WhenActorClass_ClassID;
extern unsigned int WhenGadget_ClassID;
extern unsigned int WhenMe_ClassID;
extern unsigned int WhenWorld_ClassID;
