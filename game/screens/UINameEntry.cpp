/*
 * Builds a short name from typed characters and a grid of on-screen keys. After enter, each
 * enabled update takes the typed characters, then the pointer, then the buttons; all three routes
 * end in type, erase or finish, and accepts decides which characters get in. The entering flag
 * ties the parts together: enter sets it, finish, leave and end clear it, and text entry is
 * switched on and off along with it. The images and texts come from begin, so code that may run
 * earlier tests for them first.
 */
#include "game/screens/UINameEntry.h"

#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

E_TYPE_IMPL(eUINameEntry, eUIRoot, 0x6E616D65, TYPE_CLASS, eUINameEntry::handler, nullptr, 0)

namespace
{
// The letter keys, row by row.
const char16_t kLetters[eUINameEntry::KEY_SPACE + 1] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00DC-";

// The keys' grid in UI units: cells of kStepX by kStepY, keys a gap smaller.
constexpr float kStepX = 50.0f, kStepY = 44.0f, kKeyW = 46.0f, kKeyH = 40.0f;
// Ten cells without the gap after the last one: 10 * 50 - 4 = 496 units. The wide keys end on the
// same right edge, because keyRect takes off the same gap.
constexpr float kRowWidth = 10.0f * kStepX - (kStepX - kKeyW);
constexpr float kTitleTop = 34.0f, kNameTop = 80.0f, kNameH = 50.0f, kKeysTop = 150.0f, kHintTop = 336.0f;
constexpr float kFontSize = 0.5f, kTitleFontSize = 0.6f;

// The last row's keys and the columns they span.
struct WideKey
{
    int key, first, last;
    const char* tag;
};
// The spans must cover columns 0 to 9 without a hole, since moving down from a letter looks its
// column up here.
const WideKey kWideKeys[3] = {{eUINameEntry::KEY_SPACE, 0, 3, "newrider_name_space"},
                              {eUINameEntry::KEY_ERASE, 4, 6, "newrider_name_erase"},
                              {eUINameEntry::KEY_DONE, 7, 9, "newrider_name_done"}};

// Cross-pad buttons in the order of `held`.
const int kCross[4] = {eUIRoot::BUTTON_UP, eUIRoot::BUTTON_LEFT, eUIRoot::BUTTON_RIGHT, eUIRoot::BUTTON_DOWN};

eUIImage* newImage(const char* file)
{
    return new eUIImage(createMaterialForDrawProxy(file, eMaterial::TM_BLEND, false));
}

// A text area over the rectangle r; one line of it stands in r's middle.
eUITextArea* newText(eUIArrayArea* parent, const ePoint4& r, float size, bool centred, bool oneLine = true)
{
    eUITextArea* t = new eUITextArea();
    const eFont* font = theTextFont ? theTextFont.get() : theFont.get();
    // Without a font the line counts as tall as r, so the area keeps r's top and height. With one,
    // a 24-unit line in the 50-unit name box starts 0.5 * (50 - 24) = 13 units below the box's
    // top.
    const float line = font ? size * font->getCharacterHeight() : r.w;
    const float top = oneLine && line < r.w ? r.y + 0.5f * (r.w - line) : r.y;
    const float height = oneLine && line < r.w ? line : r.w;
    parent->addFloatingCell(t, ePoint2(r.x, top), ePoint2(r.z, height), centred ? eUINode::CENTER : eUINode::LEFT);
    t->setFontSize(size);
    t->setTextAlignment(centred ? eUITextArea::CENTER : eUITextArea::LEFT);
    return t;
}

float left()
{
    return 0.5f * (ORTHO_W - kRowWidth);
}

// The last row's key that spans column c.
int wideKeyAt(int column)
{
    for (const WideKey& w : kWideKeys)
        if (column >= w.first && column <= w.last)
            return w.key;
    return eUINameEntry::KEY_DONE;
}

// A key's column for moving up or down from it.
int columnOf(int key)
{
    // A wide key counts as its middle column, rounded down: Space gives 1, Erase 5 and OK 8. Going
    // down from column 2 to Space and up again therefore lands in column 1.
    for (const WideKey& w : kWideKeys)
        if (w.key == key)
            return (w.first + w.last) / 2;
    return key % eUINameEntry::COLUMNS;
}

char16_t lowerCase(char16_t c)
{
    // The three umlauts lie 0x20 below their small forms, just as the ASCII letters do: 0xC4
    // becomes 0xE4. The hyphen passes unchanged.
    if ((c >= u'A' && c <= u'Z') || c == 0xC4 || c == 0xD6 || c == 0xDC)
        return char16_t(c + 0x20);
    return c;
}
} // namespace

