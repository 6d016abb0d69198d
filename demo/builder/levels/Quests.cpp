#include "levels/Quests.h"
#include "shared/DiscWriter.h"
#include "shared/Shapes.h"

#include "assets/FrontEnd.h"
#include "assets/Layouts.h"

#include "shared/SceneParts.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EventSys.h"
#include "game/camera/Camera.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
template <class E>
E* named(E* e, const std::string& name)
{
    e->setName(eString(name.c_str()));
    return e;
}

std::string numbered(const char* name, int n)
{
    return name + std::to_string(n);
}

const ePoint4 kInk(0.2f, 0.12f, 0.05f, 1.0f);
const ePoint4 kLight(1.0f, 0.95f, 0.75f, 1.0f);

void writePictures(eDiscWriter& disc)
{
    auto put = [&disc](const char* name, int w, int h, const std::function<eColor4ub(int, int)>& fn) {
        eRef<eBitmap> p = generatedPicture(name, w, h, fn);
        writeLayoutPicture(disc, p.get());
    };
    // The mission board: a parchment with a darker rim.
    put("ui/quests/board.tga", 32, 32, [](int x, int y) {
        const bool rim = x < 2 || y < 2 || x > 29 || y > 29;
        return rim ? eColor4ub{120, 80, 40, 255} : eColor4ub{235, 215, 170, 240};
    });
    // A mission slot, its highlight and the padlock of a locked mission.
    put("ui/quests/slot.tga", 32, 16, [](int x, int y) {
        const bool rim = x == 0 || y == 0 || x == 31 || y == 15;
        return rim ? eColor4ub{150, 110, 60, 255} : eColor4ub{250, 240, 210, 255};
    });
    put("ui/quests/glow.tga", 32, 16, [](int x, int y) {
        const bool rim = x < 2 || y < 2 || x > 29 || y > 13;
        return rim ? eColor4ub{230, 120, 20, 255} : eColor4ub{0, 0, 0, 0};
    });
    put("ui/quests/lock.tga", 16, 16, [](int x, int y) {
        const bool shackle = y >= 1 && y <= 7 && std::fabs(std::hypot(float(x) - 7.5f, float(y) - 7.0f) - 4.5f) < 1.3f;
        const bool body = y >= 7 && y <= 14 && x >= 2 && x <= 13;
        return shackle || body ? eColor4ub{90, 90, 100, 255} : eColor4ub{0, 0, 0, 0};
    });
    // The quest panel: a dark glass, its left edge and the check mark.
    put("ui/quests/glass.tga", 8, 8, [](int, int) { return eColor4ub{20, 30, 50, 190}; });
    put("ui/quests/edge.tga", 8, 8, [](int x, int) {
        return x < 3 ? eColor4ub{240, 200, 90, 255} : eColor4ub{20, 30, 50, 190};
    });
    put("ui/quests/check.tga", 16, 16, [](int x, int y) {
        const float fx = float(x), fy = float(y);
        const bool down = fx >= 2.0f && fx <= 7.0f && std::fabs(fy - (fx + 5.0f)) < 1.6f;
        const bool up = fx >= 6.0f && fx <= 14.0f && std::fabs(fy - (18.0f - fx)) < 1.6f;
        return down || up ? eColor4ub{90, 220, 90, 255} : eColor4ub{0, 0, 0, 0};
    });
    // A signature field's box and the tick drawn into it.
    put("ui/quests/field.tga", 32, 16, [](int, int y) {
        const bool line = y == 13 || y == 14;
        return line ? eColor4ub{60, 50, 40, 255} : eColor4ub{255, 255, 255, 0};
    });
    put("ui/quests/signature.tga", 32, 16, [](int x, int y) {
        // A scribble: a wave along the field.
        const float wave = 8.0f + 4.0f * std::sin(float(x) * 0.6f);
        return std::fabs(float(y) - wave) < 1.2f && x > 2 && x < 29 ? eColor4ub{30, 40, 160, 255}
                                                                   : eColor4ub{0, 0, 0, 0};
    });
    // The mission manager's pictures, which the backpack and the
    // scoreboard show: sixteen missions, each its own sky over a field,
    // and the four disciplines' icons.
    for (int m = 0; m < 16; ++m)
    {
        char name[64];
        std::snprintf(name, sizeof name, "ui/missionSelect/pictures/%d.tga", m);
        const unsigned char r = (unsigned char)(60 + 12 * m), b = (unsigned char)(230 - 10 * m);
        put(name, 32, 24, [r, b](int, int y) {
            return y < 14 ? eColor4ub{r, 160, b, 255} : eColor4ub{70, 140, 60, 255};
        });
    }
    const struct
    {
        const char* name;
        eColor4ub colour;
    } icons[] = {{"ui/backpack/championship.tga", {240, 200, 60, 255}},
                 {"ui/backpack/crosscountry.tga", {90, 160, 70, 255}},
                 {"ui/backpack/dressage.tga", {160, 90, 180, 255}},
                 {"ui/backpack/jumping.tga", {220, 90, 60, 255}}};
    for (const auto& icon : icons)
    {
        const eColor4ub c = icon.colour;
        put(icon.name, 16, 16, [c](int x, int y) {
            return std::hypot(float(x) - 7.5f, float(y) - 7.5f) < 7.0f ? c : eColor4ub{0, 0, 0, 0};
        });
    }
    put("ui/quests/ok.tga", 32, 16, [](int x, int y) {
        const bool rim = x == 0 || y == 0 || x == 31 || y == 15;
        return rim ? eColor4ub{60, 90, 40, 255} : eColor4ub{120, 180, 90, 255};
    });
}

