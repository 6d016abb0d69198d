/*
 * Turns a script's request into a stored photo and tests whether a target is in view. shut sets
 * takePhoto, and the overlay's next preDrawInterface call grabs the frame and passes it to
 * capture, which samples, compresses and stores it. If no slot takes the photo, capture opens the
 * viewer and sets waitingForSlot; update then polls for the choice, saves and closes. While
 * waitingForSlot is set, no new photo is taken.
 */
#include "game/screens/PhotoCamera.h"

#include "engine/app/FramebufferCapture.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/SRP.h"
#include "engine/core/TempArea.h"
#include "game/shell/MemoryCard.h"
#include "game/screens/UIPhotoViewer.h"
#include "game/shell/ScreenShower.h"
#include "platform/sysconf/sysconf.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIManager.h"

#include <cmath>

E_TYPE_IMPL(ePhotoCamera, Gadget, 0x6BD8476B, TYPE_CLASS, ePhotoCamera::handler, nullptr, 0)

namespace
{
const char* const kScratchOwner = "photoCamera";

void pumpMusic()
{
    if (eScreenShower::_UpdateMusic)
        eScreenShower::_UpdateMusic();
}

// The frame's colour at (u, v) in [0, 1], bilinear between the four nearest
// pixels, the edges clamped.
eColor4ub bilinear(const eBitmap* frame, float u, float v)
{
    // Pixel centres lie at half-integers, hence the -0.5: with a width of 640, u = 0.5 gives x =
    // 319.5, an even blend of columns 319 and 320. At u = 0, x0 is -1, which relies on getPixel to
    // keep to the edge.
    const float x = u * float(frame->width) - 0.5f, y = v * float(frame->height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float ax = x - fx, ay = y - fy;
    const int x0 = int(fx), y0 = int(fy);
    const eColor4ub c00 = frame->getPixel(x0, y0, false, false), c10 = frame->getPixel(x0 + 1, y0, false, false);
    const eColor4ub c01 = frame->getPixel(x0, y0 + 1, false, false), c11 = frame->getPixel(x0 + 1, y0 + 1, false, false);
    auto mix = [&](unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
        const float top = float(a) + ax * (float(b) - float(a));
        const float bottom = float(c) + ax * (float(d) - float(c));
        return (unsigned char)(top + ay * (bottom - top) + 0.5f);
    };
    return eColor4ub{mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                     255};
}
} // namespace

ePhotoCamera::ePhotoCamera() = default;

ePhotoCamera::~ePhotoCamera()
{
    removeCallback();
}

int ePhotoCamera::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&ePhotoCamera::isVisibleInCone>(e, "isVisibleInCone", t);
        enumMethod<&ePhotoCamera::setViewAngle>(e, "setViewAngle", t);
        enumMethod<&ePhotoCamera::shut>(e, "shut", t);
        enumMethod<&ePhotoCamera::isPhotoScheduledToSave>(e, "isPhotoScheduledToSave", t);
    }
    return eObject::handler(self, msg);
}

void ePhotoCamera::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    ownState = s;
    if (eOrtho2D* overlay = theUIManager.getOrtho())
        overlay->setPreDrawInterfaceCallback(this);
}

void ePhotoCamera::end(Actor* a, State* s)
{
    removeCallback();
    // Ending mid-choice drops the waiting photo; the actor is ending too, so
    // it is sent nothing.
    waitingForSlot = false;
    pendingPhoto = nullptr;
    photoViewer = nullptr;
    ownState = nullptr;
    Gadget::end(a, s);
}

void ePhotoCamera::removeCallback()
{
    // The overlay must never call a camera that has ended or gone.
    eOrtho2D* overlay = theUIManager.getOrtho();
    // Checked first because a camera begun later may have replaced this one, and its callback has
    // to stay.
    if (overlay && overlay->_preDrawInterfaceCallback == this)
        overlay->setPreDrawInterfaceCallback(nullptr);
}

