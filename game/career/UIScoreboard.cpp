/*
 * Collects score lines from scripts and lays them out in two panes when the board is shown.
 * begin() looks up the layout's nodes, and the small getters walk from them to single cells,
 * giving null where a node is missing or of another type so that build() can skip it. Lines and
 * the picture name are only stored when they arrive; show(true) is what draws them, so a script
 * sets them first. The text nodes outlive each showing, which is why build() also resets what a
 * former one left behind.
 */
#include "game/career/UIScoreboard.h"

#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "game/career/LayoutNodes.h"
#include "game/career/MissionManager.h"
#include "game/career/UIPosition.h"
#include "game/career/UITimer.h"
#include "game/custom/UICustomizatorMedia.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUIScoreboard, eUIRoot, 0xc1b5cac, TYPE_CLASS, eUIScoreboard::handler, nullptr, 0)

namespace
{
const ePoint4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Skill increases by s = value / 5: the text's tag and the skill whose
// colour tints the icon.
struct SkillIncrease
{
    const char* tag;
    int skill;
};
// The position in this table is the index s, not the number in the tag: a value of 5 gives s = 1,
// which is skill_increased_2 with skill 0xa2.
const SkillIncrease kSkillIncreases[7] = {{"skill_increased_4", 0xa5}, {"skill_increased_2", 0xa2},
                                          {"skill_increased_3", 0xa7}, {"skill_increased_1", 0xa1},
                                          {"skill_increased_5", 0xa4}, {"skill_increased_6", 0xa6},
                                          {"skill_increased_7", 0xa3}};

struct Grade
{
    int value;
    const char* german;
    const char* letter;
    ePoint4 colour;
};
// gradeText matches these values exactly, so the steps of ten are the only scores with a mark. The
// colours run from green at 100 through yellow at 50 to red at 0.
const Grade kGrades[11] = {
    {100, "1+", "A+", ePoint4(0.0f, 1.0f, 0.0f, 1.0f)}, {90, "1", "A", ePoint4(0.2f, 1.0f, 0.0f, 1.0f)},
    {80, "2+", "B+", ePoint4(0.4f, 1.0f, 0.0f, 1.0f)},  {70, "2", "B", ePoint4(0.6f, 1.0f, 0.0f, 1.0f)},
    {60, "3+", "C+", ePoint4(0.8f, 1.0f, 0.0f, 1.0f)},  {50, "3", "C", ePoint4(1.0f, 1.0f, 0.0f, 1.0f)},
    {40, "4+", "D+", ePoint4(1.0f, 0.8f, 0.0f, 1.0f)},  {30, "4", "D", ePoint4(1.0f, 0.6f, 0.0f, 1.0f)},
    {20, "5+", "F+", ePoint4(1.0f, 0.4f, 0.0f, 1.0f)},  {10, "5", "F", ePoint4(1.0f, 0.2f, 0.0f, 1.0f)},
    {0, "6", "F", ePoint4(1.0f, 0.0f, 0.0f, 1.0f)}};

// Child i of an area node, or null.
eUINode* cellOf(eUINode* n, int i)
{
    // The type is checked before the cast because calls are nested: an outer lookup passes on
    // whatever the inner one found, null included.
    if (!n || !n->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* a = static_cast<eUIArrayArea*>(n);
    return i >= 0 && i < a->getNumCells() ? a->getCell(i) : nullptr;
}

eUITextArea* textOf(eUINode* n)
{
    return n && n->instanceOf(&eUITextArea::_TypeInfo) ? static_cast<eUITextArea*>(n) : nullptr;
}

void setLine(eUITextArea* t, const eStringW& text, const ePoint4& colour)
{
    if (!t)
        return;
    t->setText(text);
    t->setFontColor(colour);
}

// A script's value as an int, held where an int can take it.
int whole(float v)
{
    return eStoredFloatToInt(v, -2000000000, 2000000000);
}
} // namespace

eUIScoreboard::eUIScoreboard() = default;
eUIScoreboard::~eUIScoreboard() = default;

int eUIScoreboard::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUIScoreboard::show>(e, "show", t);
        enumMethod<&eUIScoreboard::clear>(e, "clear", t);
        enumMethod<&eUIScoreboard::addScore>(e, "addScore", t);
        enumMethod<&eUIScoreboard::setTitle>(e, "setTitle", t);
        enumMethod<&eUIScoreboard::setBitmap>(e, "setBitmap", t);
    }
    return eUIRoot::handler(self, msg);
}