eUITextArea* text(const std::string& name, const char* tag, const ePoint2& at, float size, const ePoint4& colour)
{
    eUITextArea* t = named(new eUITextArea(), name);
    if (tag)
        t->_tag = tag;
    t->setAlignment(eUINode::LEFT_TOP);
    t->setLocalPosition(at);
    t->setTextAlignment(eUITextArea::LEFT);
    t->_fontColor = colour;
    t->setFontSize(size);
    return t;
}

eUIImage* picture(const std::string& name, const char* file, int w, int h, const ePoint2& at, const ePoint2& space)
{
    eUIImage* i = layoutImage(name.c_str(), namedPicture(file, w, h), eUINode::LEFT_TOP, at);
    i->setMaxSpace(space);
    i->setFitToMaxSpace(true);
    return i;
}

eUIArrayArea* area(const std::string& name, const ePoint2& at, const ePoint2& space)
{
    eUIArrayArea* a = named(new eUIArrayArea(), name);
    a->setAlignment(eUINode::LEFT_TOP);
    a->setLocalPosition(at);
    a->setMaxSpace(space);
    return a;
}

// A button of the given size showing a picture, its press the action named.
eUIButton* button(const std::string& name, const char* file, int w, int h, const ePoint2& at, const ePoint2& size,
                  const std::string& pressed)
{
    eUIButton* b = named(new eUIButton(), name);
    b->setAlignment(eUINode::LEFT_TOP);
    b->setLocalPosition(at);
    b->setMaxSpace(size);
    b->_size = size;
    b->_normal = namedPicture(file, w, h);
    b->_pressedAction = pressed.c_str();
    return b;
}

