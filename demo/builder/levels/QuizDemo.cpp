/*
 * Builds the screens of a quiz as XML layout text and computes their pictures pixel by pixel,
 * writing both under "ui/quiz/" through the disc writer. buildQuizDemo drives this: it writes the
 * pictures first, then each layout that the string functions return. Layouts name pictures and
 * other layouts by path, and effects point at nodes by their position among their siblings, so
 * paths, loop counts and child order must change together. placeSignpost works apart from this,
 * adding a sign to a scene, and its proxy names the script definition that buildQuizDemo copies to
 * the disc.
 */
#include "levels/QuizDemo.h"
#include "shared/DiscWriter.h"
#include "shared/XmlLayout.h"

#include "assets/Layouts.h"
#include "shared/SceneParts.h"
#include "shared/Shapes.h"

#include "engine/scene/GeoSet.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/RecordedMesh.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>

namespace
{
using namespace xmlLayout;

// The information panel: a dark band at the top with the caption and the
// count ("Answers found 2/3"), shown by "show".
std::string infoLayout()
{
    // The band runs from x 148 to 448, so its middle is x = 298. The book, the browser panel and
    // the yes/no pair are laid out around the same middle, so moving one alone breaks the
    // alignment. The text "desc" has no wording or tag here, only its colour, place and size.
    return doc(area("panel", ePoint2(0.0f, 0.0f),
                    image("band", "ui/quiz/info_bg.tga", ePoint2(148.0f, 16.0f), ePoint2(300.0f, 44.0f)) +
                        text("desc", ePoint2(148.0f, 26.0f), 0.7f, prop("_fontColor", "color3f", "1,0.9,0.55"),
                             ePoint2(300.0f, 30.0f), "CENTER"),
                    kHidden),
               blend("show", "$._nodes[0]", 6));
}

// An answer: its button with the text, and the marks a verdict shows.
std::string answerLayout(const std::string& k)
{
    // The order of the four children matters: button 0, text 1, right mark 2, wrong mark 3. The
    // effects "verified_true" and "verified_false" reach the marks as _nodes[2] and _nodes[3], so
    // a child put in before them would make a verdict show the wrong picture. The key k is added
    // to the node names and to the press name, which tells the four answers apart.
    return doc(area("answer" + k, ePoint2(0.0f, 0.0f),
                    image("btn" + k, "ui/quiz/answer.tga", ePoint2(0.0f, 0.0f), ePoint2(400.0f, 40.0f)) +
                        text("txt" + k, ePoint2(16.0f, 8.0f), 0.6f, prop("_fontColor", "color3f", "0.1,0.1,0.15"),
                             ePoint2(360.0f, 30.0f)) +
                        image("ok" + k, "ui/quiz/right.tga", ePoint2(404.0f, 4.0f), ePoint2(32.0f, 32.0f), kHidden) +
                        image("ko" + k, "ui/quiz/wrong.tga", ePoint2(404.0f, 4.0f), ePoint2(32.0f, 32.0f), kHidden),
                    kHidden + prop("_maxSpace", "float2", "440,40") + pressed(k)),
               blend("show", "$._nodes[0]", 6) + blend("verified_true", "$._nodes[0]._nodes[2]", 4) +
                   blend("verified_false", "$._nodes[0]._nodes[3]", 4));
}

// The quiz screen: a panel with the title, the question, four answers, the
// clock at the top right, the progress marks, OK, skip and the notes
// button, the ready prompt and the summary; and, beside the screen, the
// waiting icon the screen draws over the quiz giver (its press is "talk").
std::string quizLayout()
{
    // The answers are references to files of their own, placed at y = 150, 200, 250 and 300. The
    // keys must match the ones buildQuizDemo passes to answerLayout, or a reference would name a
    // file that was not written.
    std::string answers;
    const char* const keys[4] = {"a", "b", "c", "d"};
    // The std::string around the path is needed: a literal plus keys[i] would add two pointers,
    // which does not compile.
    for (int i = 0; i < 4; ++i)
        answers += xref(keys[i], ePoint2(60.0f, 150.0f + 50.0f * float(i)), std::string("ui/quiz/answer") + keys[i] +
                                                                              ".exui");
    // Each of the ten marks stacks a neutral dot (child 0) with hidden right and wrong pictures
    // (children 1 and 2) at the same spot. Marks step by 22 for pictures 16 wide, so mark 1 starts
    // at x = 60 and mark 10 at x = 258. The effects built further down rely on this child order.
    std::string marks;
    for (int k = 1; k <= 10; ++k)
        marks += area("mark" + std::to_string(k), ePoint2(60.0f + 22.0f * float(k - 1), 364.0f),
                      image("dot", "ui/quiz/mark.tga", ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f)) +
                          image("t", "ui/quiz/mark_right.tga", ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f), kHidden) +
                          image("f", "ui/quiz/mark_wrong.tga", ePoint2(0.0f, 0.0f), ePoint2(16.0f, 16.0f), kHidden));
    // The four layers share one 64 by 64 square and are listed from the face through the fill and
    // the hand to the glass. Their pictures are all drawn around the same centre, so they must
    // keep the same place and size to stay lined up.
    const std::string clock =
        area("zegar", ePoint2(470.0f, 44.0f),
             image("zegar.bg", "ui/quiz/clock_bg.tga", ePoint2(0.0f, 0.0f), ePoint2(64.0f, 64.0f)) +
                 image("zegar.progress", "ui/quiz/clock_fill.tga", ePoint2(0.0f, 0.0f), ePoint2(64.0f, 64.0f)) +
                 image("zegar.indicator", "ui/quiz/clock_hand.tga", ePoint2(0.0f, 0.0f), ePoint2(64.0f, 64.0f)) +
                 image("zegar.glass", "ui/quiz/clock_glass.tga", ePoint2(0.0f, 0.0f), ePoint2(64.0f, 64.0f)),
             kHidden + prop("_maxSpace", "float2", "64,64"));
    // The question text and its four answers sit in one hidden area, so the single effect
    // "show_question" covers all five.
    const std::string question =
        area("question", ePoint2(0.0f, 0.0f),
             text("qtext", ePoint2(60.0f, 96.0f), 0.7f, prop("_fontColor", "color3f", "1,0.97,0.85"),
                  ePoint2(400.0f, 50.0f)) +
                 answers,
             kHidden);
    // The yes and no buttons span x 170 to 266 and 330 to 426, which leaves them even about x =
    // 298. Each has its own press name, while the prompt's wording comes through the tag
    // "quiz_ready".
    const std::string ready =
        area("ready", ePoint2(0.0f, 0.0f),
             text("readyText", ePoint2(60.0f, 150.0f), 0.8f,
                  prop("_tag", "string", "quiz_ready") + prop("_fontColor", "color3f", "1,0.97,0.85"),
                  ePoint2(470.0f, 40.0f), "CENTER") +
                 image("yes", "ui/quiz/yes.tga", ePoint2(170.0f, 220.0f), ePoint2(96.0f, 40.0f), pressed("yes")) +
                 image("no", "ui/quiz/no.tga", ePoint2(330.0f, 220.0f), ePoint2(96.0f, 40.0f), pressed("no")),
             kHidden);
    // "points" is 90 wide from x = 200 and "maxPoints" starts at 290, so the two numbers stand
    // directly side by side. None of the three texts has wording or a tag in the layout.
    const std::string summary =
        area("summary", ePoint2(0.0f, 0.0f),
             text("points", ePoint2(200.0f, 180.0f), 1.0f, prop("_fontColor", "color3f", "1,0.85,0.3"),
                  ePoint2(90.0f, 50.0f), "CENTER") +
                 text("maxPoints", ePoint2(290.0f, 180.0f), 1.0f, prop("_fontColor", "color3f", "1,0.97,0.85"),
                      ePoint2(100.0f, 50.0f)) +
                 text("grade", ePoint2(200.0f, 240.0f), 0.6f, "", ePoint2(200.0f, 30.0f), "CENTER"),
             kHidden);
    // The effects below count these children: 0 panel, 1 title, 2 question, 3 clock, 4 marks, 5
    // OK, 6 skip, 7 notes, 8 ready, 9 summary, 10 record. Append new children after the last one,
    // or renumber the effect paths with them. The "record" area is empty, but it must stay because
    // two effects point at position 10.
    const std::string screen =
        area("quiz", ePoint2(0.0f, 0.0f),
             image("panel", "ui/quiz/panel.tga", ePoint2(30.0f, 26.0f), ePoint2(537.0f, 396.0f)) +
                 text("qTitle", ePoint2(60.0f, 50.0f), 0.8f,
                      prop("_tag", "string", "quiz1$title") + prop("_fontColor", "color3f", "1,0.85,0.3"),
                      ePoint2(380.0f, 36.0f)) +
                 question + clock + area("marks", ePoint2(0.0f, 0.0f), marks, kHidden) +
                 image("ok", "ui/quiz/ok.tga", ePoint2(470.0f, 356.0f), ePoint2(72.0f, 32.0f),
                       kHidden + pressed("ok")) +
                 image("skip", "ui/quiz/skip.tga", ePoint2(380.0f, 356.0f), ePoint2(72.0f, 32.0f),
                       kHidden + pressed("skip")) +
                 image("notes", "ui/quiz/notes.tga", ePoint2(470.0f, 120.0f), ePoint2(64.0f, 64.0f),
                       pressed("notes")) +
                 ready + summary + area("record", ePoint2(0.0f, 0.0f), "", kHidden),
             kHidden);
    // The icon is the second top-level node, $._nodes[1], and does not start hidden. The "show"
    // effect points at $._nodes[0], so it leaves the icon alone, which would change if the icon
    // were moved inside the quiz area.
    const std::string icon =
        area("icoQuiz", ePoint2(0.0f, 0.0f),
             image("icon", "ui/quiz/waiting.tga", ePoint2(0.0f, 0.0f), ePoint2(48.0f, 48.0f)),
             prop("_maxSpace", "float2", "48,48") + pressed("talk"));
    // Showing the quiz area is not enough for its hidden parts: the clock, marks, buttons,
    // question, prompt and summary each start hidden and have an effect of their own. The panel,
    // title and notes button have none and appear with the whole area.
    std::string effects = blend("show", "$._nodes[0]") + blend("show_ready", "$._nodes[0]._nodes[8]") +
                          blend("show_summary", "$._nodes[0]._nodes[9]") + blend("show_ok", "$._nodes[0]._nodes[5]", 4) +
                          blend("show_timer", "$._nodes[0]._nodes[3]", 4) +
                          blend("show_skip", "$._nodes[0]._nodes[6]", 4) +
                          blend("show_question", "$._nodes[0]._nodes[2]") +
                          blend("show_progress", "$._nodes[0]._nodes[4]", 4) +
                          blend("show_record", "$._nodes[0]._nodes[10]", 4) +
                          blend("blink_record", "$._nodes[0]._nodes[10]", 4);
    // Mark names count from 1 but node positions from 0, hence k - 1. For k = 10 the effects
    // "v10t" and "v10f" point at children 1 and 2 of $._nodes[0]._nodes[4]._nodes[9]. This loop
    // must run as often as the one that built the marks.
    for (int k = 1; k <= 10; ++k)
    {
        const std::string mark = "$._nodes[0]._nodes[4]._nodes[" + std::to_string(k - 1) + "]";
        effects += blend("v" + std::to_string(k) + "t", mark + "._nodes[1]", 4);
        effects += blend("v" + std::to_string(k) + "f", mark + "._nodes[2]", 4);
    }
    return doc(screen + icon, effects);
}

