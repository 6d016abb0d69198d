// Property settings of gadgets and of the actor itself, checked against the
// members the classes declare.
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <cstring>
#include <memory>

namespace
{
// Turns written property settings into Property objects and stores them in the current state. Both
// createProp forms find the declared member, let factoryProp check the value and build the
// Property, stamp it with a gadget index and hand it to addProp. factoryProp splits by member
// type: bools, ints and floats go through createPropFromLiteralConstOrField, while gadgets, nodes
// and strings are handled in place. A refused value is reported there and comes back as null, and
// createProp then drops that setting.
const char* nameOf(const StxNode* n)
{
    return n && n->name ? n->name : "";
}

const char* typeName(int t)
{
    return t >= 0 && t < NUM_TYPES ? _TypeDescription[t] : "???";
}

bool isIdentifier(const StxNode* v)
{
    return v && (v->kind == K_IDENTIFIER || v->kind == K_VAR);
}

// Adds p to the current state, reporting a second setting of this
// compilation.
void addProp(State* st, Property* p, const char* gadgetName, StxNode* propName)
{
    if (st->addPropAndRetDup(p))
        propName->notify("prop '%s.%s' already defined.", gadgetName, nameOf(propName));
}
} // namespace

Property* Context::createPropFromLiteralConstOrField(int pt, Type t, unsigned literalMask, int nameIndex,
                                                     const char* gadgetName, StxNode* propName, StxNode* v,
                                                     ClassInfo* ci, int memberOffset)
{
    const char* pname = nameOf(propName);
    // Not counted yet: the caller takes it over, a refused setting deletes it.
    std::unique_ptr<Property> p(new Property(short(nameIndex)));
    p->memberOffset = memberOffset;
    StxNode* at = v ? v : propName;
    if (ci && isIdentifier(v))
    {
        const char* name = nameOf(v);
        // Bools skip the search for a class constant, so an identifier given to a bool property
        // can only name a field.
        Feature* c = t != T_BOOL ? ci->findConst(name) : nullptr;
        int k = findFieldUpwords(name);
        // Neither a constant nor a field hides the other: a name that finds both is refused, not
        // settled by precedence.
        if (c && k >= 0)
        {
            at->notify("symbol '%s' is ambiguous.", name);
            return nullptr;
        }
        if (c)
        {
            if (c->type != t)
            {
                at->notify("%s property '%s' requires -%s- const (got '%s').", typeName(t), pname, typeName(t),
                           typeName(c->type));
                return nullptr;
            }
            if (t == T_FLOAT)
            {
                // A float constant keeps its bit pattern in the integer value, so the bits are
                // copied. A numeric conversion would turn the pattern of 1.0, which is 1065353216,
                // into that large number.
                float f;
                int bits = int(c->value);
                std::memcpy(&f, &bits, sizeof f);
                p->setFloatValue(f);
            }
            else
                p->setIntValue(int(c->value));
        }
        else if (k >= 0)
        {
            const FieldDesc& f = script->fields[k];
            int ft = f.type ? f.type->_type : T_ERROR;
            // A field must have exactly the property's type. An int field is refused for a float
            // property, because only literals are converted here.
            if (ft != t)
            {
                at->notify("%s property '%s' requires -%s- field (got '%s').", typeName(t), pname, typeName(t),
                           typeName(ft));
                return nullptr;
            }
            // A property marked OFFSET_QUERIED can take a constant or a literal but cannot be
            // bound to a field.
            if (memberOffset == Property::OFFSET_QUERIED)
            {
                at->notify("field '%s' used with pollProp '%s' (please update code to autoProp).", name, pname);
                return nullptr;
            }
            // Records the field's first cell, not a value, since what the field holds is not known
            // while compiling.
            p->setField(PropertyType(pt), f.firstCell);
        }
        else
        {
            if (t == T_BOOL)
                at->notify("field '%s' not found.", name);
            else
                at->notify("field/const '%s' not found.", name);
            return nullptr;
        }
    }
    else if (!ci && isIdentifier(v))
    {
        // createProp passes a null ci for the actor's own settings, so their bool, int and float
        // values have to be literals.
        at->notify("'%s.%s': misc prop must be initialized with literal.", gadgetName, pname);
        return nullptr;
    }
    else if (v && v->kind == K_LITERAL && v->getType() >= 0 && v->getType() < 32 &&
             (literalMask & (1u << v->getType())) && (t != T_BOOL || v->value.i == 0 || v->value.i == 1))
    {
        // The literal's type is a bit position in literalMask, hence the bound of 32 before the
        // shift. An int literal that the mask lets through is widened for a float property, 2
        // becoming 2.0, and a bool accepts only 0 or 1.
        if (t == T_FLOAT)
            p->setFloatValue(v->getType() == T_FLOAT ? v->value.f : float(v->value.i));
        else if (t == T_INT)
            p->setIntValue(v->value.i);
        else
            p->setBoolValue(v->value.i != 0);
    }
    else
    {
        at->notify("prop '%s.%s' requires -%s- value.", gadgetName, pname,
                   t == T_FLOAT ? "float- or -int" : t == T_INT ? "int" : "bool");
        return nullptr;
    }
    return p.release();
}

