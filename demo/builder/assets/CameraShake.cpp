/*
 * Builds a small scene whose one attached node carries a keyed position track, and an icon
 * computed pixel by pixel, then hands both to the disc writer.
 */
#include "assets/CameraShake.h"
#include "shared/DiscWriter.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace
{
// A damped rattle over 20 frames, a few units each way: the keyed shake
// the "shake" message plays.
ePoint3LeafCtrl* rattle()
{
    ePoint3LeafCtrl* c = new ePoint3LeafCtrl();
    for (int f = 0; f <= 20; f += 2)
    {
        // fade falls from 1 at frame 0 to 0 at frame 20, while s changes sign at each key, so x
        // and z swing in opposite directions. Frame 0 gives (6, 0, -4), frame 2 gives (-5.4, 0,
        // 3.6), and frame 20 is zero, so the shake ends at rest.
        const float fade = 1.0f - float(f) / 20.0f;
        const float s = (f / 2) % 2 == 0 ? 1.0f : -1.0f;
        const ePoint3 v(6.0f * s * fade, 0.0f, 4.0f * -s * fade);
        c->addKey(ePoint3Key(float(f), v, ePoint3(0.0f), ePoint3(0.0f)));
    }
    return c;
}

// A camera outline in white on transparent, 32 by 32.
eBitmap* cameraIcon()
{
    eBitmap* b = new eBitmap(32, 32, eBitmap::RGBA8);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool body = x >= 4 && x < 24 && y >= 10 && y < 24;
            const bool lens = x >= 24 && x < 30 && y >= 13 && y < 21;
            const float dx = float(x) - 13.5f, dy = float(y) - 16.5f;
            // A transparent hole of radius 4 around the centre of the body.
            const bool eye = dx * dx + dy * dy < 16.0f;
            const unsigned char a = (body || lens) && !eye ? 255 : 0;
            b->setPixel(x, y, eColor4ub{255, 255, 255, a});
        }
    return b;
}
} // namespace

void buildCameraAssets(eDiscWriter& disc)
{
    eRef<eScene> scene = new eScene();
    eTransform* dummy = new eTransform();
    dummy->setName("+Dummy01");
    eSRPCombineCtrl* xform = new eSRPCombineCtrl();
    xform->positionCtrl = rattle();
    dummy->setSRPCtrl(xform);
    scene->attachChild(dummy, -1);
    writeSceneAs(disc, scene.get(), "fx\\shaking_camera_offset");
    writePicture(disc, "misc\\camera", cameraIcon());
}
