// The level "throwing2": a farmhand throws a sack at a basket, a goose
// factory throws eggs, and the horse's shoe breaks clay pots.
#pragma once

class eDiscWriter;

void buildThrowing2Level(eDiscWriter& disc);
