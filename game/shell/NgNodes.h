// The node kinds of flow diagrams: a starter, a repeating timer, a condition
// on a persistent value, a setter of one, a barrier waiting for several
// inputs, a weighted random branch, a log line, an external message, and the
// question and exit nodes of conversations. Each is made by class name from
// a ".vfd" file, configured by its properties, reacts to its inputs (the
// timer also to update) and fires its outputs.
//
// Persistent values are theGame's persistent floats, named by thePfaPool.
// Node data come from files: an id outside the persistent pool disables its
// node with a warning, a barrier's count is kept to its five inputs, and a
// question, exit or send node without a talking handler warns once and
// fires nothing.
#pragma once

#include "game/shell/NgObject.h"

class eINgEnumDesc;

// "NEVER", "<", "=", "<=", ">", "!=", ">=", "ALWAYS": a bit set of the
// outcomes accepted (1 less, 2 equal, 4 greater).
extern const char* const theCompareFnNames[8];
extern const char* const theMeaningNames[3];
extern const eINgEnumDesc& theCompareFnEnumDesc;
extern const eINgEnumDesc& theMeaningEnumDesc;

class eNgStarter : public eNgObject
{
    E_TYPE(eNgStarter)
public:
    void launch() override { _onStart.fire(); }
    eNgOutput _onStart;
};

class eNgTimer : public eNgAnimatable
{
    E_TYPE(eNgTimer)
public:
    enum
    {
        ENDLESS = 0x7FFFFFFF
    };
    eNgTimer();
    void stop() override;
    void update(float dt) override;

    eNgOutput _onTick;
    int _count = 3;
    float _period = 1.0f;
    float _elapsed = 0.0f;
    int _remaining = 0;
};

class eNgCondition : public eNgObject
{
    E_TYPE(eNgCondition)
public:
    enum
    {
        NEVER = 0,
        NOT_EQUAL = 5,
        GREATER_EQUAL = 6,
        ALWAYS = 7
    };
    void compare();
    bool postEdit() override;
    eStringW formatLongDesc() override;

    eNgOutput _onThen;
    eNgOutput _onElse;
    int _leftItem = 0;
    int _relation = GREATER_EQUAL;
    float _rightValue = 0.0f;
    bool _disabled = false; // an item outside the persistent pool
};

class eNgSetPFA : public eNgObject
{
    E_TYPE(eNgSetPFA)
public:
    void set();
    bool postEdit() override;
    eStringW formatLongDesc() override;

    int _item = 0;
    float _value = 0.0f;
    eNgOutput _next;
    bool _disabled = false;
};

class eNgBarrier : public eNgObject
{
    E_TYPE(eNgBarrier)
public:
    enum
    {
        NUM_INPUTS = 5
    };
    void in1() { execute(0); }
    void in2() { execute(1); }
    void in3() { execute(2); }
    void in4() { execute(3); }
    void in5() { execute(4); }
    void execute(int k);
    void restart() override;
    // Keeps the count to the five inputs.
    bool postEdit() override;
    bool isFeatureActive(const ePropDesc* desc) override;

    int _count = 2;
    eNgOutput _onAllExecuted;
    bool _executed[NUM_INPUTS] = {};
};

class eNgRandomizer : public eNgObject
{
    E_TYPE(eNgRandomizer)
public:
    enum
    {
        NUM_OUTPUTS = 5
    };
    eNgRandomizer();
    void start();
    bool postEdit() override;
    eStringW formatFeature(const ePropDesc* desc) override;
    bool isFeatureActive(const ePropDesc* desc) override;
    // The output or weight a descriptor names, or -1.
    int outputIndexOf(const ePropDesc* desc) const;

    // The draws: s := s * 1103515245 + 12345 (mod 2^32), (s >> 16) & 0x7FFF,
    // from s = 1; one sequence for every randomizer, as the C library's
    // generator is, but the same on every host.
    static int rand();
    static unsigned int _Seed;

    eNgOutput _outputs[NUM_OUTPUTS];
    int _probabilities[NUM_OUTPUTS] = {2, 1, 0, 0, 0};
    int _total = 3;
};

class eNgLog : public eNgObject
{
    E_TYPE(eNgLog)
public:
    void start();
    eStringW formatLongDesc() override;
    eString _text;
};

class eNgExternalSend : public eNgObject
{
    E_TYPE(eNgExternalSend)
public:
    void sendMessage();
    eStringW formatLongDesc() override;
    eString _text;
    static eINgTalking* _Talking;
};

class eNgExit : public eNgObject
{
    E_TYPE(eNgExit)
public:
    enum
    {
        NEGATIVE = 0,
        NEUTRAL = 1,
        POSITIVE = 2
    };
    void exit();
    eStringW formatLongDesc() override;
    int _meaning = NEGATIVE;
    int _score = 0;
};

class eNgQuestion : public eNgObject
{
    E_TYPE(eNgQuestion)
public:
    enum
    {
        NUM_ANSWERS = 7,
        NO_ANSWER_YET = -1,
        CANCELLED = -2
    };
    void ask() { _isAsked = true; }
    void update(float dt) override;
    void restart() override;
    eStringW formatLongDesc() override;
    eStringW formatTitle() override;
    eStringW formatFeature(const ePropDesc* desc) override;
    bool isFeatureActive(const ePropDesc* desc) override;
    bool hasAnswers() const;
    int answerIndexOf(const ePropDesc* desc) const;

    eNgOutput _answers[NUM_ANSWERS]; // "_a" to "_g"
    eString _question;
    eString _answerTexts[NUM_ANSWERS]; // "_answerA" to "_answerG"
    int _actorID = 0;
    bool _areVisitedChoicesAlwaysActive = false;
    bool _hasNegativeMeaning = false;
    bool _isAsked = false;
    bool _isAnswered = false;
    bool _visited[NUM_ANSWERS] = {};

    // Set while a talking handler's ask runs, so that another question's
    // update reached from inside it waits for a later update.
    static bool _isAsking;
    // The handler of questions and exits; null until the game installs one.
    static eINgTalking* _Talking;
};

extern unsigned int eNgStarter_ClassID;
extern unsigned int eNgTimer_ClassID;
extern unsigned int eNgCondition_ClassID;
extern unsigned int eNgSetPFA_ClassID;
extern unsigned int eNgBarrier_ClassID;
extern unsigned int eNgRandomizer_ClassID;
extern unsigned int eNgLog_ClassID;
extern unsigned int eNgExternalSend_ClassID;
extern unsigned int eNgExit_ClassID;
extern unsigned int eNgQuestion_ClassID;
