// Gadget: the base of every native component a script can declare in a state,
// and of the global managers scripts reach by name (such as "theLang").
//
// A gadget follows its actor's script session (begin, restart, launch, end)
// and active states (enter, leave, shift, update), answers status queries and
// messages, and reports problems with the actor, script and gadget named.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/String.h"

#include <cstdarg>

class Actor;
class State;
class eAnimate;
class eNode;
struct ShiftInfo2;

class Gadget : public eRefCounter
{
    E_TYPE(Gadget)
public:
    Gadget();
    ~Gadget() override;

    eObject* clone(eCloner& cloner) override;

    virtual void begin(Actor* actor, State* state);
    virtual void end(Actor* actor, State* state);
    // Fatal for a status the class does not know.
    virtual int getStatus(const eString& name, eObject* argument);
    virtual void enter(State* state);
    virtual void shift(State* state, ShiftInfo2& info);
    virtual void leave(State* state);
    virtual void update(eAnimate* clock);
    virtual void restart();
    virtual void launch();
    virtual bool isPersistentToSavegame();
    virtual bool isSimulated();
    virtual int postAutomateEditableProps();
    virtual int dispatch(int call, eObject* parameter);
    // A gadget that holds one number (the script's Float) answers it, so that
    // it passes in a message as a number does (eGetMessageNumber).
    virtual bool getNumber(float&) { return false; }
    [[noreturn]] virtual void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void cerror(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The message followed by the gadget's context.
    virtual eString format(const char* format, va_list args);

    void setName(const eString& n) { name = n; }
    const eString& getName() const { return name; }
    Actor* getActor() const { return actor; }
    // The nearest gadget of type (or a derived class) of this gadget's actor
    // visible from state: its own declarations, those of the states it
    // overrides, then the same for each enclosing state. Fatal when the one
    // found has not been begun yet; null when none.
    Gadget* findGadget(State* state, const eTypeInfo* type);

    static int _InstanceCount;

    // What a gadget asks of its actor and the actor's state tree, which live
    // in the script actors' module; installed by its registration.
    struct Hooks
    {
        // The actor's full name and script path for error texts.
        void (*describeActor)(Actor* actor, eString& name, eString& path) = nullptr;
        // The search behind findGadget (the gadget's actor is set).
        Gadget* (*findGadget)(Gadget* self, State* start, const eTypeInfo* type) = nullptr;
        // The actor as the node it is, and the name of its bound script
        // (empty without one).
        eNode* (*actorNode)(Actor* actor) = nullptr;
        eString (*scriptName)(Actor* actor) = nullptr;
    };
    static Hooks _Hooks;

    Actor* actor;
    eString name;
};

extern unsigned int Gadget_ClassID;
