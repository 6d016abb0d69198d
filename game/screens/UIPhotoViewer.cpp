/*
 * Loads up to nine stored photos into the cells of a layout and runs the trip of one cell to the
 * centre and back. start builds a material for each photo and names the cell's actions by slot
 * number, and those names come back through processAction. A press moves the cell from the grid to
 * the centre holder, sendBack starts the return effect, and update puts the cell back in the grid
 * once that effect has ended. centred and returning hold the state of this trip, while cells keeps
 * a reference to each cell so that it survives while the grid's entry is empty. In camera mode no
 * cell moves, and centred simply records the choice.
 */
#include "game/screens/UIPhotoViewer.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/shell/MemoryCard.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

E_TYPE_IMPL(eUIPhotoViewer, eUIRoot, 0x5A2BA5C, TYPE_CLASS, eUIPhotoViewer::handler, nullptr, 0)

namespace
{
// Child i of a container node, or null.
eUINode* childOf(eUINode* node, int i)
{
    if (!node || !node->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* a = static_cast<eUIArrayArea*>(node);
    return i >= 0 && i < a->getNumCells() ? a->getCell(i) : nullptr;
}

// Null for a null cell or one that is not a cross-reference, so callers can chain the lookups
// without checks of their own.
eUIAsset* documentOf(eUINode* cell)
{
    if (!cell || !cell->instanceOf(&eUIXrefNode::_TypeInfo))
        return nullptr;
    return static_cast<eUIXrefNode*>(cell)->getAsset();
}

eUINode* firstNodeOf(eUINode* cell)
{
    eUIAsset* doc = documentOf(cell);
    return doc && doc->getNumNodes() > 0 ? doc->getNode(0) : nullptr;
}

eString numbered(const char* prefix, int k)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s%d", prefix, k);
    return eString(text);
}

// The slot named by an action "depressed<k>": 0 to 8, else -1.
int slotOfAction(const char* action)
{
    // Skips the prefix without testing it, so the caller must have matched "depressed" first. The
    // digit test stops strtol from accepting a leading space or sign. "depressed7" gives 7, while
    // "depressed9" and "depressed2x" give -1.
    const char* digits = action + std::strlen("depressed");
    if (*digits < '0' || *digits > '9')
        return -1;
    char* end = nullptr;
    const long k = std::strtol(digits, &end, 10);
    if (*end != '\0' || k < 0 || k >= eUIPhotoViewer::NUM_SLOTS)
        return -1;
    return int(k);
}
} // namespace

eUIPhotoViewer::eUIPhotoViewer() = default;
eUIPhotoViewer::~eUIPhotoViewer() = default;

int eUIPhotoViewer::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eUIPhotoViewer::start>(e, "start", &_TypeInfo);
        enumMethod<&eUIPhotoViewer::backUpCentered>(e, "backUpCentered", &_TypeInfo);
        e->enumAutoBProp3("scaleForAspectRatio", int(offsetof(eUIPhotoViewer, scaleForAspectRatio)), true);
    }
    return eUIRoot::handler(self, msg);
}

void eUIPhotoViewer::begin(Actor* a, State* s)
{
    centred = -1;
    returning = false;
    eUIRoot::begin(a, s);
    // Runs after the base class has begun, because the cells are looked up through the root asset.
    collectCells();
}

void eUIPhotoViewer::end(Actor* a, State* s)
{
    // A centred photo goes home, so that the grid owns its nine cells again.
    if (centred >= 0)
        returnCellToGrid(centred);
    centred = -1;
    returning = false;
    for (eRef<eBitmap>& p : photos)
        p = nullptr;
    eUIRoot::end(a, s);
    for (eRef<eUINode>& c : cells)
        c = nullptr;
}

void eUIPhotoViewer::restart()
{
    eUIRoot::restart();
    // From here getSlotNo answers NO_CHOICE again, whatever centred holds.
    choiceMade = false;
}

// Looks the grid up afresh at each call and gives null if any step of the layout is absent or of
// another type, so callers must test the result.
eUIArrayArea* eUIPhotoViewer::grid() const
{
    eUIAsset* root = getRootAsset();
    eUINode* g = childOf(root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr, 1);
    return g && g->instanceOf(&eUIArrayArea::_TypeInfo) ? static_cast<eUIArrayArea*>(g) : nullptr;
}

eUIArrayArea* eUIPhotoViewer::centreHolder() const
{
    eUIAsset* root = getRootAsset();
    eUINode* c = childOf(root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr, 2);
    return c && c->instanceOf(&eUIArrayArea::_TypeInfo) ? static_cast<eUIArrayArea*>(c) : nullptr;
}

