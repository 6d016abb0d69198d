/*
 * Implements the concrete node kinds and the tables that bind their members to the names used in
 * diagram files. Control enters a node through an input method or through update, and leaves when
 * the node fires an output that triggers the inputs linked to it. postEdit settles what the inputs
 * rely on, such as the disabled flags and the weight total, so it has to run after fields change
 * and before the inputs are used. Nodes also meet through shared state: theGame's persistent
 * floats, one random seed, the static talking handlers and the warning flags.
 */
#include "game/shell/NgNodes.h"

#include "engine/core/Log.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/lang.h"
#include "game/shell/LevelList.h"
#include "game/shell/PfaPool.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

// The order is the encoding, because compare uses the index as a mask: index 3 is "<=" since 3 is
// 1 (less) plus 2 (equal), and index 5 is "!=" since 5 is 1 plus 4. Reordering the names would
// make the text disagree with the test.
const char* const theCompareFnNames[8] = {"NEVER", "<", "=", "<=", ">", "!=", ">=", "ALWAYS"};
// Same order as eNgExit's NEGATIVE, NEUTRAL and POSITIVE, 0 to 2.
const char* const theMeaningNames[3] = {"NEGATIVE", "NEUTRAL", "POSITIVE"};

namespace
{
// The range given here must match the length of the name array, so a name added there needs the
// count changed too.
const eNgSimpleRangedEnum kCompareFnEnum("CompareFn", 0, 8, theCompareFnNames);
const eNgSimpleRangedEnum kMeaningEnum("Meaning", 0, 3, theMeaningNames);

// Hands the property tables the pool's address as an enum description. No name is looked up here,
// so building the tables does not depend on what the pool holds.
const eINgEnumDesc* pfaNames()
{
    return &thePfaPool;
}
const eINgEnumDesc* aidNames()
{
    return &theAidPool;
}

// A persistent-float id from a file: inside theGame's pool, or the node is
// disabled with a warning.
bool checkPfaId(eNgObject* node, int id)
{
    if (id >= 0 && id < eLevelList::NUM_PERSISTENT_FLOATS)
        return true;
    warningf("Warning: [%s] '%s': persistent float %i out of range; the node is disabled.", node->getType()->name,
             node->getName().c_str(), id);
    return false;
}

eStringW wide(const eString& s)
{
    return eStringW(s);
}

// Returns the handler as it came, so that a caller can fetch, check and use it in one condition.
// The flag belongs to the caller's node kind: a silent question does not use up the warning of an
// exit.
eINgTalking* talkingOrWarn(eINgTalking* handler, bool& warned, const char* kind)
{
    if (!handler && !warned)
    {
        warned = true;
        warningf("Warning: %s node without a talking handler: nothing happens.", kind);
    }
    return handler;
}
// Which node kinds have warned of a missing talking handler; each warns
// once in the program's life.
struct NgTalkingWarningsState
{
    bool question = false;
    bool exit = false;
    bool send = false;
};
NgTalkingWarningsState g_ngTalkingWarnings;
} // namespace

// The enum objects are local to this file; these references are how other files reach them.
const eINgEnumDesc& theCompareFnEnumDesc = kCompareFnEnum;
const eINgEnumDesc& theMeaningEnumDesc = kMeaningEnum;

// ---------------------------------------------------------------------------
// Property tables

