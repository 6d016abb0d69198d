// eString2: a counted object holding one string; the value of messages that
// carry a text, such as the option of "parseOption" or a node's name.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/String.h"

class eArchive;
class eCloner;
class eMsg;

class eString2 : public eRefCounter
{
    E_TYPE(eString2)
public:
    eString2() = default;
    explicit eString2(const eString& s) : value(s) {}
    operator eString() const { return value; }

    int vhandler(eMsg* msg) override;
    // The object part, then the text.
    void serialize(eArchive& ar) override;
    // A copy sharing this one's characters.
    eObject* clone(eCloner& cloner) override;

    eString value;
};

extern unsigned int eString2_ClassID;

// The text a message carries: the string of an eRefMsg holding an eString2,
// or of an eStringMsg. False for any other message.
bool eGetMessageText(eMsg* msg, eString& text);