// A page of the notes book: paper, its edge, the four note texts (a
// question and its answer, twice), a mark and the page's picture.
std::string pageLayout(int k)
{
    // The integer division i / 2 picks the pair and i % 2 picks question or answer. The tops come
    // out at 24, 80, 154 and 210, so with a height of 54 the last note ends at 264, above the page
    // mark at 276. Questions are dark blue, answers red and slightly larger.
    std::string texts;
    for (int i = 0; i < 4; ++i)
        texts += text("note" + std::to_string(k) + "_" + std::to_string(i),
                      ePoint2(16.0f, 24.0f + (i / 2) * 130.0f + (i % 2) * 56.0f), i % 2 ? 0.55f : 0.5f,
                      prop("_fontColor", "color3f", i % 2 ? "0.55,0.1,0.1" : "0.1,0.1,0.2"),
                      ePoint2(168.0f, 54.0f));
    // Pages 0 to 2 are left pages with the edge strip at x = 0; pages 3 to 5 are right pages with
    // it at 192, which ends at the page width of 200. The strip is thus on the outer side of the
    // open book. The node "picture" is given no image and a space of only 1 by 1.
    return doc(area("page" + std::to_string(k), ePoint2(0.0f, 0.0f),
                    image("paper", "ui/quiz/paper.tga", ePoint2(0.0f, 0.0f), ePoint2(200.0f, 300.0f)) +
                        image("edge", k < 3 ? "ui/quiz/edge_left.tga" : "ui/quiz/edge_right.tga",
                              ePoint2(k < 3 ? 0.0f : 192.0f, 0.0f), ePoint2(8.0f, 300.0f)) +
                        area("notes" + std::to_string(k), ePoint2(0.0f, 0.0f), texts,
                             prop("_maxSpace", "float2", "200,300")) +
                        image("mark", "ui/quiz/page_mark.tga", ePoint2(90.0f, 276.0f), ePoint2(20.0f, 12.0f)) +
                        node("eUIImage", "picture", ePoint2(0.0f, 0.0f), prop("_maxSpace", "float2", "1,1")),
                    prop("_maxSpace", "float2", "200,300")));
}

