// Writers of triangle-mesh records for tests and tools (the demo disc).
//
// Geo sets are only ever loaded by the engine: their own serialize stops the
// program when asked to save. These writers put the records into an archive
// being saved exactly as the loader reads them, in the archive's version:
// the float forms of points, normals and colours, the texture-coordinate
// sets with their modes, the bind-pose and assign forms, tangents, binormals
// and the packed vertex data. Shared arrays and geo sets are written once and
// referred back to afterwards.
#pragma once

class eArchive;
class e3fXArray;
class eGeoSet;
class eTriMesh;

struct eGeoSetRecordOptions
{
    // Written where archives before version 158 describe a modifier (1 is
    // the null the loader wants).
    int modifierTag = 1;
    // Written as the texture-coordinate set count when 0 or more.
    int texCoordCountOverride = -1;
};

// One reference record of a geo set (null, back-reference or the whole
// record).
void writeGeoSetRecord(eArchive& ar, eGeoSet* g, const eGeoSetRecordOptions& options = {});
// One reference record of a mesh: its geometry part through the engine's
// own serialize, then the geo set through writeGeoSetRecord.
void writeTriMeshRecord(eArchive& ar, eTriMesh* m, const eGeoSetRecordOptions& options = {});
// One reference record of a point array in the float form that
// serialize3fXArray reads (morph targets write theirs through it).
void writePointArrayRecord(eArchive& ar, e3fXArray* a);