void eUIScoreboard::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    img = layoutNode(this, "img");
    rightPane = layoutNode(this, "scores.content");
    bottomPane = layoutNode(this, "bottomPane.content");
    title = layoutText(this, "title");
}

void eUIScoreboard::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    eUIAsset* root = getRootAsset();
    eUINode* first = root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr;
    // The cursor follows the first root node's blend value: any value but zero, partly faded
    // included, keeps it in use.
    setUsingCursor(first && first->getBlendMod() != 0.0f);
}

eUITextArea* eUIScoreboard::rightText(int row, int which) const
{
    static const int kCells[3] = {0, 1, 3};
    if (which < 0 || which > 2)
        return nullptr;
    return textOf(cellOf(cellOf(rightPane.get(), row), kCells[which]));
}

eUITextArea* eUIScoreboard::bottomText(int row) const
{
    // The bound matters because the same area holds the icons after the texts: row 3 would
    // otherwise reach cell 3, the icon cell of row 0.
    return row >= 0 && row < NUM_ROWS ? textOf(cellOf(bottomPane.get(), row)) : nullptr;
}

eUINode* eUIScoreboard::bottomIcon(int row) const
{
    return row >= 0 && row < NUM_ROWS ? cellOf(bottomPane.get(), NUM_ROWS + row) : nullptr;
}

eUIImage* eUIScoreboard::bottomIconImage(int row) const
{
    eUINode* n = cellOf(bottomIcon(row), 3);
    return n && n->instanceOf(&eUIImage::_TypeInfo) ? static_cast<eUIImage*>(n) : nullptr;
}

eUIImage* eUIScoreboard::getImage() const
{
    return img && img->instanceOf(&eUIImage::_TypeInfo) ? static_cast<eUIImage*>(img.get()) : nullptr;
}

void eUIScoreboard::addScore(eStringW name, int kind, float value)
{
    scores.add(Score{name, kind, value});
}

void eUIScoreboard::setTitle(eStringW text)
{
    // The title goes straight to its node and is not stored, so a call made before begin() has
    // found the node is lost.
    if (title)
    {
        title->setText(text);
        title->postEdit();
    }
}

void eUIScoreboard::show(bool on)
{
    playLayoutEffect(this, "show", on);
    playLayoutEffect(this, "show_back", on);
    if (on)
        build();
}

// The comparison is exact: 80 gives 2+ or B+, while 85 gives an empty text and white. colour may
// be null when the caller wants only the text.
eStringW eUIScoreboard::gradeText(float value, bool german, ePoint4* colour)
{
    for (const Grade& g : kGrades)
        if (value == float(g.value))
        {
            if (colour)
                *colour = g.colour;
            return eStringW(german ? g.german : g.letter);
        }
    if (colour)
        *colour = kWhite;
    return eStringW();
}

