#include "levels/gallery/NewRider.h"
#include "shared/DiscWriter.h"

#include "assets/Banks.h"
#include "assets/FrontEnd.h"
#include "assets/Layouts.h"
#include "levels/gallery/Meshes.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/anim/Animate.h"
#include "game/camera/Camera.h"
#include "game/custom/CustomizationBank.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <string>

namespace
{
// --- The rider ------------------------------------------------------------------------------

struct Piece
{
    const char* mesh;
    ePoint3 at;
    float hx, hy, hz;
};

const Piece kPieces[] = {{"rider_boots", ePoint3(0.0f, 0.0f, 0.0f), 16.0f, 10.0f, 8.0f},
                         {"rider_bottom", ePoint3(0.0f, 0.0f, 16.0f), 14.0f, 8.0f, 22.0f},
                         {"rider_top", ePoint3(0.0f, 0.0f, 60.0f), 15.0f, 9.0f, 8.0f},
                         {"rider_jacket", ePoint3(0.0f, 0.0f, 76.0f), 18.0f, 10.0f, 20.0f},
                         {"rider_hair", ePoint3(0.0f, 0.0f, 116.0f), 11.0f, 11.0f, 12.0f}};

// Where each element's preview camera looks from, in the rider's
// centimetres: in front of the element, at its height.
// Riders stand small in the gallery, and a preview is drawn no nearer than
// 4 units: the cameras stand far off (3 m in the rider's centimetres) with
// narrow views.
struct PreviewCamera
{
    const char* element;
    float height, fovX;
};
const float kCameraDistance = 300.0f;
const PreviewCamera kCameras[] = {{"hair", 124.0f, 0.13f},
                                  {"jacket", 92.0f, 0.2f},
                                  {"Outfit.Top", 68.0f, 0.16f},
                                  {"Outfit.Bottom", 38.0f, 0.22f},
                                  {"boots", 8.0f, 0.16f}};
// The rider's centimetres to the gallery's metres, larger than the slot
// stands' riders: she stands in front of them.
const float kScale = 0.025f;

// The rider model the script's mesh path names: the dressing level's boxes
// and a camera for each element's previews, looking at a still point of
// the model.
eRef<eScene> riderModel()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/newrider.scene";
    Actor* a = new Actor();
    a->setName("newRider");
    a->attachTo(scene, -1);
    // The still pose the element screen draws its previews in.
    a->getAnimate()->tracks.add(
        eRef<eTrack>(new eTrack(eString("customization_render_pose"), 0.0f, 0.0f, ANIM_CLOCK)));
    // The bones a customisation record's body and head scales apply to
    // (the boy's head is a tenth larger): the hair hangs from the head, the
    // rest from the pelvis.
    eTransform* mover = new eTransform(eString("xform of E_ctrl_supermover"), a);
    const ePoint3 pelvisAt(0.0f, 0.0f, 40.0f), headAt(0.0f, 0.0f, 116.0f);
    eTransform* pelvis = new eTransform(eString("E_B_pelvis"), mover);
    pelvis->setPos(pelvisAt);
    eTransform* head = new eTransform(eString("E_B_head"), pelvis);
    head->setPos(headAt - pelvisAt);
    for (const Piece& p : kPieces)
    {
        const bool hair = std::string(p.mesh) == "rider_hair";
        eGeoSet* g = buildBoxGeoSet(p.hx, p.hy, p.hz);
        e3fXArray* points = g->getPointArray();
        for (int i = 0; i < points->count; ++i)
            points->items[i] = points->items[i] + p.at - (hair ? headAt : pelvisAt);
        eRecordedMesh* m = new eRecordedMesh(
            p.mesh, hair ? head : pelvis, buildStripedMaterial(eColor4ub{200, 200, 200, 255}, eColor4ub{90, 90, 90, 255}));
        m->setGeoSet(g);
        m->setALBox(nullptr);
    }
    addRiderPreviewCameras(a, 1.0f);
    return scene;
}

// --- Layouts --------------------------------------------------------------------------------

template <class N>
N* named(N* n, const std::string& name)
{
    n->setName(name.c_str());
    return n;
}

