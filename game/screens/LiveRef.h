// eLiveRef: how the HUD's screens hold the objects scripts give them (the
// icons' targets, the cross menu's listeners). An actor is held uncounted
// and is live only while it is begun (listed in the script actors), so a
// screen on an actor that names that same actor makes no cycle of counts,
// and an actor that has ended or gone is never reached again. Any other
// object is held counted, so it lives as long as the screen holds it.
#pragma once

#include "engine/core/Ref.h"

class eRefCounter;
class eObject;

class eLiveRef
{
public:
    eLiveRef() = default;
    explicit eLiveRef(eObject* object) { set(object); }

    void set(eObject* object);
    void reset() { set(nullptr); }
    // The object while it is live, else null.
    eRefCounter* get() const;
    // Whether object is the one given (compared by address only).
    bool is(const eObject* object) const;

private:
    eRefCounter* actor = nullptr; // an Actor, not counted
    eRef<eRefCounter> other;
};
