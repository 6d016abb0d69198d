/*
 * Implements small value objects that scripts change by messages and query by statuses. For the
 * floats, Timer and Rnd a message reaches a static handler, which answers "enum" by listing names,
 * sends a null self on to the base, and otherwise applies the named operation, taking any number
 * it needs from carriedFloat. Queries go to getStatus, which reads its operand from the argument
 * object. CommitableFloat also claims a slot in a fixed pool at begin; its commit and restart
 * exchange the value with that slot's stored one through two replaceable functions.
 */
#include "engine/script/gadgets/ValueGadgets.h"

#include "engine/core/Archive.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdio>

// Both derived floats register Float::handler too, so they take the same messages; the handler's
// cast to Float holds for them.
E_TYPE_IMPL(Float, Gadget, 0x2000D, TYPE_CLASS, Float::handler, nullptr, 0)
E_TYPE_IMPL(SessionFloat, Float, 0x2000E, TYPE_CLASS, Float::handler, nullptr, 0)
E_TYPE_IMPL(CommitableFloat, Float, 0x2000F, TYPE_CLASS, Float::handler, nullptr, 0)
E_TYPE_IMPL(Timer, Gadget, 0x20006, TYPE_CLASS, Timer::handler, nullptr, 0)
E_TYPE_IMPL(Key, Gadget, 0x20003, TYPE_CLASS, Key::handler, nullptr, 0)
E_TYPE_IMPL(Rnd, Gadget, 0x20004, TYPE_CLASS, Rnd::handler, nullptr, 0)

Key theKey;
Rnd theRnd;

namespace
{
// f starts at 0, so a message from which no number is read counts as 0.
float carriedFloat(eMsg* msg)
{
    float f = 0.0f;
    eGetMessageNumber(msg, f);
    return f;
}

float sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

void printLine(const char* text)
{
    logWrite(text);
}
} // namespace

// --- Float ---------------------------------------------------------------------------

Float::Float() : value(0.0f) {}

void Float::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    value = 0.0f;
}

void Float::restart() { value = 0.0f; }

// The base part goes first, then value; the order is the archive's layout, so a change here shifts
// what is read from archives already written.
void Float::serialize(eArchive& ar)
{
    Gadget::serialize(ar);
    ar << value;
}

// Comparisons are exact: adding 0.1 ten times to 0 gives about 1.0000001, so "eq" with 1 fails
// while "ge" holds. An operand that yields no number compares as 0.
int Float::getStatus(const eString& n, eObject* argument)
{
    float a = 0.0f;
    eGetNumber(argument, a);
    if (n == "eq")
        return value == a;
    if (n == "ne")
        return value != a;
    if (n == "lt")
        return value < a;
    if (n == "gt")
        return value > a;
    if (n == "le")
        return value <= a;
    if (n == "ge")
        return value >= a;
    return Gadget::getStatus(n, argument);
}

int Float::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            for (const char* m : {"inc", "dec", "incT", "decT", "print"})
                e->enumMsg(m, nullptr);
            enumMethod<&Float::get>(e, "get", &Float::_TypeInfo);
            for (const char* m : {"set", "add", "sub", "mul", "div"})
                e->enumMsg(m, &eFloat::_TypeInfo);
            for (const char* s : {"eq", "ne", "lt", "gt", "le", "ge"})
                e->enumStatus(s, &eFloat::_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return Gadget::_TypeInfo.handler(self, msg);
    Float* f = static_cast<Float*>(self);
    if (msg->equals("inc"))
        f->value += 1.0f;
    else if (msg->equals("dec"))
        f->value -= 1.0f;
    else if (msg->equals("incT"))
        f->value += sceneStep();
    else if (msg->equals("decT"))
        f->value -= sceneStep();
    else if (msg->equals("print"))
    {
        char text[512];
        std::snprintf(text, sizeof text, "Float::print: %s: %g\n", f->name.c_str(), double(f->value));
        printLine(text);
    }
    else if (msg->equals("set"))
        f->value = carriedFloat(msg);
    else if (msg->equals("add"))
        f->value += carriedFloat(msg);
    else if (msg->equals("sub"))
        f->value -= carriedFloat(msg);
    else if (msg->equals("mul"))
        f->value = carriedFloat(msg) * f->value;
    else if (msg->equals("div"))
    {
        float d = carriedFloat(msg);
        if (d == 0.0f)
            errorf("Division by zero: %s / Float: %s", f->actor ? f->actor->getFullName().c_str() : "<none>",
                   f->name.c_str());
        f->value = f->value / d;
    }
    else
        return Gadget::_TypeInfo.handler(self, msg);
    return 1;
}