eUINameEntry::eUINameEntry() = default;
eUINameEntry::~eUINameEntry() = default;

int eUINameEntry::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eUINameEntry::getName>(e, "getName", &_TypeInfo);
        enumMethod<&eUINameEntry::setName>(e, "setName", &_TypeInfo);
        e->enumEvent("changed", nullptr);
        e->enumEvent("done", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

ePoint4 eUINameEntry::keyRect(int key) const
{
    // The last row starts below the three letter rows, at 150 + 3 * 44 = 282. Space spans four
    // columns and is 4 * 50 - 4 = 196 wide; letter key 23 falls in row 2, column 3.
    const float top = kKeysTop + float(LETTER_ROWS) * kStepY;
    for (const WideKey& w : kWideKeys)
        if (w.key == key)
            return ePoint4(left() + float(w.first) * kStepX, top, float(w.last - w.first + 1) * kStepX - (kStepX - kKeyW),
                           kKeyH);
    return ePoint4(left() + float(key % COLUMNS) * kStepX, kKeysTop + float(key / COLUMNS) * kStepY, kKeyW, kKeyH);
}

int eUINameEntry::keyAt(const ePoint2& p) const
{
    for (int k = 0; k < NUM_KEYS; ++k)
    {
        const ePoint4 r = keyRect(k);
        // The left and top edges belong to the key, the right and bottom ones do not. A point in
        // the 4-unit gap between keys hits nothing.
        if (p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w)
            return k;
    }
    return -1;
}

void eUINameEntry::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    area = new eUIArrayArea();
    eUIFactory::setupFullScreen(this, area.get());
    eUIArrayArea* root = area.get();
    const float x0 = left();

    newText(root, ePoint4(0.0f, kTitleTop, ORTHO_W, 36.0f), kTitleFontSize, true)
        ->setText(theLang.convert("newrider_name_title"));
    eUIImage* box = newImage("ui/loadgame/tlo2_slot.tga");
    root->addFloatingCell(box, ePoint2(x0, kNameTop), ePoint2(kRowWidth, kNameH), eUINode::LEFT_TOP);
    box->setFitToMaxSpace(true);
    nameText = newText(root, ePoint4(x0 + 14.0f, kNameTop, kRowWidth - 28.0f, kNameH), kTitleFontSize, false);
    nameText->setForceFitInOneLine(true);

    for (int k = 0; k < NUM_KEYS; ++k)
    {
        // Face, light and label share the rectangle that keyAt tests, so the drawn keys and the
        // pointer's targets cannot drift apart.
        const ePoint4 r = keyRect(k);
        faces[k] = newImage("ui/loadgame/tlo1_slot.tga");
        lights[k] = newImage("ui/loadgame/selekcja.tga");
        for (eUIImage* i : {faces[k].get(), lights[k].get()})
        {
            root->addFloatingCell(i, ePoint2(r.x, r.y), ePoint2(r.z, r.w), eUINode::LEFT_TOP);
            i->setFitToMaxSpace(true);
        }
        lights[k]->setBlend(0.0f);
        labels[k] = newText(root, r, kFontSize, true);
        labels[k]->setForceFitInOneLine(true);
        if (k < KEY_SPACE)
        {
            char16_t letter[2] = {kLetters[k], 0};
            labels[k]->setText(eStringW(letter));
        }
    }
    for (const WideKey& w : kWideKeys)
        labels[w.key]->setText(theLang.convert(w.tag));

    hintText = newText(root, ePoint4(0.5f * (ORTHO_W - 560.0f), kHintTop, 560.0f, 448.0f - kHintTop - 8.0f), kFontSize,
                       true, false);
    hintText->setText(theLang.convert("newrider_name_hint"));

    // Fades in; typing and keys work from its first frame.
    addEffect("show", new eUIBlendEffect(nullptr, root, 0.25f, 0.0f, 1.0f), "", "", false);
    edited();
}

