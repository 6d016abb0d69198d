// Named messages. A message carries its name, the object that sent it and, in
// the typed variants, one value; handlers compare the name with those they
// know, in their own order, and pass any other to their base class's handler.
//
// Result convention: -1 means not handled; any other value is the answer.
//
// The value boxes eFloat, eInt and eFloatTriple carry the values of sendf,
// sendi and send3f (inside an eRefMsg) and the script values of those types.
//
// A number in a message (eFloatMsg, eIntMsg, and eFloat or eInt in an
// eRefMsg) is read only through eGetMessageNumber, eGetMessageInt and
// eGetNumber (below), so that it reaches every receiver in whatever form its
// sender chose: the four keep their value private to those readers; a
// sender changes its own message's value with setValue, a receiver answers
// a query with eSetMessageInt.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Quat.h"
#include "engine/core/String.h"

class eMsg : public eRefCounter
{
    E_TYPE(eMsg)
public:
    eMsg() : sender(nullptr) {}
    explicit eMsg(const eString& n) : name(n), sender(nullptr) {}

    // A message answers every message with -1.
    int vhandler(eMsg* msg) override { return eObject::handler(this, msg); }
    void serialize(eArchive& ar) override;

    void setSender(eObject* s) { sender = s; }
    bool equals(const char* n) const;

    eString name;
    eObject* sender; // not counted; null until sent
};

class eFloatMsg : public eMsg
{
    E_TYPE(eFloatMsg)
public:
    eFloatMsg() : value(0.0f) {}
    eFloatMsg(const eString& n, float v) : eMsg(n), value(v) {}
    void serialize(eArchive& ar) override;
    void setValue(float v) { value = v; }

private:
    friend bool eGetMessageNumber(eMsg* msg, float& out);
    float value; // read through eGetMessageNumber (the house's one number reader)
};

class eStringMsg : public eMsg
{
    E_TYPE(eStringMsg)
public:
    eStringMsg() = default;
    eStringMsg(const eString& n, const eString& v) : eMsg(n), value(v) {}
    void serialize(eArchive& ar) override;
    eString value;
};

class eBoolMsg : public eMsg
{
    E_TYPE(eBoolMsg)
public:
    eBoolMsg() : value(false) {}
    eBoolMsg(const eString& n, bool v) : eMsg(n), value(v) {}
    void serialize(eArchive& ar) override;
    bool value;
};

class eIntMsg : public eMsg
{
    E_TYPE(eIntMsg)
public:
    eIntMsg() : value(0) {}
    eIntMsg(const eString& n, int v) : eMsg(n), value(v) {}
    void serialize(eArchive& ar) override;
    void setValue(int v) { value = v; }

private:
    friend bool eGetMessageNumber(eMsg* msg, float& out);
    friend bool eGetMessageInt(eMsg* msg, int& out);
    int value; // read through eGetMessageInt or eGetMessageNumber (the house's one number reader)
};

// Holds one counted reference to its value while it lives.
class eRefMsg : public eMsg
{
    E_TYPE(eRefMsg)
public:
    eRefMsg() : value(nullptr) {}
    eRefMsg(const eString& n, eRefCounter* v);
    ~eRefMsg() override;
    void serialize(eArchive& ar) override;
    eRefCounter* getParam() const { return value; }
    eRefCounter* value;
};

class eObjectMsg : public eRefMsg
{
    E_TYPE(eObjectMsg)
public:
    eObjectMsg() = default;
    eObjectMsg(const eString& n, eRefCounter* v) : eRefMsg(n, v) {}
};

// Messages with a maths value. The value is not archived (only the name and
// the sender are); getParam gives the address of the value.
class ePoint3Msg : public eMsg
{
    E_TYPE(ePoint3Msg)
public:
    ePoint3Msg() : value(0.0f, 0.0f, 0.0f) {}
    ePoint3Msg(const eString& n, const ePoint3& v) : eMsg(n), value(v) {}
    virtual ePoint3* getParam() { return &value; }
    ePoint3 value;
};

