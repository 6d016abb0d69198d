// ePfaPool: names of the level list's persistent-float indices, read at
// start-up from the preprocessor definitions of
// "scripts\persistent_floats.def". thePfaPool collects the names defined
// with the prefix "PFA_" and also publishes them as editable properties of
// itself (bools for names such as hasSaddle or isOpen, floats otherwise);
// theAidPool collects "AID_". Flow diagrams show and test persistent floats
// by these names.
//
// ePersistentFloatRef: a script Float whose value is persistent float `ID`
// of theGame: every message and status query reads the pool first and
// writes the result back, so two references with one ID always agree. Its
// class takes the options "-setpf<i>=<v>" and "-setpb<i>", which preset the
// default pools that the next new game starts from.
#pragma once

#include "engine/core/NgEnumDesc.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Object.h"
#include "engine/script/gadgets/ValueGadgets.h"

class ePfaPool : public eRefCounter, public eINgEnumDesc
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    // The class record extended by the published names.
    const eTypeInfo* getType() const override { return extender.getType(); }

    enum
    {
        MAX_ENTRIES = 64
    };
    struct PfaEntry
    {
        eString name; // without the prefix
        int id = 0;
        float value = 0.0f;
        unsigned char boolValue = 0;
    };

    ePfaPool();
    ePfaPool(const char* prefix, bool exposeProperties);
    ~ePfaPool() override;

    // Empties the table and reads "scripts\persistent_floats.def".
    void load();
    // The same over text already in memory (name is for messages).
    void loadText(const char* name, const char* text, long long size);
    eString getNameById(unsigned long id) const;
    bool isBoolean(unsigned long id) const { return isBooleanByName(getNameById(id).c_str()); }
    static bool isBooleanByName(const char* name);
    // Writes every published value into theGame's persistent floats.
    bool postEdit() override;

    eString getLongName() const override { return "ePfaPool"; }
    int getNumValues() const override { return count; }
    // Entries outside the table answer the wrong-name text and -1.
    eString getIthName(unsigned long i) const override;
    int getIthValue(unsigned long i) const override;

    static const char* const WRONG_ACTOR_NAME;

    eNgTypeExtender extender;
    PfaEntry entries[MAX_ENTRIES];
    int count = 0;
    const char* prefix = "";
    unsigned char exposeProperties = 0;

private:
    void collect(class Preprocessor& pp);
};

extern ePfaPool thePfaPool;
extern ePfaPool theAidPool;

class ePersistentFloatRef : public Float
{
    E_TYPE(ePersistentFloatRef)
    E_HANDLER(ePersistentFloatRef)
public:
    ePersistentFloatRef();

    float get() override;
    int getStatus(const eString& name, eObject* argument) override;
    float syncDataFromPool();
    void writeDataToPool();

    int ID = 0;

private:
    void checkID();
};

extern unsigned int ePersistentFloatRef_ClassID;
