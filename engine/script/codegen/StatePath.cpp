/*
 * Resolves a state path by trying it at the starting state and then at each owner in turn. Every
 * path node selects a child by name, or a state the search has climbed out of, and stepSibling
 * then applies the node's sibling offset. Failures are reported on the first path node.
 */
#include "engine/script/codegen/StatePath.h"

#include "engine/compiler/StxNode.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

namespace
{
// Moves s by step places among its owner's sub-states, wrapping at the ends.
State* stepSibling(State* s, int step, Script* script)
{
    State* o = s->getOwner(script);
    if (!step || !o || o->children.isEmpty())
        return s;
    int n = o->children.length();
    int k = 0;
    while (k < n && o->children[k].get() != s)
        ++k;
    if (k == n)
        return s;
    // Widen before adding so that a huge step cannot overflow.
    long long pos = ((static_cast<long long>(k) + step) % n + n) % n;
    // The remainder keeps the sign of its dividend, so n is added before the second one. With n =
    // 3, k = 0 and step = -1 this gives (-1 + 3) % 3 = 2, the last child.
    return o->children[int(pos)].get();
}

eString joinNames(const StxNode* path)
{
    eString s;
    for (const StxNode* e = path; e; e = e->next)
    {
        if (e != path)
            s += "::";
        s += e->name ? e->name : "";
    }
    return s;
}
} // namespace

State* findStateByCatenatedNames(State*& outer, State* from, StxNode* path, Script* script)
{
    State* leftBehind[MAX_STATE_PATH_LEVELS];
    int i = 0;
    State* start = from;
    while (start)
    {
        outer = start;
        State* s = start;
        bool prefix = true;
        int j = 0;
        for (StxNode* e = path; e && s; e = e->next, ++j)
        {
            if (from->isInnerStateOf(s, script))
                outer = s;
            const char* name = e->name ? e->name : "";
            // leftBehind runs from the innermost state outwards, so node j matches index i - 1 -
            // j. From B inside A inside the root, path A::B at the root has i = 2: A is found at
            // index 1, B at index 0.
            if (prefix && j < i && leftBehind[i - 1 - j]->name == name)
                s = leftBehind[i - 1 - j];
            else
            {
                prefix = false;
                s = s->getChild(eString(name));
            }
            if (s)
                s = stepSibling(s, e->value.i, script);
        }
        if (s)
            return s;
        // Tested before the write below, which keeps i inside the array.
        if (i >= MAX_STATE_PATH_LEVELS)
        {
            path->notify("actor too deep.");
            return nullptr;
        }
        leftBehind[i++] = start;
        start = start->getOwner(script);
    }
    path->notify("state '%s' cannot be found.", joinNames(path).c_str());
    return nullptr;
}