eUIImage* picture(const std::string& name, const char* file, int w, int h, const ePoint2& at, const ePoint2& space,
                  int alignment = eUINode::LEFT_TOP)
{
    eUIImage* i = layoutImage(name.c_str(), namedPicture(file, w, h), alignment, at);
    i->setMaxSpace(space);
    i->setFitToMaxSpace(true);
    return i;
}

eUIButton* button(const char* name, const char* action, const char* tag, const ePoint2& at, const ePoint2& size,
                  const char* face = "ui/customizator/button.tga")
{
    eUIButton* b = named(new eUIButton(), name);
    b->setAlignment(eUINode::LEFT_TOP);
    b->setLocalPosition(at);
    b->setMaxSpace(size);
    b->_size = size;
    b->_normal = namedPicture(face, 64, 16);
    b->_pressedAction = action;
    b->_fitToMaxSpace = true;
    if (*tag)
    {
        b->_tag = tag;
        b->_fontSize = 0.45f;
        b->_fontColor = ePoint4(0.15f, 0.1f, 0.05f, 1.0f);
    }
    return b;
}

eUITextArea* title(const char* tag, const ePoint2& at, const ePoint2& space)
{
    eUITextArea* t = named(new eUITextArea(), "title");
    t->_tag = tag;
    t->setAlignment(eUINode::LEFT_TOP);
    t->setLocalPosition(at);
    t->setMaxSpace(space);
    t->setTextAlignment(eUITextArea::CENTER);
    t->setForceFitInOneLine(true);
    t->_fontColor = ePoint4(1.0f, 0.95f, 0.75f, 1.0f);
    t->setFontSize(0.6f);
    return t;
}

void fade(eUIAsset* a, const char* name, eUINode* node, float from, float to, float seconds = 0.25f)
{
    eUIBlendEffect* e = new eUIBlendEffect(nullptr, node, seconds, from, to);
    e->setName(name);
    a->addEffect(e);
}

// The girl-or-boy screen: two choices and the way on.
eUIAsset* sexLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* panel = named(new eUIArrayArea(), "sexPanel");
    panel->addCell(title("newrider_sex", ePoint2(300.0f, 60.0f), ePoint2(260.0f, 30.0f)));
    panel->addCell(button("girl", "chooseGirl", "newrider_girl", ePoint2(340.0f, 130.0f), ePoint2(180.0f, 34.0f)));
    panel->addCell(button("boy", "chooseBoy", "newrider_boy", ePoint2(340.0f, 190.0f), ePoint2(180.0f, 34.0f)));
    panel->addCell(button("next", "next", "newrider_next", ePoint2(340.0f, 330.0f), ePoint2(180.0f, 34.0f)));
    panel->addCell(makeHintNode("hint_sex", ePoint2(40.0f, 388.0f), ePoint2(518.0f, 52.0f)));
    a->addNode(panel);
    fade(a, "show", panel, 0.0f, 1.0f);
    a->setFileName("ui/newrider/sex.exui");
    return a;
}

