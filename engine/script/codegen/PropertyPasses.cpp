/*
 * Completes, links and shares the properties of a script's states, in the order phase 3 calls the
 * passes. Completion sends a message to each gadget's type handler, whose hooks funnel into one
 * function that may add a default to the state being visited. Linking then points each property at
 * the nearest enclosing one with the same gadget and key, so the added defaults can serve as
 * parents. Sharing runs last because it starts from parentless properties and follows those links
 * downwards.
 */
#include "engine/script/codegen/PropertyPasses.h"

#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"

#include <cstring>

namespace
{
struct FindPropDownwards : StateAction
{
    State* start;
    int gadget, key;
    // Compared as well as key and gadget, so an inner property of another type does not count as
    // an override.
    PropertyType kind;
    bool found = false;
    void action(State* s) override
    {
        if (s == start || found)
            return;
        for (int i = 0; i < s->properties.length(); ++i)
        {
            const Property* p = s->properties[i];
            if (p->getKeyIdx() == key && p->getGadgetIdx() == gadget && p->getKind() == kind)
            {
                found = true;
                return;
            }
        }
    }
};

// One automatic property of a declared gadget: a default in the completed
// state where a message must carry it, or where an inner state overrides it
// and leaving that state must restore it.
void completeOne(PropertyCompleteEnumMsg& m, const char* name, int offset, PropertyType kind,
                 void (*setDefault)(Property&, const void*), const void* def)
{
    // Only looks the name up. If the pool lacks it, no property can carry it, so a default with a
    // nonzero offset has nothing to restore and the string is not added.
    int k = Script::findString(name);
    if (offset != 0 && k < 0)
        return;
    State* s = m.state;
    // A value the state already holds wins over the default. This also stops duplicates when the
    // same gadget index turns up again along the inherited chain.
    if (k >= 0)
        for (int i = 0; i < s->properties.length(); ++i)
            if (s->properties[i]->getGadgetIdx() == m.gadgetIndex && s->properties[i]->getKeyIdx() == k)
                return;
    FindPropDownwards find;
    find.start = s;
    find.gadget = m.gadgetIndex;
    find.key = k;
    find.kind = kind;
    if (k >= 0)
        s->traverse(find);
    // Offset 0 adds the default regardless. With offset 8, say, it is added only if a state below
    // sets the same gadget, key and kind.
    if (offset != 0 && !find.found)
        return;
    Property* p = new Property(short(Script::addString(name)));
    setDefault(*p, def);
    p->memberOffset = offset;
    p->setGadgetIdx(m.gadgetIndex);
    p->setExplicit(false);
    s->addProp(p);
}

struct PropertyCompleter : StateAction
{
    Script* script;
    StrPoolHelper* pool;
    void action(State* s) override
    {
        // Gadgets declared by inherited states count too, but their defaults go into s, not into
        // the state that declares them.
        for (State* c = s; c; c = c->getInherited())
            for (int i = 0; i < c->gadgets.length(); ++i)
            {
                const GadgetDesc& d = c->gadgets[i];
                if (!d.type || !d.type->handler)
                    continue;
                PropertyCompleteEnumMsg msg(d.index, s, script, pool);
                d.type->handler(nullptr, &msg);
            }
        // Rebuilds the list with room for exactly its final count, now that no handler will add to
        // it.
        eArray<eRef<Property>> tight(s->properties.length());
        for (int i = 0; i < s->properties.length(); ++i)
            tight.add(s->properties[i]);
        s->properties = std::move(tight);
    }
};

void recursiveLink(Script* script, State* s)
{
    for (int i = 0; i < s->properties.length(); ++i)
    {
        Property* p = s->properties[i];
        Property* parent = nullptr;
        // Walks outwards and stops at the nearest match. If the root, A and B inside A all set one
        // key, B links to A and A to the root.
        for (State* o = s->getOwner(script); o && !parent; o = o->getOwner(script))
            for (int j = 0; j < o->properties.length(); ++j)
                if (o->properties[j]->getGadgetIdx() == p->getGadgetIdx() &&
                    o->properties[j]->getKeyIdx() == p->getKeyIdx())
                {
                    parent = o->properties[j];
                    break;
                }
        p->setParent(parent);
    }
    for (int i = 0; i < s->children.length(); ++i)
        recursiveLink(script, s->children[i]);
}

struct PropertyOptimizer : StateAction
{
    void action(State* s) override
    {
        State* inh = s->getInherited();
        if (!inh)
            return;
        // Properties are paired by position, so entries beyond the shorter list have no
        // counterpart and stay as they are.
        int n = s->properties.length() < inh->properties.length() ? s->properties.length() : inh->properties.length();
        for (int i = 0; i < n; ++i)
            if (!s->properties[i]->getParent())
                recursiveCheckInstance(s->properties[i], nullptr, s, i);
    }