Property* Context::factoryProp(Feature* f, ClassInfo* ci, const char* gadgetName, StxNode* propName, StxNode* v)
{
    const char* pname = nameOf(propName);
    int nameIndex = Script::addString(eString(pname));
    std::unique_ptr<Property> p;
    switch (f->type)
    {
    case T_BOOL:
        // The three numeric cases return directly because the helper stores the member offset
        // itself; the cases that build p here get theirs after the switch.
        return createPropFromLiteralConstOrField(PTYPE_BOOL, T_BOOL, 61, nameIndex, gadgetName, propName, v, ci,
                                                 int(f->value));
    case T_INT:
        return createPropFromLiteralConstOrField(PTYPE_INT, T_INT, 57, nameIndex, gadgetName, propName, v, ci,
                                                 int(f->value));
    case T_FLOAT:
        return createPropFromLiteralConstOrField(PTYPE_FLOAT, T_FLOAT, 121, nameIndex, gadgetName, propName, v, ci,
                                                 int(f->value));
    case T_GADGET:
    case T_NODE:
    {
        bool gadget = f->type == T_GADGET;
        const char* what = gadget ? "gadget" : "node";
        StxNode* at = v ? v : propName;
        if (!isIdentifier(v))
        {
            at->notify(gadget ? "prop '%s.%s' requires -gadget- value." : "prop '%s.%s' requires -node- value.",
                       gadgetName, pname);
            return nullptr;
        }
        // The lookup returns the innermost instance of any kind, so a field in an inner scope
        // hides a gadget further out, and the kind test below then refuses the name.
        InstanceInfo* inst = findGadgetUpwords(v);
        const char* name = nameOf(v);
        if (!inst)
        {
            at->notify(gadget ? "gadget '%s' not found." : "node '%s' not found.", name);
            return nullptr;
        }
        // Instances of the global scope have kinds of their own, FK_GLOBAL_GADGET and
        // FK_GLOBAL_NODE, and fail this test. The Property would keep only their index, which
        // counts static pool slots and not the actor's gadgets or nodes.
        if (inst->kind != (gadget ? FK_GADGET : FK_NODE))
        {
            at->notify("'%s' is not a %s (got '%s').", name, what, _FeatureDesciption[inst->kind]);
            return nullptr;
        }
        const eTypeInfo* have = inst->type ? inst->type->_typeInfo : nullptr;
        // A member without typeInfo accepts any class. Otherwise the instance's class must be
        // known and be a specialization of the one the member declares.
        if (f->typeInfo && !(have && have->isSpecializationOf(f->typeInfo)))
        {
            at->notify("%s '%s' found, but is not of type '%s' (got '%s').", what, name, f->typeInfo->name,
                       have ? have->name : "???");
            return nullptr;
        }
        p.reset(new Property(short(nameIndex)));
        if (gadget)
            p->setGadgetValue(inst->index);
        else
            p->setNodeValue(inst->index);
        break;
    }
    case T_STR:
    {
        StxNode* at = v ? v : propName;
        p.reset(new Property(short(nameIndex)));
        if (isIdentifier(v))
        {
            const char* name = nameOf(v);
            int k = findFieldUpwords(name);
            if (k < 0)
            {
                at->notify("field '%s' not found.", name);
                return nullptr;
            }
            const FieldDesc& fd = script->fields[k];
            int ft = fd.type ? fd.type->_type : T_ERROR;
            if (ft != T_STR)
            {
                at->notify("%s property '%s' requires -%s- field (got '%s').", "str", pname, "str", typeName(ft));
                return nullptr;
            }
            if (f->value == Property::OFFSET_QUERIED)
            {
                at->notify("field '%s' used with pollProp '%s' (please update code to autoProp).", name, pname);
                return nullptr;
            }
            p->setField(PTYPE_STRING, fd.firstCell);
        }
        else if (v && v->kind == K_LITERAL && v->getType() == T_STR)
            p->setStringValue(Script::addString(eString(v->value.s ? v->value.s : "")));
        else
        {
            at->notify("prop '%s.%s' requires -string- value.", gadgetName, pname);
            return nullptr;
        }
        break;
    }
    default:
        return nullptr;
    }
    p->memberOffset = int(f->value);
    return p.release();
}

