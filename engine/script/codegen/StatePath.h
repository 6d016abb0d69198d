// State paths: a chain of state names joined by "::", each optionally moved
// to a following or preceding sibling by succ_of / pred_of, resolved relative
// to the state where the path is written.
#pragma once

class State;
class Script;
class StxNode;

// The deepest nesting a path is looked up through.
constexpr int MAX_STATE_PATH_LEVELS = 12;

// The state path names as seen from `from`: tried among from's sub-states,
// then its owner's, and so on up to the root; the first level where the
// whole path resolves wins. While walking back along from's own ancestry the
// path follows the very states that enclose `from`, so equal names on other
// branches do not capture it. Reports at the path's first node and answers
// null when nothing fits. outer receives the last state on the way that is
// `from` or encloses it.
State* findStateByCatenatedNames(State*& outer, State* from, StxNode* path, Script* script);
