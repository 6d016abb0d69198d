// The passes the compiler runs on a script's state properties once its
// first semantic pass has built the tree: completion adds the defaults the
// gadget classes declare where restoring needs them, linking gives each
// property the one it overrides in an enclosing state, and optimisation lets
// a derived script share the property objects equal to its base script's.
#pragma once

#include "engine/core/EnumMsg.h"
#include "engine/script/classes/State.h"

class Script;

// Access to the shared string pool for completion.
struct StrPoolHelper
{
    Script* script = nullptr;
};

// The "enum" message completion sends to each declared gadget class; its
// automatic-property hooks add the defaults to the state.
class PropertyCompleteEnumMsg : public eEnumMsg
{
public:
    PropertyCompleteEnumMsg(int gadgetIndex, State* state, Script* script, StrPoolHelper* pool)
        : gadgetIndex(gadgetIndex), state(state), script(script), pool(pool)
    {
    }
    void enumAutoBProp3(const char* name, int offset, bool def) override;
    void enumAutoFProp3(const char* name, int offset, float def) override;
    void enumAutoIProp3(const char* name, int offset, int def) override;
    void enumAutoCProp3(const char* name, int offset, unsigned int colour) override;
    void enumAutoSProp3(const char* name, int offset, const char* def) override;
    void enumAutoGProp3(const char* name, int offset, const eTypeInfo* cls) override;
    void enumAutoNProp3(const char* name, int offset, const eTypeInfo* cls) override;

    int gadgetIndex;
    State* state;
    Script* script;
    StrPoolHelper* pool;
};

void completeProperties(Script* script, StrPoolHelper* pool);
void linkProperties(Script* script);
void optimizeProperties(Script* script);
