// The demo disc's grooming level ("levels/grooming", started by folder): the
// builder's horse dressed from its bank, with a dirt layer over its coat, a
// hose beside it and the grooming screen over it. The horse's script offers
// brushing, feeding, stroking and washing in turn, one on each press of A.
#pragma once

class eDiscWriter;

void buildGroomingLevel(eDiscWriter& disc);
