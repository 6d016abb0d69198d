/*
 * Fills the shift tables of states and carries those of a template over to its copy.
 * linkTemplateShifts builds a map from template state indices to copy indices, then a recursive
 * pass walks both trees side by side and translates the entries. The states must already be
 * numbered, since the map is made from their indices.
 */
#include "engine/script/classes/ShiftLink.h"

#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

// Entries are named by position, so a match is reused and a new one goes at the end, leaving
// earlier positions unchanged.
int addShiftTarget(State* s, int target, int ancestor)
{
    for (int i = 0; i < s->shiftTargets.length(); ++i)
        if (s->shiftTargets[i].target == target && s->shiftTargets[i].using_ == ancestor)
            return i;
    return s->shiftTargets.add(ShiftTarget{(unsigned short)target, (unsigned short)ancestor});
}

State* findCommonParent(Script* script, State* a, State* b)
{
    for (State* x = a; x; x = x->getOwner(script))
        if (b->isInnerStateOf(x, script))
            return x;
    return nullptr;
}

void createStateRemapR(eArray<short>& remap, State& tmpl, int& next)
{
    // With next at 10, child A gets 10, its sub-state A1 gets 11 and the following child B gets
    // 12.
    for (int i = 0; i < tmpl.children.length(); ++i)
    {
        State* c = tmpl.children[i];
        if (c->index >= 0 && c->index < remap.length())
            remap[c->index] = short(next);
        ++next;
        createStateRemapR(remap, *c, next);
    }
}

void copyAndRemapShiftTargetsR(Script* script, State& copy, State& tmpl, const eArray<short>& remap)
{
    for (int k = copy.shiftTargets.length(); k < tmpl.shiftTargets.length(); ++k)
    {
        int t = tmpl.shiftTargets[k].target;
        int mapped = (t < remap.length() && remap[t] >= 0) ? remap[t] : t;
        State* target = script->getState(mapped);
        if (!target)
            continue;
        State* common = findCommonParent(script, &copy, target);
        // A target that encloses the copy is its own common ancestor; taking its owner instead
        // makes the shift leave and re-enter the target.
        if (common == target)
            common = target->getOwner(script);
        copy.shiftTargets.add(
            ShiftTarget{(unsigned short)mapped, (unsigned short)(common ? common->index : 0)});
    }
    // The copy has the template's shape; a mismatch stops at the shorter.
    for (int i = 0; i < copy.children.length() && i < tmpl.children.length(); ++i)
        copyAndRemapShiftTargetsR(script, *copy.children[i], *tmpl.children[i], remap);
}

void linkTemplateShifts(Script* script, State* owner, State* copy, State* tmpl)
{
    if (!tmpl || tmpl == script)
        return;
    eArray<short> remap;
    for (int i = 0; i < script->states.length(); ++i)
        remap.add(short(-1));
    if (State* to = tmpl->getOwner(script))
        remap[to->index] = owner->index;
    remap[tmpl->index] = copy->index;
    if (tmpl->children.length() > 0 && copy->children.length() > 0)
    {
        // Relies on the copy's sub-states being numbered without gaps in the same pre-order.
        int next = copy->children[0]->index;
        createStateRemapR(remap, *tmpl, next);
    }
    copyAndRemapShiftTargetsR(script, *copy, *tmpl, remap);
}