void eUIScoreboard::build()
{
    int right = 0, bottom = 0;
    const bool german = theLang.getLangID() == "de";
    for (int i = 0; i < scores.count; ++i)
    {
        const Score& line = scores[i];
        const int kind = line.kind;
        if (kind == 4 || kind == 5 || kind == 6)
        {
            // The row is counted before the limit is tested, so a fourth line is not drawn but
            // still brings bottom to 4 and sets off the message below.
            const int n = bottom++;
            if (n >= NUM_ROWS)
                continue;
            eUITextArea* text = bottomText(n);
            eUINode* icon = bottomIcon(n);
            eStringW name = line.name;
            ePoint2 at(0.0f, 30.0f * float(n));
            if (kind == 4)
            {
                // A value of 10 gives s = 2 and so the text of skill_increased_3. Outside 0 to 6
                // the line keeps its own name and the tint stays at zero.
                const int s = whole(line.value / 5.0f);
                ePoint3 tint(0.0f, 0.0f, 0.0f);
                if (s >= 0 && s < 7)
                {
                    name = theLang.convert(eString(kSkillIncreases[s].tag));
                    tint = theUICustomizatorMedia.getColorForSkill(kSkillIncreases[s].skill);
                }
                if (icon)
                    icon->setBlendMod(1.0f);
                if (eUIImage* image = bottomIconImage(n))
                    image->setColor(tint);
                at.x = 35.0f;
            }
            else
            {
                if (kind == 5)
                {
                    name += eStringW(" ");
                    name += theLang.convert(eString("unlocked"));
                }
                if (icon)
                    icon->setBlendMod(0.0f);
            }
            if (text)
            {
                text->setText(name);
                text->setLocalPosition(at);
            }
            continue;
        }
        // Unknown kinds leave before right is advanced, so they use up no row.
        if (kind < 0 || (kind > 3 && kind != 7 && kind != 8))
            continue;
        const int row = right++;
        if (row >= NUM_ROWS)
            continue;
        eUITextArea* label = rightText(row, 0);
        eUITextArea* value = rightText(row, 1);
        eUITextArea* grade = rightText(row, 2);
        // The size is set for ordinary labels too, because the node may still have the small size
        // from a kind 7 line of an earlier showing.
        if (label)
            label->setFontSize(kind == 7 ? 0.4f : 0.6f);
        if (kind == 8)
        {
            setLine(label, eStringW(), kWhite);
            setLine(value, eStringW(), kWhite);
            ePoint4 colour;
            const eStringW mark = gradeText(line.value, german, &colour);
            setLine(grade, mark, colour);
            continue;
        }
        setLine(grade, eStringW(), kWhite);
        eStringW shown;
        ePoint4 colour = kWhite;
        if (kind == 0)
            shown = formatFrameTime(line.value);
        else if (kind == 1)
            shown.printf("%d", whole(line.value));
        else if (kind == 2)
        {
            const int p = whole(line.value);
            shown = placeText(p);
            colour = p == 1   ? ePoint4(0.918f, 0.886f, 0.0f, 1.0f)
                     : p == 2 ? ePoint4(0.801f, 0.81f, 0.88f, 1.0f)
                     : p == 3 ? ePoint4(0.65f, 0.49f, 0.24f, 1.0f)
                              : kWhite;
        }
        // The place colour covers label and value alike. The label is filled before the wrap test
        // below, which has to count the lines of the new text.
        setLine(label, line.name, colour);
        setLine(value, shown, colour);
        // A wrapped small label takes the row below as well.
        if (kind == 7 && label && label->getNumLines() > 1)
            ++right;
    }

    if (bottom > NUM_ROWS)
        dprintf("Too many items in bottom pane of Scoreboard, some of those items may not be displayed\n");
    if (right > NUM_ROWS)
        dprintf("Too many items in right pane of Scoreboard, some of those items may not be displayed\n");
    // Rows that no line has claimed are put back: the icon is blended out and the text returns to
    // x = 0, as a skill line may have moved it to 35.
    for (int n = bottom; n < NUM_ROWS; ++n)
    {
        if (eUINode* icon = bottomIcon(n))
            icon->setBlendMod(0.0f);
        if (eUITextArea* text = bottomText(n))
        {
            text->setLocalPosition(ePoint2(0.0f, 30.0f * float(n)));
            text->setTag(eString(""));
        }
    }
    for (int row = right; row < NUM_ROWS; ++row)
        for (int which = 0; which < 3; ++which)
            if (eUITextArea* t = rightText(row, which))
            {
                t->setTag(eString(""));
                t->setFontColor(kWhite);
            }
    showPicture();
}

void eUIScoreboard::showPicture()
{
    eUIImage* image = getImage();
    // Without a name the picture is taken away, so one from an earlier showing does not come back.
    if (bitmapName.isEmpty())
    {
        if (image)
            image->setBitmap(eRef<eBitmap>());
        return;
    }
    eRef<eBitmap> bitmap = theMissionManager.getBitmapByName(bitmapName);
    if (!bitmap)
        bitmap = theFactory_getBitmap(bitmapName);
    if (image)
    {
        image->setBitmap(bitmap);
        image->postEdit();
    }
    // The name is used up here: each showing with a picture needs its own setBitmap call, or the
    // next one clears the image.
    bitmapName = eString();
}

void eUIScoreboard::processAction(const eString& name)
{
    if (name == "back")
    {
        playLayoutEffect(this, "show", false);
        playLayoutEffect(this, "show_back", false);
        // Hiding through show(false) keeps the lines; here they are dropped, or the next event's
        // lines would be added behind the old ones.
        scores.empty();
        eInputManager::resetVibration();
        eUIRoot::processAction(name);
        theUIDrawer.updateVibration(4.0f);
        return;
    }
    eUIRoot::processAction(name);
}
