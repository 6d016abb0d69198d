// The texture reload pass. Levels and models archive a named bitmap by its
// file name only; such a bitmap reads back as an empty 0 x 0 picture that
// carries the name. After loading, this pass walks the nodes (and the nodes
// that script actors' gadgets keep) and gives every texture holding such a
// bitmap the bitmap of that name from the resource factory, so a file used by
// many materials is loaded once and shared.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/scene/Traverse.h"

class eBitmap;
class eGeometry;
class eMaterial;
class eNode;

class eReloadTextures : public eTraverseAction2
{
public:
    eReloadTextures(bool skipActors, bool second);
    ~eReloadTextures() override;

    int action(eNode* node) override;
    using eTraverseAction2::action;

    // Every texture of the material whose bitmap has no size gets the loaded
    // bitmap of its name; textures with a picture are left alone.
    void processMaterial(eMaterial* material);
    // The loaded bitmap of the bitmap's name (noted in uniqueBitmaps); an
    // unnamed bitmap is its own answer.
    eRef<eBitmap> uniqueBitmapAction(eBitmap* bitmap);

    eArray<eRef<eBitmap>> uniqueBitmaps; // what this pass has loaded, once each
    bool skipActors;                     // nothing below an actor is visited
    bool second;                         // carried for the callers; not read here

    // Before a geometry's material is processed: a particle set loads the
    // image list that animates its texture (the effects install it; unset,
    // nothing happens).
    static void (*_LoadImageList)(eGeometry* geometry);
};

// The pass over the current scene, then over every material of the cached
// models (through the hook the model cache installs).
void reloadTextures_process(bool skipActors, bool second);
extern void (*reloadTextures_modelPass)(eReloadTextures& action);
// The pass over a subtree (actors included).
void reloadTextures_process(eNode* node);

// Called by the game at level load and free and for "-rt"; the host keeps
// no reload data and offers no reload prompt, so they do nothing.
void reloadTextures_freeReloadData();
void reloadTextures_gcReloadData();
void reloadTextures_showReloadPrompt();
void reloadTextures_enableSpaceToReload();
