/*
 * Finds an object's published members by name and connects outputs to inputs. Lookups climb from
 * the object's own type record through its parents and return pointers into the type tables, which
 * the caller does not own. An input found this way can go to addEvent; fire later hands each
 * link's target and input to theNgEventSys. g_propTypesDescs is indexed by ePropType, so its rows
 * must keep that enum's order.
 */
#include "engine/core/Property.h"

#include "engine/core/NgEventSys.h"
#include "engine/core/Object.h"

// clang-format off
const ePropTypeDesc g_propTypesDescs[PT_NUM_TYPES] = {
    {"void", 0},
    {"bool", 1},
    {"int", 4},
    {"quat", 16},
    {"float", 4},
    {"float2", 8},
    {"float3", 12},
    {"float4", 16},
    {"string", int(sizeof(eString))},
    {"objectRef", int(sizeof(void*))},
    {"enum", 4},
    {"weakPtr", int(sizeof(void*))},
    {"rgb_alpha_4ub", 0},
    {"rgb_alpha_4f", 0},
    {"rgb_3ub", 0},
    {"color3f", 12},
    {"alpha_ub", 0},
    {"alpha_f", 0},
    {"interval", 0},
    {"count", 0},
    {"time", 0},
    {"box", 0},
    {"bitmap", 0},
    {"model", 0},
    {"sound", 0},
};
// clang-format on

eString propTypeName(int type)
{
    // 0x22 splits into base 2 and the array flag, giving "int[]"; bases 25 to 31 have no row.
    int base = propBaseType(type);
    eString name = base < PT_NUM_TYPES ? g_propTypesDescs[base].name : "?";
    if (propIsArray(type))
        name += "[]";
    return name;
}

eString ePropDesc::getDisplayName() const
{
    if (name.startsWith("_"))
        return name.mid(1, name.length() - 1);
    return name;
}

// For inputs only, as field() and output() leave method null. The target must be of the class that
// declared the handler, because input() cast its type away.
void ePropDesc::invoke(eObject* target) const
{
    (target->*method)();
}

const ePropDesc* ePropDesc::getPropDescByName(const eObject* obj, const char* name, ePropKind kind, ePropType type)
{
    for (const eTypeInfo* t = obj->getType(); t; t = t->parent)
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            // A row with the right name but another kind or type does not end the search, so a
            // parent's row can still match.
            if (d.kind == kind && d.type == type && d.name == name)
                return &d;
        }
    return nullptr;
}

const ePropDesc* ePropDesc::getOutputByName(const eObject* obj, const char* name, ePropType type)
{
    return getPropDescByName(obj, name, PROP_OUTPUT, type);
}

const ePropDesc* ePropDesc::getInputByName(const eObject* obj, const char* name, ePropType type)
{
    return getPropDescByName(obj, name, PROP_INPUT, type);
}

const ePropDesc* ePropDesc::getFieldByName(const eObject* obj, const char* name)
{
    for (const eTypeInfo* t = obj->getType(); t; t = t->parent)
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            if (d.kind == PROP_FIELD && d.name == name)
                return &d;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------
// eNgOutput

eNgOutput::~eNgOutput()
{
    while (links)
    {
        // Read before the delete frees the node.
        eNgLink* next = links->next;
        delete links;
        links = next;
    }
}

eNgLink* eNgOutput::addEvent(eRefCounter* target, const ePropDesc* input)
{
    eNgLink* link = new eNgLink{target, input, nullptr};
    // Points at the pointer to fill, so an empty list needs no special case. A repeated connection
    // is kept and posts twice.
    eNgLink** tail = &links;
    while (*tail)
        tail = &(*tail)->next;
    *tail = link;
    return link;
}

void eNgOutput::fire()
{
    firing = true;
    for (eNgLink* l = links; l; l = l->next)
        theNgEventSys.addPendingEvent(nullptr, l->target, l->input, 0.0f, nullptr);
    firing = false;
}
