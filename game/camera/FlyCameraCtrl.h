// eSmoothf / eAngleSmoothf: value followers with bounded acceleration and
// velocity. Each step accelerates towards the target as hard as allowed and
// brakes in time to stop on it, so a chased value never jerks and never
// swings round its goal. The angle form wraps values and differences into
// [-pi, pi] so that it always turns the short way.
//
// eFlyCameraCtrl: the follow camera of a flying target. Instead of orbiting
// it sits a fixed distance behind the actor along its heading and takes
// over the actor's yaw, pitch and roll through three such followers, so a
// banking, diving flyer is chased calmly. Everything else (script
// interface, freezing, viewer filter, cuts and blends) is the follow
// camera's.
//
// eSmoothfTester: a debug gadget that plots a follower's step response.
#pragma once

#include "engine/app/Application.h"
#include "game/camera/FollowCameraCtrl.h"

class eSmoothf
{
public:
    eSmoothf() = default;
    virtual ~eSmoothf() = default;

    // The value after following target for dt time units; dt <= 0 answers
    // the target and leaves the follower as it was.
    float update(float target, float dt);

    virtual float normalizeValue(float x) { return x; }
    virtual float normalizeDelta(float d) { return d; }

    bool _reset = true;
    bool _debug = false;
    unsigned short _counter = 0;
    float _p = 0.0f;
    float _v = 0.0f;
    float _a = 0.0f;
    float _maxAcc = 0.1f;
    float _maxVel = 2.0f;
};

class eAngleSmoothf : public eSmoothf
{
public:
    float normalizeValue(float x) override;
    float normalizeDelta(float d) override;
};

class eFlyCameraCtrl : public eFollowCameraCtrl, public ePostDrawCallback
{
    E_TYPE(eFlyCameraCtrl)
    E_HANDLER(eFlyCameraCtrl)
public:
    static const ePoint3 HEADING_VEC; // an actor looks along its local -y
    static const ePoint3 RIGHT_VEC;
    static const ePoint3 UP_VEC;

    eFlyCameraCtrl();
    ~eFlyCameraCtrl() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    using eFollowCameraCtrl::update;
    void update(float dt) override;
    void makeCut() override;
    bool isLowPassFilterEnabled() override { return false; }
    float getRollAngle() override { return -_flyRoll; }
    void postDraw(eDrawContext* dc) override;
    // Orients a game camera by the last rotation's own axes. The game
    // camera orients through the follow camera's look-at instead.
    using eFollowCameraCtrl::applyLookAtPoint;
    virtual void applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt);

    // Steep flight makes the roll meaningless: above 50 degrees of pitch it
    // fades, to a tenth at 60 and beyond.
    static float dampRoll(float roll, float pitch);

    float _flyRoll;
    float _flyDist;
    eQuat _flyRot;
    float _pitchOffset; // degrees
    eSmoothf _pitchSmooth;
    eSmoothf _rollSmooth;
    eAngleSmoothf _yawSmooth;
    float _yawSmoothMaxVel; // degrees per frame

private:
    bool _registered = false;
};

class eSmoothfTester : public Gadget, public ePostDrawCallback
{
    E_TYPE(eSmoothfTester)
public:
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postDraw(eDrawContext* dc) override;

    bool _printOnce = true;
    bool _drawing = false;
    float _lastMovingTime = 0.0f;

private:
    bool _registered = false;
};

extern unsigned int eFlyCameraCtrl_ClassID;
extern unsigned int eSmoothfTester_ClassID;