// --- CommitableFloat --------------------------------------------------------------------

CommitableFloat* CommitableFloat::_Pool[POOL_SIZE];

namespace
{
// The committed values of the pool's floats where no replication keeps
// them; they live as long as the program.
struct CommittedFloatsState
{
    // Static storage starts zeroed, so a slot never committed reads 0.
    float values[CommitableFloat::POOL_SIZE];
};
CommittedFloatsState g_committedFloats;
float getCommittedDefault(int slot) { return g_committedFloats.values[slot]; }
void setCommittedDefault(int slot, float v) { g_committedFloats.values[slot] = v; }
} // namespace

float (*CommitableFloat::_GetCommitted)(int) = getCommittedDefault;
void (*CommitableFloat::_SetCommitted)(int, float) = setCommittedDefault;

CommitableFloat::CommitableFloat() : slot(-1) {}

// The slot is cleared only while it still points here, so a slot since taken by another float
// survives; leaving the application's list keeps it from holding a dead pointer.
CommitableFloat::~CommitableFloat()
{
    if (slot >= 0 && _Pool[slot] == this)
        _Pool[slot] = nullptr;
    if (eApplication::_Current)
        eApplication::_Current->removeCommitable(this);
}

// A second begin without an end keeps the slot already held, otherwise the first free one is
// taken. With all 32 in use a new float keeps slot -1: commit then does nothing and restart yields
// 0.
void CommitableFloat::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    value = 0.0f;
    if (eApplication::_Current)
        eApplication::_Current->addCommitable(this);
    if (slot >= 0 && _Pool[slot] == this)
        return;
    for (int i = 0; i < POOL_SIZE; ++i)
        if (!_Pool[i])
        {
            _Pool[i] = this;
            slot = i;
            return;
        }
    errorf("Too many CommitableFloats; max %i.", int(POOL_SIZE));
}

void CommitableFloat::commit()
{
    if (slot >= 0)
        _SetCommitted(slot, value);
}

// After set 5, commit, set 8, a restart brings back 5.
void CommitableFloat::restart() { value = slot >= 0 ? _GetCommitted(slot) : 0.0f; }

void CommitableFloat::end(Actor* a, State* s)
{
    if (eApplication::_Current)
        eApplication::_Current->removeCommitable(this);
    Gadget::end(a, s);
    if (slot >= 0)
    {
        // Zero the stored value before giving up the slot, or the next float to claim it would
        // restart with this one's number.
        _SetCommitted(slot, 0.0f);
        if (_Pool[slot] == this)
            _Pool[slot] = nullptr;
        slot = -1;
    }
}

// --- Timer -----------------------------------------------------------------------------

Timer::Timer() : value(0.0f) { name = "timer"; }

// Counting starts afresh with each state entered, so "elapsed" measures the stay in the current
// state.
void Timer::enter(State*) { value = 0.0f; }

void Timer::update(eAnimate* clock)
{
    // The magnitude is added, so the value also grows while the clock runs backwards.
    if (clock)
        value += std::fabs(clock->getDelta());
}

int Timer::getStatus(const eString& n, eObject* argument)
{
    if (n == "elapsed")
    {
        float a = 0.0f;
        eGetNumber(argument, a);
        // Inclusive: with 45 asked for, a clock stepping one frame per update satisfies it on the
        // 45th update.
        return value >= a;
    }
    return 0;
}

