// The level "party": two riders of a split-screen party game
// with their power-up managers, item boxes, a coin and stick aiming.
#pragma once

class eDiscWriter;

void buildPartyLevel(eDiscWriter& disc);
