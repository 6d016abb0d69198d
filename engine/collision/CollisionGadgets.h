// The collision gadgets that scripts declare in an actor's states: a sphere
// or an upright cylinder that follows a bone or dummy of the actor, or one of
// the actor's own meshes. While the declaring state is active and the gadget
// enabled, every query that reaches the actor tests the gadget's shape (the
// query's isectSphereChecker, isectCylinderChecker or isectMeshChecker).
//
// The queries here read only the shapes (the virtual accessors and the mesh).
// The gadgets' life with their actor (begin, messages, statuses, events, the
// script interface) is in engine/collision/CollisionGadgets.cpp; it reaches the
// actor as the scene node it is (Gadget::_Hooks.actorNode) and asks the
// actor and its states the rest through eCollision::_ActorHooks.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class eIsectAction;
class eNode;
class eTriMesh;

class eCollision : public Gadget
{
    E_TYPE(eCollision)
    E_HANDLER(eCollision)
public:
    enum : unsigned char
    {
        HERO_NORMAL = 1,
        HERO_ATTACK = 2
    };

    eCollision();
    ~eCollision() override;

    bool isReplicable() override { return false; }
    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* s) override;
    void leave(State* s) override;
    void update(eAnimate* clock) override;
    void restart() override;

    virtual void draw() {}
    virtual ePoint3 getWorldPos();
    virtual int isect(eIsectAction& q);
    // Tests the shape against the world around the actor, through the
    // actor's axis-list box.
    virtual void isectAll();

    bool isActive() const { return active && enabled; }
    // A hero's query met this gadget with the given kinds of contact.
    void setIsHeroCollision(unsigned char kinds, Actor* hero);
    void hitHero(float v);
    // The actor as a scene node.
    eNode* getActorNode() const;

    // The game's hero, for hitHero without a hero contact; installed by the
    // game shell.
    static Actor* (*_GetHero)();

    // What the gadgets ask of their actor and its states, which live above
    // collision; installed by the script actors.
    struct ActorHooks
    {
        // Lists the gadget among those the actor's queries test.
        void (*addCollision)(Actor* actor, eCollision* gadget) = nullptr;
        // The gadget's string property as the state sets it, or def.
        eString (*stringProp)(State* state, Gadget* gadget, const char* key, const eString& def) = nullptr;
    };
    static ActorHooks _ActorHooks;

    unsigned char active;
    unsigned char enabled;
    unsigned char heroFlags;
    unsigned char prevHeroFlags;
    bool heroResponse;
    bool canStandOn;
    bool isectAlways;
    bool canShowEffect;
    State* state;
    Actor* heroActor;
};

class eCollisionPrimitive : public eCollision
{
    E_TYPE(eCollisionPrimitive)
    E_HANDLER(eCollisionPrimitive)
public:
    eCollisionPrimitive();

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    ePoint3 getWorldPos() override;
    // |world scale| of the followed node when useScaling is set, else 1.
    float sizeScale() const;

    eNode* node;
    ePoint3 offset;
    bool offsetInLocal;
    bool useScaling;
    unsigned char anyWorldCollision;
};

class eCollisionSphere : public eCollisionPrimitive
{
    E_TYPE(eCollisionSphere)
    E_HANDLER(eCollisionSphere)
public:
    eCollisionSphere();

    virtual float getRadius() { return r * sizeScale(); }
    int isect(eIsectAction& q) override;
    void isectAll() override;

    float r;
};

class eCollisionCylinder : public eCollisionPrimitive
{
    E_TYPE(eCollisionCylinder)
    E_HANDLER(eCollisionCylinder)
public:
    eCollisionCylinder();

    virtual float getRadius() { return r * sizeScale(); }
    virtual float getHeight() { return h * sizeScale(); }
    int isect(eIsectAction& q) override;
    void isectAll() override;

    float r;
    float h;
};

class eCollisionMesh : public eCollision
{
    E_TYPE(eCollisionMesh)
    E_HANDLER(eCollisionMesh)
public:
    eCollisionMesh();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    int isect(eIsectAction& q) override;
    void isectAll() override {}

    eTriMesh* mesh;
    eString meshNameStartsWith;
};

// Switches collision off for everything below the actor.
class eTurnCollisionOff : public Gadget
{
    E_TYPE(eTurnCollisionOff)
public:
    void begin(Actor* actor, State* state) override;
};

// Sets the actor's collision word from the "flags" property.
class eSetCollisionFlags : public Gadget
{
    E_TYPE(eSetCollisionFlags)
    E_HANDLER(eSetCollisionFlags)
public:
    void begin(Actor* actor, State* state) override;

    int flags = 0;
};
