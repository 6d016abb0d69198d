// The level "cannon": a hero that carries eggs from a pool and throws them
// at target boxes (with the power arrow and the sight), picks targets with
// the pointer in cannon mode, aims its arm, and a fountain that sprays
// energy items; and the power arrow's pointer model ("objects/pointer").
#pragma once

class eDiscWriter;

void buildCannonLevel(eDiscWriter& disc);
