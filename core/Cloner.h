// eCloner: deep copies of object graphs. Every copy records the pair
// (source, copy) so that an object reached twice is copied once.
#pragma once

#include "core/Array.h"

class eObject;

class eCloner
{
public:
    struct Instance
    {
        eObject* source;
        eObject* copy;
    };

    eCloner();
    ~eCloner();

    // Records that copy was made from source.
    void addInstance(eObject* source, eObject* copy);
    // The copy made of source in this cloning, or null.
    eObject* findInstance(const eObject* source) const;

    eArray<Instance> instances;
};
