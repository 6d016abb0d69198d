// ePhotoCamera: the gadget behind the in-game camera. "shut" asks for a
// photo: at the next frame, once the world is drawn and before the HUD is
// (the camera is the UI overlay's pre-draw callback), the frame is sampled
// into a 512 x 336 photo with the display's shape, compressed to DXT1 and
// stored in the first empty of the save game's nine photo slots. The gadget
// also answers whether an object lies in the camera's view cone, which
// scripts use to decide what a photo shows.
//
// With all nine slots full the photo waits while the state's photo viewer
// (eUIPhotoViewer) opens in camera mode and the player picks the slot to
// overwrite or cancels; the HUD is hidden meanwhile ("hideUI", then
// "showUI" to the own actor). A restart during the choice cancels it, so
// the HUD never stays hidden. The camera removes itself as the overlay's
// callback when it ends and when it is destroyed.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/ui/Ortho2D.h"

class eBitmap;
class eTransform;
class eUIPhotoViewer;

class ePhotoCamera : public Gadget, public eIPreDrawInterfaceCallback
{
    E_TYPE(ePhotoCamera)
    E_HANDLER(ePhotoCamera)
public:
    enum
    {
        PHOTO_W = 512,
        PHOTO_H = 336,
        NUM_SLOTS = 9
    };
    // The part of a W x H frame a photo samples, for a display of aspect
    // ratio A (width over height): sample (x, y) of the photo reads the frame
    // at (xOffset + stepX x, yOffset + stepY y).
    struct Region
    {
        float stepX, stepY;
        int xOffset, yOffset;
        int size; // the region's width (wide displays) or height (others)
    };
    static Region regionFor(int W, int H, float A);

    ePhotoCamera();
    ~ePhotoCamera() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void preDrawInterface(eDrawContext* dc) override;

    bool isVisibleInCone(eTransform* camera, eTransform* target);
    void setViewAngle(float vertical, float horizontal);
    void shut() { takePhoto = true; }
    bool isPhotoScheduledToSave() { return waitingForSlot; }

    // The photo of a frame: 512 x 336 bilinear samples of the region, in
    // DXT1. Returns null without a frame.
    static eRef<eBitmap> takePicture(eBitmap* frame, float aspect);
    // The photo a "shut" asked for, of the frame the world was drawn into
    // (the scratch area locked by the caller): stored in the first empty
    // slot, or kept waiting while the viewer asks the player for a slot.
    void capture(eBitmap* frame, float aspect);
    // Stores a photo in the first empty slot; -1 when all are full.
    static int storeInFirstEmptySlot(eBitmap* photo);

    float verticalHalfAngle = 15.0f;
    float horizontalHalfAngle = 20.0f;
    bool takePhoto = false;
    bool waitingForSlot = false;
    eRef<eBitmap> pendingPhoto;
    eRef<eUIPhotoViewer> photoViewer;

private:
    void removeCallback();
    // The viewer of the camera's state (looked up once it is needed, as it
    // may begin after the camera).
    eUIPhotoViewer* viewer();
    void openViewerForChoice(eBitmap* photo);
    void closeViewer();
    State* ownState = nullptr;
};

extern unsigned int ePhotoCamera_ClassID;