// Takes the references while every cell is still in its place. Later the slot number is looked up
// here and not in the grid, whose entry is null while a photo is centred. Slots the grid lacks
// stay null.
void eUIPhotoViewer::collectCells()
{
    eUIArrayArea* g = grid();
    for (int k = 0; k < NUM_SLOTS; ++k)
        cells[k] = g && k < g->getNumCells() ? g->getCell(k) : nullptr;
    if (!g || g->getNumCells() < NUM_SLOTS)
        warn("eUIPhotoViewer: the album grid has fewer than %d cells.", int(NUM_SLOTS));
}

eUINode* eUIPhotoViewer::cellOf(int slot) const
{
    return slot >= 0 && slot < NUM_SLOTS ? cells[slot].get() : nullptr;
}

eUIImage* eUIPhotoViewer::photoImageOf(int slot) const
{
    eUINode* image = childOf(firstNodeOf(cellOf(slot)), 1);
    return image && image->instanceOf(&eUIImage::_TypeInfo) ? static_cast<eUIImage*>(image) : nullptr;
}

// Gives the smallest power of two not below n: 336 gives 512, 512 stays 512, and anything from 1
// down gives 1.
int eUIPhotoViewer::nextPow2(int n)
{
    for (int shift = 0; shift <= 30; ++shift)
        if ((1 << shift) >= n)
            return 1 << shift;
    return int(1u << 31);
}

// Copies row by row, so the format must store each texel in a fixed number of bytes. start
// therefore expands a photo to RGBA8 before calling this. An empty or null bitmap gives a null
// reference.
eRef<eBitmap> eUIPhotoViewer::convertBitmapToPow2(eBitmap* bitmap)
{
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return eRef<eBitmap>();
    const eBitmap::BitmapFormat format = bitmap->getFormat();
    const int texel = eBitmap::getTexelSize(format);
    const int w = bitmap->getWidth(), h = bitmap->getHeight();
    eRef<eBitmap> out = new eBitmap(nextPow2(w), nextPow2(h), format);
    if (eBitmap::hasPalette(format) && bitmap->getPalette() && out->getPalette())
        std::memcpy(out->getPalette(), bitmap->getPalette(), 1024);
    unsigned char* to = out->getImage();
    const unsigned char* from = bitmap->getImage();
    // A new bitmap's buffer holds whatever the heap had there: the padding
    // right of and below the photo is cleared, not shown as leftovers.
    std::memset(to, 0, size_t(out->getImageSize()));
    // Source rows are packed at the photo's width, target rows at the wider power of two. A
    // 300-wide RGBA8 photo has rows of 1200 bytes that start 2048 bytes apart in the 512-wide
    // copy.
    const size_t row = size_t(w) * size_t(texel), stride = size_t(out->getWidth()) * size_t(texel);
    for (int y = 0; y < h; ++y)
        std::memcpy(to + size_t(y) * stride, from + size_t(y) * row, row);
    return out;
}

eRef<eMaterial> eUIPhotoViewer::createMaterialForPhoto(eBitmap* bitmap)
{
    eRef<eMaterial> m = new eMaterial(bitmap);
    m->setTranspMode(eMaterial::TM_BLEND);
    m->flags |= eMaterial::TWO_SIDED;
    // Clamping keeps texture filtering at one edge from blending in texels of the opposite edge.
    if (eTexture* t = m->getMap(0))
    {
        t->setWrapU(eTexture::CLAMP);
        t->setWrapV(eTexture::CLAMP);
    }
    eRef<eMaterialState> state = new eMaterialState();
    state->diffuse = ePoint4(1.0f, 1.0f, 1.0f, 1.0f);
    m->setMaterialState(state.get());
    m->upload();
    return m;
}

