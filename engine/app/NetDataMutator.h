// eNetDataMutator: the receiving side of public net data. A gadget that
// keeps a buffer equal on every machine of a network match hands the buffer
// to the network manager; received bytes for it are either copied in, or,
// when the gadget gave a mutator, handed to the mutator, which merges them.
// The bytes come from another machine: a mutator reads no more than size.
#pragma once

class eNetDataMutator
{
public:
    virtual ~eNetDataMutator() = default;
    virtual void updateNetData(void* buffer, const void* data, int size) = 0;
};
