// eParticleEmiter: the scene-graph node that makes a particle effect happen.
// A group whose children are particle sets (and at most one sound emitter),
// it owns the effect's clock and global curves (eGlobalCtrl), follows the
// transform it hangs under or one it was linked to, and at every step asks
// each child set to give birth to the particles that are due. Where a new
// particle starts and which way it leaves is the kind's business
// (createParticle): a point's cone, a line, a rectangle or a sphere.
//
// Times are animation frames, 30 a second; rates are per frame. Looping
// emitters step when they are drawn, so an effect nobody sees costs nothing;
// one-shot emitters step in the node update and switch themselves off (and a
// pool's per-instance parent with them) once their duration has passed.
#pragma once

#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/fx/LinearCtrl.h"
#include "game/fx/Particle.h"
#include "engine/scene/Group.h"

class Actor;
class eParticleSet;
class eSample;
class eSndEmiter;
class eTransform;
class eBox3;

// The clock, the four global curves over one cycle and the values of the
// current step, embedded in every emitter.
struct eGlobalCtrl
{
    eGlobalCtrl();

    void restart()
    {
        age = 0.0f;
        params.finished = false;
    }
    bool isEmited() const { return params.finished; }
    // The cycle length; every curve's x axis runs over it and a curve with
    // several keys has its last key moved to its end.
    void setLifetime(float t);
    void serialize(eArchive& ar);

    float age; // sum of the steps since the last restart
    eLinearCtrl curve0;
    eLinearCtrl alphaCurve;
    eLinearCtrl scaleCurve;
    eLinearCtrl speedCurve;
    float duration; // one cycle, frames
    bool loop;
    eGlobalParams params;
};

class eParticleEmiter : public eGroup
{
    E_TYPE(eParticleEmiter)
    E_HANDLER(eParticleEmiter)
public:
    static int _InstanceCount;

    eParticleEmiter();
    eParticleEmiter(eParticleEmiter& source, eCloner& cloner);
    ~eParticleEmiter() override;

    void serialize(eArchive& ar) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;
    void begin() override;
    void restart(eAnimate* clock) override;

    // --- Slots after the group's ---
    virtual eGlobalCtrl& getGlobalCtrl() { return globalCtrl; }
    // Start position, birth time and direction of a new particle; fraction
    // in (0, 1] says where in the current step the birth falls.
    virtual void createParticle(eParticle& particle, float birthTime, float fraction) = 0;
    virtual void setSpreadX(float v) { spreadX = v; }
    virtual void setSpreadY(float v) { spreadY = v; }
    virtual float getSpreadX() { return spreadX; }
    virtual float getSpreadY() { return spreadY; }
    virtual void setSpreadXStartAngle(float v) { spreadXStartAngle = v; }
    virtual void setSpreadYStartAngle(float v) { spreadYStartAngle = v; }
    virtual float getSpreadXStartAngle() { return spreadXStartAngle; }
    virtual float getSpreadYStartAngle() { return spreadYStartAngle; }
    virtual bool isPaused() { return paused; }
    virtual void setPaused(bool b);
    virtual void setPausedDefault(bool b) { pausedByDefault = b; }
    virtual bool isPausedByDefault() { return pausedByDefault; }
    virtual void calculateDegradation(const ePoint3& position, float factor);
    virtual void setBoxBound(const eBox3& box);

    void restartThenPlay();
    void finishEmit();
    void startEmit();
    void setNextSRP(float scale, const eQuat& rotation, const ePoint3& position);
    void drawContent(eDrawContext* dc, float time, eTransform* transform, float opacity);
    void calculateUpdate(float time, eTransform* transform, float opacity);
    // Pre-warms one looping set over (up to) 225 steps of 2 frames.
    void fakeUpdate(eParticleSet* set);
    // A link always names both: the actor's visibility is tested whenever a
    // transform is linked.
    void setExtraLinkedXfromAndActor(eTransform* transform, Actor* actor, ePoint3 offset);
    // True when pausing or finishing may switch the parent off too: the only
    // child of a proxy or of a pool's "$pmt" transform.
    bool canBlockParent();
    bool canBeAlphaCulledWhenCloser() { return false; }
    // A clone of the named asset, or an empty reference.
    static eRef<eParticleEmiter> load(eString name, const eTypeInfo* type);
    // The name load made it under.
    const eString& getFileName() const { return assetName; }