class eBoxMsg : public eMsg
{
    E_TYPE(eBoxMsg)
public:
    eBoxMsg() : value(ePoint3(0.0f), ePoint3(0.0f)) {}
    eBoxMsg(const eString& n, const eBox3& v) : eMsg(n), value(v) {}
    virtual eBox3* getParam() { return &value; }
    eBox3 value;
};

class eQuatMsg : public eMsg
{
    E_TYPE(eQuatMsg)
public:
    eQuatMsg() : value(0.0f, 0.0f, 0.0f, 0.0f) {}
    eQuatMsg(const eString& n, const eQuat& v) : eMsg(n), value(v) {}
    virtual eQuat* getParam() { return &value; }
    eQuat value;
};

// The two ends of a range; not archived.
class eRangeMsg : public eMsg
{
    E_TYPE(eRangeMsg)
public:
    eRangeMsg() : value{0.0f, 0.0f} {}
    eRangeMsg(const eString& n, float a, float b) : eMsg(n), value{a, b} {}
    float value[2];
};

// --- Value boxes -------------------------------------------------------------

class eFloat : public eRefCounter
{
    E_TYPE(eFloat)
public:
    eFloat() : value(0.0f) {}
    explicit eFloat(float v) : value(v) {}
    eFloat(eFloat& source, eCloner& cloner) : eRefCounter(source, cloner), value(source.value) {}
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void setValue(float v) { value = v; }

private:
    friend bool eGetNumber(eObject* value, float& out);
    float value; // read through eGetNumber or eGetMessageNumber (the house's one number reader)
};

class eInt : public eRefCounter
{
    E_TYPE(eInt)
public:
    eInt() : value(0) {}
    explicit eInt(int v) : value(v) {}
    eInt(eInt& source, eCloner& cloner) : eRefCounter(source, cloner), value(source.value) {}
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void setValue(int v) { value = v; }

private:
    friend bool eGetNumber(eObject* value, float& out);
    friend bool eGetMessageInt(eMsg* msg, int& out);
    int value; // read through eGetMessageInt or eGetNumber (the house's one number reader)
};

class eFloatTriple : public eRefCounter
{
    E_TYPE(eFloatTriple)
public:
    eFloatTriple() : x(0.0f), y(0.0f), z(0.0f) {}
    explicit eFloatTriple(const ePoint3& p) : x(p.x), y(p.y), z(p.z) {}
    eFloatTriple(eFloatTriple& source, eCloner& cloner)
        : eRefCounter(source, cloner), x(source.x), y(source.y), z(source.z)
    {
    }
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    virtual operator ePoint3() const { return ePoint3(x, y, z); }
    float x, y, z;
};

// --- Numbers in messages ------------------------------------------------------

// The number a message carries, however it was sent: a float or int message
// (sendf, sendi), or in an eRefMsg a boxed eFloat or eInt (scripts send their
// numbers boxed) or a gadget that holds a number (the script's Float). Every
// receiver reads its numbers through these, so that a number reaches it in
// whatever form the sender chose. False, with out untouched, for any other
// message.
bool eGetMessageNumber(eMsg* msg, float& out);
// The same for a value alone (what an eRefMsg carries, a call's argument).
bool eGetNumber(eObject* value, float& out);
// As an int: ints exactly, other numbers through the saturating conversion.
bool eGetMessageInt(eMsg* msg, int& out);
// The reply to a query that asks for an int (an eIntMsg its sender reads
// back): writes out into it; false, with the message untouched, for any
// other message.
bool eSetMessageInt(eMsg* msg, int value);

extern unsigned int eMsg_ClassID;
extern unsigned int eFloatMsg_ClassID;
extern unsigned int eStringMsg_ClassID;
extern unsigned int eBoolMsg_ClassID;
extern unsigned int eIntMsg_ClassID;
extern unsigned int eObjectMsg_ClassID;
extern unsigned int eRefMsg_ClassID;
extern unsigned int eFloat_ClassID;
extern unsigned int eInt_ClassID;
extern unsigned int ePoint3Msg_ClassID;
extern unsigned int eBoxMsg_ClassID;
extern unsigned int eQuatMsg_ClassID;
extern unsigned int eRangeMsg_ClassID;
extern unsigned int eFloatTriple_ClassID;
