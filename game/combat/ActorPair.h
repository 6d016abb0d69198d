// isActorPair: two characters that fight on one side and never target or
// damage each other. The relation is a fixed list of three pairs of script
// class names; the first pair one of whose names the first actor is (its
// script is or extends it) decides, and the answer is whether the second
// actor is of the other name. Two actors of one class are no pair.
#pragma once

class Actor;

bool isActorPair(Actor* a, Actor* b);
