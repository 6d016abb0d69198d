// Feature extraction of a compiled script class: what another script may
// do with an actor of the class. The features of the native Actor class,
// one message feature for every message the script handles with the
// sender classes it accepts ("." itself, a script class name; no list: any
// sender), and the messages its gadgets listen to.
#pragma once

#include "engine/core/EnumMsg.h"
#include "engine/compiler/FeatureList.h"
#include "engine/script/classes/State.h"

class Script;
class When;

// The caller owns the list.
ClassInfo* extractScriptFeatures(Script* script);

class ExtractScriptAction : public StateAction
{
public:
    ExtractScriptAction(Script* s, ClassInfo* list) : script(s), features(list) {}

    void action(State* state) override;
    void enumListenersFromGadgetsR(State* state);
    void enumListenersOf(State* state);
    Feature* appendFeature(FeatureKind kind, int type, const eTypeInfo* cls, const char* name);
    Feature* findFeature(FeatureKind kind, int type, const eTypeInfo* cls, const char* name);
    eString getActorClassOfWhen(When* when);

    Script* script;
    ClassInfo* features;
};

class EnumListenersEnumMsg : public eEnumMsg
{
public:
    explicit EnumListenersEnumMsg(ExtractScriptAction* a) : action(a) {}
    void enumListener3(const char* name, int (*listener)(eObject*, eMsg*), const eTypeInfo* cls) override;

    ExtractScriptAction* action;
};
