// The level "eggs": eggs, water and glove bullets and their targets on the
// riding slope.
#pragma once

class eDiscWriter;

void buildEggsLevel(eDiscWriter& disc);
