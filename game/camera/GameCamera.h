// eGameCamera: the one camera through which the game is seen; the game
// application makes one per player and names it "$observer". Every other
// camera is a source it cuts or blends to: a follow controller (a gadget
// implementing eCameraCtrl2, with its camera target) or a placed eCamera
// driven by its own controller, the slave camera while it is shown.
//
// Pending switches and running blends live in a ring of 32 queue entries,
// evaluated oldest first and mixed into one eye, look-at point, field of
// view and roll every frame. The newest fully blended entry wins: older
// entries are dropped once it reaches weight 1. A full ring drops its
// oldest entry to take a new one.
//
// Controllers are held uncounted: a follow controller that ends tells the
// camera through setFollowCtrl or preRestart empties the queue.
#pragma once

#include "engine/core/Array.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraCtrl2.h"

class eCameraTarget;
class eSecondCameraTarget;
class eCameraDeflector;
class eCameraZonePacket;
class eMsg;
class eNode;
template <class T>
class eCtrl;

class eGameCamera : public eCamera
{
    E_TYPE(eGameCamera)
    E_HANDLER(eGameCamera)
public:
    enum
    {
        QUEUE_SIZE = 32
    };

    struct BlendQueueEntry
    {
        ePoint3 lookAt{0.0f};
        ePoint3 eye{0.0f};
        float weight = -1.0f;
        float startTime = 0.0f;
        float duration = 0.0f; // frames; 0 or less is a cut
        // The controller's identity: the eCameraCtrl2 of a controller entry,
        // the camera's eCameraCtrl of a camera entry (only compared).
        const void* ctrl = nullptr;
        eCameraTarget* target = nullptr;
        eCamera* camera = nullptr;
        float roll = 0.0f; // radians
        float fovY = 0.0f; // radians

        void recomputeWeight(float clock);
        // The eye, field of view and roll of this step; true ("done") when a
        // path camera that looks at the hero may hand back the picture.
        bool updateOriginCtrl(eGameCamera* observer, float s, float clock);
    };

    static int _InstanceCount;

    eGameCamera();
    explicit eGameCamera(const eString& name);
    ~eGameCamera() override;

    void serialize(eArchive& ar) override;
    void restart(eAnimate* clock) override;
    void attachCtrl(eCameraCtrl*) override {}
    void detachCtrl() override {}
    // A marker that is no controller: the game camera drives itself.
    eCameraCtrl* getCtrl() override;
    bool hasSlaveCamera() const override;
    eTransform* getFollowTarget() const override;
    bool stepObserver(float dt, float t) override;
    void preRestart() override;

    // --- Controllers ---
    void setFollowCtrl(eCameraCtrl2* ctrl, bool enqueue, bool force);
    void checkFollowCtrlChange();
    eCameraCtrl2* getFollowCtrl() const { return followCtrl; }
    eCameraTarget* getFollowCameraTarget() const { return followTarget; }

    // --- The queue ---
    void addBlend(eCameraCtrl2* ctrl, eCameraTarget* target, eCamera* camera, float start, float duration);
    // Adds an entry whose identity is a placed camera's controller.
    void addCameraBlend(eCameraTarget* target, eCamera* camera, float start, float duration);
    void cutTo(eCamera* camera, ePathSearchType search);
    void blendTo(eCamera* camera, ePathSearchType search);
    int cutToCamera(eMsg* msg, ePathSearchType search);
    int blendToCamera(eMsg* msg, ePathSearchType search);
    eCamera* getSlaveCamera() const;
    void resetSlaveCameraPathCtrl(eCamera* camera, ePathSearchType search);
    // Second targets and deflectors are listed once; they leave the lists
    // when they end, so the follow camera never reads a freed gadget.
    void addSecondTarget(eSecondCameraTarget* t);
    void removeSecondTarget(eSecondCameraTarget* t);
    void registerDeflector(eCameraDeflector* d);
    void unregisterDeflector(eCameraDeflector* d);
    void preUpdateBlendQueue();
    void postUpdateBlendQueue();
    void updateBlendQueue(float dt, float fraction);
    int getBlendCount() const { return blendCount; }
    int getBlendHead() const { return blendHead; }
    float getBlendClock() const { return blendClock; }
    // The i-th entry, oldest first.
    BlendQueueEntry& entry(int i) { return blendQueue[(blendHead + i) % QUEUE_SIZE]; }
    // Sub-steps of the last update.
    int lastSubSteps() const { return subSteps; }