// One item button of the element screen. The screen reads its children by
// place: 1 the preview, 8 the five stars (each star's fourth child is
// tinted with the skill's colour).
eUIAsset* itemButtonLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* face = named(new eUIArrayArea(), "face");
    face->setMaxSpace(ePoint2(64.0f, 64.0f));
    // The tooltip of a locked item shows while the pointer is over it.
    face->_selectAction = "over";
    face->_deselectAction = "out";
    const ePoint2 whole(64.0f, 64.0f);
    face->addCell(picture("frame", "ui/customizator/frame.tga", 32, 32, ePoint2(0.0f, 0.0f), whole));
    eUIImage* preview =
        picture("picture", "ui/customizator/empty.tga", 8, 8, ePoint2(4.0f, 4.0f), ePoint2(56.0f, 56.0f));
    face->addCell(preview);
    eUIImage* chosen = picture("chosen", "ui/customizator/chosen.tga", 32, 32, ePoint2(0.0f, 0.0f), whole);
    chosen->setStartInvisible(true);
    face->addCell(chosen);
    eUIImage* price = picture("price", "ui/customizator/price.tga", 16, 16, ePoint2(44.0f, 44.0f), ePoint2(16.0f, 16.0f));
    price->setStartInvisible(true);
    face->addCell(price);
    eUIImage* crown = picture("crown", "ui/customizator/crown.tga", 32, 32, ePoint2(16.0f, 30.0f), ePoint2(32.0f, 32.0f));
    crown->setStartInvisible(true);
    face->addCell(crown);
    eUIImage* grad = picture("grad", "ui/customizator/grad.tga", 32, 32, ePoint2(16.0f, 30.0f), ePoint2(32.0f, 32.0f));
    grad->setStartInvisible(true);
    face->addCell(grad);
    eUIImage* veil = picture("veil", "ui/customizator/veil.tga", 8, 8, ePoint2(4.0f, 4.0f), ePoint2(56.0f, 56.0f));
    face->addCell(veil);
    face->addCell(picture("spare", "ui/customizator/empty.tga", 8, 8, ePoint2(0.0f, 0.0f), ePoint2(0.0f, 0.0f)));
    // The screen places the stars about the button's middle.
    eUIArrayArea* stars = named(new eUIArrayArea(), "stars");
    stars->setLocalPosition(ePoint2(0.0f, -8.0f));
    stars->setMaxSpace(ePoint2(64.0f, 64.0f));
    stars->setStartInvisible(true);
    for (int k = 0; k < 5; ++k)
    {
        eUIArrayArea* star = named(new eUIArrayArea(), "star" + std::to_string(k));
        star->setMaxSpace(ePoint2(16.0f, 16.0f));
        star->setAlignment(eUINode::TOP);
        for (const char* part : {"a", "b", "c"})
            star->addCell(picture(part, "ui/customizator/empty.tga", 8, 8, ePoint2(0.0f, 0.0f), ePoint2(0.0f, 0.0f)));
        star->addCell(picture("tint", "ui/customizator/star.tga", 16, 16, ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f)));
        stars->addCell(star);
    }
    face->addCell(stars);
    a->addNode(face);
    fade(a, "hide", preview, 1.0f, 0.0f, 0.1f);
    fade(a, "setchosen", chosen, 0.0f, 1.0f, 0.1f);
    fade(a, "show_price", price, 0.0f, 1.0f, 0.1f);
    fade(a, "show_crown", crown, 0.0f, 1.0f, 0.1f);
    fade(a, "show_grad", grad, 0.0f, 1.0f, 0.1f);
    fade(a, "show_stars", stars, 0.0f, 1.0f, 0.1f);
    fade(a, "unlock", veil, 1.0f, 0.0f, 0.1f);
    a->setFileName("ui/customizator/item.exui");
    return a;
}

// The element screen: a window of three rows of three item buttons (the
// second page beyond its right edge) and the arrows that scroll it.
eUIAsset* elementLayout(eUIAsset* item)
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* frame = named(new eUIArrayArea(), "frame");
    frame->setStartInvisible(true);
    frame->addCell(picture("board", "ui/customizator/board.tga", 32, 32, ePoint2(326.0f, 96.0f), ePoint2(246.0f, 280.0f)));
    eUIArrayArea* window = named(new eUIArrayArea(), "window");
    window->setLocalPosition(ePoint2(340.0f, 110.0f));
    window->setMaxSpace(ePoint2(218.0f, 218.0f));
    eUIArrayArea* buttons = named(new eUIArrayArea(), "buttons");
    buttons->setMaxSpace(ePoint2(436.0f, 218.0f));
    for (int k = 0; k < 9; ++k)
    {
        eUIXrefNode* x = named(new eUIXrefNode(), "t" + std::to_string(k));
        x->setAsset(item);
        x->setMaxSpace(ePoint2(64.0f, 64.0f));
        x->setAlignment(eUINode::LEFT_TOP);
        x->setLocalPosition(ePoint2(4.0f + 72.0f * float(k % 3), 4.0f + 72.0f * float(k / 3)));
        buttons->addCell(x);
    }
    window->addCell(buttons);
    frame->addCell(window);
    eUIButton* left = button("left", "scrollLeft", "", ePoint2(340.0f, 336.0f), ePoint2(48.0f, 28.0f),
                             "ui/customizator/left.tga");
    eUIButton* right = button("right", "scrollRight", "", ePoint2(510.0f, 336.0f), ePoint2(48.0f, 28.0f),
                              "ui/customizator/right.tga");
    frame->addCell(left);
    frame->addCell(right);
    a->addNode(frame);
    fade(a, "show", frame, 0.0f, 1.0f);
    fade(a, "onHideLeft", left, 1.0f, 0.0f, 0.3f);
    fade(a, "onHideRight", right, 1.0f, 0.0f, 0.3f);
    a->setFileName("ui/customizator/element.exui");
    return a;
}