static const ePropDesc s_starterProps[] = {
    ePropDesc::output("_onStart", E_OFFSETOF(eNgStarter, _onStart)),
};
// The strings in these tables are part of the file format: events in a diagram name outputs and
// inputs by them. Renaming one breaks the files that use it, while the C++ member can be renamed
// freely.
static const ePropDesc s_timerProps[] = {
    ePropDesc::output("_onTick", E_OFFSETOF(eNgTimer, _onTick)),
    ePropDesc::field("_count", PT_INT, E_OFFSETOF(eNgTimer, _count)),
    ePropDesc::field("_period", PT_FLOAT, E_OFFSETOF(eNgTimer, _period)),
};
static const ePropDesc s_conditionProps[] = {
    ePropDesc::input("compare", &eNgCondition::compare),
    ePropDesc::output("_onThen", E_OFFSETOF(eNgCondition, _onThen)),
    ePropDesc::output("_onElse", E_OFFSETOF(eNgCondition, _onElse)),
    ePropDesc::field("_leftItem", PT_ENUM, E_OFFSETOF(eNgCondition, _leftItem), pfaNames()),
    ePropDesc::field("_relation", PT_ENUM, E_OFFSETOF(eNgCondition, _relation), &kCompareFnEnum),
    ePropDesc::field("_rightValue", PT_FLOAT, E_OFFSETOF(eNgCondition, _rightValue)),
};
static const ePropDesc s_setProps[] = {
    ePropDesc::input("set", &eNgSetPFA::set),
    ePropDesc::field("_item", PT_ENUM, E_OFFSETOF(eNgSetPFA, _item), pfaNames()),
    ePropDesc::field("_value", PT_FLOAT, E_OFFSETOF(eNgSetPFA, _value)),
    ePropDesc::output("_next", E_OFFSETOF(eNgSetPFA, _next)),
};
// The five inputs must stay first and in order, because isFeatureActive takes the entry's position
// as the input's number.
static const ePropDesc s_barrierProps[] = {
    ePropDesc::input("in1", &eNgBarrier::in1),
    ePropDesc::input("in2", &eNgBarrier::in2),
    ePropDesc::input("in3", &eNgBarrier::in3),
    ePropDesc::input("in4", &eNgBarrier::in4),
    ePropDesc::input("in5", &eNgBarrier::in5),
    ePropDesc::field("_count", PT_INT, E_OFFSETOF(eNgBarrier, _count)),
    ePropDesc::output("_onAllExecuted", E_OFFSETOF(eNgBarrier, _onAllExecuted)),
};
// outputIndexOf depends on this layout: entry 0 is the input, entries 1 to 5 are the outputs and
// entries 6 to 10 their weights, in the same order.
static const ePropDesc s_randomizerProps[] = {
    ePropDesc::input("start", &eNgRandomizer::start),
    ePropDesc::output("_outputs[0]", E_OFFSETOF(eNgRandomizer, _outputs[0])),
    ePropDesc::output("_outputs[1]", E_OFFSETOF(eNgRandomizer, _outputs[1])),
    ePropDesc::output("_outputs[2]", E_OFFSETOF(eNgRandomizer, _outputs[2])),
    ePropDesc::output("_outputs[3]", E_OFFSETOF(eNgRandomizer, _outputs[3])),
    ePropDesc::output("_outputs[4]", E_OFFSETOF(eNgRandomizer, _outputs[4])),
    ePropDesc::field("_probabilities[0]", PT_INT, E_OFFSETOF(eNgRandomizer, _probabilities[0])),
    ePropDesc::field("_probabilities[1]", PT_INT, E_OFFSETOF(eNgRandomizer, _probabilities[1])),
    ePropDesc::field("_probabilities[2]", PT_INT, E_OFFSETOF(eNgRandomizer, _probabilities[2])),
    ePropDesc::field("_probabilities[3]", PT_INT, E_OFFSETOF(eNgRandomizer, _probabilities[3])),
    ePropDesc::field("_probabilities[4]", PT_INT, E_OFFSETOF(eNgRandomizer, _probabilities[4])),
};
static const ePropDesc s_logProps[] = {
    ePropDesc::input("start", &eNgLog::start),
    ePropDesc::field("_text", PT_STRING, E_OFFSETOF(eNgLog, _text)),
};
static const ePropDesc s_sendProps[] = {
    ePropDesc::input("sendMessage", &eNgExternalSend::sendMessage),
    ePropDesc::field("_text", PT_STRING, E_OFFSETOF(eNgExternalSend, _text)),
};
static const ePropDesc s_exitProps[] = {
    ePropDesc::input("exit", &eNgExit::exit),
    ePropDesc::field("_meaning", PT_ENUM, E_OFFSETOF(eNgExit, _meaning), &kMeaningEnum),
    ePropDesc::field("_score", PT_INT, E_OFFSETOF(eNgExit, _score)),
};
// The answers must stay at entries 1 to 7, directly after the input, because answerIndexOf counts
// from there. They are seven slots of one array under separate names, "_a" being _answers[0].
static const ePropDesc s_questionProps[] = {
    ePropDesc::input("ask", &eNgQuestion::ask),
    ePropDesc::output("_a", E_OFFSETOF(eNgQuestion, _answers[0])),
    ePropDesc::output("_b", E_OFFSETOF(eNgQuestion, _answers[1])),
    ePropDesc::output("_c", E_OFFSETOF(eNgQuestion, _answers[2])),
    ePropDesc::output("_d", E_OFFSETOF(eNgQuestion, _answers[3])),
    ePropDesc::output("_e", E_OFFSETOF(eNgQuestion, _answers[4])),
    ePropDesc::output("_f", E_OFFSETOF(eNgQuestion, _answers[5])),
    ePropDesc::output("_g", E_OFFSETOF(eNgQuestion, _answers[6])),
    ePropDesc::field("_question", PT_STRING, E_OFFSETOF(eNgQuestion, _question)),
    ePropDesc::field("_answerA", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[0])),
    ePropDesc::field("_answerB", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[1])),
    ePropDesc::field("_answerC", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[2])),
    ePropDesc::field("_answerD", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[3])),
    ePropDesc::field("_answerE", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[4])),
    ePropDesc::field("_answerF", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[5])),
    ePropDesc::field("_answerG", PT_STRING, E_OFFSETOF(eNgQuestion, _answerTexts[6])),
    ePropDesc::field("_actorID", PT_ENUM, E_OFFSETOF(eNgQuestion, _actorID), aidNames()),
    ePropDesc::field("_areVisitedChoicesAlwaysActive", PT_BOOL,
                     E_OFFSETOF(eNgQuestion, _areVisitedChoicesAlwaysActive)),
    ePropDesc::field("_hasNegativeMeaning", PT_BOOL, E_OFFSETOF(eNgQuestion, _hasNegativeMeaning)),
};