// The book: "pages", six cells of 200 x 300 (the left ones at its left, the
// right ones beside them), and the arrows below.
std::string bookLayout()
{
    // Cells 0 to 2 all lie at x = 0 and cells 3 to 5 all at x = 200, so three pages share each
    // place. No cell is hidden by the layout itself. The split at 3 must agree with the one in
    // pageLayout, or the edge strips end up in the middle of the book.
    std::string cells;
    for (int k = 0; k < 6; ++k)
        cells += xref("cell" + std::to_string(k), ePoint2(k >= 3 ? 200.0f : 0.0f, 0.0f),
                      "ui/quiz/page" + std::to_string(k) + ".exui", prop("_maxSpace", "float2", "200,300"));
    // Two pages of 200 fill the 400 of "pages", from x = 98 to 498. The arrows cover 230 to 278
    // and 318 to 366, evenly about the fold at 298.
    const std::string book =
        area("book", ePoint2(0.0f, 0.0f),
             area("pages", ePoint2(98.0f, 60.0f), cells, prop("_maxSpace", "float2", "400,300")) +
                 image("left", "ui/quiz/arrow_left.tga", ePoint2(230.0f, 372.0f), ePoint2(48.0f, 32.0f),
                       pressed("left")) +
                 image("right", "ui/quiz/arrow_right.tga", ePoint2(318.0f, 372.0f), ePoint2(48.0f, 32.0f),
                       pressed("right")),
             kHidden);
    return doc(book, blend("show", "$._nodes[0]", 10));
}