// An element button of the menu: its first root node's first child is the
// icon the menu puts in.
eUIAsset* iconLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* face = named(new eUIArrayArea(), "face");
    face->setMaxSpace(ePoint2(48.0f, 48.0f));
    face->addCell(picture("icon", "ui/customizator/empty.tga", 8, 8, ePoint2(4.0f, 4.0f), ePoint2(40.0f, 40.0f)));
    face->addCell(picture("rim", "ui/customizator/frame.tga", 32, 32, ePoint2(0.0f, 0.0f), ePoint2(48.0f, 48.0f)));
    a->addNode(face);
    a->setFileName("ui/customizator/icon.exui");
    return a;
}

// The menu: the top row (body, random, and the cell holding OK and the way
// back from the group) and the panel of element buttons, each named below
// it, with the OK that closes the element screen. The riders' banks have
// five elements, all in the body group: a gear button would open an empty
// row, and there is none.
eUIAsset* menuLayout(eUIAsset* icon)
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* top = named(new eUIArrayArea(), "top");
    eUIButton* body = button("body", "body", "custom_body", ePoint2(20.0f, 20.0f), ePoint2(90.0f, 28.0f));
    eUIButton* random = button("random", "random", "custom_random", ePoint2(116.0f, 20.0f), ePoint2(90.0f, 28.0f));
    top->addCell(body);
    top->addCell(random);
    eUIArrayArea* panel4 = named(new eUIArrayArea(), "panel4");
    eUIButton* done = button("done", "done", "custom_ok", ePoint2(20.0f, 400.0f), ePoint2(90.0f, 28.0f));
    eUIButton* back = button("back", "backTop", "custom_back", ePoint2(20.0f, 400.0f), ePoint2(90.0f, 28.0f));
    back->setStartInvisible(true);
    panel4->addCell(done);
    panel4->addCell(back);
    top->addCell(panel4);
    a->addNode(top);

    eUIArrayArea* panel = named(new eUIArrayArea(), "panel");
    // The elements' names, faded in and out with their buttons.
    eUIArrayArea* labels = named(new eUIArrayArea(), "labels");
    eUIParallelEffect* show = new eUIParallelEffect();
    show->setName("show");
    const char* const names[5] = {"custom_part_hair", "custom_part_jacket", "custom_part_top", "custom_part_bottom",
                                  "custom_part_boots"};
    for (int i = 0; i < 5; ++i)
    {
        eUIXrefNode* x = named(new eUIXrefNode(), "element" + std::to_string(i));
        x->setAsset(icon);
        x->setMaxSpace(ePoint2(48.0f, 48.0f));
        x->setAlignment(eUINode::LEFT_TOP);
        x->setLocalPosition(ePoint2(32.0f + 76.0f * float(i), 60.0f));
        x->_pressedAction = ("pressed" + std::to_string(i)).c_str();
        x->setStartInvisible(true);
        new eUIBlendEffect(show, x, 0.25f, 0.0f, 1.0f);
        panel->addCell(x);
        eUITextArea* label = named(new eUITextArea(), "label" + std::to_string(i));
        label->_tag = names[i];
        label->setAlignment(eUINode::LEFT_TOP);
        label->setLocalPosition(ePoint2(20.0f + 76.0f * float(i), 110.0f));
        label->setMaxSpace(ePoint2(72.0f, 22.0f));
        label->setTextAlignment(eUITextArea::CENTER);
        label->setForceFitInOneLine(true);
        label->_fontColor = ePoint4(1.0f, 0.95f, 0.75f, 1.0f);
        label->setFontSize(0.5f);
        label->setStartInvisible(true);
        new eUIBlendEffect(show, label, 0.25f, 0.0f, 1.0f);
        labels->addCell(label);
    }
    eUIButton* ok = button("ok", "okPressed", "custom_ok", ePoint2(212.0f, 400.0f), ePoint2(90.0f, 28.0f));
    ok->setStartInvisible(true);
    panel->addCell(ok);
    a->addNode(panel);
    a->addNode(labels);
    a->addNode(makeHintNode("hint_dress", ePoint2(312.0f, 380.0f), ePoint2(280.0f, 66.0f)));

    a->addEffect(show);
    eUIParallelEffect* showTop = new eUIParallelEffect();
    showTop->setName("show_top");
    for (eUINode* n : {static_cast<eUINode*>(body), static_cast<eUINode*>(random)})
        new eUIBlendEffect(showTop, n, 0.25f, 0.0f, 1.0f);
    a->addEffect(showTop);
    fade(a, "show_ok", ok, 0.0f, 1.0f);
    fade(a, "showok1", done, 0.0f, 1.0f);
    fade(a, "showok5", back, 0.0f, 1.0f);
    a->setFileName("ui/customizator/menu.exui");
    return a;
}

