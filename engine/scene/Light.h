// Lights: scene nodes that an environment gives a slot among the graphics
// processor's four light objects while its subtree draws. Being in the tree
// lights nothing by itself.
//
// Three kinds: the directional light (infinitely far, aimed by a direction,
// at a target node, or given in eye space), the omni light (a point light
// with distance attenuation) and the ambient light (adds to the ambient
// colour only). Directional and ambient lights write their ambient share
// into the shared ambient table the combiner's ambient colour is summed from.
#pragma once

#include "engine/scene/Transform.h"

#include "engine/core/Point.h"

class eLight : public eNode
{
    E_TYPE(eLight)
public:
    static int _InstanceCount; // live lights

    eLight();
    eLight(const eString& name, eGroup* parent);
    eLight(eLight& source, eCloner& cloner);
    ~eLight() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;

    // --- In slot order after the node's ---
    // Infinite lights take slots from the bottom, the others from the top.
    virtual bool isInfinity() = 0;
    // Loads light object `slot` of the graphics processor.
    virtual void apply(eDrawContext* dc, int slot);

    ePoint4 diffuse;
    ePoint4 ambient;
    ePoint4 specular; // carried, archived and cloned; nothing draws it

protected:
    // Loads slot's light object: colour, eye-space position and distance
    // attenuation, with the spot function off.
    static void loadLightObject(int slot, const ePoint4& colour, const ePoint3& eyePos, float k0, float k1, float k2);
};

class eDirectionalLight : public eLight
{
    E_TYPE(eDirectionalLight)
public:
    enum : unsigned int
    {
        EYE_SPACE = 0x10000 // the direction is already in eye space
    };

    eDirectionalLight();
    eDirectionalLight(const eString& name, eGroup* parent);
    eDirectionalLight(eDirectionalLight& source, eCloner& cloner);
    ~eDirectionalLight() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isInfinity() override { return true; }
    void apply(eDrawContext* dc, int slot) override;

    void setEyeSpaceMode(bool on);
    void setTarget(eTransform* t) { target = t; }
    eTransform* getTarget() const { return target.get(); }
    // The direction in the world: towards the parent from the target, or the
    // direction turned by the parent's world rotation.
    ePoint3 getWorldDirection();

    ePoint3 direction;
    eRef<eTransform> target;
};

class eOmniLight : public eLight
{
    E_TYPE(eOmniLight)
    E_HANDLER(eOmniLight)
public:
    eOmniLight();
    eOmniLight(const eString& name, eGroup* parent);
    eOmniLight(eOmniLight& source, eCloner& cloner);
    ~eOmniLight() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isInfinity() override { return false; }
    void apply(eDrawContext* dc, int slot) override;

    void setPosition(const ePoint3& p) { position = p; }
    const ePoint3& getPosition() { return position; }
    // The parent transform's world placement (with its scale) applied to the
    // position; the light's own rotation plays no part.
    ePoint3 getWorldPosition();

    ePoint3 position;
    float attenuation[3]; // constant, linear, quadratic
};

class eAmbientLight : public eLight
{
    E_TYPE(eAmbientLight)
public:
    eAmbientLight();
    eAmbientLight(const eString& name, eGroup* parent);
    eAmbientLight(eAmbientLight& source, eCloner& cloner);
    ~eAmbientLight() override;

    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isInfinity() override { return true; }
    void apply(eDrawContext* dc, int slot) override;
};

// A group whose subtree draws without the day-time lighting effects: the
// grass colour offsets and the fog colour blend are zero while it draws.
class eGlobalLightCtrl : public eGroup
{
    E_TYPE(eGlobalLightCtrl)
public:
    eGlobalLightCtrl() = default;
    eGlobalLightCtrl(const eString& name, eGroup* parent) : eGroup(name, parent) {}
    eGlobalLightCtrl(eGlobalLightCtrl& source, eCloner& cloner) : eGroup(source, cloner) {}

    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext* dc) override;
};

// The day-time lighting's effects, set by the vegetation and the day-time
// lighting code: colour offsets of the instanced grass, how far the fog
// colour is blended towards the time of day's and the night's fog colour,
// and the colour added to and multiplied with the forest's trees.
// They live as long as the program.
struct GlobalLightColorsState
{
    float grassColorAdd3f[3] = {0, 0, 0};
    int grassColorAdd3i[3] = {0, 0, 0};
    float fogColorInterp = 0.0f;
    float fogColorNight[3] = {0, 0, 0};
    float treeColorAdd[3] = {0, 0, 0};
    float treeColorMul[3] = {1, 1, 1};
};
extern GlobalLightColorsState g_globalLightColors;

// The light's multiplier: its visibility controller at time 0 when it has
// one, else the node's alpha.
float getMultiplier(eLight* light);

extern unsigned int eLight_ClassID;
extern unsigned int eDirectionalLight_ClassID;
extern unsigned int eOmniLight_ClassID;
extern unsigned int eAmbientLight_ClassID;
extern unsigned int eGlobalLightCtrl_ClassID;
