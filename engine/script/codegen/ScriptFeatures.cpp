/*
 * Builds the list of features a compiled script offers to other scripts. The list starts as the
 * features of Actor, copied from a cached extraction where possible. ExtractScriptAction then
 * walks the script's states, appending the messages their gadgets listen to and merging each
 * handler into one message feature per name. The finished list is sorted and passes to the caller.
 * installScriptFeatures makes all this reachable through theExtTypeHooks.
 */
#include "engine/script/codegen/ScriptFeatures.h"

#include "engine/compiler/ExtType.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/When.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
const char* messageName(const When* w)
{
    // The pointer leads into the string pool, so it must not be kept; appendFeature duplicates the
    // text.
    return w->message >= 0 && w->message < Script::_stringPool.length() ? Script::_stringPool[w->message].c_str()
                                                                         : "";
}

// The features every script has from Actor, extracted once for the program
// (kept with the extractor that made them): the native enumeration gives the
// same list every time, and a level compiles tens of scripts.
struct ActorFeatures
{
    // Remembered so that replacing the hook makes the next call extract afresh.
    ClassInfo* (*extractor)(const eTypeInfo*) = nullptr;
    std::unique_ptr<ClassInfo> list;
};

ClassInfo* copyOf(const ClassInfo& from)
{
    std::unique_ptr<ClassInfo> to(new ClassInfo(from.typeInfo));
    // Room for the script's own messages too, so the list is not moved as
    // they are added.
    to->copyFeaturesOf(from, 16);
    return to.release();
}

// Whether a copy of list stands for it: a message's accepted actor classes
// are owned by their feature and are not copied.
bool copyable(const ClassInfo& list)
{
    // A single message feature with a sender list is enough to rule out copying.
    for (const Feature& f : list.features)
        if (f.kind == FK_MSG && f.actorClasses())
            return false;
    return true;
}

ClassInfo* actorFeatures()
{
    ClassInfo* (*extract)(const eTypeInfo*) = theExtTypeHooks.extractFeatures;
    if (!extract)
        return nullptr;
    static ActorFeatures kept;
    if (kept.extractor != extract || !kept.list)
    {
        ClassInfo* list = extract(&Actor::_TypeInfo);
        // A list that cannot be copied goes straight to the caller and is not kept, so the next
        // call extracts again.
        if (!list || !copyable(*list))
            return list;
        kept.extractor = extract;
        kept.list.reset(list);
    }
    // Callers append to their list and own it, so they get a copy and the kept one stays as
    // extracted.
    return copyOf(*kept.list);
}

ClassInfo* scriptFeaturesHook(eRefCounter* script)
{
    return script && script->instanceOf(&Script::_TypeInfo) ? extractScriptFeatures(static_cast<Script*>(script))
                                                            : nullptr;
}
} // namespace

void installScriptFeatures()
{
    theExtTypeHooks.extractScriptFeatures = scriptFeaturesHook;
}

ClassInfo* extractScriptFeatures(Script* script)
{
    ClassInfo* list = actorFeatures();
    if (!list)
        list = new ClassInfo(&Actor::_TypeInfo);
    ExtractScriptAction action(script, list);
    script->traverse(action);
    // Sorting waits until the walk is over; findFeature scans linearly and does not need order.
    list->resort();
    return list;
}

void EnumListenersEnumMsg::enumListener3(const char* n, int (*)(eObject*, eMsg*), const eTypeInfo* cls)
{
    action->appendFeature(FK_MSG, T_VOID, cls, n);
}

Feature* ExtractScriptAction::appendFeature(FeatureKind kind, int type, const eTypeInfo* cls, const char* n)
{
    Feature f{};
    f.kind = kind;
    f.type = short(type);
    f.name = strdup(n ? n : "");
    f.typeInfo = cls;
    f.setActorClasses(nullptr);
    features->features.add(f);
    // Points into the array, so use it before the next append, which may move the elements.
    return &features->features[features->features.length() - 1];
}

Feature* ExtractScriptAction::findFeature(FeatureKind kind, int type, const eTypeInfo* cls, const char* n)
{
    for (Feature& f : features->features)
        if (f.kind == kind && f.type == type && f.typeInfo == cls && std::strcmp(f.name, n) == 0)
            return &f;
    return nullptr;
}

eString ExtractScriptAction::getActorClassOfWhen(When* w)
{
    if (w->instanceOf(&WhenMe::_TypeInfo))
        return eString(".");
    if (w->instanceOf(&WhenActorClass::_TypeInfo))
        return w->sender >= 0 && w->sender < Script::_stringPool.length() ? Script::_stringPool[w->sender]
                                                                          : eString();
    return eString();
}

void ExtractScriptAction::enumListenersOf(State* state)
{
    for (const GadgetDesc& d : state->gadgets)
        if (d.type && d.type->handler)
        {
            EnumListenersEnumMsg msg(this);
            // There is no gadget object here: the type's handler is called with null and reports
            // its listeners through enumListener3.
            d.type->handler(nullptr, &msg);
        }
}

void ExtractScriptAction::enumListenersFromGadgetsR(State* state)
{
    if (!state)
        return;
    // The recursion comes first, so the most distant ancestor's gadgets are listed before those of
    // nearer states.
    enumListenersFromGadgetsR(state->getInherited());
    enumListenersOf(state);
}

void ExtractScriptAction::action(State* state)
{
    enumListenersFromGadgetsR(state->getInherited());
    enumListenersOf(state);
    for (When* w : state->whens)
    {
        if (w->instanceOf(&WhenGadget::_TypeInfo))
            continue;
        const char* n = messageName(w);
        bool anySender = w->instanceOf(&WhenWorld::_TypeInfo);
        // The search also covers the copied Actor features. A match without a sender list already
        // accepts any sender and stays as it is.
        Feature* f = findFeature(FK_MSG, T_VOID, nullptr, n);
        if (!f)
        {
            f = appendFeature(FK_MSG, T_VOID, nullptr, n);
            if (!anySender)
            {
                f->setActorClasses(new eArray<eString>());
                // A handler for "." followed by one for class Foo gives {".", "Foo"}. A WhenWorld
                // handler then deletes the list, and later handlers cannot narrow the message
                // again.
                f->actorClasses()->add(getActorClassOfWhen(w));
            }
        }
        else if (f->actorClasses())
        {
            if (anySender)
            {
                delete f->actorClasses();
                f->setActorClasses(nullptr);
            }
            else
                f->actorClasses()->add(getActorClassOfWhen(w));
        }
    }
}