// --- Pictures -------------------------------------------------------------------------------

eColor4ub clear() { return eColor4ub{0, 0, 0, 0}; }

bool inStar(float x, float y)
{
    // A five-pointed star around the middle of a 16 x 16 picture.
    const float dx = x - 7.5f, dy = y - 7.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float a = std::atan2(dy, dx) + 1.5707963f;
    const float arm = 0.5f + 0.5f * std::cos(5.0f * a);
    return r < 3.0f + 4.5f * arm;
}

void writePictures(eDiscWriter& d)
{
    writeGeneratedPicture(d, "ui/customizator/button.tga", 64, 16, [](int x, int y) {
        const bool rim = y < 2 || y > 13 || x < 2 || x > 61;
        return rim ? eColor4ub{70, 50, 100, 255} : eColor4ub{230, colourByte(225.0f - 3.0f * float(y)), 240, 255};
    });
    writeGeneratedPicture(d, "ui/customizator/frame.tga", 32, 32, [](int x, int y) {
        const bool rim = y < 2 || y > 29 || x < 2 || x > 29;
        return rim ? eColor4ub{235, 220, 160, 255} : clear();
    });
    writeGeneratedPicture(d, "ui/customizator/chosen.tga", 32, 32, [](int x, int y) {
        const bool rim = y < 3 || y > 28 || x < 3 || x > 28;
        return rim ? eColor4ub{90, 230, 90, 255} : clear();
    });
    writeGeneratedPicture(d, "ui/customizator/empty.tga", 8, 8, [](int, int) { return clear(); });
    writeGeneratedPicture(d, "ui/customizator/veil.tga", 8, 8, [](int, int) { return eColor4ub{20, 15, 30, 150}; });
    writeGeneratedPicture(d, "ui/customizator/board.tga", 32, 32, [](int x, int y) {
        const bool rim = y < 2 || y > 29 || x < 2 || x > 29;
        return rim ? eColor4ub{70, 50, 100, 255} : eColor4ub{40, 35, 55, 220};
    });
    writeGeneratedPicture(d, "ui/customizator/price.tga", 16, 16, [](int x, int y) {
        const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
        return dx * dx + dy * dy < 40.0f ? eColor4ub{240, 200, 60, 255} : clear();
    });
    writeGeneratedPicture(d, "ui/customizator/star.tga", 16, 16, [](int x, int y) {
        return inStar(float(x), float(y)) ? eColor4ub{255, 255, 255, 255} : clear();
    });
    // A crown: three points over a band.
    writeGeneratedPicture(d, "ui/customizator/crown.tga", 32, 32, [](int x, int y) {
        const bool band = y >= 20 && y < 27 && x >= 4 && x < 28;
        const int p = (x - 4) % 12;
        const bool point = x >= 4 && x < 28 && y >= 8 && y < 20 && std::abs(p - 6) < (y - 6) / 2;
        return band || point ? eColor4ub{250, 205, 40, 255} : clear();
    });
    // A graduation cap: a flat board over a cap, and its tassel.
    writeGeneratedPicture(d, "ui/customizator/grad.tga", 32, 32, [](int x, int y) {
        const bool board = y >= 10 && y < 14 && std::abs(x - 16) < 14 - (y - 10);
        const bool cap = y >= 14 && y < 22 && x >= 9 && x < 23;
        const bool tassel = x >= 26 && x < 28 && y >= 12 && y < 24;
        if (tassel)
            return eColor4ub{250, 205, 40, 255};
        return board || cap ? eColor4ub{30, 30, 40, 255} : clear();
    });
    for (int right = 0; right < 2; ++right)
        writeGeneratedPicture(d, right ? "ui/customizator/right.tga" : "ui/customizator/left.tga", 64, 16,
                              [right](int x, int y) {
                                  const float fx = right ? float(x) : float(63 - x);
                                  const bool head = std::fabs(float(y) - 7.5f) < 0.25f * (63.0f - fx) && fx > 30.0f;
                                  return head ? eColor4ub{250, 220, 120, 255} : clear();
                              });
    // An icon for every element of both rider banks: a disc in the
    // element's own colour with a mark of its place on the body.
    for (eDemoBankKind kind : {DEMO_BANK_GIRL, DEMO_BANK_BOY})
    {
        eRef<eCustomizationBank> bank = makeDemoBank(kind, 8);
        const std::string folder = std::string(demoBankFolder(kind)).substr(11);
        for (int p = 0; p < bank->parts.count; ++p)
        {
            const std::string name =
                "ui/customizator/" + folder + "/" + std::string(bank->parts[p]->name.c_str()) + ".tga";
            const int place = p;
            const int count = bank->parts.count;
            writeGeneratedPicture(d, name.c_str(), 32, 32, [place, count, kind](int x, int y) {
                const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
                if (dx * dx + dy * dy > 225.0f)
                    return clear();
                // The band shows where on the rider the element sits, head
                // at the top.
                const int band = 4 + (24 * place) / (count > 0 ? count : 1);
                if (y >= band && y < band + 5)
                    return eColor4ub{250, 250, 240, 255};
                const unsigned char tint = kind == DEMO_BANK_GIRL ? 200 : 90;
                return eColor4ub{colourByte(60.0f + 35.0f * float(place)), tint, colourByte(220.0f - 30.0f * float(place)),
                                 255};
            });
        }
    }
}
} // namespace