// Slots with no stored photo, or whose photo fails to load or convert, are skipped and keep what
// they had. Without a memory card object nothing is loaded.
void eUIPhotoViewer::start()
{
    logStream() << egreen << "eUIPhotoViewer::start(): loading photos..." << enormal << eendl;
    if (!theMC)
        return;
    const bool console = theGlobalSettings.isWiiOrSim();
    for (int k = 0; k < NUM_SLOTS; ++k)
    {
        if (!theMC->isPhotoExist(k))
            continue;
        logStream() << "\t\tloading photo #'" << k << "'..." << eendl;
        eBitmap* raw = theMC->loadPhoto(k); // a reference of our own
        if (!raw)
            continue;
        // loaded takes its own reference before the one that came with raw is given up. In the
        // opposite order the bitmap could be freed before loaded held it.
        eRef<eBitmap> loaded = raw;
        raw->release();
        const int w = loaded->getWidth(), h = loaded->getHeight();
        eRef<eBitmap> shown = loaded;
        if (!console)
        {
            loaded->convertTo(eBitmap::RGBA8);
            shown = convertBitmapToPow2(loaded.get());
            if (!shown)
                continue;
        }
        eRef<eMaterial> material = createMaterialForPhoto(shown.get());
        const int W = shown->getWidth(), H = shown->getHeight();
        if (eUIImage* image = photoImageOf(k))
        {
            image->setImage(material.get());
            // The crop is the share of the texture that is padding on the right and at the bottom.
            // A 512 x 336 photo in a 512 x 512 texture gets 0 across and 1 - 336 / 512 = 0.34375
            // down, and is shown at 128 x 84. When the photo was not padded, both shares are 0.
            image->setCrop(ePoint4(0.0f, 1.0f - float(w) / float(W), 0.0f, 1.0f - float(h) / float(H)));
            image->setUvCrop(true);
            image->setSize(ePoint2(float(w) / 4.0f, float(h) / 4.0f), true);
        }
        photos[k] = shown;
        eUINode* cell = cellOf(k);
        if (eUIAsset* doc = documentOf(cell))
            if (eUIEffect* e = doc->findAnyLevelEffectByType(&eUIRotateEffect::_TypeInfo))
            {
                // Turns the photo upright from the cell's tilt.
                eUIRotateEffect* turn = static_cast<eUIRotateEffect*>(e);
                // Taking the size of the angle first makes a repeated start harmless: for a cell
                // tilted by a positive angle, 5 becomes -5, and on the next run -5 becomes 5 and
                // then -5 again. cell cannot be null here, because a null cell has no document.
                const float angle = std::fabs(turn->_endDegrees);
                turn->_endDegrees = cell->_rotationDegrees > 0.0f ? -angle : angle;
            }
        if (eUINode* first = firstNodeOf(cell))
        {
            // The slot number goes into the action's name, and slotOfAction reads it back from
            // "depressed<k>" when the cell is pressed.
            first->_pressedAction = numbered("pressed", k);
            first->_depressedAction = numbered("depressed", k);
        }
    }
    collectAssetsAndNamedNodes();
}

// Takes the cell out of the holder, writes it back into its old grid entry and only then makes the
// grid its parent. If the cell or the grid cannot be found, nothing is changed.
void eUIPhotoViewer::returnCellToGrid(int slot)
{
    eUINode* cell = cellOf(slot);
    eUIArrayArea* g = grid();
    if (!cell || !g)
        return;
    if (eUIArrayArea* holder = centreHolder())
        for (int i = 0; i < holder->_nodes.count; ++i)
            if (holder->_nodes[i].get() == cell)
            {
                holder->_nodes.cutByIndex(i);
                break;
            }
    if (slot < g->_nodes.count)
        g->_nodes[slot] = cell;
    cell->setParent(g);
}

void eUIPhotoViewer::processAction(const eString& name)
{
    const char* action = name.c_str();
    // The 9 is the length of "depressed". Actions with this prefix are handled entirely here and
    // are not passed to the base class, even when the slot is invalid.
    if (std::strncmp(action, "depressed", 9) == 0)
    {
        const int slot = slotOfAction(action);
        if (slot < 0)
        {
            warn("eUIPhotoViewer: '%s' names no photo slot.", action);
            return;
        }
        // The camera only needs the number, so the cell stays where it is. A later press replaces
        // the earlier choice.
        if (cameraMode)
        {
            choiceMade = true;
            centred = slot;
            return;
        }
        eUINode* cell = cellOf(slot);
        eUIArrayArea* holder = centreHolder();
        eUIArrayArea* g = grid();
        // One photo at a time: centred keeps its value until update has finished the return, so a
        // press during the flight back is ignored too.
        if (centred != -1 || !cell || !holder || !g)
            return;
        centred = slot;
        playAssetEffect("root", "show_photos", false, false);
        // The entry is emptied, not cut out, so that the other cells keep their indexes. The
        // reference in cells keeps this one alive until the holder has it.
        if (slot < g->_nodes.count)
            g->_nodes[slot] = nullptr;
        holder->addCell(cell);
        // Tilt and select area are saved here and zeroed while the photo is in the centre.
        // sendBack restores both from the single saved copy, which is enough because only one
        // photo can be out.
        savedRotation = cell->_rotationDegrees;
        cell->_rotationDegrees = 0.0f;
        if (eUINode* first = firstNodeOf(cell))
        {
            savedSelectArea = first->_selectArea;
            first->_selectArea = ePoint2(0.0f, 0.0f);
        }
        playAssetEffect("root", numbered("center", slot), true, false);
        playAssetEffect("root", "show_ok", true, false);
        return;
    }
    if (name == "okPressed")
    {
        if (centred != -1)
            sendBack();
        return;
    }
    // With choiceMade set and centred at -1, getSlotNo answers CANCELLED. Unlike the actions
    // above, this one goes on to the base class when the screen is not embedded.
    if (name == "cancel" && cameraMode)
    {
        choiceMade = true;
        centred = -1;
    }
    // Inside the backpack the outer screen reports the action to the script.
    if (!isEmbedded())
        eUIRoot::processAction(name);
}