// Shorthand for node classes derived directly from eNgObject. The timer is written out because its
// base is eNgAnimatable, which adds the start, pause and stop inputs.
#define NG_NODE(Class, uid, props)                                                                                     \
    E_TYPE_IMPL(Class, eNgObject, uid, TYPE_CLASS, &eObject::handler, props, E_COUNTOF(props))
NG_NODE(eNgStarter, 0x09011019, s_starterProps)
E_TYPE_IMPL(eNgTimer, eNgAnimatable, 0x09010923, TYPE_CLASS, &eObject::handler, s_timerProps,
            E_COUNTOF(s_timerProps))
NG_NODE(eNgCondition, 0x09061111, s_conditionProps)
NG_NODE(eNgSetPFA, 0x09061211, s_setProps)
NG_NODE(eNgBarrier, 0x09070422, s_barrierProps)
NG_NODE(eNgRandomizer, 0x09070419, s_randomizerProps)
NG_NODE(eNgLog, 0x09011020, s_logProps)
NG_NODE(eNgExternalSend, 0x09073017, s_sendProps)
NG_NODE(eNgExit, 0x09060515, s_exitProps)
NG_NODE(eNgQuestion, 0x09060514, s_questionProps)
#undef NG_NODE

// ---------------------------------------------------------------------------
// Timer

eNgTimer::eNgTimer()
{
    // Uses the default count, since no property has been read yet. A count set later takes effect
    // through stop, which restart calls.
    _remaining = _count;
}

void eNgTimer::stop()
{
    // Reloads the number of ticks as well as halting, so the next start runs a full series. Pause
    // only halts, and a start after it goes on with the ticks that were left.
    _isRunning = false;
    _remaining = _count;
}

void eNgTimer::update(float dt)
{
    if (!_isRunning)
        return;
    _elapsed += dt;
    // At most one tick fires per update. With a period of 1 and steps of 0.5, the elapsed time
    // reaches 0.5, then 1.0, which is not yet over the period, then 1.5, which ticks.
    if (!(_elapsed > _period))
        return;
    // Subtracting the period instead of zeroing keeps the overshoot: 1.5 leaves 0.5 towards the
    // next tick, so uneven frame times do not make the timer drift.
    _elapsed -= _period;
    // An endless timer is never counted down, so it cannot reach the stop below.
    if (_remaining != ENDLESS)
        --_remaining;
    _onTick.fire();
    // With a count of 3 the third tick brings this to 0; stop then halts the timer and sets it
    // back to 3.
    if (_remaining == 0)
        stop();
}

// ---------------------------------------------------------------------------
// Condition and setter

