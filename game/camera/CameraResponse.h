// eCameraResponseContext: a camera controller's memory of how its eye was
// kept out of the scenery, and its entry point cdr. Each call gathers the
// geometry between eye and target (eCameraIsectAction) and moves the eye by
// one of twenty responses chosen from the clip planes the geometry touches:
// a yaw about the target, a pitch, a pull-in along the line of sight, a lift
// over a floor, or nothing. A turn leaves an automatic yaw velocity behind
// so that the camera keeps turning smoothly for a while.
#pragma once

#include "engine/core/Point.h"

class eALBox;

class eCameraResponseContext
{
public:
    enum ResponseType
    {
        RT_NONE = 0,
        RT_RD_TUNING = 5,
        RT_YRR_BT = 10,
        RT_YRR_PRU = 15,
        RT_YRR_PRD = 20,
        RT_YRR_SIMPLE = 25,
        RT_YRL_BT = 30,
        RT_YRL_PRU = 35,
        RT_YRL_PRD = 40,
        RT_YRL_SIMPLE = 45,
        RT_PRD_YRL = 50,
        RT_PRD_YRR = 55,
        RT_RD = 60,
        RT_SEP_YRR_RD = 65,
        RT_SEP_YRL_RD = 70,
        RT_SEP_RD = 75,
        RT_PRD = 80,
        RT_PRU = 85,
        RT_FLOOR_DOWN = 90,
        RT_FAIL = 95
    };

    eCameraResponseContext() { restart(); }
    void restart()
    {
        _yawVel = 0.0f;
        _responseType = -1.0f;
        _frameYaw = 0.0f;
    }
    void start() { _frameYaw = 0.0f; }
    static float getRADIUS() { return 29.0f; }
    bool wasRDResponse() const;
    // Moves eye towards desiredEye, kept out of the geometry between it and
    // target (raised by targetHeight); true when a pull-in decided the eye.
    bool cdr(ePoint3& eye, const ePoint3& desiredEye, const ePoint3& spareEye, const ePoint3& target,
             const ePoint3& spareTarget, eALBox* box, float targetHeight, bool rdTuning, bool skipWater,
             float wantedDistance, bool noDeflection, float dt);
    static const char* responseName(int code);

    float _yawVel;
    float _responseType;
    float _frameYaw;
};