// A browser cell: five texts (the title, two spare, the points and the
// most), its quiz's press "quiz"i, and "lock" fading it to a third.
std::string browserCell(int i)
{
    // The title tag counts from 1 while the press name counts from 0: cell 0 shows "quiz1$title"
    // and sends "quiz0". Code that handles the press must allow for that offset.
    std::string texts = text("t0", ePoint2(16.0f, 10.0f), 0.7f,
                             prop("_tag", "string", "quiz" + std::to_string(i + 1) + "$title") +
                                 prop("_fontColor", "color3f", "0.15,0.1,0.05"),
                             ePoint2(250.0f, 32.0f));
    // The spare texts hold positions 1 and 2, which keeps the points at position 3 and the most at
    // 4. Removing them would shift both.
    texts += text("t1", ePoint2(16.0f, 40.0f), 0.5f, "", ePoint2(10.0f, 10.0f));
    texts += text("t2", ePoint2(16.0f, 40.0f), 0.5f, "", ePoint2(10.0f, 10.0f));
    texts += text("t3", ePoint2(290.0f, 10.0f), 0.8f, prop("_fontColor", "color3f", "0.6,0.1,0.1"),
                  ePoint2(60.0f, 32.0f), "CENTER");
    texts += text("t4", ePoint2(350.0f, 10.0f), 0.8f, prop("_fontColor", "color3f", "0.15,0.1,0.05"),
                  ePoint2(60.0f, 32.0f));
    // The "lock" effect is written out by hand because it ends at 0.35 and not at full strength or
    // nothing. It points at the whole cell, so the texts and the padlock picture inside it are
    // faded together.
    return doc(area("cell", ePoint2(0.0f, 0.0f),
                    texts + image("lock", "ui/quiz/lock.tga", ePoint2(420.0f, 8.0f), ePoint2(32.0f, 32.0f),
                                  prop("_startInvisible", "bool", "1")),
                    prop("_maxSpace", "float2", "460,48") + pressed("quiz" + std::to_string(i))),
               // A locked quiz fades and shows its padlock.
               "<item value=\"eUIBlendEffect\">" + prop("_name", "string", "lock") +
                   prop("_node", "weakPtr", "$._nodes[0]") + prop("_duration", "float", "4") +
                   prop("_start", "float", "1") + prop("_end", "float", "0.35") + "</item>");
}