void eNgCondition::compare()
{
    if (_disabled)
        return;
    const float left = theGame.getPersistentFloat(_leftItem);
    const float right = _rightValue;
    // The outcome is a single bit, tested against the mask in _relation. For ">=", which is 6, a
    // left value of 3 against 2 gives 4, and 4 & 6 is not zero, so _onThen fires. A left value of
    // 1 gives 1, and 1 & 6 is 0, so _onElse fires.
    int outcome = 0;
    if (left < right)
        outcome = 1;
    else if (left == right)
        outcome = 2;
    else if (left > right)
        outcome = 4;
    if (outcome & _relation)
        _onThen.fire();
    else
        _onElse.fire();
}

bool eNgCondition::postEdit()
{
    // The range check comes first because the id is cast to unsigned and used as a pool id below,
    // which a negative id must not reach.
    _disabled = !checkPfaId(this, _leftItem);
    // A boolean item has one useful question, whether it is set, so any real comparison becomes
    // "!= 0". NEVER and ALWAYS do not depend on the value and are kept.
    if (!_disabled && thePfaPool.isBoolean((unsigned long)_leftItem) && _relation != NEVER && _relation != ALWAYS)
    {
        _relation = NOT_EQUAL;
        _rightValue = 0.0f;
    }
    return false;
}

eStringW eNgCondition::formatLongDesc()
{
    // The constant relations come first because their text needs no item name.
    if (_relation == ALWAYS)
        return wide("always");
    if (_relation == NEVER)
        return wide("never");
    const eString item = thePfaPool.getNameById((unsigned long)_leftItem);
    eString s;
    if (thePfaPool.isBoolean((unsigned long)_leftItem))
        s.printf("%s?", item.c_str());
    else
    {
        // The relation comes from a file and may lie outside the name array, in which case a
        // question mark stands in.
        const char* rel = (_relation >= 0 && _relation < 8) ? theCompareFnNames[_relation] : "?";
        // Whole numbers lose their decimals: 2 is shown as "2", 2.5 as "2.50". Both formats take
        // the same arguments.
        const bool whole = std::floor(_rightValue) == _rightValue;
        s.printf(whole ? "%s %s %.0f" : "%s %s %.2f", item.c_str(), rel, double(_rightValue));
    }
    return wide(s);
}

void eNgSetPFA::set()
{
    // A disabled setter does not fire _next either, so the chain behind it stops here.
    if (_disabled)
        return;
    // The value is stored before the output fires, so that a condition reached through _next
    // compares the new value.
    theGame.setPersistentFloat(_item, _value);
    _next.fire();
}

bool eNgSetPFA::postEdit()
{
    _disabled = !checkPfaId(this, _item);
    return false;
}

eStringW eNgSetPFA::formatLongDesc()
{
    const eString item = thePfaPool.getNameById((unsigned long)_item);
    eString s;
    // For a boolean item any value other than 0 reads as true, in line with the "!= 0" test that
    // eNgCondition::postEdit sets up.
    if (thePfaPool.isBoolean((unsigned long)_item))
        s.printf("%s = %s", item.c_str(), _value == 0.0f ? "false" : "true");
    else
        s.printf("%s = %.0f", item.c_str(), double(_value));
    return wide(s);
}

// ---------------------------------------------------------------------------
// Barrier

void eNgBarrier::execute(int k)
{
    // The order of arrival does not matter: with a count of 2, in2 followed by in1 fires on in1.
    // Marks stay set until restart, so a further input after completion fires the output again. An
    // input at or beyond the count is marked but not waited for, and with a count of 0 any input
    // fires at once.
    _executed[k] = true;
    for (int i = 0; i < _count && i < NUM_INPUTS; ++i)
        if (!_executed[i])
            return;
    _onAllExecuted.fire();
}

void eNgBarrier::restart()
{
    for (bool& e : _executed)
        e = false;
}

bool eNgBarrier::postEdit()
{
    // A count of -2 becomes 0 and one of 9 becomes 5. The warning is printed before the assignment
    // so that it can show both numbers.
    if (_count < 0 || _count > NUM_INPUTS)
    {
        const int clamped = _count < 0 ? 0 : NUM_INPUTS;
        warningf("Warning: [eNgBarrier] '%s': _count %i kept to %i.", getName().c_str(), _count, clamped);
        _count = clamped;
    }
    return false;
}

