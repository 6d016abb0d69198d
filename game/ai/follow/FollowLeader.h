// eFollowLeader: makes an actor a companion that walks the navigation
// meshes behind another actor, its leader. The main tracker of a pair
// ("$hero-2" or "$hero") computes the two places behind the leader for
// itself and its partner ("Tikko"); both then walk to their place, pushed
// apart from each other and from the leader, and raise the events their
// scripts answer with animations ("jump", "swim", "destPointReached", ...).
// "trackerGoto" sends a follower to a node while its script is in the
// state "tracker".
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"

#include "game/ai/navi/NaviLocator.h"
#include "game/ai/navi/NaviWorld.h"
#include "game/ai/enemies/Obstacle.h"

class eAnimate;
class eALBox;
class eNode;
class eHistory;
class ePushPhysics;
class eTransform;

// A heading: an axis and an angle in 1/65,536 of a turn.
struct eFollowHeading
{
    ePoint3 axis{0.0f, 0.0f, 1.0f};
    int angle = 0;

    static eFollowHeading fromYaw(float radians);
    static eFollowHeading fromQuat(const eQuat& q);
    eQuat toQuat() const;
};

class eFollowLeader : public Gadget
{
    E_TYPE(eFollowLeader)
    E_HANDLER(eFollowLeader)
public:
    struct Target
    {
        ePoint3 pos{0.0f, 0.0f, 0.0f};
        eQuat rot = eQuat::identityQuat;
        Actor* node = nullptr; // not counted
    };

    eFollowLeader();
    ~eFollowLeader() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* anim) override;
    void restart() override;

    void setLeader(Actor* a);
    void pursuit(eAnimate* anim);
    void calculateMainDest();
    void calculateMainDestTP();
    ePoint3 separation();
    float calculateSpeed(float d) const;
    void moveToDestinationPoint(eAnimate* anim);
    bool heroInsideMyCollisionRadius2D(const ePoint3& p) const;

    // Obstacles and running away.
    void findNearestObstacle(ePoint3& centre, float& radius);
    // The scan of findNearestObstacle over these nodes (normally the
    // actors whose collision boxes overlap the follower's).
    void scanObstacles(eNode* const* nodes, int count, ePoint3& centre, float& radius);
    bool isPointInsideUnavoidableObstacle(eObstacle& out, const ePoint3& p);
    void modifyDestinationPoint(eAnimate* anim);
    // The obstacle step of pursuit; false when pursuit ends here.
    bool obstacleStep();
    bool canRunAway(bool& toPartner, ePoint3& p);
    bool canRunAwayTo2ndTrObUnavoidable(ePoint3& p);
    bool canRunAwayTo2ndTrObAvoidable(ePoint3& p);

    // Trace mode, teleport and the enemy search.
    void moveToNMeshUsingTrace(eAnimate* anim);
    int findGroundAlBox(ePoint3& p, eALBox* box);
    bool findEnemy();
    void updateTargetData(Target& t);
    void teleport();
    void trackerPayAttention();
    void jumpToSpecifiedPoint(const ePoint3& p);
    // Answers as the message does: looks for an enemy and goes for it.
    int attackEnemy();

    // The goto messages; -1 when they act, 1 when the follower ignores them.
    int trackerGoto(eTransform* node, bool slow);
    int trackerBreakGoto();

    // The two places behind a leader at lp facing f2 (horizontal): a turned
    // by +angle degrees, c by -angle.
    static void placesBehind(ePoint3& a, ePoint3& c, const ePoint3& lp, const ePoint3& f2, float separation,
                             float angleDegrees);
    // Which of a and c is the first and the second place (see calculateMainDest).
    static void orderPlaces(ePoint3& first, ePoint3& second, const ePoint3& a, const ePoint3& c, const ePoint3& lp);
    // Whether the point at d from an actor facing f lies within a degrees of
    // that facing, in the horizontal plane.
    static bool insight(const ePoint3& f, const ePoint3& d, float a);
    // Whether the horizontal line through p along dir crosses the segment
    // between the two companions c1 and c2.
    static bool lineCrossesSegment(const ePoint3& p, const ePoint3& dir, const ePoint3& c1, const ePoint3& c2);

    float separationDist;
    float separationAngle;
    Actor* leader;
    Actor* secondTracker;
    ePoint3 destPoint;
    ePoint3 pathPoint;
    bool useDummy;
    eFollowLeader* secondFollower;
    float normalSpeed;
    float trackerSeparationFactor;
    float leaderSeparationFactor;
    eHistory* leaderHistory;
    ePushPhysics* leaderPushPhysics;
    eFollowHeading internalRot;
    float maxSpeed;
    float pursuitDist;
    float predictionFactor;
    ePoint3 moveDir;
    ePoint3 facingPoint;
    float speed;
    eWaypoint waypoint;
    eNaviMesh* leaderMesh;
    ePoint3 leaderGroundPos;
    int secondSlot;
    bool isMainTracker;
    eHistory* history;
    bool calculateDestPointOnly;
    bool swimming;
    bool slim;
    eObstacle obstacle;
    bool detour;
    bool gotoActive;
    bool destReachable;
    bool pathViaWaypoint;
    Target target;
    bool targetSeparated;
    bool attacking;
    Actor* savedLeader;
    bool gotoSlow;
    float targetSeparation;
    float targetDetectionDist;
    bool onSpring;
    bool payingAttention;
    bool circling;
    bool moveUsingTrace;
    bool runAwayFromLeaderMode;
    bool separationOff;
    ePoint3 rawPathPoint;
    bool rotationModifyAllowed;
    bool skipTrackerCheck;
    eNaviLocator locator;

    static bool _leaderFlying;

private:
    bool pathPointOnMesh() const;
    bool queryToPartner(eWaypoint& w, bool& answer);
    void raise(const char* event);
    float myRadius() const;
    static float radiusOf(const Actor* a);
};

extern unsigned int eFollowLeader_ClassID;