// The mission screen: a board with the discipline's heading and five slots,
// each a button ("mission"n, selected, deselected and pressed as the screen
// expects) with its name, result (a done mission's best time, under the
// column's heading), padlock and highlight; below them the way back to the
// hub, a button whose action is "back" beside the key's hint (B, which every
// screen hears as "cancel").
eUIAsset* missionLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* board = named(new eUIArrayArea(), "board");
    board->setAlignment(eUINode::LEFT_TOP);
    board->setLocalPosition(ePoint2(150.0f, 36.0f));
    board->setMaxSpace(ePoint2(300.0f, 376.0f));
    board->setStartInvisible(true);
    board->addCell(picture("paper", "ui/quests/board.tga", 32, 32, ePoint2(0.0f, 0.0f), ePoint2(300.0f, 376.0f)));
    board->addCell(text("timeHeading", "missions_time", ePoint2(204.0f, 42.0f), 0.5f, kInk));
    const char* headings[3] = {"hdr_dressage", "hdr_jumping", "hdr_cross"};
    eUITextArea* heads[3];
    for (int k = 0; k < 3; ++k)
    {
        heads[k] = text(headings[k], headings[k], ePoint2(20.0f, 14.0f), 0.8f, kInk);
        heads[k]->setStartInvisible(true);
        board->addCell(heads[k]);
    }
    eUIArrayArea* list = named(new eUIArrayArea(), "list");
    list->setAlignment(eUINode::LEFT_TOP);
    list->setLocalPosition(ePoint2(20.0f, 60.0f));
    list->setMaxSpace(ePoint2(260.0f, 300.0f));
    list->setStartInvisible(true);
    eUINode* locks[5];
    eUINode* glows[5];
    for (int n = 0; n < 5; ++n)
    {
        // The whole slot, faded out when it holds no mission.
        eUIArrayArea* slot = area(numbered("mission", n), ePoint2(0.0f, 48.0f * float(n)), ePoint2(268.0f, 48.0f));
        glows[n] = picture(numbered("glow", n), "ui/quests/glow.tga", 32, 16, ePoint2(-4.0f, -4.0f),
                           ePoint2(268.0f, 48.0f));
        glows[n]->setStartInvisible(true);
        slot->addCell(glows[n]);
        eUIButton* b = button(numbered("button", n), "ui/quests/slot.tga", 32, 16, ePoint2(0.0f, 0.0f),
                              ePoint2(260.0f, 40.0f), numbered("depressed", n));
        b->_selectAction = numbered("selected", n).c_str();
        b->_deselectAction = numbered("deselected", n).c_str();
        slot->addCell(b);
        slot->addCell(text(numbered("name", n), nullptr, ePoint2(10.0f, 10.0f), 0.6f, kInk));
        slot->addCell(text(numbered("result", n), nullptr, ePoint2(200.0f, 10.0f), 0.6f, kInk));
        locks[n] = picture(numbered("lock", n), "ui/quests/lock.tga", 16, 16, ePoint2(232.0f, 10.0f),
                           ePoint2(20.0f, 20.0f));
        slot->addCell(locks[n]);
        list->addCell(slot);
    }
    // In an area of its own after the slots, so that the button comes after
    // theirs in the pad's order: the first slot keeps the selection.
    eUIArrayArea* back = area("backRow", ePoint2(0.0f, 256.0f), ePoint2(260.0f, 40.0f));
    back->addCell(button("back", "ui/loadgame/back.tga", 64, 64, ePoint2(0.0f, 0.0f), ePoint2(40.0f, 40.0f), "back"));
    back->addCell(text("backHint", "missions_back", ePoint2(50.0f, 10.0f), 0.55f, kInk));
    list->addCell(back);
    board->addCell(list);
    a->addNode(board);
    // What the keys do, under the board; it comes and goes with it.
    eUIArrayArea* hint = makeHintNode("missions_hint", ePoint2(150.0f, 386.0f), ePoint2(300.0f, 44.0f));
    hint->setStartInvisible(true);
    a->addNode(hint);
    eUIParallelEffect* show = named(new eUIParallelEffect(), "show");
    new eUIBlendEffect(show, board, 0.3f, 0.0f, 1.0f);
    new eUIBlendEffect(show, hint, 0.3f, 0.0f, 1.0f);
    a->addEffect(show);
    a->addEffect(named(new eUIBlendEffect(nullptr, list, 0.3f, 0.0f, 1.0f), "show_missions"));
    a->addEffect(named(new eUIMoveEffect(nullptr, board, 0.3f, ePoint2(0.0f, 0.0f), ePoint2(0.0f, 0.0f)),
                       "show_scroll"));
    const char* switches[3] = {"switch_to_dressage", "switch_to_jumping", "switch_to_cross"};
    for (int k = 0; k < 3; ++k)
        a->addEffect(named(new eUIBlendEffect(nullptr, heads[k], 0.2f, 0.0f, 1.0f), switches[k]));
    for (int n = 0; n < 5; ++n)
    {
        a->addEffect(named(new eUIBlendEffect(nullptr, locks[n], 0.2f, 1.0f, 0.0f), numbered("unlock", n)));
        a->addEffect(named(new eUIBlendEffect(nullptr, glows[n], 0.15f, 0.0f, 1.0f), numbered("selected", n)));
    }
    a->setFileName("ui/quests/missions.exui");
    return a;
}