// Lists the quizzes as references to the cell files, 60 apart for cells 48 high, leaving a gap of
// 12. The loop count must match the one in buildQuizDemo that writes those files. The cells span x
// 68 to 528, inside the panel's 48 to 548.
std::string browserLayout()
{
    std::string cells;
    for (int i = 0; i < 2; ++i)
        cells += xref("cell" + std::to_string(i), ePoint2(0.0f, 60.0f * float(i)),
                      "ui/quiz/browsercell" + std::to_string(i) + ".exui", prop("_maxSpace", "float2", "460,48"));
    return doc(area("browser", ePoint2(0.0f, 0.0f),
                    image("panel", "ui/quiz/browser_bg.tga", ePoint2(48.0f, 60.0f), ePoint2(500.0f, 300.0f)) +
                        text("heading", ePoint2(48.0f, 80.0f), 0.9f,
                             prop("_tag", "string", "quiz_browser") + prop("_fontColor", "color3f", "0.3,0.15,0.05"),
                             ePoint2(500.0f, 40.0f), "CENTER") +
                        area("titles", ePoint2(68.0f, 150.0f), cells, prop("_maxSpace", "float2", "460,200")) +
                        image("notes", "ui/quiz/notes.tga", ePoint2(470.0f, 290.0f), ePoint2(56.0f, 56.0f),
                              pressed("notes")),
                    kHidden),
               blend("show", "$._nodes[0]", 8));
}

// --- Pictures ---------------------------------------------------------------

const eColor4ub kClear{0, 0, 0, 0};

// Draws a filled circle with a rim, measured from the picture's centre, which lies between pixels
// when the size is even. For size 32 and a rim of 3, centre and radius are both 15.5. Along row
// 15, column 0 is just over 15.5 away and stays clear, columns 1 to 3 are rim and the fill starts
// at column 4.
void disc(eDiscWriter& d, const char* name, int size, eColor4ub fill, eColor4ub rim, float rimWidth = 2.0f)
{
    writeGeneratedPicture(d, name, size, size, [=](int x, int y) {
        const float c = 0.5f * float(size - 1);
        const float r = std::hypot(float(x) - c, float(y) - c), R = 0.5f * float(size) - 0.5f;
        return r > R ? kClear : (r > R - rimWidth ? rim : fill);
    });
}

// Draws a rectangle whose rim lies inside the given size, so w and h are the full picture. At 150
// by 22 with a rim of 2, the fill covers x 2 to 147 and y 2 to 19. A rim of 0 makes every
// comparison false and leaves plain fill.
void box(eDiscWriter& d, const char* name, int w, int h, eColor4ub fill, eColor4ub rim, int rimWidth = 2)
{
    writeGeneratedPicture(d, name, w, h, [=](int x, int y) {
        const bool edge = x < rimWidth || y < rimWidth || x >= w - rimWidth || y >= h - rimWidth;
        return edge ? rim : fill;
    });
}