void eUINameEntry::enter(State* s)
{
    eUIRoot::enter(s);
    entering = true;
    eInputManager::setTextEntry(true);
    for (int d = 0; d < 4; ++d)
        held[d] = eInputManager::isDown(kCross[d]);
    acceptHeld = eInputManager::isDown(BUTTON_ACCEPT);
    cancelHeld = eInputManager::isDown(BUTTON_CANCEL);
    // No place on the screen equals this, so the first readPointer takes the key under the pointer
    // even if it has not moved.
    lastPointer = ePoint2(-1.0f, -1.0f);
    dprintf("eUINameEntry: waiting for the name\n");
}

void eUINameEntry::leave(State* s)
{
    if (entering)
        eInputManager::setTextEntry(false);
    entering = false;
    eUIRoot::leave(s);
}

void eUINameEntry::end(Actor* a, State* s)
{
    // Covers an end without a leave before it. After finish or leave the flag is already clear and
    // text entry is not switched off again.
    if (entering)
        eInputManager::setTextEntry(false);
    entering = false;
    eUIRoot::end(a, s);
}

void eUINameEntry::restart()
{
    eUIRoot::restart();
    name = eStringW();
    setHighlight(-1);
    if (nameText)
        edited();
}

void eUINameEntry::processAction(const eString&)
{
    // The screen reads its keys itself: nothing of the base's is for the
    // script.
}

void eUINameEntry::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    if (!entering || !isEnabled())
        return;
    // The pointer settles the highlight before the buttons are read, so A presses the key that the
    // pointer reached in this same frame.
    takeTyped();
    readPointer();
    readButtons();
}

void eUINameEntry::takeTyped()
{
    unsigned int codes[64];
    const int n = eInputManager::takeText(codes, 64);
    // finish clears entering, so characters waiting behind a Return are dropped instead of
    // changing the finished name.
    for (int i = 0; i < n && entering; ++i)
    {
        if (codes[i] == 8)
            erase();
        else if (codes[i] == 13)
            finish();
        else if (codes[i] <= 0xFFFF)
            type(char16_t(codes[i]));
    }
}

void eUINameEntry::readPointer()
{
    // The pointer moves the highlight when it moves: a pointer left still
    // does not take it back from the cross pad.
    const ePoint2 c = eInputManager::getCursorPos();
    const ePoint2 p(c.x * ORTHO_W, c.y * ORTHO_H);
    if (p.x == lastPointer.x && p.y == lastPointer.y)
        return;
    lastPointer = p;
    setHighlight(keyAt(p));
}

void eUINameEntry::readButtons()
{
    for (int d = 0; d < 4; ++d)
    {
        const bool down = eInputManager::isDown(kCross[d]);
        // Only the change from up to down counts, so holding a direction moves by one key. held
        // must be updated before the continue below, or a released button would never count as
        // pressed again.
        const bool pressed = down && !held[d];
        held[d] = down;
        if (!pressed)
            continue;
        int k = highlight;
        // With no highlight, the first press in any direction only brings it up on key 0.
        if (k < 0)
            k = 0;
        else if (kCross[d] == BUTTON_LEFT || kCross[d] == BUTTON_RIGHT)
        {
            const int step = kCross[d] == BUTTON_LEFT ? -1 : 1;
            if (k < KEY_SPACE)
            {
                // Sideways moves stop at the row's ends instead of wrapping: right from key 9
                // would be column 10, so the highlight stays.
                const int column = k % COLUMNS + step;
                if (column >= 0 && column < COLUMNS)
                    k += step;
            }
            else if (k + step >= KEY_SPACE && k + step < NUM_KEYS)
                k += step;
        }
        else
        {
            // From key 25 (row 2, column 5) down leads to row 3 and Erase, whose middle column 5
            // leads back up to 25. Past the top or bottom row k stays as it is.
            const int row = k < KEY_SPACE ? k / COLUMNS : LETTER_ROWS;
            const int to = row + (kCross[d] == BUTTON_UP ? -1 : 1);
            if (to >= 0 && to < LETTER_ROWS)
                k = to * COLUMNS + columnOf(k);
            else if (to == LETTER_ROWS)
                k = wideKeyAt(columnOf(k));
        }
        setHighlight(k);
    }
    const bool accept = eInputManager::isDown(BUTTON_ACCEPT), cancel = eInputManager::isDown(BUTTON_CANCEL);
    const bool accepted = accept && !acceptHeld, cancelled = cancel && !cancelHeld;
    acceptHeld = accept;
    cancelHeld = cancel;
    if (accepted && highlight >= 0)
        press(highlight);
    // A may have pressed OK in this very frame; B must then not shorten the finished name.
    if (cancelled && entering)
        erase();
}