void addRiderPreviewCameras(eGroup* model, float scale)
{
    for (const PreviewCamera& c : kCameras)
    {
        const ePoint3 look = ePoint3(0.0f, 0.0f, c.height) * scale;
        const std::string name = std::string("C_") + c.element;
        eCamera* camera = placedCamera(model, name.c_str(), look + ePoint3(0.0f, -kCameraDistance * scale, 0.0f), look,
                                       c.fovX, false);
        camera->setTarget(addBone(model, (std::string("T_") + c.element).c_str(), look));
    }
}

void addNewRider(eGroup* world)
{
    eProxy* p = addObjectProxy(world, "sex_selection_slot1", "scripts/demo/newrider.def", ePoint3(-2.6f, -7.5f, 0.0f));
    p->localSRP.scale = kScale;
    p->setVisible(false);
}

void buildNewRider(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        writeSceneAs(disc, riderModel().get(), "characters/Girl_avatar");
    }    // The rules that lock some jackets, read by the element screen from its
    // stored properties (scripts/demo/NewRider.exaprops).
    disc.copy("scripts/demo/NewRider.exaprops");

    writePictures(disc);
    eRef<eUIAsset> item = itemButtonLayout();
    eRef<eUIAsset> icon = iconLayout();
    eRef<eUIAsset> element = elementLayout(item.get());
    eRef<eUIAsset> menu = menuLayout(icon.get());
    eRef<eUIAsset> sex = sexLayout();
    for (eUIAsset* layout : {item.get(), icon.get(), element.get(), menu.get(), sex.get()})
        writeLayout(disc, layout);
}
