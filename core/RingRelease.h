// Releasing a loaded graph that may hold rings of counted references.
//
// Archives bring their graphs back with every cycle they were saved with, and
// a ring of counted references (an object that holds itself, two groups that
// hold each other) keeps itself alive after its last outside holder lets go.
// eReleaseGraph releases the caller's reference to a root and then frees what
// is left that nothing outside the graph holds.
#pragma once

class eRefCounter;

// Drops one reference to root, then frees every object of root's graph that
// only counted links from other such objects keep alive. The graph is seen
// the way an archive save sees it: its counted links are its eRef members and
// arrays of them. Links of other kinds are never cut, so an object that any
// of them (or anything outside the graph) holds stays alive with everything
// it reaches. Returns the number of objects found in rings and freed.
int eReleaseGraph(eRefCounter* root);