void ePhotoCamera::restart()
{
    takePhoto = false;
    // A choice cut short by a restart is a cancel: the viewer closes and the
    // HUD comes back.
    if (waitingForSlot)
        closeViewer();
    waitingForSlot = false;
}

eUIPhotoViewer* ePhotoCamera::viewer()
{
    // A failed search is not remembered, so a viewer that begins later is found by a later call.
    if (!photoViewer && ownState)
        photoViewer = static_cast<eUIPhotoViewer*>(findGadget(ownState, &eUIPhotoViewer::_TypeInfo));
    return photoViewer.get();
}

// The caller must have checked that viewer() is not null. The photo goes into pendingPhoto because
// capture's own reference ends when capture returns.
void ePhotoCamera::openViewerForChoice(eBitmap* photo)
{
    eUIPhotoViewer* v = viewer();
    v->start();
    v->cameraMode = true;
    v->choiceMade = false;
    v->playAssetEffect("root", "show_all", true, false);
    v->playAssetEffect("root", "show_bg", true, false);
    v->setForCamera();
    v->playAssetEffect("root", "prep_cam", true, false);
    pendingPhoto = photo;
    waitingForSlot = true;
    if (actor)
        sendv(actor, "hideUI");
}

void ePhotoCamera::closeViewer()
{
    waitingForSlot = false;
    pendingPhoto = nullptr;
    if (eUIPhotoViewer* v = photoViewer.get())
    {
        v->playAssetEffect("root", "show_all", false, false);
        v->playAssetEffect("root", "show_bg", false, false);
        v->playAssetEffect("root", "prep_cam", false, false);
        v->nullBitmaps();
    }
    if (actor)
        sendv(actor, "showUI");
}

void ePhotoCamera::update(eAnimate*)
{
    if (!waitingForSlot || !photoViewer)
        return;
    const int slot = photoViewer->getSlotNo();
    if (slot == eUIPhotoViewer::NO_CHOICE)
        return;
    // Any value other than NO_CHOICE ends the wait, but only 0 to 8 can save; another value closes
    // the viewer and drops the photo.
    if (slot >= 0 && slot < NUM_SLOTS && theMC && pendingPhoto)
        theMC->savePhoto(slot, pendingPhoto.get());
    closeViewer();
}

void ePhotoCamera::setViewAngle(float vertical, float horizontal)
{
    // Both are half-angles in degrees, measured to either side of the view axis, so the default
    // vertical 15 spans 30 degrees in height.
    verticalHalfAngle = vertical;
    horizontalHalfAngle = horizontal;
}

bool ePhotoCamera::isVisibleInCone(eTransform* camera, eTransform* target)
{
    if (!camera || !target)
        return false;
    // The camera looks along its local -y axis, x right and z up.
    const ePoint3 p = camera->worldSRP.inverse() * target->getPos();
    if (p.y > 0.0f)
        return false;
    // A target at p = (2, -10, 1) is 5.7 degrees up and 11.3 degrees across, inside the default 15
    // and 20; at (5, -10, 0) it is 26.6 degrees across and is rejected.
    const float vertical = std::atan2(p.z, -p.y) * 57.29578f;
    const float horizontal = std::atan2(p.x, -p.y) * 57.29578f;
    if (std::fabs(vertical) > verticalHalfAngle || std::fabs(horizontal) > horizontalHalfAngle)
        return false;
    // Being in the cone is not enough: the point 32 units above the target must also lie in the
    // box of the camera's own actor, bounds included. Having no box counts as not visible.
    const ePoint3 q = target->getPos() + ePoint3(0.0f, 0.0f, 32.0f);
    eNode* own = actor && Gadget::_Hooks.actorNode ? Gadget::_Hooks.actorNode(actor) : nullptr;
    eALBox* box = own ? own->getALBox() : nullptr;
    if (box)
    {
        const eBox3 b = box->getBox();
        if (q.x >= b.min.x && q.x <= b.max.x && q.y >= b.min.y && q.y <= b.max.y && q.z >= b.min.z &&
            q.z <= b.max.z)
            return true;
    }
    warn("albox is too small");
    return false;
}