void eUIPhotoViewer::backUpCentered()
{
    if (centred != -1)
        sendBack();
}

// Starts the way back but does not finish it: the cell stays in the holder's list while
// "center<k>" plays backwards, and returning tells update to complete the move. Callers must have
// checked that a photo is centred.
void eUIPhotoViewer::sendBack()
{
    eUINode* cell = cellOf(centred);
    playAssetEffect("root", "show_photos", true, false);
    if (cell)
    {
        if (eUINode* first = firstNodeOf(cell))
            first->_selectArea = savedSelectArea;
        cell->_rotationDegrees = savedRotation;
        cell->setParent(grid());
    }
    playAssetEffect("root", numbered("center", centred), false, false);
    playAssetEffect("root", "show_ok", false, false);
    returning = true;
}

ePoint2 eUIPhotoViewer::spacingFor(float aspect)
{
    float across = 170.0f;
    // The tolerance of 0.01 absorbs odd resolutions: 1366 / 768 is about 1.7786, within 0.001 of
    // 16:9, and gives 230. Every other ratio falls back to 170.
    if (std::fabs(aspect - 16.0f / 10.0f) < 0.01f)
        across = 210.0f;
    else if (std::fabs(aspect - 16.0f / 9.0f) < 0.01f)
        across = 230.0f;
    return ePoint2(across, 125.0f);
}

void eUIPhotoViewer::update(eAnimate* clock)
{
    eUIAsset* root = getRootAsset();
    eUINode* rootNode = root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr;
    setUsingCursor(rootNode && rootNode->_blend != 0.0f);
    if (rootNode && rootNode->getBlendMod() > 0.0f)
    {
        // Waits for the reversed move to end, since putting the cell back earlier would cut the
        // flight short. Only after this can another photo be pressed.
        if (returning && centred >= 0 && !isAssetPlayingEffect("root", numbered("center", centred)))
        {
            returnCellToGrid(centred);
            returning = false;
            centred = -1;
        }
        if (scaleForAspectRatio)
        {
            const ePoint2 spacing = spacingFor(theUIManager.getAspect());
            for (int k = 0; k < NUM_SLOTS; ++k)
            {
                // Column and row run from -1 to 1, so slot 4 sits at the origin. With a spacing of
                // 170 x 125, slot 0 is at (-170, -125) and slot 5 at (170, 0).
                const ePoint2 at(float(k % 3 - 1) * spacing.x, float(k / 3 - 1) * spacing.y);
                if (eUINode* cell = cellOf(k))
                    cell->setLocalPosition(at);
                eUIEffect* centre = root->getEffect(numbered("center", k), false);
                // The move has to cancel the cell's offset to end in the centre, so it changes
                // with the spacing: slot 0 at (-170, -125) moves by (170, 125).
                if (eUIEffect* e = centre ? centre->searchEffectByType(&eUIMoveEffect::_TypeInfo) : nullptr)
                    static_cast<eUIMoveEffect*>(e)->_end = ePoint2(-at.x, -at.y);
            }
        }
    }
    eUIRoot::update(clock);
}

int eUIPhotoViewer::getSlotNo() const
{
    if (!choiceMade)
        return NO_CHOICE;
    return centred == -1 ? CANCELLED : centred;
}

void eUIPhotoViewer::setForCamera()
{
    if (eUINode* images = findNode("images"))
        images->setScale(ePoint2(0.65f, 0.65f));
}

// Lets go of the bitmaps and also of the images' materials, which were made from them. The cells
// stay, so start can fill them again.
void eUIPhotoViewer::nullBitmaps()
{
    logStream() << "eUIPhotoViewer::nullBitmaps()" << eendl;
    for (int k = 0; k < NUM_SLOTS; ++k)
    {
        photos[k] = nullptr;
        if (eUIImage* image = photoImageOf(k))
            image->setImage(nullptr);
    }
}
