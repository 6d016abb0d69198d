// Mesh dumps: a triangle mesh's whole content as text, for debugging: its
// description, its primitive layout, every vertex with all its attributes,
// and the strip table. eTriMesh::dumpContentToLog sends it to the console.
//
// A vertex line of a mesh with positions and one coordinate set:
//   #007:  Pt=[     1.000,     0.500,    -2.250]  Tex1=[  0.125,  1.000]
#pragma once

#include <iosfwd>

class ePoint2;
class ePoint3;
class eTriMesh;
struct eRGBAColor;

// label, then "[%10.3f,%10.3f,%10.3f]".
void dumpPoint3(std::ostream& os, const char* label, const ePoint3& p);
// label, then "[%7.3f,%7.3f]".
void dumpFloat2(std::ostream& os, const char* label, const ePoint2& p);
// label, then the four channels over 255 as "[%7.3f,%7.3f,%7.3f,%7.3f]".
void dumpColor(std::ostream& os, const char* label, const eRGBAColor& c);
void dumpTriMesh(std::ostream& os, eTriMesh* mesh);