// Many of these pictures are smaller than the space their layout gives them. The answer button,
// for example, is 200 by 20 here and 400 by 40 in answerLayout. Keep the proportions when changing
// a size on either side.
void writePictures(eDiscWriter& d)
{
    const eColor4ub white{245, 245, 240, 255}, dark{40, 30, 25, 255}, gold{220, 180, 80, 255};
    box(d, "ui/quiz/info_bg.tga", 150, 22, eColor4ub{25, 30, 50, 220}, gold);
    box(d, "ui/quiz/panel.tga", 256, 192, eColor4ub{35, 55, 90, 235}, gold, 3);
    box(d, "ui/quiz/answer.tga", 200, 20, eColor4ub{235, 230, 210, 255}, dark);
    box(d, "ui/quiz/browser_bg.tga", 256, 160, eColor4ub{235, 220, 180, 245}, eColor4ub{110, 70, 30, 255}, 3);
    box(d, "ui/quiz/ok.tga", 36, 16, eColor4ub{60, 150, 70, 255}, white);
    box(d, "ui/quiz/skip.tga", 36, 16, eColor4ub{120, 120, 130, 255}, white);
    box(d, "ui/quiz/yes.tga", 48, 20, eColor4ub{60, 150, 70, 255}, white);
    box(d, "ui/quiz/no.tga", 48, 20, eColor4ub{170, 60, 50, 255}, white);
    disc(d, "ui/quiz/right.tga", 32, eColor4ub{60, 170, 70, 255}, white, 3.0f);
    disc(d, "ui/quiz/wrong.tga", 32, eColor4ub{200, 50, 40, 255}, white, 3.0f);
    disc(d, "ui/quiz/mark.tga", 16, eColor4ub{90, 100, 120, 255}, white, 1.5f);
    disc(d, "ui/quiz/mark_right.tga", 16, eColor4ub{60, 190, 70, 255}, white, 1.5f);
    disc(d, "ui/quiz/mark_wrong.tga", 16, eColor4ub{220, 50, 40, 255}, white, 1.5f);
    // The clock: a white face, the orange fill its pie shows, the hand
    // pointing at 12 o'clock (the screen turns it) and the glass's rim.
    disc(d, "ui/quiz/clock_bg.tga", 64, eColor4ub{240, 240, 235, 255}, dark, 3.0f);
    // The rim has the fill's colour and no width, so the circle is orange right up to its border
    // and a pie cut from it shows no outline.
    disc(d, "ui/quiz/clock_fill.tga", 64, eColor4ub{240, 150, 40, 255}, eColor4ub{240, 150, 40, 255}, 0.0f);
    // The hand covers columns 30 to 33 and rows 9 to 33. It is centred on x = 31.5 and reaches
    // just past the middle row, so it stays joined to the clock's centre when it is turned.
    writeGeneratedPicture(d, "ui/quiz/clock_hand.tga", 64, 64, [=](int x, int y) {
        return std::fabs(float(x) - 31.5f) < 2.0f && y > 8 && y < 34 ? dark : kClear;
    });
    // Only a ring between radius 29 and 32 is drawn; the inside stays clear so that the hand and
    // fill below remain visible.
    writeGeneratedPicture(d, "ui/quiz/clock_glass.tga", 64, 64, [=](int x, int y) {
        const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
        return r > 29.0f && r < 32.0f ? dark : kClear;
    });
    // The waiting icon: a yellow badge with a question mark.
    writeGeneratedPicture(d, "ui/quiz/waiting.tga", 48, 48, [=](int x, int y) {
        const float dx = float(x) - 23.5f, dy = float(y) - 23.5f, r = std::hypot(dx, dy);
        if (r > 23.5f)
            return kClear;
        if (r > 20.5f)
            return dark;
        // The hook is a ring around (23.5, 17.5), from radius 6 to 10, without its lower left
        // quarter: a pixel must be above the ring's centre or to the right of it. The stem fills
        // rows 26 to 33, and the dot is a small circle around (23.5, 38.5). Rows count downwards,
        // so a larger dy is lower in the picture.
        const float hook = std::hypot(dx, dy + 6.0f);
        const bool mark = (hook > 6.0f && hook < 10.0f && (dy < -6.0f || dx > 0.0f)) ||
                          (std::fabs(dx) < 2.0f && dy > 2.0f && dy < 10.0f) || std::hypot(dx, dy - 15.0f) < 2.5f;
        return mark ? dark : eColor4ub{250, 210, 50, 255};
    });
    writeGeneratedPicture(d, "ui/quiz/notes.tga", 64, 64, [=](int x, int y) {
        // A closed book: a brown cover with white page edges.
        if (x < 10 || x > 54 || y < 6 || y > 58)
            return kClear;
        // The page edges are tested before the cover because they lie within it. They take x 49 to
        // 54 and y 11 to 53, leaving brown strips above and below.
        if (x > 48 && y > 10 && y < 54)
            return white;
        return eColor4ub{120, 70, 35, 255};
    });
    writeGeneratedPicture(d, "ui/quiz/paper.tga", 32, 48, [=](int x, int y) {
        // The sine is brought into the range 0 to 1, so red varies only between 232 and 240. This
        // gives faint slanting stripes instead of a flat colour.
        const float v = 0.5f + 0.5f * std::sin(float(x) * 0.9f + float(y) * 0.4f);
        return eColor4ub{colourByte(240.0f - 8.0f * v), colourByte(232.0f - 8.0f * v), colourByte(205.0f - 6.0f * v),
                         255};
    });
    box(d, "ui/quiz/edge_left.tga", 8, 8, eColor4ub{200, 185, 150, 255}, eColor4ub{200, 185, 150, 255}, 0);
    box(d, "ui/quiz/edge_right.tga", 8, 8, eColor4ub{200, 185, 150, 255}, eColor4ub{200, 185, 150, 255}, 0);
    box(d, "ui/quiz/page_mark.tga", 20, 12, eColor4ub{170, 60, 50, 255}, eColor4ub{170, 60, 50, 255}, 0);
    writeGeneratedPicture(d, "ui/quiz/arrow_left.tga", 48, 32, [=](int x, int y) {
        // "along" is the distance from the tip at x = 8, and the half height grows by 0.45 per
        // column. At x = 10 the limit is 0.9, which admits only rows 15 and 16; at x = 39 it is
        // 13.95, which admits rows 2 to 29.
        const float along = float(x) - 8.0f, across = std::fabs(float(y) - 15.5f);
        return along > 0.0f && along < 32.0f && across < along * 0.45f ? eColor4ub{120, 70, 35, 255} : kClear;
    });
    writeGeneratedPicture(d, "ui/quiz/arrow_right.tga", 48, 32, [=](int x, int y) {
        // The same shape mirrored: the distance is measured back from a tip at x = 40, so column x
        // here equals column 48 - x of the left arrow.
        const float along = 40.0f - float(x), across = std::fabs(float(y) - 15.5f);
        return along > 0.0f && along < 32.0f && across < along * 0.45f ? eColor4ub{120, 70, 35, 255} : kClear;
    });
    writeGeneratedPicture(d, "ui/quiz/lock.tga", 32, 32, [=](int x, int y) {
        const float dx = float(x) - 15.5f;
        // The body fills x 5 to 26 and y 14 to 29. The shackle is the upper half of a ring centred
        // on the body's top edge, and its test for y < 14 keeps it from reaching into the body.
        const bool body = y >= 14 && y <= 29 && std::fabs(dx) <= 11.0f;
        const float r = std::hypot(dx, float(y) - 14.0f);
        const bool shackle = y < 14 && r > 5.0f && r < 9.0f;
        return body ? eColor4ub{90, 90, 100, 255} : (shackle ? eColor4ub{150, 150, 160, 255} : kClear);
    });
}
} // namespace