int Timer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumStatus("elapsed", &eFloat::_TypeInfo);
            e->enumMsg("set", &eFloat::_TypeInfo);
            e->enumMsg("print", nullptr);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return Gadget::_TypeInfo.handler(self, msg);
    Timer* t = static_cast<Timer*>(self);
    if (msg->equals("set"))
        t->value = carriedFloat(msg);
    else if (msg->equals("print"))
    {
        char text[64];
        std::snprintf(text, sizeof text, "Timer::value: %g\n", double(t->value));
        printLine(text);
    }
    else
        return Gadget::_TypeInfo.handler(self, msg);
    return 1;
}

// --- Key -------------------------------------------------------------------------------

Key::Key() { name = "key"; }

int Key::getStatus(const eString& n, eObject* argument)
{
    if (n.length() != 1)
        return Gadget::getStatus(n, argument);
    // The unsigned cast keeps characters above 127 from becoming negative key codes.
    int code = (unsigned char)n.c_str()[0];
    if (!eisKeyToggled(code))
        return 0;
    // Zeroing the count makes the answer one-shot; clone returns the same object, so the first
    // script to ask uses the toggle up for the others.
    esetKeyToggleCount(code, 0);
    return 1;
}

int Key::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        // The names are static so that the pointers handed to enumStatus stay valid after return;
        // codes 32 to 127 fill indices 0 to 95.
        static char names[96][2];
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        for (int c = 32; c < 128; ++c)
        {
            names[c - 32][0] = char(c);
            names[c - 32][1] = 0;
            e->enumStatus(names[c - 32], nullptr);
        }
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

// --- Rnd -------------------------------------------------------------------------------

Rnd::Rnd() : chosenNumber(0) { name = "rnd"; }

float Rnd::draw() { return eRnd::ranf(); }

// The break comes at the 20th draw at the earliest, and then only on a number other than the old
// one; 1020 draws end the loop regardless. With n = 1 and chosenNumber 0, every draw gives 0, so
// all 1020 run and 0 stays.
void Rnd::chooseNumber(float n)
{
    int k = chosenNumber;
    for (int draws = 0; draws < MIN_DRAWS + MAX_EXTRA_DRAWS; ++draws)
    {
        k = eFloatToInt(n * draw());
        // A draw of exactly 1.0 would name n itself, one past the range.
        if (n >= 1.0f && float(k) >= n)
            k = eFloatToInt(std::ceil(n)) - 1;
        if (draws + 1 >= MIN_DRAWS && k != chosenNumber)
            break;
    }
    chosenNumber = k;
}

int Rnd::getStatus(const eString& n, eObject* argument)
{
    float a = 0.0f;
    eGetNumber(argument, a);
    // True with a chance of about 1 in a for a above 1: with 4 the draw must be at most 0.25. At 1
    // or below it always holds, since a draw never exceeds 1.
    if (n == "random")
        return a * draw() <= 1.0f;
    if (n == "isChoosenNumber")
        return chosenNumber == eFloatToInt(a);
    return Gadget::getStatus(n, argument);
}

int Rnd::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("chooseNumber", &eFloat::_TypeInfo);
            e->enumMsg("printChosenNumber", nullptr);
            e->enumStatus("random", &eFloat::_TypeInfo);
            e->enumStatus("isChoosenNumber", &eFloat::_TypeInfo);
        }
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return Gadget::_TypeInfo.handler(self, msg);
    Rnd* r = static_cast<Rnd*>(self);
    if (msg->equals("chooseNumber"))
        r->chooseNumber(carriedFloat(msg));
    else if (msg->equals("printChosenNumber"))
    {
        char text[64];
        std::snprintf(text, sizeof text, "Rnd::_choosenNumber : %i\n", r->chosenNumber);
        printLine(text);
    }
    else
        return Gadget::_TypeInfo.handler(self, msg);
    return 1;
}
