// eHistory: the contact history of a walking character (the hero, animals,
// enemies). It remembers from one physics step to the next the surface under
// the feet and over the head, a word of environment bits (water, precipice,
// edge, harmful walls), the geometry stood on, the character's angular rates
// and the edge it hangs from. The character's controller writes the values
// during its collision response; at the end of the step the history compares
// them with the previous step's and turns every change into an event of the
// actor's script ("ground_ice", "ceil_climb", "intoWaterFall",
// "wall_hurtLava"...), plays the landing and splash sounds, and commits.
//
// The same gadget gives the character its place in the world: the vertical
// traces below and above a point, placing the actor on the ground at start,
// after "setPos" or at a start point, and riding on moving geometry (the
// pose carried with the transform of the geometry stood on, the owners told
// "tavik_stepped_onto" and "tavik_stepped_out").
//
// In network play it packs its state into a big-endian record, followed by
// the records of its attached clients (the pad gadget); received records
// come from another machine and are checked field by field: a record that
// is short, or holds an edge index, a client length or a landing sound out
// of range, is dropped with a warning and changes nothing.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/scene/SRP.h"
#include "engine/script/actor/ReplicationClient.h"
#include "engine/script/models/SoundCtrlHistory.h"

#include <iosfwd>

class eGeometry;
class eGeoEdge;
class eNode;
class eTransform;
class eMsg;

// The ground hit of a vertical trace: the geometry and its triangle.
struct eCVBTriInfo
{
    eGeometry* geometry = nullptr;
    int tri = -1;
};

class eHistory : public Gadget, public eReplicationClient
{
    E_TYPE(eHistory)
    E_HANDLER(eHistory)
public:
    // Environment bits, set by the controllers during a step.
    enum : unsigned int
    {
        ENV_KILL_WATER = 0x001,
        ENV_GIRAFFE_WATER = 0x002,
        ENV_WATER = 0x004,
        ENV_PRECIPICE = 0x008,
        ENV_EDGE = 0x020,
        ENV_CLIMB_WALL = 0x040,
        ENV_HURT_OBJECT = 0x200,
        ENV_HURT_LAVA = 0x400,
        ENV_KILL_OBJECT = 0x800,
        ENV_WALLS = 0xF00
    };
    enum : int
    {
        TYPE_NONE = -1,
        TYPE_STEEP = -5,
        SURFACE_TYPES = 26,
        MAX_RPL_CLIENTS = 8,
        RECORD_SIZE = 38,      // without an edge
        RECORD_EDGE_SIZE = 86, // with one
        NO_EDGE = 0xFFFF,
        LANDING_SOUNDS = 3
    };