// The quest panel, top left: the glass ("c"), the left edge ("lt", "l",
// "lb"), the frame ("tracker"), the title and the task rows.
eUIAsset* trackerLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* panel = named(new eUIArrayArea(), "panel");
    panel->setAlignment(eUINode::LEFT_TOP);
    panel->setLocalPosition(ePoint2(12.0f, 12.0f));
    panel->setMaxSpace(ePoint2(350.0f, 200.0f));
    panel->setStartInvisible(true);
    panel->addCell(picture("tracker", "ui/quests/glass.tga", 8, 8, ePoint2(0.0f, 0.0f), ePoint2(350.0f, 64.0f)));
    panel->addCell(picture("c", "ui/quests/glass.tga", 8, 8, ePoint2(32.0f, 0.0f), ePoint2(318.0f, 64.0f)));
    panel->addCell(picture("lt", "ui/quests/edge.tga", 8, 8, ePoint2(0.0f, 0.0f), ePoint2(32.0f, 32.0f)));
    panel->addCell(picture("l", "ui/quests/edge.tga", 8, 8, ePoint2(0.0f, 32.0f), ePoint2(32.0f, 0.0f)));
    panel->addCell(picture("lb", "ui/quests/edge.tga", 8, 8, ePoint2(0.0f, 32.0f), ePoint2(32.0f, 32.0f)));
    eUITextArea* title = text("title", nullptr, ePoint2(51.0f, 6.0f), 0.7f, ePoint4(1.0f, 0.85f, 0.4f, 1.0f));
    title->setMaxSpace(ePoint2(290.0f, 60.0f));
    panel->addCell(title);
    eUIArrayArea* tasks = named(new eUIArrayArea(), "tasks");
    tasks->setAlignment(eUINode::LEFT_TOP);
    tasks->setLocalPosition(ePoint2(51.0f, 30.0f));
    tasks->setMaxSpace(ePoint2(290.0f, 160.0f));
    for (int n = 0; n < 5; ++n)
    {
        tasks->addCell(picture(numbered("check", n), "ui/quests/check.tga", 16, 16, ePoint2(0.0f, 0.0f),
                               ePoint2(16.0f, 16.0f)));
        eUITextArea* t = text(numbered("task", n), nullptr, ePoint2(20.0f, 0.0f), 0.55f, kLight);
        t->setMaxSpace(ePoint2(260.0f, 60.0f));
        tasks->addCell(t);
    }
    panel->addCell(tasks);
    a->addNode(panel);
    a->addEffect(named(new eUIBlendEffect(nullptr, panel, 0.3f, 0.0f, 1.0f), "show"));
    // Below the hint panel while someone speaks in it.
    a->addEffect(named(new eUIMoveEffect(nullptr, panel, 0.3f, ePoint2(0.0f, 0.0f), ePoint2(0.0f, 126.0f)),
                       "move_down"));
    a->setFileName("ui/quests/tracker.exui");
    return a;
}

// One signature field: the line to sign on and the signature, drawn in by
// "checked".
eUIAsset* fieldLayout()
{
    eUIAsset* a = new eUIAsset();
    a->addNode(picture("line", "ui/quests/field.tga", 32, 16, ePoint2(0.0f, 0.0f), ePoint2(120.0f, 40.0f)));
    eUIImage* sig = picture("signature", "ui/quests/signature.tga", 32, 16, ePoint2(0.0f, 0.0f),
                            ePoint2(120.0f, 40.0f));
    sig->setStartInvisible(true);
    a->addNode(sig);
    a->addEffect(named(new eUIBlendEffect(nullptr, sig, 0.3f, 0.0f, 1.0f), "checked"));
    a->setFileName("ui/quests/sigfield.exui");
    return a;
}

