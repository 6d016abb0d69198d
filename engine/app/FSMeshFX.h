// eFSMeshFX: a small scene meant as a full-screen overlay. At begin the
// gadget loads the scene named by its "name" property, hangs its content
// under a 2-D overlay group of 480 x 272 units, turns the first mesh's first
// texture into an 8 x 8 placeholder that the platform effect would draw into,
// and prepares the scene for drawing. "showEffect" and "hideEffect" hand the
// gadget to the platform layer and take it back (gleSetCurrentFSMeshFX); on
// this platform nothing draws it.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eGroup;
class eMaterial;
class eScene;

class eFSMeshFX : public Gadget
{
    E_TYPE(eFSMeshFX)
    E_HANDLER(eFSMeshFX)
public:
    eFSMeshFX();
    ~eFSMeshFX() override;

    // Fatal when the scene has no mesh, its first mesh no material, or that
    // material no texture.
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;

    void showEffect();
    void hideEffect();

    eScene* getScene() const { return scene.get(); }
    eMaterial* getMaterial() const { return material; }

    // The 2-D overlay group comes from the user interface, which lives above
    // this module: it makes one with default settings off and the given
    // extent. Unset, a plain group holds the content.
    struct Hooks
    {
        eGroup* (*newOverlay)(float left, float right, float bottom, float top) = nullptr;
    };
    static Hooks _Hooks;

    eString name;
    eRef<eScene> scene;
    eMaterial* material; // the first mesh's; not counted
    bool isClearAllowed;
};

extern unsigned int eFSMeshFX_ClassID;
