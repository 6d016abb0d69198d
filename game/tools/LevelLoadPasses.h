// The one-shot passes that adapt a freshly loaded level to the console
// before it runs. Proxies are dropped, kept or swapped for their low-detail
// archives as the disc's action files say; instances get the visibility
// cells their spheres touch; water materials blend; meshes that only collide
// lose their textures and are not drawn; meshes without a material get a
// plain one in their colour. The level loader of the game shell calls them at
// fixed points of a load through its boundary, which registerToolsServices()
// installs. Also here: the asset folder of a level path.
//
// The action files come from the disc and are read as untrusted text: any
// line the reader can hold is either a command or a fatal report naming the
// file and line; a missing file reads as empty.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

class eNode;

// One line of an action file: what happens to a proxy whose standardised
// target matches pattern (wildcards, any letter case).
struct eConvertLn
{
    enum Kind
    {
        KILL = 0, // detached from its parent, counted
        LOW = 1,  // the target gets ".low" appended
        SKIP = 2  // left as it is
    };
    int kind;
    eString pattern;
};

// The commands of the file (read from the disc), appended in file order.
void appendConvertOpsFromFile(eArray<eConvertLn>& ops, const char* fileName);
// The same over text already in memory; name is used in messages only.
void appendConvertOpsFromText(eArray<eConvertLn>& ops, const char* name, const char* text, unsigned int size);

// The proxy conversion over the tree with the given lines; returns the number
// killed and fills seen with the distinct targets met, in the order met.
int convertProxies(eNode* scene, const eArray<eConvertLn>& ops, eArray<eString>& seen);
// The pass as the level loader runs it: the lines of the platform's action
// files, then the conversion and its report. Nothing without a line.
void convertProxiesToSpecificPlatform(eNode* scene);

// The current scene's instances take the visibility cells their spheres
// touch (an actor's direct children stand for the actor).
void buildVis3_computeVisMasksForInstances();
// Water materials blend (with a warning when they have fewer than 2 maps).
void attachWaterModifiers(eNode* scene);
// Meshes that only collide: no maps, no draw pass, pass kept from then on.
void applyGrayMaterialToCollisionOnlyMeshes(eNode* scene);
// Every mesh of the subtree without a material gets a plain 4 x 4 texture
// in its colour word's colour.
void convertNoMaterialToDiffuseTexture(eNode* root);

// The folder of the asset a path lies in ("levels\\town\\_animations\\x.ani"
// gives "levels\\town"); empty for a path under no asset root.
eString generateAssetName(const eString& path);