// The sheet: four named rows, each with its field, and "ok". It stays up
// while the hero rides from one signer to the next.
eUIAsset* sheetLayout(eUIAsset* field)
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* sheet = named(new eUIArrayArea(), "sheet");
    sheet->setAlignment(eUINode::LEFT_TOP);
    // Bottom right, so that the way ahead stays in sight while it is up.
    sheet->setLocalPosition(ePoint2(305.0f, 140.0f));
    sheet->setMaxSpace(ePoint2(280.0f, 300.0f));
    sheet->setStartInvisible(true);
    sheet->addCell(picture("paper", "ui/quests/board.tga", 32, 32, ePoint2(0.0f, 0.0f), ePoint2(280.0f, 300.0f)));
    sheet->addCell(text("heading", "sig_heading", ePoint2(20.0f, 14.0f), 0.75f, kInk));
    for (int n = 1; n <= 4; ++n)
    {
        const float y = 60.0f + 50.0f * float(n - 1);
        sheet->addCell(text(numbered("who", n), numbered("sig_name", n).c_str(), ePoint2(20.0f, y + 12.0f), 0.55f,
                            kInk));
        eUIXrefNode* x = named(new eUIXrefNode(), numbered("sig", n));
        x->setAlignment(eUINode::LEFT_TOP);
        x->setLocalPosition(ePoint2(140.0f, y));
        x->setMaxSpace(ePoint2(120.0f, 40.0f));
        x->setAsset(field);
        sheet->addCell(x);
    }
    eUIButton* ok = button("ok", "ui/quests/ok.tga", 32, 16, ePoint2(100.0f, 262.0f), ePoint2(80.0f, 28.0f), "ok");
    ok->_tag = "sig_ok";
    ok->_fontSize = 0.6f;
    ok->_fontColor = kInk;
    sheet->addCell(ok);
    a->addNode(sheet);
    a->addEffect(named(new eUIBlendEffect(nullptr, sheet, 0.3f, 0.0f, 1.0f), "show"));
    a->setFileName("ui/quests/signatures.exui");
    return a;
}

// The arrow: a flat orange arrow on the turning transform "+rot", its
// point towards -y (towards the viewer when it rests at half a turn), and
// the camera "Camera01" above and behind it, looking down past it so that
// the arrow sits in the top right of the screen.
void writeArrow(eDiscWriter& disc)
{
    eRef<eGroup> file = new eGroup(eString("$"), nullptr);
    ePivot* model = new ePivot(eString("Direction_Arrow"), file.get());
    eTransform* rot = new eTransform(eString("+rot"), model);
    const eRGBAColor orange{250, 140, 30, 255};
    const eRGBAColor dark{180, 80, 20, 255};
    addColourBox(rot, "shaft", ePoint3(0.0f, 40.0f, 0.0f), 22.0f, 70.0f, 0.0f, 20.0f, orange);
    addColourBox(rot, "head", ePoint3(0.0f, -60.0f, 0.0f), 60.0f, 30.0f, 0.0f, 20.0f, dark);
    addColourBox(rot, "tip", ePoint3(0.0f, -100.0f, 0.0f), 24.0f, 12.0f, 0.0f, 20.0f, dark);
    eCamera* camera = new eCamera();
    camera->setName(eString("Camera01"));
    camera->localSRP.position = ePoint3(0.0f, -900.0f, 700.0f);
    model->attachChild(camera, -1);
    eTransform* target = new eTransform(eString("Camera01.Target"), model);
    target->localSRP.position = ePoint3(-420.0f, 0.0f, -330.0f);
    camera->setTarget(target);
    writeArchive(disc, onDisc(theGlobalSettings.getOutputARName(eString("fx\\Direction_Arrow"))), file.get());
}

