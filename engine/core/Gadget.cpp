/*
 * Supplies do-nothing defaults for most script callbacks, so a derived class overrides just what
 * it needs, along with shared problem reporting. begin stores the actor and end clears it; between
 * the two, messages can name the actor and findGadget can search. The reporting methods build
 * their text through format, then pass it to the log. Knowledge of actors comes through _Hooks,
 * whose pointers start null: without them, messages carry less context and findGadget returns
 * null.
 */
#include "engine/core/Gadget.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

E_TYPE_IMPL(Gadget, eRefCounter, 0x20000, TYPE_ABSTRACT, eObject::handler, nullptr, 0)

Gadget::Hooks Gadget::_Hooks;

int Gadget::_InstanceCount = 0;

Gadget::Gadget() : actor(nullptr)
{
    ++_InstanceCount;
}

Gadget::~Gadget()
{
    --_InstanceCount;
    unregisterObjectInTheObjects(this);
}

eObject* Gadget::clone(eCloner&)
{
    return nullptr;
}

void Gadget::begin(Actor* a, State*)
{
    actor = a;
}

void Gadget::end(Actor*, State*)
{
    actor = nullptr;
}

int Gadget::getStatus(const eString& statusName, eObject*)
{
    // errorf does not return, so no value follows.
    errorf("Undefined status %s", statusName.c_str());
}

void Gadget::enter(State*) {}
void Gadget::shift(State*, ShiftInfo2&) {}
void Gadget::leave(State*) {}
void Gadget::update(eAnimate*) {}
void Gadget::restart() {}
void Gadget::launch() {}
bool Gadget::isPersistentToSavegame() { return false; }
bool Gadget::isSimulated() { return false; }
int Gadget::postAutomateEditableProps() { return 0; }
int Gadget::dispatch(int, eObject*) { return -1; }

eString Gadget::format(const char* fmt, va_list args)
{
    char text[1024];
    int n = std::vsnprintf(text, sizeof text, fmt, args);
    if (n < 0)
        n = 0;
    // vsnprintf returns the length the full text needed, so 3000 is clamped to 1023 here; the
    // context is then dropped.
    size_t used = size_t(n) < sizeof text ? size_t(n) : sizeof text - 1;
    if (actor && _Hooks.describeActor && used < sizeof text - 1)
    {
        eString actorName, scriptPath;
        _Hooks.describeActor(actor, actorName, scriptPath);
        int m = std::snprintf(text + used, sizeof text - used, "\n\nactor:  %s\nscript: %s\n", actorName.c_str(),
                              scriptPath.c_str());
        used = m < 0 ? used : std::min(sizeof text - 1, used + size_t(m));
        std::snprintf(text + used, sizeof text - used, "gadget: %s %s", getType()->getName(), name.c_str());
        return eString(text);
    }
    std::snprintf(text + used, sizeof text - used, "\n\ngadget: %s %s", getType()->getName(), name.c_str());
    return eString(text);
}

// A macro because va_start must run in the variadic function itself. It declares ap and text in
// the caller's scope, so it fits once per function.
#define E_GADGET_FORMAT(fmt)                                                                                           \
    va_list ap;                                                                                                        \
    va_start(ap, fmt);                                                                                                 \
    eString text = format(fmt, ap);                                                                                    \
    va_end(ap)

void Gadget::error(const char* fmt, ...)
{
    E_GADGET_FORMAT(fmt);
    // Passed through "%s" because a percent sign in the finished text would otherwise be taken as
    // a conversion.
    errorf("%s", text.c_str());
}

void Gadget::cerror(const char* fmt, ...)
{
    E_GADGET_FORMAT(fmt);
    cerrorf("%s", text.c_str());
}

void Gadget::warn(const char* fmt, ...)
{
    E_GADGET_FORMAT(fmt);
    warningf("%s", text.c_str());
}

void Gadget::info(const char* fmt, ...)
{
    E_GADGET_FORMAT(fmt);
    const char* rule = " ------------------------ ";
    informationf("%s", rule);
    informationf("INFO: %s", text.c_str());
    informationf("%s", rule);
}

Gadget* Gadget::findGadget(State* start, const eTypeInfo* type)
{
    if (!actor || !start || !_Hooks.findGadget)
        return nullptr;
    return _Hooks.findGadget(this, start, type);
}
