// eUIPhotoViewer: the photo album. The nine photos of the save game show in
// a 3 x 3 grid of cells; pressing one brings it enlarged to the centre and
// "okPressed" (or backUpCentered) sends it back. The photo camera opens the
// same screen in camera mode as a slot chooser: there a press chooses the
// slot a new photo overwrites and "cancel" gives up, and the camera reads
// the answer through getSlotNo.
//
// Layout: the root node's second child is the album grid (nine
// cross-reference cells in slot order; the first node of each cell's
// document has the photo image as its second child), its third child the
// centre holder; the node "images"; the effects "show_photos", "show_ok" and
// "center<k>" (a move that carries photo k from its cell to the centre).
//
// Photos are compressed (DXT1, 512 x 336). The console's setting uploads
// them as they are; the other settings expand them to RGBA8 in a
// power-of-two texture and crop the padding away in texture coordinates.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eBitmap;
class eMaterial;
class eUIArrayArea;
class eUIImage;

class eUIPhotoViewer : public eUIRoot
{
    E_TYPE(eUIPhotoViewer)
    E_HANDLER(eUIPhotoViewer)
public:
    enum
    {
        NUM_SLOTS = 9,
        NO_CHOICE = -1,
        CANCELLED = -2
    };

    eUIPhotoViewer();
    ~eUIPhotoViewer() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    // Loads the stored photos into their cells.
    void start();
    void backUpCentered();
    // -1 while the player has not chosen; the chosen slot, or -2 when the
    // choice was cancelled.
    int getSlotNo() const;
    void setForCamera();
    void nullBitmaps();

    static int nextPow2(int n);
    // A copy of the bitmap at the top left of one whose sides are the next
    // powers of two, in the same format.
    static eRef<eBitmap> convertBitmapToPow2(eBitmap* bitmap);
    static eRef<eMaterial> createMaterialForPhoto(eBitmap* bitmap);
    // The grid's spacing for a display's aspect ratio: 170, 210 or 230
    // across (4:3, 16:10, 16:9), 125 down.
    static ePoint2 spacingFor(float aspect);

    // The cell of a slot and its photo image (null when the layout lacks it).
    eUINode* cellOf(int slot) const;
    eUIImage* photoImageOf(int slot) const;
    eBitmap* photoOf(int slot) const { return slot >= 0 && slot < NUM_SLOTS ? photos[slot].get() : nullptr; }

    int centred = -1;
    bool returning = false;
    float savedRotation = 0.0f;
    ePoint2 savedSelectArea;
    eRef<eBitmap> photos[NUM_SLOTS];
    bool scaleForAspectRatio = true;
    bool choiceMade = false;
    bool cameraMode = false;

private:
    void collectCells();
    void sendBack();
    eUIArrayArea* grid() const;
    eUIArrayArea* centreHolder() const;
    // The cell k is moved between the grid and the centre holder; the grid
    // keeps its place (a null entry) meanwhile.
    void returnCellToGrid(int slot);

    eRef<eUINode> cells[NUM_SLOTS];
};

extern unsigned int eUIPhotoViewer_ClassID;
