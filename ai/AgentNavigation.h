// The walkable ground that the riding game's autonomous agents ask about,
// installed into their manager's hooks at start-up.
#pragma once

// Installs the clamping and reachability queries over the level's
// navigation source meshes (see AgentNavigation.cpp).
void installAgentNavigation();