    eHistory();
    ~eHistory() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void leave(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;
    // The record of the sound keys goes to the actor's model, or without one
    // to soundEmitter; null takes it back.
    void handSoundCtrlHistory(Actor* actor, eMultiSoundCtrlHistory* history);
    void launch() override;
    int dispatch(int id, eObject* value) override;

    // --- Replication ---
    int packBytes(unsigned char* out) override;
    void unpackBytes(const unsigned char* in, int length) override;
    void dumpBytes(std::ostream& out, const unsigned char* in, int length) override;
    // The record's size: the base, the edge, each client's length byte and
    // bytes. The caller's buffer must hold it.
    int packedSize();
    // False (and a warning) for a ninth client.
    bool attachRplClient(eReplicationClient* client);
    // Forgets a client that ends before the history (the rest keep their
    // order).
    void detachRplClient(eReplicationClient* client);
    int rplClientCount() const { return rplClientsCount; }

    // --- Contacts written by the controllers ---
    void setGroundType(int t) { groundType = t == int(0x80000000u) ? 0 : t; }
    void setCeilType(int t) { ceilType = t; }
    void toggleEnvFlagOn(unsigned int bits) { envState |= bits; }
    bool wasEnvFlagToggledOn(unsigned int bits) const { return !(lastEnvState & bits) && (envState & bits); }
    bool wasEnvFlagToggledOff(unsigned int bits) const { return (lastEnvState & bits) && !(envState & bits); }
    bool isLastEnvFlagToggledOn(unsigned int bits) const { return (lastEnvState & bits) != 0; }
    const void* getGroundProp() const { return groundProp; }
    void setGroundProp(const void* p) { groundProp = p; }
    // The emitter the history plays through: the actor model's, else the
    // first emitter below the actor; null without one.
    eTransform* getSndEmiter();
    void setVelocity(const ePoint3& v);
    ePoint3 getVelocity() const;
    void setYawVel(float r) { yawRate = r; }
    float getYawVel() { return yawRate; }

    // The end-of-step commit: events, sounds, then the new values become
    // the previous ones.
    void sendEnviromentEvents();
    void emitLandingSound(int index);
    void emitLandingSound(int index, float volume);

    // --- Traces, placement and moving parents ---
    void checkVerticalBounding(int& ceilType, ePoint3& ceilPoint, ePoint3& ceilNormal, int& groundType,
                               ePoint3& groundPoint, ePoint3& groundNormal, const ePoint3& from, Actor* notifier,
                               eCVBTriInfo* groundTri);
    void checkVerticalBoundingForTracker(int& ceilType, ePoint3& ceilPoint, int& groundType, ePoint3& groundPoint,
                                         const ePoint3& from);
    void putActorAtGround();
    void putMeOnTracePoint();
    void chooseStartPoint();
    eGeometry* getGeoParent() const { return geoParent.get(); }
    void setParent(eGeometry* g);
    void setPrevParent(eGeometry* g);
    void linkToParent(eSRP& pose);
    void notifyOldParentAboutSteppedOut();
    void notifyNewParentAboutSteppedOnto();
    void unlinkFromParent();

    // The numbered edge sets of the current scene.
    static int edgeSetCount();
    static eGeoEdge* edgeSet(int i);
    static int edgeSetIndex(const eGeoEdge* e);

    // --- State ---
    unsigned int lastEnvState;
    unsigned int envState;
    int groundType;
    int lastGroundType;
    int ceilType;
    int lastCeilType;
    float maxSlopeTime;
    eNode* waterTop; // a node below the actor
    eString waterPointName;
    float detectWaterStart, detectWaterEnd;
    bool skipWater;
    bool skipHurtObject;
    bool isSwimming;
    float ceilingHeight;
    float actorHeight;
    float lowerConeH, upperConeH, cyliderH, traceH, shapeR;
    // Written and read by the controllers: the shape query was locked in an
    // acute corner, or met an acute edge pair.
    bool lockedFlag;
    bool acuteEdgeFlag;
    // Counted: the geometry and actors stood on may end during the level.
    eRef<eGeometry> geoParent;
    eRef<eGeometry> prevGeoParent;
    eRef<Actor> parentActor;
    eRef<Actor> prevParentActor;
    ePoint3 parentVelocity;
    ePoint3 restartPosition;
    eQuat restartRotation;
    State* currentState;
    eTransform* soundEmitter; // a node below the actor
    // What the sound keys of the actor's model last emitted; in network play
    // the model (or, without one, soundEmitter) reads it from begin to end.
    eMultiSoundCtrlHistory soundCtrlHistory;
    const void* groundProp;   // the ground material's physical record
    eString landingSounds[LANDING_SOUNDS];
    int landingSoundID;
    int gadgetIndex;
    bool putOnTracePointEnabled;
    eRef<eNode> jumpTarget;
    eObject* jumpSender;
    // The water surface's height written by the under-water test (and the
    // horse).
    float waterHeight;
    // The traces reach 60000 both ways instead of 2500 below and 600 above.
    bool wideTrace;
    // While cleared, water surfaces are traced whatever skipWater says; the
    // horse clears it around its own traces.
    bool traceFlag;
    eReplicationClient* rplClients[MAX_RPL_CLIENTS];
    int rplClientsCount;
    bool permuteActivePlayersOnly;
    float safeAreaRadius;
    float yawRate, pitchRate, rollRate;
    ePoint3 edgeNormal, edgeNavyPoint, edgeLocalBegin, edgeLocalEnd;
    eGeoEdge* edgeOwner;
    // The climbable wall the jump found last: its point and the facing
    // toward it.
    ePoint3 climbWallPoint;
    eQuat climbWallRotation;

    // What the history needs of the systems above it. Unset: no sound (no
    // emitter is found, nothing plays), no camera to tell, no network
    // player table.
    struct Hooks
    {
        // The emitter of the actor's model, or null.
        eTransform* (*modelEmitter)(Actor* actor) = nullptr;
        // The first sound emitter below the actor, or null.
        eTransform* (*findEmitter)(Actor* actor) = nullptr;
        // Loads a sample into the cache ("" loads nothing).
        void (*loadSample)(const eString& name) = nullptr;
        // Plays a sample at the emitter with the volume and pitch.
        void (*play)(eTransform* emitter, const eString& sample, float volume, float pitch) = nullptr;
        // The surface variant the emitter's samples play.
        void (*setMaterialType)(eTransform* emitter, int code) = nullptr;
        // The camera following the actor jumps with its pose.
        void (*cameraFollow)(Actor* actor, const ePoint3& from, const ePoint3& to) = nullptr;
        // The network manager's record of a player slot takes the history
        // (null clears it).
        void (*setPlayerHistory)(int player, eReplicationClient* history) = nullptr;
        // A sound emitter's keys take the record of what they emitted (null:
        // none).
        void (*setEmitterHistory)(eTransform* emitter, eMultiSoundCtrlHistory* history) = nullptr;
    };
    static Hooks _Hooks;

    static int _BeginCount;
    // The event and status suffixes of the surface types, in table order.
    static const char* const kSurfaceSuffix[SURFACE_TYPES];
    static const int kSurfaceValue[SURFACE_TYPES];

    // "setPos" (a node's world pose, then onto the ground) and
    // "jumpToNaviPoint", as the gadget or the actor's listeners take them.
    void onSetPos(eMsg* msg);
    void onJumpToNaviPoint(eMsg* msg);

private:
    void sendEvent(const char* name);
    void numberEdgeSets();
};

extern unsigned int eHistory_ClassID;