// The position goes to the proxy alone, and the post and board are built on that proxy with
// offsets of their own. The proxy refers to "scripts/demo/quizsign.def" by path, so a disc whose
// level uses this sign also needs buildQuizDemo, which copies that file.
void placeSignpost(eGroup* world, const char* name, const ePoint3& at)
{
    eProxy* proxy = addObjectProxy(world, name, "scripts/demo/quizsign.def", at, eWorldPlace::FromLocal);
    eRecordedMesh* post = new eRecordedMesh("post", proxy, plain(1.0f, 1.0f, 1.0f));
    post->setGeoSet(colourBox(5.0f, 5.0f, 0.0f, 150.0f, eRGBAColor{110, 75, 40, 255}));
    post->setALBox(nullptr);
    eRecordedMesh* board = new eRecordedMesh("board", proxy, plain(1.0f, 1.0f, 1.0f));
    board->setGeoSet(colourBoxAt(ePoint3(0.0f, -6.0f, 0.0f), 40.0f, 3.0f, 110.0f, 40.0f, eRGBAColor{225, 200, 150, 255}));
    board->setALBox(nullptr);
}

// The file names put together here are the ones the layouts refer to: answers a to d, pages 0 to 5
// and browser cells 0 and 1. To add a page or a quiz, change the loop here and the one in
// bookLayout or browserLayout together; otherwise a reference has no file or a file is never used.
void buildQuizDemo(eDiscWriter& d)
{
    writePictures(d);
    writeText(d, "ui/quiz/info.exui", infoLayout());
    for (const char* k : {"a", "b", "c", "d"})
        writeText(d, std::string("ui/quiz/answer") + k + ".exui", answerLayout(k));
    writeText(d, "ui/quiz/quiz.exui", quizLayout());
    for (int k = 0; k < 6; ++k)
        writeText(d, "ui/quiz/page" + std::to_string(k) + ".exui", pageLayout(k));
    writeText(d, "ui/quiz/book.exui", bookLayout());
    for (int i = 0; i < 2; ++i)
        writeText(d, "ui/quiz/browsercell" + std::to_string(i) + ".exui", browserCell(i));
    writeText(d, "ui/quiz/browser.exui", browserLayout());
    d.copy("scripts/demo/quizsign.def");
}
