// eFlockEx: the flock controller's class-wide part. The navigation place of
// the hero (written by every enemy's eNaviMeshHelper in its update, read by
// the group manager and the flock controllers), and the camera-view tests
// the group manager's position search shares with the flock: where the
// hero's camera looks from and to, whether a point lies in its horizontal
// view cone, and in which quarter around an actor a point lies.
//
// These hold no controller state; one value is shared by all enemies
// without locks (everything runs on the main thread).
#pragma once

#include "core/Point.h"

#include "ai/NaviMesh.h"

class Actor;

class eFlockEx
{
public:
    // Quarter codes of checkOrientation.
    enum : int
    {
        ORIENT_LEFT = 1,
        ORIENT_RIGHT = 2,
        ORIENT_FRONT = 4,
        ORIENT_BACK = 8
    };

    // The horizontal view direction of the camera of the application's
    // hero; (1, 0, 0) without one.
    static ePoint3 calculateCameraDir2D();
    // Where that camera is taken to stand: 470 behind the hero along the
    // view direction; without a hero, the application observer's position.
    static ePoint3 calculateFakeCameraEye();
    // p lies in the camera's horizontal view cone of half-angle `angle`
    // degrees, seen from the assumed eye.
    static bool posInsideCameraViewCone(const ePoint3& p, float angle);
    // The angle 0..2 pi from a's front-left diagonal to the direction of p
    // (or of a's last movement, when it moved more than 0.1).
    static void checkAngle2DestPos(Actor* a, const ePoint3& p, float& theta);
    // 4 front, 2 right, 8 back, 1 left.
    static void checkOrientation(Actor* a, const ePoint3& p, int& code);
    // 2 right, 1 left.
    static void checkOrientation2LR(Actor* a, const ePoint3& p, int& code);

    // The hero's place on the meshes; (null, -1) off them and after the
    // navigation world drops its meshes.
    static eNaviInfo _HeroNaviInfo;
};
