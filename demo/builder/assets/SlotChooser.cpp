/*
 * Builds the layout of the save-slot chooser and draws the pictures it names. slotChooserLayout
 * places everything of the main view as cells of one "row" area, puts the erase question in a
 * second, initially hidden area, and adds named effects that fade or resize these nodes. Some
 * effects find their node by cell index, so the order of the addCell calls matters.
 * buildSlotChooser writes the pictures first and then the layout; picture names and sizes have to
 * agree between the two.
 */
#include "assets/SlotChooser.h"
#include "shared/DiscWriter.h"

#include "assets/FrontEnd.h"
#include "assets/Layouts.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>
#include <string>

namespace
{
// The text is placed by its left top corner, centred within `space` and held to one line, so a
// long name has to fit the given width.
eUITextArea* text(const char* name, const ePoint2& leftTop, const ePoint2& space, float size)
{
    eUITextArea* t = new eUITextArea();
    t->setName(name);
    t->setAlignment(eUINode::LEFT_TOP);
    t->setLocalPosition(leftTop);
    t->setMaxSpace(space);
    t->setTextAlignment(eUITextArea::CENTER);
    t->setForceFitInOneLine(true);
    t->_fontColor = ePoint4(1.0f, 0.95f, 0.75f, 1.0f);
    t->setFontSize(size);
    return t;
}

// A framed button naming its action; `tag` its text, none when empty.
eUIButton* button(const char* name, const char* action, const char* tag, const char* picture,
                  const ePoint2& leftTop, const ePoint2& size)
{
    eUIButton* b = new eUIButton();
    b->setName(name);
    b->setAlignment(eUINode::LEFT_TOP);
    b->setLocalPosition(leftTop);
    b->setMaxSpace(size);
    b->_size = size;
    // Each picture passed here is taken to be 64 by 16, the size buildSlotChooser draws the
    // button, erase and turning pictures in; _fitToMaxSpace stretches it to `size`.
    b->_normal = namedPicture(picture, 64, 16);
    b->_pressedAction = action;
    b->_fitToMaxSpace = true;
    if (*tag)
    {
        b->_tag = tag;
        b->_fontSize = 0.5f;
        b->_fontColor = ePoint4(0.15f, 0.1f, 0.05f, 1.0f);
    }
    return b;
}

// Screen x of stand n's middle: the stands stand 113 units apart, as the
// arrow steps.
float standX(int n)
{
    // 298 is the middle of the screen and -230 the arrow's offset from it, so stand 0 is at 68,
    // stand 1 at 181 and stand 4 at 520. A change to the arrow's start has to be made here too.
    return 298.0f - 230.0f + 113.0f * float(n);
}

// Cells of the row: 0 is the arrow, 1 + 2n the name and 2 + 2n the erase button of stand n, 11 to
// 14 time, title, start and back, 15 left and 16 right. The fades at the end rely on this order.
eUIAsset* slotChooserLayout()
{
    eUIAsset* a = new eUIAsset();
    eUIArrayArea* row = new eUIArrayArea();
    row->setName("row");
    // The arrow: its position is the chooser's, from the screen's middle.
    eUIImage* arrow = layoutImage("arrow", namedPicture("ui/slots/arrow.tga", 32, 32), eUINode::CENTER,
                                  ePoint2(-230.0f, 117.0f));
    arrow->setMaxSpace(ePoint2(28.0f, 28.0f));
    arrow->setFitToMaxSpace(true);
    row->addCell(arrow);
    for (int n = 0; n < 5; ++n)
    {
        const std::string name = "slot" + std::to_string(n) + ".text";
        row->addCell(text(name.c_str(), ePoint2(standX(n) - 50.0f, 384.0f), ePoint2(100.0f, 20.0f), 0.45f));
        const std::string erase = "erase" + std::to_string(n);
        eUIButton* e = button(erase.c_str(), erase.c_str(), "slot_erase", "ui/slots/erase.tga",
                              ePoint2(standX(n) - 40.0f, 120.0f), ePoint2(80.0f, 22.0f));
        // Hidden until the matching "show_erase" effect fades it in, one per stand.
        e->setStartInvisible(true);
        row->addCell(e);
    }
    row->addCell(text("time", ePoint2(198.0f, 6.0f), ePoint2(200.0f, 32.0f), 0.8f));
    eUITextArea* title = text("title", ePoint2(168.0f, 38.0f), ePoint2(260.0f, 22.0f), 0.5f);
    title->_tag = "slot_chooser_title";
    row->addCell(title);
    row->addCell(button("start", "start", "startmenu_new_game", "ui/slots/button.tga", ePoint2(228.0f, 408.0f),
                        ePoint2(140.0f, 30.0f)));
    row->addCell(button("back", "back", "slot_back", "ui/slots/button.tga", ePoint2(20.0f, 408.0f),
                        ePoint2(100.0f, 30.0f)));
    // The two turning buttons have to stay the last cells added, left before right, as their
    // effects count back from the end.
    row->addCell(button("left", "left", "", "ui/slots/left.tga", ePoint2(20.0f, 14.0f), ePoint2(34.0f, 34.0f)));
    row->addCell(button("right", "right", "", "ui/slots/right.tga", ePoint2(543.0f, 14.0f), ePoint2(34.0f, 34.0f)));
    a->addNode(row);
    a->addNode(makeHintNode("hint_slots", ePoint2(60.0f, 64.0f), ePoint2(478.0f, 52.0f)));

    // The question erasing asks, faded in over the row.
    eUIArrayArea* question = new eUIArrayArea();
    question->setName("question");
    question->setStartInvisible(true);
    eUIImage* board = layoutImage("board", namedPicture("ui/slots/board.tga", 64, 32), eUINode::LEFT_TOP,
                                  ePoint2(168.0f, 150.0f));
    board->setMaxSpace(ePoint2(260.0f, 120.0f));
    board->setFitToMaxSpace(true);
    question->addCell(board);
    eUITextArea* ask = text("ask", ePoint2(178.0f, 165.0f), ePoint2(240.0f, 30.0f), 0.5f);
    ask->_tag = "slot_erase_question";
    question->addCell(ask);
    question->addCell(button("yes", "yes", "slot_yes", "ui/slots/button.tga", ePoint2(188.0f, 220.0f),
                             ePoint2(90.0f, 30.0f)));
    question->addCell(button("no", "no", "slot_no", "ui/slots/button.tga", ePoint2(318.0f, 220.0f),
                             ePoint2(90.0f, 30.0f)));
    a->addNode(question);

    // The chooser plays these; each is a short fade of its own node.
    auto fade = [a](const char* name, eUINode* node, float from, float to) {
        // With no parent group given, the effect has to be added to the asset itself. It lasts 0.2
        // seconds.
        eUIBlendEffect* e = new eUIBlendEffect(nullptr, node, 0.2f, from, to);
        e->setName(name);
        a->addEffect(e);
    };
    eUIBlendEffect* show = new eUIBlendEffect(nullptr, row, 0.3f, 0.0f, 1.0f);
    show->setName("show");
    a->addEffect(show);
    // Of 17 cells the last, 16, is "right" and the one before it "left".
    fade("show_right", row->getCell(row->getNumCells() - 1), 0.0f, 1.0f);
    fade("show_left", row->getCell(row->getNumCells() - 2), 0.0f, 1.0f);
    eUIResizeEffect* pulse = new eUIResizeEffect(nullptr, arrow, 0.3f, ePoint2(1.0f, 1.0f), ePoint2(1.2f, 1.2f));
    pulse->setName("arrow_resize");
    a->addEffect(pulse);
    fade("show_confirmation", question, 0.0f, 1.0f);
    // Index 2 + 2n is stand n's erase button: cell 2 for the first stand, cell 10 for the fifth.
    for (int n = 0; n < 5; ++n)
        fade(("show_erase" + std::to_string(n)).c_str(), row->getCell(2 + 2 * n), 0.0f, 1.0f);
    a->setFileName("ui/slots.exui");
    return a;
}
} // namespace

