// eUIGroomingActivities: the grooming screen. The player brushes dirty spots
// off a horse, drags treats onto its mouth and strokes it while small hearts
// fly out of the pointer into a meter. It keeps the three care meters
// (stroking, feeding, brushing) as persistent floats of the level list, so
// they travel with the save game, and shows each as a filling heart.
//
// The actor's script drives the sequence (which activities are offered, when
// the horse eats, which animation plays); the screen owns the layout's menu,
// the dragging, the ray from the camera through the pointer onto the horse,
// the particle bursts, the flying hearts and the meter arithmetic, and
// reports through events and its "action" message. It also draws, as the
// custom drawer of a list, the exclamation icon over the hero.
//
// The dirty spots the brush is offered go with the brushing meter: the
// spots dealt and those still dirty are kept, with the meter's value, in the
// level list's buffer "brushSpots<meter index>" (12 bytes, big-endian: the
// value, the number of spots, a mask of the dirty ones), so that a wiped
// spot stays clean through a save and a load, and through the brush being
// chosen again. While the meter stands where it stood when they were kept,
// the same spots show; a meter changed otherwise (a new game, a script that
// dirties the horse again) deals them anew from its value.
//
// Script-supplied meter indexes are checked where they are set (0 to 255);
// a bad one is refused with "ID <%i> out of range".
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class Actor;
class eParticleEmiter;
class eTransform;
class eUIEffect;
class eUINode;

class eUIGroomingActivities : public eUIRoot, public eUIArrayArea::ICustomDrawChildren
{
    E_TYPE(eUIGroomingActivities)
    E_HANDLER(eUIGroomingActivities)
public:
    enum
    {
        NUM_HEARTS = 30,
        MAX_POINTER_HISTORY = 6,
        NUM_PARTICLE_SLOTS = 4,
        KEPT_SPOTS_BYTES = 12,
        MAX_KEPT_SPOTS = 32
    };

    struct GroomingParticleEffect
    {
        eRef<eParticleEmiter> emitter;
        eRef<eTransform> holder;
        Actor* hitActor = nullptr; // compared, never followed
        unsigned char flag = 0;
    };
    struct Target
    {
        eRef<eTransform> transform;
        eUINode* cell = nullptr; // a node of the layout
    };
    struct SmallHeart
    {
        eUINode* node = nullptr; // a node of the layout
        float startTime = 0.0f;
        bool idle = true;
        bool arrived = false;
        float arrivalTime = 0.0f;
        float speed = 0.0f;
        float offset = 0.0f;
    };

    eUIGroomingActivities();
    ~eUIGroomingActivities() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    // --- Script methods ---
    void activateNode(eString name, bool on);
    void showNodes(bool on);
    void showActions(eString list, bool on);
    void showIcon(eRefCounter* receiver, bool on);
    void showArrow(bool inList, eString item, eString tag);
    void setAvatar(Actor* horse);
    int getRandomNum();
    void setMovingEnabled(bool on) { movingEnabled = on; }
    void setPfFeeding(int index);
    void setPostExclamation(bool on) { postExclamation = on; }
    bool isExitGrooming() { return exitRequested; }
    void setUpTargets(eString list, int unused);
    void setUpCurves(float speed, float spread, ePoint2 p0, ePoint2 p1, ePoint2 p2, ePoint2 p3);
    void startStroking();
    void finishEating();
    void bonusEating();
    void setTargetTransform(eTransform* t, eString cell);
    bool isStroking();

    // --- Its steps ---
    void setUpMenu();
    void positionTargets(const eString& list);
    // The dirty spots kept for the brushing meter at value v shown among
    // cells; false (nothing shown) when none are kept for that value and
    // that number of cells.
    bool showKeptSpots(const eArray<eUINode*>& cells, float v);
    // The cells shown now kept as the dirty spots at meter value v.
    void keepSpots(const eArray<eUINode*>& cells, float v);
    // The meter's fill: clamp(1 - (100 - v) / 100, 0, 1) as the crop and
    // place of the named fill image.
    void showHeart(const char* fillNode, float v);
    static float heartFill(float v);
    float meter(int index) const;
    void setMeter(int index, float v);
    // Index check of the meter properties: false (and a report) outside 0
    // to 255.
    bool meterIndexOk(int index);
    // The brushing drop: the ray through the pointer onto the avatar.
    void traceDrop(const eString& itemName);
    // What a drop that hit an actor does: the burst at the hit point and,
    // while brushing, the spot cleaned and the meter lowered.
    void dropHit(Actor* hit, const ePoint3& at, const eString& itemName);
    void tryFeeding();
    // One update of the hearts, their spawning and the end of a stroke.
    void updateHearts(float dt);
    void spawnHeart();
    // The heart's place at flight parameter t (before the upward flip).
    ePoint2 heartPosition(const SmallHeart& h, float t) const;
    static float aspectFactor();
    void createHearts();
    bool anyHeartBusy() const;
    void playEffect(const char* name, bool forward, bool restart = false);
    bool effectPlaying(const char* name) const;
    bool activityOffered(const char* name) const;
    eUINode* currentItem(int i) const;
    void setCountText(eUINode* item, float count);

    // --- Fields, in order ---
    eArray<bool> activityFlags;
    eUINode* target;
    eUINode* activities;
    eUINode* actions;
    eUINode* actionsMoving;
    eArray<eUINode*> activityNodes;
    eArray<eUINode*> actionLists;
    eArray<eUINode*> movingLists;
    eArray<eUINode*> currentMovingItems;
    eArray<eUINode*> currentItems;
    eUINode* exclamationIcon;
    eUINode* postExclamationNode;
    int currentListIndex;
    int selectedIndex;
    bool dragging;
    eString currentListName;
    bool menuBuilt;
    bool menuRebuildPending;
    bool dropAccepted;
    bool iconShown;
    bool actionsShown;
    bool nodesShown;
    eRef<eRefCounter> iconReceiver;
    float exclamationDuration;
    eArray<GroomingParticleEffect> particleSlots;
    // Set by the script's property as a plain pointer: not counted.
    Gadget* extraAlbox = nullptr;
    eRef<Actor> avatar;
    eString particleNames[NUM_PARTICLE_SLOTS];
    bool movingEnabled;
    bool exitRequested;
    bool postExclamation;
    // Stroking and the hearts.
    bool stroking;
    float strokingBase;
    float strokingMinimum;
    float heartSpawnInterval;
    float accumulatedBonus;
    float heartSpawnClock;
    float screenClock;
    float strokingEndTime;
    eArray<ePoint2> pointerHistory;
    SmallHeart hearts[NUM_HEARTS];
    float heartSpeedBase;
    float heartSpread;
    ePoint2 curve[4];
    bool eating;
    int pfStroking;
    int pfFeeding;
    int pfBrushing;
    eArray<Target> targets;
    float fallClock;
    float eatClock;
    float spaceWidth;
    float spaceHeight;
    float iconWidth;
    float iconHeight;
    // The last action passed on to the script (the exclamation button test).
    eString lastForwarded;
};

extern unsigned int eUIGroomingActivities_ClassID;
