// eCastShadowMapToTrees: a one-shot gadget that lays a painted shadow bitmap
// over the meshes under its actor (the trees of an orchard) as a second
// texture. The bitmap covers a vertical rectangle centred on the actor,
// width wide and height high, and is projected along the actor's local y
// axis by an eTexGenSwitcher that takes the actor's children. It reuses the
// grass scatter's colour texture (black texels filled with the average of
// the others) and its per-mesh conversion: meshes sharing a material or a
// geo set share the converted copy.
#pragma once

#include "game/tools/GrassScatter.h"

#include <map>
#include <vector>

class eGeoSet;

class eCastShadowMapToTrees : public eGrassScatter
{
    E_TYPE(eCastShadowMapToTrees)
    E_HANDLER(eCastShadowMapToTrees)
public:
    eCastShadowMapToTrees();

    void doWork() override;
    // The bitmap named by bitmapName; the texel size is not used.
    eRef<eBitmap> sampleToBitmap(float texelSize) override;
    // Nothing of the terrain is sampled here: the plain average and the
    // base colour as it is.
    eColor4ub generateTextureSample(float factor, eColor4ub base, ePoint4& vertexColour) override;
    void reconfigureMeshes(eGroup* group);

    eString bitmapName;

private:
    // Source to converted copy; the sources are held while the conversion
    // runs, so no address is reused by a later copy.
    struct Conversions
    {
        std::map<eMaterial*, eRef<eMaterial>> materials;
        std::map<eGeoSet*, eRef<eGeoSet>> geoSets;
        std::vector<eRef<eRefCounter>> sources;
    };
    void reconfigureMeshesR(eNode* node, Conversions& done);
};

extern unsigned int eCastShadowMapToTrees_ClassID;