// --- The field ----------------------------------------------------------
//
// A flat field the horse rides from its start at the origin along -y: the
// three horseshoes lie in its way, then the farrier stands on the rider's
// right (-x), and beyond him the three other people who sign the sheet, on
// the left, the right and the left.
// Every one of them has a zone across the way; the horse coming into it
// tells the hero's script.
constexpr float kFieldX0 = -1600.0f, kFieldX1 = 1600.0f, kFieldY0 = -4400.0f, kFieldY1 = 1600.0f;
const float kShoeY[3] = {-400.0f, -750.0f, -1100.0f};
const ePoint3 kFarrierAt(-420.0f, -1550.0f, 0.0f);
// The groom, the trainer and the vet (the sheet's fields 2 to 4).
const ePoint3 kSignerAt[3] = {ePoint3(380.0f, -2000.0f, 0.0f), ePoint3(-380.0f, -2450.0f, 0.0f),
                              ePoint3(380.0f, -2900.0f, 0.0f)};

void addField(eGroup* lit)
{
    const float cell = 200.0f;
    const int nx = int((kFieldX1 - kFieldX0) / cell), ny = int((kFieldY1 - kFieldY0) / cell);
    eGeoSet* g = checkerGround(kFieldX0, kFieldY0, nx, ny, cell, [](int i, int j, float, float) {
        return (i + j) & 1 ? eRGBAColor{104, 150, 72, 255} : eRGBAColor{92, 138, 64, 255};
    });
    eRecordedMesh* ground = new eRecordedMesh("questField", lit, plain(1.0f, 1.0f, 1.0f));
    ground->setGeoSet(g);
    ground->setNoCollisionFlags(eNode::COLLIDE_ALL);
    ground->getALBox()->set(eBox3(ePoint3(kFieldX0, kFieldY0, -1.0f), ePoint3(kFieldX1, kFieldY1, 1.0f)));
    // Posts along both sides of the way, to show the ride's speed.
    for (float y = 1200.0f; y > kFieldY0; y -= 600.0f)
        for (float x : {-1000.0f, 1000.0f})
            addColourBox(lit, "post", ePoint3(x, y, 0.0f), 8.0f, 8.0f, 0.0f, 130.0f, eRGBAColor{235, 235, 230, 255});
}

// A zone across the way, y0 to y1 and x0 to x1, that tells the hero
// `message` when the horse comes in.
void wayZone(eGroup* world, const std::string& name, float x0, float x1, float y0, float y1,
                  const char* message)
{
    eBoxZone* zone = new eBoxZone();
    zone->setName(eString(name.c_str()));
    zone->box = eBox3(ePoint3(x0, y0, -400.0f), ePoint3(x1, y1, 800.0f));
    static_cast<eALZoneSensor*>(zone->getSensor())->actorClass = "QuestHorse";
    zone->attachTo(world, -1);
    eAction tell(nullptr, eString(message), nullptr, 0.0f, false);
    tell.setTargetName(eString("$hero"));
    zone->enterActions.add(tell);
}

// A horseshoe lying flat: the bend and the two arms, in iron grey.
void addHorseshoe(eGroup* lit, eGroup* world, int n)
{
    const float y = kShoeY[n];
    eGroup* shoe = new eGroup(eString(numbered("shoe", n + 1).c_str()), lit);
    const eRGBAColor iron{150, 150, 160, 255};
    addColourBox(shoe, "bend", ePoint3(0.0f, y - 30.0f, 0.0f), 40.0f, 10.0f, 0.0f, 10.0f, iron);
    addColourBox(shoe, "arm", ePoint3(-32.0f, y + 5.0f, 0.0f), 9.0f, 35.0f, 0.0f, 10.0f, iron);
    addColourBox(shoe, "arm", ePoint3(32.0f, y + 5.0f, 0.0f), 9.0f, 35.0f, 0.0f, 10.0f, iron);
    // A marker post beside it, so that the shoe is seen from the saddle.
    addColourBox(shoe, "flag", ePoint3(70.0f, y, 0.0f), 6.0f, 6.0f, 0.0f, 120.0f, eRGBAColor{240, 200, 40, 255});
    wayZone(world, numbered("shoeZone", n + 1), -300.0f, 300.0f, y - 150.0f, y + 150.0f,
            numbered("shoe", n + 1).c_str());
}

