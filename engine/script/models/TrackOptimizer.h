// The track optimiser: a load-time pass over groups of actors that share one
// script. It checks that the actors of a group carry the same tracks, renames
// the tracks no state of the script plays, empties their controllers, removes
// meshes nothing shows and replaces multi-track controllers that do not vary
// over the played tracks by a constant or by their one controller.
//
// Nothing in the game registers groups, so the level loader's pass reports
// zeros; a registered group goes through the whole thinning.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

class Actor;
class eNode;
class eSRP;

class trackOptimizer
{
public:
    struct Entry
    {
        eString name;
        eArray<Actor*> actors; // the first is the reference
        int ctrlsEmptied = 0, nodesRemoved = 0, tracksRemoved = 0, ctrlsUnplugged = 0;

        void process(eString removedName);
    };

    // Processes and releases every registered group; prints the report line.
    static void processAllActors();
    // Takes ownership of the entry.
    static void addEntry(Entry* e) { theEntries.add(e); }

    static bool equals(const eSRP& a, const eSRP& b);

    // The four totals: controllers emptied, nodes removed, tracks removed,
    // controllers unplugged.
    static int theStats[4];
    static eArray<Entry*> theEntries;

    // What a group's actors are thinned by: the tracks some state of the
    // actor's script plays (track 0 always counts), the meshes its animation
    // gadget (the actor's first) shows, and the nodes its script's node
    // properties refer to.
    static bool isTrackPlayed(Actor* actor, int track);
    static bool isTriMeshActive(Actor* actor, eNode* mesh);
    static bool isNodeValue(Actor* actor, eNode* node);
};