void Context::createProp(StxNode* propDecl, InstanceInfo* inst)
{
    // The type has to be resolved before findProp searches it and _classInfo is read.
    resolveDependent(inst->type);
    Feature* f = inst->findProp(nullptr, propDecl->B);
    if (!f)
    {
        propDecl->notify("unknown prop '%s.%s'.", inst->name.c_str(), nameOf(propDecl->B));
        inst->searchNameAndDumpProp(nullptr);
        return;
    }
    Property* p = factoryProp(f, inst->type->_classInfo, inst->name.c_str(), propDecl->B, propDecl->C);
    if (!p)
        return;
    p->setGadgetIdx(inst->index);
    addProp(currentState, p, inst->name.c_str(), propDecl->B);
}

void Context::createProp(StxNode* propDecl, StxNode* gadgetName)
{
    const char* gname = nameOf(gadgetName);
    const char* pname = nameOf(propDecl->B);
    if (std::strcmp(gname, "misc") == 0)
    {
        const MiscPropDesc* d = findMiscProp(pname);
        if (!d)
        {
            propDecl->notify("unknown prop '%s.%s'.", gname, pname);
            return;
        }
        // The actor's own properties are queried, not written to members.
        Feature f{};
        // A temporary Feature lets the actor's settings share factoryProp. It may live on the
        // stack because factoryProp reads it during the call and keeps no pointer to it.
        f.kind = FK_PROP;
        // Kinds other than bool, float and string are checked as ints.
        f.type = short(d->type == PTYPE_BOOL     ? T_BOOL
                       : d->type == PTYPE_FLOAT  ? T_FLOAT
                       : d->type == PTYPE_STRING ? T_STR
                                                 : T_INT);
        f.value = Property::OFFSET_UNSET;
        Property* p = factoryProp(&f, nullptr, gname, propDecl->B, propDecl->C);
        if (!p)
            return;
        p->setGadgetIdx(Property::MISC_GADGET);
        addProp(currentState, p, gname, propDecl->B);
        return;
    }
    bool matched = false;
    // The walk does not stop at the first hit. Gadgets may share a name, and a Property holds a
    // single gadget index, so each match needs its own: two gadgets named "door" in slots 2 and 5
    // get two Property objects.
    for (int i = scopes.length() - 1; i >= 0; --i)
        for (InstanceInfo* inst : scopes[i]->instances)
        {
            if (inst->kind != FK_GADGET || !(inst->name == gname))
                continue;
            resolveDependent(inst->type);
            Feature* f = inst->findProp(gadgetName, propDecl->B);
            if (!f)
                continue;
            // Set before the value is checked, so that a refused value is not reported a second
            // time as an unknown property.
            matched = true;
            Property* p = factoryProp(f, inst->type->_classInfo, gname, propDecl->B, propDecl->C);
            if (!p)
                continue;
            p->setGadgetIdx(inst->index);
            addProp(currentState, p, gname, propDecl->B);
        }
    if (matched)
        return;
    propDecl->notify("unknown prop '%s.%s'.", gname, pname);
    for (int i = scopes.length() - 1; i >= 0; --i)
        for (InstanceInfo* inst : scopes[i]->instances)
            if (inst->kind == FK_GADGET)
                inst->searchNameAndDumpProp(gadgetName);
}