bool eNgBarrier::isFeatureActive(const ePropDesc* desc)
{
    // Matches by the address of the table entry, so the descriptor must be the one in
    // s_barrierProps and not a copy.
    for (int k = 0; k < NUM_INPUTS; ++k)
        if (desc == &s_barrierProps[k])
            return k < _count;
    return true;
}

// ---------------------------------------------------------------------------
// Randomizer

unsigned int eNgRandomizer::_Seed = 1;

int eNgRandomizer::rand()
{
    // Unsigned arithmetic gives the wrap-around the sequence relies on. From seed 1 the state
    // becomes 1103527590 and the first draw is 16838; draws lie between 0 and 32767.
    _Seed = _Seed * 1103515245u + 12345u;
    return int((_Seed >> 16) & 0x7FFF);
}

eNgRandomizer::eNgRandomizer() = default;

void eNgRandomizer::start()
{
    // With no weight there is nothing to choose, and the remainder below would divide by zero.
    if (_total <= 0)
        return;
    // The draw falls into one of the bands the weights lay end to end. With weights 2 and 1 the
    // total is 3, and 16838 % 3 is 2: taking off 2 leaves 0, taking off 1 leaves -1, so output 1
    // fires. A weight of 0 leaves the remainder unchanged and is never picked.
    long long r = rand() % _total;
    for (int i = 0; i < NUM_OUTPUTS; ++i)
    {
        r -= _probabilities[i];
        if (r < 0)
        {
            _outputs[i].fire();
            return;
        }
    }
}

bool eNgRandomizer::postEdit()
{
    // Summed wide: weights from a file may be as large as an int holds.
    long long sum = 0;
    for (int w : _probabilities)
        sum += w;
    // The total is kept for start and formatFeature, so weights changed without a postEdit are
    // drawn against the old sum. The result is limited to what an int holds.
    _total = sum > 0x7FFFFFFF ? 0x7FFFFFFF : (sum < -0x7FFFFFFF ? -0x7FFFFFFF : int(sum));
    return false;
}

int eNgRandomizer::outputIndexOf(const ePropDesc* desc) const
{
    // An output and its weight give the same index; callers that want outputs alone also check the
    // descriptor's kind.
    for (int i = 0; i < NUM_OUTPUTS; ++i)
        if (desc == &s_randomizerProps[1 + i] || desc == &s_randomizerProps[1 + NUM_OUTPUTS + i])
            return i;
    return -1;
}

eStringW eNgRandomizer::formatFeature(const ePropDesc* desc)
{
    const int i = outputIndexOf(desc);
    if (i < 0 || desc->kind != PROP_OUTPUT)
        return eNgObject::formatFeature(desc);
    eString s;
    // With the default weights the first output reads "2 (of 3)".
    s.printf("%i (of %i)", _probabilities[i], _total);
    return wide(s);
}

bool eNgRandomizer::isFeatureActive(const ePropDesc* desc)
{
    const int i = outputIndexOf(desc);
    if (i < 0 || desc->kind != PROP_OUTPUT)
        return true;
    return _probabilities[i] > 0;
}

// ---------------------------------------------------------------------------
// Log, external send, exit

void eNgLog::start()
{
    dprintf("eNgLog::start(): \"%s\"\n", _text.c_str());
}

eStringW eNgLog::formatLongDesc()
{
    return wide("log: " + _text);
}

eINgTalking* eNgExternalSend::_Talking = nullptr;

void eNgExternalSend::sendMessage()
{
    // The handler receives the node itself, from which it can read the text.
    if (eINgTalking* t = talkingOrWarn(_Talking, g_ngTalkingWarnings.send, "eNgExternalSend"))
        t->sendMessage(this);
}

eStringW eNgExternalSend::formatLongDesc()
{
    return wide("message: " + _text);
}

void eNgExit::exit()
{
    // Exits go to the handler installed for questions, not to that of eNgExternalSend, so a
    // conversation has one handler for both.
    if (eINgTalking* t = talkingOrWarn(eNgQuestion::_Talking, g_ngTalkingWarnings.exit, "eNgExit"))
        t->exit(this);
}

