/*
 * Stores one typed setting in two 32-bit words and writes it into a gadget on request. The value
 * word is a literal, a string pool index, a slot index or, when linked, the index of an actor's
 * field cell. The key word packs, from the top, 12 bits of gadget index, 3 of kind, the explicit
 * flag, 15 of key index and the link flag. The setters change kind and value together, and the
 * getters read them back against a given actor. updateData joins these parts, with memberOffset
 * deciding whether the value is written, sent as a message or left alone.
 */
#include "engine/script/classes/Property.h"

#include "engine/core/Cloner.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/Cell.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/Script.h"

#include <cstring>

E_TYPE_IMPL(Property, eRefCounter, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(ePropChangedMsg, eMsg, 0x44556677, TYPE_CLASS, eObject::handler, nullptr, 0)

int Property::_InstanceCount = 0;

// A new property belongs to the misc section and has no kind until a setter and setGadgetIdx say
// otherwise. Key index 5 gives 0xFFF1000A: gadget 0xFFF, the explicit flag, and 5 shifted left by
// one.
Property::Property(short keyIndex)
    : value(0), parent(nullptr), key((unsigned(MISC_GADGET) << 20) | EXPLICIT | ((unsigned(keyIndex) & 0x7FFF) << 1)),
      memberOffset(OFFSET_UNSET)
{
    ++_InstanceCount;
}

Property::Property(Property& source, eCloner& cloner)
    : value(source.value), parent(nullptr), key(source.key), memberOffset(source.memberOffset)
{
    ++_InstanceCount;
    cloner.addInstance(&source, this);
    // The copy must not point at the source's parent, so its own field starts null and is handed
    // to the cloner to be filled in.
    if (source.parent)
        cloner.addWeakEntry(this, reinterpret_cast<unsigned char*>(&parent), source.parent);
}

Property::~Property()
{
    --_InstanceCount;
}

eObject* Property::clone(eCloner& cloner)
{
    return new Property(*this, cloner);
}

void Property::setBoolValue(bool v)
{
    // In this and the other literal setters, setKind also clears the link flag, so a linked
    // property becomes a literal again.
    setKind(PTYPE_BOOL);
    value = v ? 1u : 0u;
}
void Property::setFloatValue(float v)
{
    setKind(PTYPE_FLOAT);
    // Keeps the bit pattern instead of converting: 1.0f is stored as 0x3F800000, and getFloatValue
    // copies the bits back.
    std::memcpy(&value, &v, 4);
}
void Property::setIntValue(int v)
{
    setKind(PTYPE_INT);
    value = unsigned(v);
}
void Property::setColorValue(unsigned int v)
{
    setKind(PTYPE_COLOR);
    value = v;
}
void Property::setStringValue(int poolIndex)
{
    setKind(PTYPE_STRING);
    value = unsigned(poolIndex);
}
void Property::setGadgetValue(int gadgetIndex)
{
    setKind(PTYPE_GADGET);
    value = unsigned(gadgetIndex);
}
void Property::setNodeValue(int nodeIndex)
{
    setKind(PTYPE_NODE);
    value = unsigned(nodeIndex);
}
void Property::setField(PropertyType kind, int cellIndex)
{
    setKind(kind);
    // Has to follow setKind, which clears this flag.
    key |= FIELD_LINK;
    value = unsigned(cellIndex);
}

namespace
{
// The field cell a linked property names; null outside the actor's cells.
const Cell* fieldCell(const Property* p, ScriptInstance* actor)
{
    // The comparison is unsigned, so an index of -1, stored as 0xFFFFFFFF, is rejected along with
    // those past the end.
    if (!actor || p->value >= unsigned(actor->fields.length()))
        return nullptr;
    return &actor->fields[int(p->value)];
}
} // namespace

bool Property::getBoolValue(ScriptInstance* actor) const
{
    if (isFieldLinked())
    {
        // A link that leads to no cell reads as false here, and as zero or an empty text in the
        // other getters.
        const Cell* c = fieldCell(this, actor);
        return c && c->i != 0;
    }
    return value != 0;
}

float Property::getFloatValue(ScriptInstance* actor) const
{
    if (isFieldLinked())
    {
        const Cell* c = fieldCell(this, actor);
        return c ? c->f : 0.0f;
    }
    float f;
    std::memcpy(&f, &value, 4);
    return f;
}

int Property::getIntValue(ScriptInstance* actor) const
{
    if (isFieldLinked())
    {
        const Cell* c = fieldCell(this, actor);
        return c ? c->i : 0;
    }
    return int(value);
}

unsigned int Property::getColorValue(ScriptInstance* actor) const
{
    // Colours share the integer path, linked cells included; only the type of the result differs.
    return unsigned(getIntValue(actor));
}

eString Property::getStringValue(ScriptInstance* actor) const
{
    if (isFieldLinked())
    {
        const Cell* c = fieldCell(this, actor);
        if (!c || !c->p)
            return eString();
        auto* b = static_cast<eString::StringBuffer*>(c->p);
        // adopt takes over a reference without adding one, so it is added here; otherwise
        // destroying the result would release the one the cell holds.
        b->refCount++;
        return eString::adopt(b);
    }
    // The typed null only selects the other overload, which reads the static pool and needs no
    // script.
    return getStringValue(static_cast<Script*>(nullptr));
}

const eString& Property::getStringValue(Script*) const
{
    // A static empty string, so that the returned reference stays valid after the call.
    static const eString none;
    return value < unsigned(Script::_stringPool.length()) ? Script::_stringPool[int(value)] : none;
}

Gadget* Property::getGadgetValue(ScriptInstance* actor) const
{
    int i = int(value);
    return (actor && i >= 0 && i < actor->gadgets.length()) ? actor->gadgets[i].get() : nullptr;
}

eNode* Property::getNodeValue(ScriptInstance* actor) const
{
    int i = int(value);
    return (actor && i >= 0 && i < actor->nodes.length()) ? actor->nodes[i] : nullptr;
}

Gadget* Property::getOwner(ScriptInstance* actor) const
{
    // Twelve bits of an unsigned word, thus 0 to 4095 and never negative; only the upper bound
    // needs a test.
    int g = getGadgetIdx();
    return (actor && g < actor->gadgets.length()) ? actor->gadgets[g].get() : nullptr;
}

const eString& Property::getKey(Script*) const
{
    static const eString none;
    int k = getKeyIdx();
    return k < Script::_stringPool.length() ? Script::_stringPool[k] : none;
}

void Property::updateData(ScriptInstance* actor)
{
    // These cases must leave first: the markers are no byte offsets, and adding one to the owner's
    // address below would write to the wrong place.
    if (isMisc() || memberOffset == OFFSET_QUERIED || memberOffset == OFFSET_UNSET)
        return;
    // Also covers a null actor, for which getOwner returns null, so actor can be used freely from
    // here on.
    Gadget* owner = getOwner(actor);
    if (!owner)
        return;
    if (memberOffset == OFFSET_MESSAGE)
    {
        // The message lives on the stack and refers to this property, so a receiver must take what
        // it needs during the send.
        ePropChangedMsg msg;
        msg.key = &getKey(nullptr);
        msg.property = this;
        msg.actor = actor->asActor();
        send(owner, &msg);
        return;
    }
    // The offset is the one the gadget's class declared for this key.
    unsigned char* at = reinterpret_cast<unsigned char*>(owner) + memberOffset;
    // The kind fixes how many bytes are written: one for a bool, four for numbers and colours, a
    // whole pointer for gadgets and nodes. It must therefore agree with the type of the member.
    switch (getKind())
    {
    case PTYPE_BOOL:
        *at = getBoolValue(actor) ? 1 : 0;
        break;
    case PTYPE_FLOAT:
    {
        float f = getFloatValue(actor);
        std::memcpy(at, &f, 4);
        break;
    }
    case PTYPE_INT:
    case PTYPE_COLOR:
    {
        int v = getIntValue(actor);
        std::memcpy(at, &v, 4);
        break;
    }
    case PTYPE_STRING:
        *reinterpret_cast<eString*>(at) = getStringValue(actor);
        break;
    case PTYPE_GADGET:
    {
        // An empty or invalid slot gives null, which is written too and replaces the former
        // pointer.
        Gadget* g = getGadgetValue(actor);
        std::memcpy(at, &g, sizeof g);
        break;
    }
    case PTYPE_NODE:
    {
        eNode* n = getNodeValue(actor);
        std::memcpy(at, &n, sizeof n);
        break;
    }
    default:
        break;
    }
}

// The explicit flag and the parent are not compared, so properties differing only in those count
// as equal.
bool Property::equals(const Property* a, const Property* b)
{
    // A field link and a literal are never the same value, even when the
    // cell index equals the literal: sharing one for the other would apply
    // a constant where the script reads its field.
    if (a->getKind() != b->getKind() || a->memberOffset != b->memberOffset || a->getGadgetIdx() != b->getGadgetIdx() ||
        a->getKeyIdx() != b->getKeyIdx() || a->isFieldLinked() != b->isFieldLinked())
        return false;
    switch (a->getKind())
    {
    case PTYPE_NONE:
        return true;
    case PTYPE_BOOL:
        return (a->value != 0) == (b->value != 0);
    // Compared as numbers and not as bits: 0.0 and -0.0 match, while a NaN does not even match
    // itself.
    case PTYPE_FLOAT:
    {
        float x, y;
        std::memcpy(&x, &a->value, 4);
        std::memcpy(&y, &b->value, 4);
        return x == y;
    }
    default:
        return a->value == b->value;
    }
}

namespace
{
// New entries must keep strcmp order, where capitals sort before small letters, or the binary
// search below will miss names.
const MiscPropDesc theMiscProps[] = {
    {"box.x", PTYPE_FLOAT},           {"box.y", PTYPE_FLOAT},
    {"box.z", PTYPE_FLOAT},           {"buildStaticALBox", PTYPE_BOOL},
    {"childName", PTYPE_STRING},      {"cylinder.height", PTYPE_FLOAT},
    {"cylinder.radius", PTYPE_FLOAT}, {"desc", PTYPE_STRING},
    {"light", PTYPE_BOOL},            {"mesh", PTYPE_STRING},
    {"model", PTYPE_STRING},          {"models", PTYPE_STRING},
    {"multiplayerType", PTYPE_INT},   {"propertyStore", PTYPE_STRING},
    {"pva", PTYPE_STRING},            {"savegameStore", PTYPE_STRING},
    {"sphere.radius", PTYPE_FLOAT},   {"stat", PTYPE_INT},
    {"xml", PTYPE_BOOL},              {"xref", PTYPE_BOOL},
};
} // namespace

// Halves the range until the name is met. For "desc" among the 20 entries it tests indices 9, 4, 6
// and 7 and stops there; an unknown name empties the range and gives null.
const MiscPropDesc* findMiscProp(const char* name)
{
    int lo = 0, hi = int(sizeof theMiscProps / sizeof theMiscProps[0]) - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(name, theMiscProps[mid].name);
        if (c == 0)
            return &theMiscProps[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}