ePhotoCamera::Region ePhotoCamera::regionFor(int W, int H, float A)
{
    Region r{};
    // A 640 x 480 frame at 16:9 uses its full height: stepY = 480 / 336 = 1.43 and stepX = 640 /
    // 597.3 = 1.07, so size is 548 and xOffset is (640 - 548) / 2 = 46. The steps differ because
    // the display stretches the frame's pixels.
    if (A > 1.5f)
    {
        r.stepY = float(H) / float(PHOTO_H);
        r.stepX = float(W) / (float(PHOTO_H) * A);
        r.size = int(float(PHOTO_W) * r.stepX);
        r.xOffset = (W - r.size) / 2;
        r.yOffset = 0;
    }
    else
    {
        // The same frame at 4:3 uses its full width: both steps are 1.25, size is 420 and yOffset
        // is (480 - 420) / 2 = 30.
        r.stepX = float(W) / float(PHOTO_W);
        r.stepY = A * float(H) / float(PHOTO_W);
        r.size = int(float(PHOTO_H) * r.stepY);
        r.yOffset = (H - r.size) / 2;
        r.xOffset = 0;
    }
    return r;
}

eRef<eBitmap> ePhotoCamera::takePicture(eBitmap* frame, float aspect)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return eRef<eBitmap>();
    const int W = frame->width, H = frame->height;
    const Region r = regionFor(W, H, aspect);
    pumpMusic();
    // The uncompressed photo takes 512 * 336 * 4 = 688128 bytes of the scratch area, which the
    // caller must have locked; if they cannot be had, the result is null.
    unsigned char* pixels = static_cast<unsigned char*>(tempArea_alloc(PHOTO_W * PHOTO_H * 4));
    if (!pixels)
        return eRef<eBitmap>();
    eRef<eBitmap> photo = new eBitmap(PHOTO_W, PHOTO_H, pixels, eBitmap::RGBA8);
    for (int y = 0; y < PHOTO_H; ++y)
        for (int x = 0; x < PHOTO_W; ++x)
            photo->setPixel(x, y,
                            bilinear(frame, (float(r.xOffset) + r.stepX * float(x)) / float(W),
                                     (float(r.yOffset) + r.stepY * float(y)) / float(H)));
    pumpMusic();
    // The compressed photo has a buffer of its own: it outlives the scratch.
    photo->convertTo(eBitmap::DXT1);
    return photo;
}

int ePhotoCamera::storeInFirstEmptySlot(eBitmap* photo)
{
    // The -1 thus also stands for a missing theMC or photo, not just for a full album.
    if (!theMC || !photo)
        return -1;
    for (int k = 0; k < NUM_SLOTS; ++k)
        if (!theMC->isPhotoExist(k))
        {
            theMC->savePhoto(k, photo);
            return k;
        }
    return -1;
}

void ePhotoCamera::preDrawInterface(eDrawContext*)
{
    if (!takePhoto || waitingForSlot)
        return;
    // The scratch area stays locked until capture has compressed the photo, since takePicture
    // allocates from it; the frame is released before the unlock.
    tempArea_lock(kScratchOwner);
    eRef<eBitmap> frame = getCurrentFramebufferAsBitmap();
    const float aspect = scGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? 16.0f / 9.0f : 4.0f / 3.0f;
    capture(frame.get(), aspect);
    frame = nullptr;
    tempArea_unlock(kScratchOwner);
    pumpMusic();
}

void ePhotoCamera::capture(eBitmap* frame, float aspect)
{
    // A "shut" during a slot choice waits until the choice is over.
    if (!takePhoto || waitingForSlot)
        return;
    // Cleared before sampling, so one shut makes one attempt, even when takePicture returns null.
    takePhoto = false;
    eRef<eBitmap> photo = takePicture(frame, aspect);
    if (photo && storeInFirstEmptySlot(photo.get()) < 0)
    {
        if (viewer())
            openViewerForChoice(photo.get());
        else
            warn("The photo album is full and there is no photo viewer to choose a slot: the photo is not kept.");
    }
}