eStringW eNgExit::formatLongDesc()
{
    if (_score == 0)
        return eStringW();
    eString s;
    // Widened before negating, because the lowest int has no positive counterpart in an int. The
    // sign is printed apart so that gains show a plus: 5 gives " [+5]" and -5 gives " [-5]".
    const long long magnitude = _score < 0 ? -(long long)_score : (long long)_score;
    s.printf(" [%c%lli]", _score < 0 ? '-' : '+', magnitude);
    return wide(s);
}

// ---------------------------------------------------------------------------
// Question

bool eNgQuestion::_isAsking = false;
eINgTalking* eNgQuestion::_Talking = nullptr;

void eNgQuestion::update(float)
{
    // The ask input just raises _isAsked; the handler is called from here. While it returns
    // NO_ANSWER_YET the flag stays up, and each later update asks again.
    if (!_isAsked || _isAsking)
        return;
    eINgTalking* t = talkingOrWarn(_Talking, g_ngTalkingWarnings.question, "eNgQuestion");
    if (!t)
    {
        // Drops the request, so a handler installed later is not met by an old question.
        _isAsked = false;
        return;
    }
    _isAsking = true;
    const int answer = t->ask(this);
    if (answer != NO_ANSWER_YET)
    {
        // Cleared before the answer fires, so that a request made as a result of the answer is not
        // wiped out.
        _isAsked = false;
        if (answer == CANCELLED)
            warningf("Canceled by user.");
        else if (answer >= 0 && answer < NUM_ANSWERS)
        {
            _isAnswered = true;
            // Choices are remembered only when there are texts to choose from and visited ones are
            // not meant to stay active.
            if (hasAnswers() && !_areVisitedChoicesAlwaysActive)
                _visited[answer] = true;
            _answers[answer].fire();
        }
        else
            warningf("Warning: [eNgQuestion] '%s': answer %i out of range ignored.", getName().c_str(), answer);
    }
    _isAsking = false;
}

void eNgQuestion::restart()
{
    // _isAsking is left alone because all questions share it and one of them may be inside its
    // handler.
    _isAsked = false;
    _isAnswered = false;
    for (bool& v : _visited)
        v = false;
}

bool eNgQuestion::hasAnswers() const
{
    for (const eString& a : _answerTexts)
        if (!a.isEmpty())
            return true;
    return false;
}

int eNgQuestion::answerIndexOf(const ePropDesc* desc) const
{
    for (int i = 0; i < NUM_ANSWERS; ++i)
        if (desc == &s_questionProps[1 + i])
            return i;
    return -1;
}

eStringW eNgQuestion::formatLongDesc()
{
    eStringW text = theLang.convert(_question);
    // The bar marks a line break. It is replaced after the conversion, so the breaks are those of
    // the converted text.
    text.replace(u'|', u'\n');
    return text;
}

eStringW eNgQuestion::formatTitle()
{
    eStringW title = formatLongDesc();
    if (_areVisitedChoicesAlwaysActive || _hasNegativeMeaning)
    {
        // With both flags set the title ends in " (V, -)"; with one, in " (V)" or " (-)".
        eString flags = " (";
        if (_areVisitedChoicesAlwaysActive)
            flags += "V";
        if (_areVisitedChoicesAlwaysActive && _hasNegativeMeaning)
            flags += ", ";
        if (_hasNegativeMeaning)
            flags += "-";
        flags += ")";
        title += wide(flags);
    }
    return title;
}

eStringW eNgQuestion::formatFeature(const ePropDesc* desc)
{
    const int i = answerIndexOf(desc);
    if (i < 0)
        return eNgObject::formatFeature(desc);
    // A question without answer texts is a plain line with one way on: isFeatureActive then leaves
    // only "_a" in use, shown as dots.
    if (!hasAnswers())
        return wide("...");
    eString label;
    // Index 0 gives "a) ", index 6 "g) ", matching the outputs "_a" to "_g".
    label.printf("%c) ", 'a' + i);
    return wide(label) + theLang.convert(_answerTexts[i]);
}

bool eNgQuestion::isFeatureActive(const ePropDesc* desc)
{
    const int i = answerIndexOf(desc);
    if (i < 0)
        return true;
    if (!hasAnswers())
        return i == 0;
    return !_answerTexts[i].isEmpty();
}
