// NotifyComponentsAction: carries a script session's begin, end, restart or
// launch to every gadget and node reference of the state tree, parents
// before children. For each state: the state becomes the innermost of the
// active path and its properties are applied (pre); its gadgets, those of
// the states it overrides first, hear the notification and its node slots
// are linked or released, around its session block (action); its property
// values are withdrawn again (post).
//
// On begin each gadget is first reset to the defaults of its automatic
// properties and given the listeners its class declares
// (PropBeginCompleteAndInstallListenersEnumMsg).
#pragma once

#include "engine/core/EnumMsg.h"
#include "engine/script/classes/State.h"

class NotifyComponentsAction : public StateAction
{
public:
    enum MethodType
    {
        BEGIN = 0,
        END = 1,
        RESTART = 2,
        LAUNCH = 3
    };

    NotifyComponentsAction(ScriptInstance* actor, MethodType method) : actor(actor), method(method) {}

    void pre(State* state) override;
    void action(State* state) override;
    void post(State* state) override;

    void preLinkState(State* state, State* s);
    void linkState(State* state, State* s);

    ScriptInstance* actor;
    MethodType method;

    // Begins nested inside a gadget's begin open no memory-tracker scope of
    // their own.
    static int _DepthMem;
};

class PropBeginCompleteAndInstallListenersEnumMsg : public eEnumMsg
{
public:
    PropBeginCompleteAndInstallListenersEnumMsg(ScriptInstance* actor, Gadget* gadget);

    void enumAutoBProp3(const char* name, int offset, bool def) override;
    void enumAutoFProp3(const char* name, int offset, float def) override;
    void enumAutoIProp3(const char* name, int offset, int def) override;
    void enumAutoSProp3(const char* name, int offset, const char* def) override;
    void enumAutoGProp3(const char* name, int offset, const eTypeInfo* cls) override;
    void enumAutoNProp3(const char* name, int offset, const eTypeInfo* cls) override;
    void enumListener3(const char* name, int (*listener)(eObject*, eMsg*), const eTypeInfo* cls) override;

    Gadget* gadget;
    ScriptInstance* actor;
};