void eUINameEntry::setHighlight(int key)
{
    highlight = key >= 0 && key < NUM_KEYS ? key : -1;
    for (int k = 0; k < NUM_KEYS; ++k)
        if (lights[k])
        {
            lights[k]->setBlend(k == highlight ? 1.0f : 0.0f);
            labels[k]->setFontColor(k == highlight ? ePoint4(1.0f, 0.85f, 0.2f, 1.0f) : ePoint4(1.0f, 1.0f, 1.0f, 1.0f));
        }
}

char16_t eUINameEntry::letterFor(int key) const
{
    if (key < 0 || key >= KEY_SPACE)
        return 0;
    const int n = name.length();
    // An empty name counts as ending in a space, which gives the first capital. After "Anna-" key
    // 1 types "B", after "Ann" it types "b".
    const char16_t before = n > 0 ? name[n - 1] : u' ';
    return before == u' ' || before == u'-' ? kLetters[key] : lowerCase(kLetters[key]);
}

bool eUINameEntry::accepts(const eStringW& text, char16_t c)
{
    // "#" starts a button's picture and "|" breaks a line in drawn text; a
    // name begins with no space.
    if (text.length() >= MAX_LENGTH || c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000) || c == u'#' ||
        c == u'|' || (c == u' ' && text.length() == 0))
        return false;
    // With no font loaded, the tests above decide alone.
    const eFont* font = theTextFont ? theTextFont.get() : theFont.get();
    return !font || font->getCharIndex(c) >= 0;
}

bool eUINameEntry::type(char16_t c)
{
    if (!accepts(name, c))
        return false;
    name += c;
    edited();
    return true;
}

void eUINameEntry::erase()
{
    if (name.length() == 0)
        return;
    name = name.left(name.length() - 1);
    edited();
}

void eUINameEntry::finish()
{
    int n = name.length();
    // Spaces at the end are allowed while typing, as another word may follow, and are cut only
    // here.
    while (n > 0 && name[n - 1] == u' ')
        --n;
    name = name.left(n);
    // The default goes in without passing accepts. If the language lacks the tag, the name stays
    // empty.
    if (name.length() == 0 && theLang.hasTag("default_profile_name"))
        name = theLang.convert("default_profile_name");
    if (nameText)
        nameText->setText(name);
    // Cleared before "done" goes out, so the script's reaction finds the input already closed.
    entering = false;
    eInputManager::setTextEntry(false);
    eString utf8;
    for (int i = 0; i < name.length(); ++i)
    {
        // The UTF-8 copy is for the log only. One 16-bit unit needs at most three bytes; 0xC4
        // becomes 0xC3 0x84.
        const unsigned c = name[i];
        if (c < 0x80)
            utf8 += char(c);
        else if (c < 0x800)
            (utf8 += char(0xC0 | (c >> 6))) += char(0x80 | (c & 0x3F));
        else
            ((utf8 += char(0xE0 | (c >> 12))) += char(0x80 | ((c >> 6) & 0x3F))) += char(0x80 | (c & 0x3F));
    }
    dprintf("eUINameEntry: the name is '%s'\n", utf8.c_str());
    send("done");
}

void eUINameEntry::press(int key)
{
    // A negative key ends here too: letterFor gives 0 for it, which type refuses as a control
    // character.
    if (key < KEY_SPACE)
        type(letterFor(key));
    else if (key == KEY_SPACE)
        type(u' ');
    else if (key == KEY_ERASE)
        erase();
    else if (key == KEY_DONE)
        finish();
}

void eUINameEntry::setName(eStringW text)
{
    // Each character is judged against what has been kept so far, so "  Al#x" becomes "Alx" and
    // everything after the sixteenth kept letter is dropped. "changed" goes out even if the name
    // ends up the same.
    name = eStringW();
    for (int i = 0; i < text.length(); ++i)
        if (accepts(name, text[i]))
            name += text[i];
    edited();
}

void eUINameEntry::edited()
{
    // The underscore is the caret; it exists only in the shown text and is not part of name.
    if (nameText)
        nameText->setText(name + u'_');
    send("changed");
}

void eUINameEntry::send(const char* event)
{
    if (actor)
        sendv(actor, event);
}
