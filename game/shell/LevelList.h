// theGame: the game's level list. Here only its pool of persistent floats,
// the values that scripts and flow diagrams keep across levels (index 10,
// "PF_LEADER_ID", names the leading player of a multi-player game).
#pragma once

class eLevelList
{
public:
    enum
    {
        NUM_PERSISTENT_FLOATS = 256,
        PF_LEADER_ID = 10
    };

    // No range test: callers stay within 0..255.
    float getPersistentFloat(int i) const { return persistentFloats[i]; }
    void setPersistentFloat(int i, float v) { persistentFloats[i] = v; }

    float persistentFloats[NUM_PERSISTENT_FLOATS] = {};
};

extern eLevelList theGame;
