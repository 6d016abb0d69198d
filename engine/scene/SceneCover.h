// The scene's side of occlusion by the 2-D overlay: what a full-screen
// opaque picture drawn later in the frame will cover is never seen, so the
// overlay's module is asked at the start of the scene's passes whether such a
// picture is coming; if so, the draws before it change nothing in the frame
// buffer (the graphics processor still takes every state change), and the
// frame is the same byte for byte for a fraction of the pixel work.
#pragma once

class eScene;

struct SceneCoverHooks
{
    // At the start of the passes: true when a covering picture will be drawn
    // in them and the draws until it are left out. Unset: never.
    bool (*beginPasses)(eScene* scene) = nullptr;
    // After the passes that began covered: the draws are kept again, whether
    // or not the picture came.
    void (*endPasses)() = nullptr;
};
extern SceneCoverHooks g_sceneCover;