    void recursiveCheckInstance(Property* p, Property* newParent, State* s, int i)
    {
        // The caller must have checked that an inherited state exists and has a slot i.
        Property* q = s->getInherited()->properties[i];
        if (Property::equals(p, q))
        {
            eRef<Property> keepP(p); // p's sub-state children are redirected first
            for (int c = 0; c < s->children.length(); ++c)
                recursiveFindProperty(q, p, s->children[c]);
            s->properties[i] = q;
        }
        else
            p->setParent(newParent);
    }

    void recursiveFindProperty(Property* r, Property* o, State* c)
    {
        for (int i = 0; i < c->properties.length(); ++i)
        {
            Property* x = c->properties[i];
            if (x->getParent() != o)
                continue;
            State* inh = c->getInherited();
            if (inh && inh->properties.length() > i)
                recursiveCheckInstance(x, r, c, i);
            else
                x->setParent(r);
            // Deeper states link to x rather than to o, so the search ends here; if x is replaced
            // in turn, the nested call redirects them.
            return;
        }
        for (int d = 0; d < c->children.length(); ++d)
            recursiveFindProperty(r, o, c->children[d]);
    }
};
} // namespace

// Relies on the hook's parameters being called name, offset and def. The address of def is valid
// only during the call, so each setter must copy the value, reading it back as the hook's own
// parameter type.
#define E_COMPLETE(kindValue, setter)                                                                                  \
    completeOne(*this, name, offset, kindValue, setter, &def)

void PropertyCompleteEnumMsg::enumAutoBProp3(const char* name, int offset, bool def)
{
    E_COMPLETE(PTYPE_BOOL, [](Property& p, const void* v) { p.setBoolValue(*static_cast<const bool*>(v)); });
}

void PropertyCompleteEnumMsg::enumAutoFProp3(const char* name, int offset, float def)
{
    E_COMPLETE(PTYPE_FLOAT, [](Property& p, const void* v) { p.setFloatValue(*static_cast<const float*>(v)); });
}

void PropertyCompleteEnumMsg::enumAutoIProp3(const char* name, int offset, int def)
{
    E_COMPLETE(PTYPE_INT, [](Property& p, const void* v) { p.setIntValue(*static_cast<const int*>(v)); });
}

void PropertyCompleteEnumMsg::enumAutoCProp3(const char* name, int offset, unsigned int def)
{
    E_COMPLETE(PTYPE_COLOR,
               [](Property& p, const void* v) { p.setColorValue(*static_cast<const unsigned int*>(v)); });
}

void PropertyCompleteEnumMsg::enumAutoSProp3(const char* name, int offset, const char* def)
{
    // Here def is itself a pointer, so the setter receives a pointer to it. Null text is stored as
    // the empty string.
    E_COMPLETE(PTYPE_STRING, [](Property& p, const void* v) {
        const char* text = *static_cast<const char* const*>(v);
        p.setStringValue(Script::addString(text ? text : ""));
    });
}

void PropertyCompleteEnumMsg::enumAutoGProp3(const char* name, int offset, const eTypeInfo* def)
{
    // The declared class is ignored; the default is -1 whatever it is.
    E_COMPLETE(PTYPE_GADGET, [](Property& p, const void*) { p.setGadgetValue(-1); });
}

void PropertyCompleteEnumMsg::enumAutoNProp3(const char* name, int offset, const eTypeInfo* def)
{
    E_COMPLETE(PTYPE_NODE, [](Property& p, const void*) { p.setNodeValue(-1); });
}

void completeProperties(Script* script, StrPoolHelper* pool)
{
    PropertyCompleter c;
    c.script = script;
    c.pool = pool;
    script->traverse(c);
}

void linkProperties(Script* script)
{
    recursiveLink(script, script);
}

void optimizeProperties(Script* script)
{
    PropertyOptimizer o;
    script->traverse(o);
}