    // --- Orientation ---
    void setDirRoll(const ePoint3& dir, float roll);
    void setDir(const ePoint3& d) { setDirRoll(d, 0.0f); }
    void setDirUpRightOrient(const ePoint3& dir, const ePoint3& up, const ePoint3& right, const eQuat&);

    // --- Camera zones: a stack, the innermost last ---
    struct ZoneEntry
    {
        eCameraZonePacket* packet; // counted by the entry
        eNode* zone;               // the zone node that sent the packet
    };
    void enterHint(eCameraZonePacket* packet, eNode* zone);
    void leaveHint(eNode* zone);
    int disableHintZone();
    void clearZones();
    // Hands the innermost zone (or none) to the follow controller.
    void zonesChanged();
    int getZoneCount() const { return zoneStack.length(); }
    const ZoneEntry& getZone(int i) const { return zoneStack[i]; }

    // --- Shakes ---
    // The position controller of the dummy "+Dummy01" of a private copy of
    // the scene file; a file that loads but lacks it is fatal. A file that
    // is not there at all gives none, with a warning.
    static eRef<eCtrl<ePoint3>> loadShakingCameraOffsetCtrl(const char* file);
    void setActiveShakeCtrl(eCtrl<ePoint3>* ctrl);
    // A null curve takes the default one.
    void shake(float amplitude, eCtrl<ePoint3>* ctrl);
    void startSpringShake(const ePoint3& dir);
    void updateShakers(float dt);

    // --- Steering input and the steering-impossible icon ---
    void updateSteering(float dt);
    void resetSteering();
    void createSteeringImpossibleIcon();
    void removeSteeringImpossibleIcon();
    eNode* getSteeringIcon() const { return steeringIcon.get(); }

    // --- Near and far planes ---
    // Reads the level's settings (misc.ini) and makes the icon.
    void begin() override;
    void end() override;
    void setNearPlane(float n);
    static float _MiscIniNearPlane;
    static float _MiscIniFarPlane;
    static float _CmdLineFarPlane; // 0 until "-fp=" sets it
    static const char* const STEERING_IMPOSSIBLE_ICON_NAME;

    // Chooses the pad and, in a network match, whether cuts are followed:
    // only the camera of this console's own player follows them.
    void setActivePad(int player);
    // Debug key '*' on (the debug camera) or off, then the mouse mode.
    void forceDebugCamera();
    void forceGameCamera();
    // The mouse is exclusive while the game camera is shown.
    void updateMouseExclusive();
    // After a quick load: the follow controller cuts to its new place.
    void postQuickSaveLoad();

    int activePad;   // 1-based; 1 on a network client
    bool ignoreCuts; // a network match's camera of another player

    int blendCount;
    BlendQueueEntry blendQueue[QUEUE_SIZE];
    int blendHead;
    float blendClock; // frames
    eCameraCtrl2* followCtrl;
    eCameraCtrl2* pendingFollowCtrl;
    bool followCtrlChangePending; // pendingFollowCtrl (possibly none) awaits the next update
    bool pendingBlend;
    eCameraTarget* followTarget;
    eArray<eSecondCameraTarget*> secondTargets;
    eArray<eCameraDeflector*> deflectors;
    bool cutOnZoneChange;
    int subSteps;
    // The player's steering of the follow camera this frame, each -1 to 1:
    // yaw, pitch and zoom.
    float steerX = 0.0f;
    float steerY = 0.0f;
    float steerZoom = 0.0f;

    eArray<ZoneEntry> zoneStack;
    eCtrl<ePoint3>* activeShakeCtrl = nullptr;
    eRef<eCtrl<ePoint3>> defaultShakeCtrl;
    float shakeDuration = 20.0f; // frames
    // A slot is free when its time has reached the duration; slots start
    // free, so a frame before the first restart shakes nothing.
    float shakeTime[3] = {40.0f, 40.0f, 40.0f};
    float shakeAmplitude[3] = {1.0f, 1.0f, 1.0f};
    eCtrl<ePoint3>* shakeCtrl[3] = {nullptr, nullptr, nullptr};
    ePoint3 springShakeDir{0.0f};
    float springShakeVel = 0.0f;
    float springShakePos = 0.0f;
    float steerXVel = 0.0f;
    float steerYSamples[4] = {0.0f, 0.0f, 0.0f, 0.0f};    // oldest first
    float steerZoomSamples[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // oldest first
    eRef<eNode> steeringIcon;
    float iconTime = 0.0f;
    float iconTarget = 0.0f; // 30 while showing, negative while fading out
    bool steeringIconEnabled = false;
};

extern unsigned int eGameCamera_ClassID;
