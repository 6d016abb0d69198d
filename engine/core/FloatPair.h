// eFloatPair: two floats boxed as one counted object, the value scripts pass
// to messages that take a value and a time (blends, "setRate").
#pragma once

#include "engine/core/Object.h"

class eFloatPair : public eRefCounter
{
    E_TYPE(eFloatPair)
public:
    eFloatPair() : first(0.0f), second(0.0f) {}
    eFloatPair(float a, float b) : first(a), second(b) {}
    eFloatPair(eFloatPair& source, eCloner& cloner)
        : eRefCounter(source, cloner), first(source.first), second(source.second)
    {
    }

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    float first;
    float second;
};

extern unsigned int eFloatPair_ClassID;
