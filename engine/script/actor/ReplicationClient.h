// eReplicationClient: a gadget whose state travels inside its actor's
// replicated state. The gadget that keeps the actor's replicated history
// collects the bytes of its clients each network frame and hands received
// bytes back to them. Received bytes come from another machine: a client
// reads no more than it is given.
#pragma once

#include <iosfwd>

class eReplicationClient
{
public:
    virtual ~eReplicationClient() = default;
    // Writes the client's record to out; returns its length in bytes.
    virtual int packBytes(unsigned char* out) = 0;
    // Reads a record of size bytes.
    virtual void unpackBytes(const unsigned char* in, int size) = 0;
    // Prints a record of size bytes in readable form.
    virtual void dumpBytes(std::ostream& out, const unsigned char* in, int size) = 0;
};
