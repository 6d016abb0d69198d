// Named messages. A message carries its name and the object that sent it;
// handlers compare the name with those they know.
#pragma once

#include "core/Object.h"
#include "core/String.h"

class eMsg : public eRefCounter
{
    E_TYPE(eMsg)
public:
    eMsg() : sender(nullptr) {}
    explicit eMsg(const eString& n) : name(n), sender(nullptr) {}

    void setSender(eObject* s) { sender = s; }
    bool equals(const char* n) const;

    eString name;
    eObject* sender; // not counted
};

extern unsigned int eMsg_ClassID;
