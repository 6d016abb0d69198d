// eFloatValue: a float setting of a gadget that scripts can change at once
// or blend smoothly to a new target over a time, with ease-in and ease-out,
// on an animation clock. The owning gadget embeds one per setting and hands
// its messages to handler, which also declares the setting's script
// interface (properties and messages named after the setting).
#pragma once

class eAnimate;
class eMsg;

class eFloatValue
{
public:
    eFloatValue();

    // Binds the clock (null: the time stays 0) and stops any blend.
    void restart(eAnimate* c);
    // The value becomes v at once.
    void set(float v);
    // Blends from the current value to v over t time units (t <= 0: at once).
    void blend(float v, float t);
    void blend(float v) { blend(v, blendTime); }
    // The current value; a blend that has reached its end stops here.
    float computeValue() const;
    float getTime() const;

    // The script interface of the value lying offset bytes into owner under
    // the setting name name, whose default is dflt: 1 when msg was handled,
    // else -1 (always -1 for "enum", so the owner goes on declaring).
    int handler(void* owner, int offset, const char* name, eMsg* msg, float dflt);

    float blendTime;
    float easeFrom;
    float easeTo;
    eAnimate* clock;
    float target;
    float from;
    mutable float duration; // <= 0: no blend running
    float startTime;
};
