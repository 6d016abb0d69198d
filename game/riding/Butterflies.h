// eButterflies: a swarm of butterflies round a zone actor. The gadget sits
// on the zone actor at the zone's centre, clones a butterfly actor many
// times at begin, hangs the clones under the zone actor and flies them
// itself every update with cheap arithmetic: no physics, no navigation. The
// butterflies settle on the ground and rise again when the avatar (by
// default the hero) comes near; each clone's script hears "fly" and "land".
//
// Far from the camera the swarm costs almost nothing: butterflies shrink
// and switch off with distance, and the whole swarm rests while the camera
// is far from the zone. The ground under the butterflies is traced again
// for about a thirtieth of the swarm per update, taken in turn.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class Actor;
class eTransform;

class eButterflies : public Gadget
{
    E_TYPE(eButterflies)
    E_HANDLER(eButterflies)
public:
    enum : int
    {
        FLYING = 0,
        LANDED = 1,
        LANDING = 2,
        TAKING_OFF = 3
    };
    // Three of the world's collision classes that the ground trace ignores.
    static constexpr int GROUND_NO_COLLIDE = 0x38;
    static constexpr float NEAR_FORCE = 0.04f;  // the avatar closer than about 1500
    static constexpr float FADE_START = 5000.0f, FADE_LENGTH = 3000.0f;
    static constexpr float REST_DISTANCE = 8000.0f; // beyond the zone's edge

    struct Butterfly
    {
        eRef<Actor> actor; // also the zone actor's child
        ePoint3 dir = ePoint3(0.0f);
        int state = LANDED;
        float phase = 0.0f;
        float timer = 0.0f;
        float groundZ = 0.0f;
        float scale = 1.0f;
        bool timed = false; // the timer has been set once
    };

    eButterflies();
    ~eButterflies() override;

    void begin(Actor* actor, State* state) override;
    void launch() override;
    void update(eAnimate* clock) override;

    // Script-callable.
    void setAvatarOverride(eTransform* node);
    void activate();

    // The ground height under p: a vertical trace from p.z + h down to
    // p.z - h over the zone actor's colliders; p.z - h when nothing is hit.
    float getZ(const ePoint3& p, float h);

    // Every butterfly, in creation order.
    eArray<Butterfly> butterflies;
    float liveZoneRadius;
    int numButterflies;
    int refreshIndex;
    bool waiting;
    bool waitForEvent;
    eString actorName;
    float scale;
    eRef<eTransform> avatar;

private:
    void placeSwarm();
    void refreshGround(Butterfly& b);
};

template <>
struct eIsRelocatable<eButterflies::Butterfly> : std::true_type
{
};

extern unsigned int eButterflies_ClassID;
