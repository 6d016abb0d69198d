// Reading a native class's script interface: the visitor that records its
// "enum" answer as a FeatureList.
#pragma once

#include "engine/core/EnumMsg.h"
#include "engine/compiler/FeatureList.h"

// The visitor that records a native class's "enum" answer in a FeatureList.
class ExtractEnumMsg : public eEnumMsg
{
public:
    explicit ExtractEnumMsg(FeatureList* list);
    ~ExtractEnumMsg() override;

    void enumStatus(const char* name, const eTypeInfo* arg) override;
    void enumMsg(const char* name, const eTypeInfo* arg) override;
    void enumEvent(const char* name, const eTypeInfo* arg) override;
    void enumAutoBProp3(const char* name, int offset, bool def) override;
    void enumAutoFProp3(const char* name, int offset, float def) override;
    void enumAutoIProp3(const char* name, int offset, int def) override;
    void enumAutoSProp3(const char* name, int offset, const char* def) override;
    void enumAutoNProp3(const char* name, int offset, const eTypeInfo* cls) override;
    void enumAutoGProp3(const char* name, int offset, const eTypeInfo* cls) override;
    void enumFConst(const char* name, float v) override;
    void enumIConst(const char* name, int v) override;
    void enumStackExProc(const char* name, eNativeMethod method, const eTypeInfo* cls, eNativeThunk thunk, int n,
                         const eScriptTypeDesc* types) override;

    FeatureList* list; // not owned
};

// A new, sorted list of cls's features (the caller owns it).
FeatureList* extractFeatures(const eTypeInfo* cls);

// What the feature lists need of the native member function table, which
// the script runtime keeps; installed by it at start-up.
struct FeatureHooks
{
    // The position of an equal entry, added when there is none.
    int (*indexOfNativeMemberFnct)(const char* name, eNativeMethod method, eNativeThunk wrapper, int argCount,
                                   const eScriptTypeDesc* types) = nullptr;
    // The return type's text and the argument types' texts joined by ", ".
    void (*describeNativeMemberFnct)(int index, eString& ret, eString& args) = nullptr;
};
extern FeatureHooks theFeatureHooks;