void buildSlotChooser(eDiscWriter& d)
{
    writeGeneratedPicture(d, "ui/slots/arrow.tga", 32, 32, [](int x, int y) {
        // Pointing up at the stand.
        const float half = 0.5f * float(y);
        // The width grows by one pixel a row: two pixels in row 3, thirty in row 31. The rest is
        // transparent.
        return std::fabs(float(x) - 15.5f) < half && y > 2 ? eColor4ub{250, 220, 90, 255} : eColor4ub{0, 0, 0, 0};
    });
    writeGeneratedPicture(d, "ui/slots/button.tga", 64, 16, [](int x, int y) {
        // A rim two pixels wide on each side; inside it the green falls from 213 in row 2 to 202
        // in row 13, a slight shade towards the bottom.
        const bool rim = y < 2 || y > 13 || x < 2 || x > 61;
        return rim ? eColor4ub{110, 70, 30, 255} : eColor4ub{240, colourByte(215.0f - float(y)), 160, 255};
    });
    writeGeneratedPicture(d, "ui/slots/erase.tga", 64, 16, [](int x, int y) {
        const bool rim = y < 2 || y > 13 || x < 2 || x > 61;
        return rim ? eColor4ub{90, 20, 20, 255} : eColor4ub{220, colourByte(120.0f - float(y)), 110, 255};
    });
    writeGeneratedPicture(d, "ui/slots/board.tga", 64, 32, [](int x, int y) {
        const bool rim = y < 2 || y > 29 || x < 2 || x > 61;
        return rim ? eColor4ub{90, 55, 25, 255} : eColor4ub{60, 45, 35, 230};
    });
    for (int right = 0; right < 2; ++right)
        writeGeneratedPicture(d, right ? "ui/slots/right.tga" : "ui/slots/left.tga", 64, 16, [right](int x, int y) {
            // Mirroring x lets one formula draw both arrows. The head fills the full height at fx
            // = 31 and narrows to two pixels at fx = 60.
            const float fx = right ? float(x) : float(63 - x);
            const bool head = std::fabs(float(y) - 7.5f) < 0.25f * (63.0f - fx) && fx > 30.0f;
            return head ? eColor4ub{250, 220, 120, 255} : eColor4ub{0, 0, 0, 0};
        });
    // The reference holds the layout until it has been written.
    eRef<eUIAsset> layout = slotChooserLayout();
    writeLayout(d, layout.get());
}
