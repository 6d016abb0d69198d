// The writers' meshes (the demo builder, tests): a triangle mesh that writes
// its geo set through the mesh record writer (geo sets are never saved by the engine itself); its
// records are eTriMesh's.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/Box.h"
#include "engine/scene/MeshRecordWriter.h"
#include "engine/scene/TriMesh.h"

class eGroup;
class eMaterial;

class eRecordedMesh : public eTriMesh
{
public:
    eRecordedMesh(const char* name, eGroup* parent, eMaterial* m) : eTriMesh(eString(name), parent, m, eBox3()) {}

    void serialize(eArchive& ar) override
    {
        eGeometry::serialize(ar);
        int count = 1;
        ar << count;
        writeGeoSetRecord(ar, geoSet);
        if (ar.getVersion() >= 158)
            ar << modifier;
    }
};
