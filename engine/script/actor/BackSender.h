// eBackSender: lets a script answer the sender of the latest message its
// actor received ("reply"), read that sender ("getMsgSender") or its height
// ("getLastSenderZ"). "lock" keeps the remembered sender while the script
// prepares its answer; a reply always unlocks.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class eBackSender : public Gadget
{
    E_TYPE(eBackSender)
    E_HANDLER(eBackSender)
public:
    eBackSender();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    bool isReplicable() override { return false; }

    bool reply(eString name);
    void lock() { locked = true; }
    void unlock() { locked = false; }
    float getLastSenderZ();
    eRefCounter* getMsgSender();

    // Sees every message of the actor; never consumes one.
    static int listenerHandler(eObject* self, eMsg* msg);

    // A sender registered in theObjects is remembered with its index there,
    // so that one destroyed since is not used. Most senders (scene nodes) are
    // not registered: a counted one is then held by a reference until the
    // next sender replaces it, since a plain pointer could outlive it.
    eObject* sender;
    unsigned int senderIndex;
    eRef<eRefCounter> heldSender;
    bool locked;

private:
    eObject* liveSender() const;
};

extern unsigned int eBackSender_ClassID;
