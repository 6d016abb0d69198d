// Property: one value a state sets on a gadget (or on the script's misc
// section), applied when the state is entered and replaced by the enclosing
// state's value (its parent) when it is left. The value is a literal or the
// index of an actor field cell read at the moment of applying.
#pragma once

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"

class Actor;
class ScriptInstance;
class Gadget;
class Script;
class eNode;

enum PropertyType
{
    PTYPE_NONE = 0,
    PTYPE_BOOL = 1,
    PTYPE_FLOAT = 2,
    PTYPE_INT = 3,
    PTYPE_STRING = 4,
    PTYPE_GADGET = 5,
    PTYPE_NODE = 6,
    PTYPE_COLOR = 7
};

class Property : public eRefCounter
{
    E_TYPE(Property)
public:
    enum : unsigned int
    {
        MISC_GADGET = 0xFFF,
        NO_KEY = 0x7FFF,
        EXPLICIT = 1u << 16,
        FIELD_LINK = 1u
    };
    // Member offsets with a meaning of their own (the native classes
    // declare them through eEnumMsg); 2 and above are byte offsets of the
    // gadget's member.
    enum
    {
        OFFSET_UNSET = -1,
        OFFSET_MESSAGE = ENUM_PROP_MESSAGE,
        OFFSET_QUERIED = ENUM_PROP_QUERIED
    };

    Property() : Property(short(NO_KEY)) {}
    explicit Property(short keyIndex);
    Property(Property& source, eCloner& cloner);
    ~Property() override;
    eObject* clone(eCloner& cloner) override;

    void setBoolValue(bool v);
    void setFloatValue(float v);
    void setIntValue(int v);
    void setColorValue(unsigned int v);
    void setStringValue(int poolIndex);
    void setGadgetValue(int gadgetIndex);
    void setNodeValue(int nodeIndex);
    void setField(PropertyType kind, int cellIndex);

    bool getBoolValue(ScriptInstance* actor) const;
    float getFloatValue(ScriptInstance* actor) const;
    int getIntValue(ScriptInstance* actor) const;
    unsigned int getColorValue(ScriptInstance* actor) const;
    // Held by value: a field-linked text lives in the actor's cell.
    eString getStringValue(ScriptInstance* actor) const;
    const eString& getStringValue(Script* script) const;
    Gadget* getGadgetValue(ScriptInstance* actor) const;
    eNode* getNodeValue(ScriptInstance* actor) const;
    Gadget* getOwner(ScriptInstance* actor) const;

    const eString& getKey(Script* script) const;
    int getKeyIdx() const { return int((key >> 1) & 0x7FFF); }
    int getGadgetIdx() const { return int(key >> 20); }
    void setGadgetIdx(int g) { key = (key & 0x000FFFFFu) | (unsigned(g & 0xFFF) << 20); }
    PropertyType getKind() const { return PropertyType((key >> 17) & 7); }
    bool isExplicit() const { return (key & EXPLICIT) != 0; }
    void setExplicit(bool on) { key = on ? (key | EXPLICIT) : (key & ~unsigned(EXPLICIT)); }
    bool isFieldLinked() const { return (key & FIELD_LINK) != 0; }
    bool isMisc() const { return getGadgetIdx() == int(MISC_GADGET); }
    void setParent(Property* p) { parent = p; }
    Property* getParent() const { return parent; }

    // Applies the value to the owning gadget: into its member, as a
    // "propChanged" message, or not at all (misc, queried by the gadget).
    void updateData(ScriptInstance* actor);
    static bool equals(const Property* a, const Property* b);

    static int _InstanceCount;

    unsigned int value;
    Property* parent; // not counted
    unsigned int key;
    int memberOffset;

private:
    void setKind(PropertyType k) { key = (key & ~(7u << 17) & ~unsigned(FIELD_LINK)) | (unsigned(k) << 17); }
};

// The misc-section keys and their kinds, sorted by name.
struct MiscPropDesc
{
    const char* name;
    PropertyType type;
};
const MiscPropDesc* findMiscProp(const char* name);

class ePropChangedMsg : public eMsg
{
    E_TYPE(ePropChangedMsg)
public:
    ePropChangedMsg() : eMsg("propChanged"), key(nullptr), property(nullptr), actor(nullptr) {}

    const eString* key;
    Property* property;
    // The actor as the gadgets that receive the message know it.
    Actor* actor;
};

extern unsigned int Property_ClassID;
extern unsigned int ePropChangedMsg_ClassID;
