// The demo disc's cross-country course ("levels/crosscountry", "c1" in the
// level list, the first event's cross-country of the career): rolling
// ground, up over a hill and down through a dip, with six fences of four
// kinds along the course spline - a log, a hedge, a stone wall, rails over a
// ditch, then a log and a hedge again - each an obstacle actor with two posts
// and the bars "+belka01" and "+belka02" as on the show-jumping course, and
// red and white flags either side of it (red on the rider's right). Past
// the last fence the finish: two posts under a chequered banner. White
// posts mark the course's sides; the ground runs on well beyond them and
// behind the start, so that a horse that leaves the course is still on the
// ground when it is put back. A computer rider canters beside the course
// through checkpoints "crosscountrycp1" to "crosscountrycp6". The riding
// horse starts behind the first fence, seen from a camera beside it.
#pragma once

class eDiscWriter;

// Writes the level's scene, the fences' scripts, the settings and the hero's
// and rival's scripts; the horse's files are the riding level's and the
// bars' script the show-jumping course's.
void buildCrossCountryLevel(eDiscWriter& disc);