// A person standing: legs, a coat of their own colour and a head.
void addPerson(eGroup* parent, const ePoint3& at, eRGBAColor coat)
{
    addColourBox(parent, "legs", at, 14.0f, 10.0f, 0.0f, 80.0f, eRGBAColor{60, 50, 45, 255});
    addColourBox(parent, "coat", at, 22.0f, 14.0f, 80.0f, 75.0f, coat);
    addColourBox(parent, "head", at, 12.0f, 12.0f, 155.0f, 26.0f, eRGBAColor{230, 190, 160, 255});
}

eRef<eScene> makeField()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/levels/quests.scene";
    scene->backgroundColor[0] = 0.6f;
    scene->backgroundColor[1] = 0.75f;
    scene->backgroundColor[2] = 0.9f;
    eEnvironment* global = new eEnvironment(eString("global_env"));
    scene->attachChild(global, -1);
    eTransform* world = new eTransform(eString("world"), global);
    eEnvironment* lit = new eEnvironment(eString("sunlight"));
    world->attachChild(lit, -1);
    addDirectionalLight(lit, "sun", ePoint3(0.4f, 0.3f, 0.85f).normalize(), ePoint4(0.65f, 0.62f, 0.55f, 1.0f));
    addField(lit);

    for (int n = 0; n < 3; ++n)
        addHorseshoe(lit, world, n);
    // The farrier is an actor (the direction arrow's target); his zone
    // reaches across the way to where he stands.
    addObjectProxy(world, "farrier", "scripts/demo/questfarrier.def", kFarrierAt, eWorldPlace::FromLocal);
    wayZone(world, "farrierZone", kFarrierAt.x - 300.0f, 300.0f, kFarrierAt.y - 250.0f, kFarrierAt.y + 250.0f,
            "farrier");
    const eRGBAColor coats[3] = {{60, 110, 200, 255}, {200, 70, 70, 255}, {235, 235, 235, 255}};
    for (int n = 0; n < 3; ++n)
    {
        const ePoint3& at = kSignerAt[n];
        addPerson(lit, at, coats[n]);
        wayZone(world, numbered("signerZone", n + 2), std::fmin(at.x, 0.0f) - 300.0f, std::fmax(at.x, 0.0f) + 300.0f,
                at.y - 200.0f, at.y + 200.0f, numbered("signer", n + 2).c_str());
    }

    addHeroStart(world, ePoint3(0.0f, 0.0f, 150.0f));
    // A camera behind the start, which the riding camera takes over from.
    placedCamera(world, "questCamera", ePoint3(150.0f, 1100.0f, 380.0f), ePoint3(0.0f, 0.0f, 120.0f), 0.87266463f,
                 false);
    return scene;
}

// The farrier's model: an actor of boxes, a leather apron over his coat.
eRef<eScene> makeFarrier()
{
    eRef<eScene> scene = new eScene();
    scene->sourceName = "demo/questfarrier.scene";
    Actor* a = new Actor();
    a->setName("questFarrier");
    a->attachTo(scene, -1);
    addPerson(a, ePoint3(0.0f, 0.0f, 0.0f), eRGBAColor{70, 70, 80, 255});
    addColourBox(a, "apron", ePoint3(0.0f, -15.0f, 0.0f), 20.0f, 2.0f, 60.0f, 90.0f, eRGBAColor{120, 75, 40, 255});
    return scene;
}
} // namespace

void buildQuestsLevel(eDiscWriter& disc)
{
    {
        eKeepCurrentScene keep;
        eRef<eScene> level = makeField();
        writeSceneAs(disc, level.get(), "levels\\quests");
        eRef<eScene> farrier = makeFarrier();
        writeSceneAs(disc, farrier.get(), "/questfarrier");
    }

    writePictures(disc);
    eRef<eUIAsset> missions = missionLayout();
    writeLayout(disc, missions.get());
    eRef<eUIAsset> tracker = trackerLayout();
    writeLayout(disc, tracker.get());
    eRef<eUIAsset> field = fieldLayout();
    writeLayout(disc, field.get());
    eRef<eUIAsset> sheet = sheetLayout(field.get());
    writeLayout(disc, sheet.get());
    writeArrow(disc);
    disc.text("characters/horseriding/questhorse.def", {{"tag", "quests"}});
    disc.copy("levels/quests/misc.ini");
}