    // --- Fields, in order ---
    eString assetName;
    float lastTime; // negative: no step yet
    float timeStep;
    float spreadX;           // degrees from +Z
    float spreadY;           // degrees of azimuth
    float spreadXStartAngle; // point kind: about Y
    float spreadYStartAngle; // point kind: about X
    ePoint3 position;
    ePoint3 previousPosition;
    eQuat rotation;
    float scale;
    eGlobalCtrl globalCtrl;
    bool pausedByDefault;
    bool paused;
    int degradationLevel;
    float degradation;
    float degradationStart;
    float degradationEnd;
    int updateCounter;
    bool updated; // stepped at least once: the sets may prepare
    eString soundName;
    eRef<eSndEmiter> soundEmiter;
    eSample* sample; // from the sample cache, not owned
    bool keepSound;
    eTransform* linkedTransform; // not owned
    Actor* linkedActor;          // not owned
    ePoint3 linkedOffset;
    bool local;
    bool localFlag2;
    eParticleEmiter* prototype; // not owned
    int cloneCount;
    bool snapPosition;

protected:
    // The children that are particle sets.
    template <class F>
    void forEachSet(F f);
    // As the node message "disableForever" for the emitter (and its parent
    // when it may block it).
    void disableForGood(bool withParent);
    // The pose from a transform's world and previous world placement.
    void takePose(eTransform* transform);
    // Steps 4 and 5 of an update: the clock and the step's values.
    void fillParams(float step, float opacity);
};

// A direction on the unit sphere from tenths of a degree of azimuth a and of
// angle from +Z b, read from the sine table (indexes wrapped into a circle).
ePoint3 eParticleDirection(int a, int b);

class ePointEmiter : public eParticleEmiter
{
    E_TYPE(ePointEmiter)
public:
    ePointEmiter();
    ePointEmiter(ePointEmiter& source, eCloner& cloner);
    ~ePointEmiter() override;
    int vhandler(eMsg* msg) override { return eParticleEmiter::handler(this, msg); }
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDebugDraw(eDrawContext* dc) override;
    void createParticle(eParticle& particle, float birthTime, float fraction) override;
};

class eLineEmiter : public eParticleEmiter
{
    E_TYPE(eLineEmiter)
public:
    eLineEmiter();
    eLineEmiter(eLineEmiter& source, eCloner& cloner);
    ~eLineEmiter() override;
    int vhandler(eMsg* msg) override { return eParticleEmiter::handler(this, msg); }
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDraw(eDrawContext* dc) override;
    void innerDebugDraw(eDrawContext* dc) override;
    void restart(eAnimate* clock) override;
    void createParticle(eParticle& particle, float birthTime, float fraction) override;
    virtual void setLength(float l) { length = l; }
    virtual float getLength() { return length; }

    float length;
    ePoint3 lineStart, lineEnd; // relative to the emitter, world orientation
};

class ePlaneEmiter : public eParticleEmiter
{
    E_TYPE(ePlaneEmiter)
public:
    ePlaneEmiter();
    ePlaneEmiter(ePlaneEmiter& source, eCloner& cloner);
    ~ePlaneEmiter() override;
    int vhandler(eMsg* msg) override { return eParticleEmiter::handler(this, msg); }
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDebugDraw(eDrawContext* dc) override;
    void createParticle(eParticle& particle, float birthTime, float fraction) override;
    virtual void setWidth(float w) { width = w; }
    virtual float getWidth() { return width; }
    virtual void setHeight(float h) { height = h; }
    virtual float getHeight() { return height; }

    float width, height;
};

class eSphereEmiter : public eParticleEmiter
{
    E_TYPE(eSphereEmiter)
public:
    eSphereEmiter();
    eSphereEmiter(eSphereEmiter& source, eCloner& cloner);
    ~eSphereEmiter() override;
    int vhandler(eMsg* msg) override { return eParticleEmiter::handler(this, msg); }
    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void innerDebugDraw(eDrawContext* dc) override;
    void createParticle(eParticle& particle, float birthTime, float fraction) override;
    virtual void setRadius(float r) { radius = r; }
    virtual float getRadius() { return radius; }
    virtual void setIsInside(bool b) { isInside = b; }
    virtual bool getIsInside() { return isInside; }

    float radius;
    bool isInside; // particles leave towards the centre
};

extern unsigned int eParticleEmiter_ClassID;
extern unsigned int ePointEmiter_ClassID;
extern unsigned int eLineEmiter_ClassID;
extern unsigned int ePlaneEmiter_ClassID;
extern unsigned int eSphereEmiter_ClassID;
