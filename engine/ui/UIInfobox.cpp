/*
 * Runs a message box that scripts fill entry by entry. Calls only queue entries; update opens a
 * box once the previous one is closed, first measuring the texts in a throwaway frame and then
 * building the real frame at the size found. A single fade called "show" plays forward to open and
 * backward to close, and the action names at its ends come back through processAction, which moves
 * the state on and sends events to the actor. Laying out empties the queue, so later entries
 * belong to a later box.
 */
#include "engine/ui/UIInfobox.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/lang.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/TextureStorage.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/MathHelpers.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cstddef>
#include <cstdio>

E_TYPE_IMPL(eUIInfobox, eUIRoot, 0x05F46DAC, TYPE_CLASS, eUIInfobox::handler, nullptr, 0)

namespace
{
const char* const kEnlightenment = "ui\\infobox\\enlightenment.tga";

// Bitmaps the box and the game's menus draw, brought through the resource
// factory once while the screen begins.
const char* const kPreloaded[] = {"ui\\menu\\option_dol.tga",
                                  "ui\\menu\\option.tga",
                                  "ui\\menu\\option_gora.tga",
                                  "ui\\menu\\option_kwadrat.tga",
                                  "ui\\menu\\option_selected_dol.tga",
                                  "ui\\menu\\option_selected.tga",
                                  "ui\\menu\\option_selected_gora.tga",
                                  "ui\\menu\\option_dol.tga",
                                  "ui\\menu\\selection.tga",
                                  "ui\\menu\\shadow_option_selected_dol.tga",
                                  "ui\\menu\\shadow_option_selected.tga",
                                  "ui\\menu\\shadow_option_selected_gora.tga",
                                  kEnlightenment};

// Names the kinds that are measured as text. A tooltip is among them although buildEntries makes
// no node for it: its height still has to be reserved.
bool isTextual(eUIInfobox::EntryKind k)
{
    return k == eUIInfobox::TEXT || k == eUIInfobox::OPTION || k == eUIInfobox::TOOLTIP;
}
} // namespace

eUIInfobox::eUIInfobox()
    : state(CLOSED), topOffset(50.0f), bottomOffset(50.0f), sideOffset(60.0f), fontSize(0.4f),
      openingTime(17.0f / 30.0f), imageMinSpace(10.0f), verticallyCentered(false), optionExtension(1.3f),
      optionSelected(0), optionsLaidOut(0), lineSpace(15.0f), lineHeight(2.5f), optionsAdded(0)
{
}

eUIInfobox::~eUIInfobox() = default;

#define INFOBOX_OFFSET(member) int(offsetof(eUIInfobox, member))

// The type test comes before the cast, since a message could bear the name "enum" without being an
// eEnumMsg. Whatever happens here, the message goes on to the base handler, which adds its own
// properties.
int eUIInfobox::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &eUIInfobox::_TypeInfo;
        // The last argument repeats the constructor's starting value. Change both together, or the
        // default announced here will differ from the one a new box really has.
        e->enumAutoFProp3("bottomOffset", INFOBOX_OFFSET(bottomOffset), 50.0f);
        e->enumAutoFProp3("topOffset", INFOBOX_OFFSET(topOffset), 50.0f);
        e->enumAutoFProp3("sideOffset", INFOBOX_OFFSET(sideOffset), 60.0f);
        e->enumAutoFProp3("fontSize", INFOBOX_OFFSET(fontSize), 0.4f);
        e->enumAutoFProp3("openingTime", INFOBOX_OFFSET(openingTime), 17.0f / 30.0f);
        e->enumAutoFProp3("optionExtension", INFOBOX_OFFSET(optionExtension), 1.3f);
        e->enumAutoFProp3("imageMinSpace", INFOBOX_OFFSET(imageMinSpace), 10.0f);
        e->enumAutoFProp3("lineSpace", INFOBOX_OFFSET(lineSpace), 15.0f);
        e->enumAutoFProp3("lineHeight", INFOBOX_OFFSET(lineHeight), 2.5f);
        e->enumAutoBProp3("verticallyCentered", INFOBOX_OFFSET(verticallyCentered), false);
        e->enumEvent("optionSelected", nullptr);
        e->enumEvent("accept", nullptr);
        e->enumEvent("closed", nullptr);
        enumMethod<&eUIInfobox::addOption>(e, "addOption", c);
        enumMethod<&eUIInfobox::setOnScreenPosition>(e, "setOnScreenPosition", c);
        enumMethod<&eUIInfobox::addImage>(e, "addImage", c);
        enumMethod<&eUIInfobox::addIcon>(e, "addIcon", c);
        enumMethod<&eUIInfobox::addText>(e, "addText", c);
        enumMethod<&eUIInfobox::addTooltip>(e, "addTooltip", c);
        enumMethod<&eUIInfobox::close>(e, "close", c);
        enumMethod<&eUIInfobox::pasteNumber>(e, "pasteNumber", c);
        enumMethod<&eUIInfobox::setText>(e, "setText", c);
        enumMethod<&eUIInfobox::addLine>(e, "addLine", c);
        enumMethod<&eUIInfobox::getState>(e, "getState", c);
        enumMethod<&eUIInfobox::getOptionSelected>(e, "getOptionSelected", c);
    }
    return eUIRoot::handler(self, msg);
}

// --- Session ---------------------------------------------------------------------------

void eUIInfobox::newScreen(const char* name)
{
    // Drops the previous asset and area and starts with an empty pair. hintArea survives from
    // screen to screen and is only added again; during the first begin it doesn't exist yet, hence
    // the test below.
    _rootAsset = new eUIAsset();
    screenArea = new eUIArrayArea();
    if (name)
        screenArea->setName(name);
    _rootAsset->addNode(screenArea.get());
    // The hint shows with every box: it follows the frame's blend.
    if (hintArea)
        _rootAsset->addNode(hintArea.get());
}

void eUIInfobox::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    // Must precede the frame, which is built into screenArea.
    newScreen(nullptr);
    frame = new eUIFactory::eUIBigFrame(_restartEffect.get(), screenArea.get(), true, ePoint2(0.0f, 0.0f),
                                        ePoint2(1.0f, 1.0f));
    lineMaterial = createMaterialForDrawProxy("ui\\loadgame\\white_line_v.tga", eMaterial::TM_BLEND, false);
    hintArea = new eUIArrayArea();
    eUIFactory::setup169Screen(this, hintArea.get());
    acceptHint = eUIFactory::addInfo(hintArea.get(), nullptr, theLang.convert("a_accept"), 0, ePoint2(0.0f, 0.0f),
                                     false);
    for (const char* name : kPreloaded)
        eRef<eMaterial> passing = createMaterialForDrawProxy(name, eMaterial::TM_BLEND, false);
}

void eUIInfobox::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
}

// Resets to CLOSED at once, without a fade and without sending "closed". It also discards the
// queue, which is why layOut calls the base version of restart instead of this one.
void eUIInfobox::restart()
{
    eUIRoot::restart();
    state = CLOSED;
    queue.empty();
    if (acceptHint)
        acceptHint->setBlend(0.0f);
    newScreen(nullptr);
}

void eUIInfobox::update(eAnimate* clock)
{
    // Opening waits for update, so what a script adds in one go lands in one box. While an old box
    // is still fading out the state is CLOSING and new entries wait in the queue.
    if (state == CLOSED && queue.count > 0)
    {
        state = OPENING;
        // Has to come before playEffect: layOut removes the effects of the last box and adds the
        // new "show".
        layOut();
        playEffect("show", FORWARD, true);
    }
    eUIRoot::update(clock);
}

// --- The queue ----------------------------------------------------------------------------

void eUIInfobox::add(EntryKind kind, const eStringW& text, bool enabled, eTextureStorage* texture,
                     const ePoint2& size)
{
    Entry e;
    e.kind = kind;
    e.text = text;
    e.enabled = enabled;
    e.texture = texture;
    e.size = size;
    queue.add(e);
}

// Starts a new box. close comes first because it empties the queue and would otherwise discard the
// text added below. An empty text only closes.
void eUIInfobox::setText(eStringW text)
{
    close();
    if (text.isEmpty())
        return;
    queue.empty();
    optionsAdded = 0;
    add(TEXT, text, false, nullptr, ePoint2(0.0f, 0.0f));
}

void eUIInfobox::addText(eStringW text)
{
    add(TEXT, text, false, nullptr, ePoint2(0.0f, 0.0f));
}

// Returns the option's index, counted from the last setText with a text that isn't empty. Disabled
// options take a number too, just as they do in addTextEntry, so a queue begun by setText has the
// same numbers in both places.
int eUIInfobox::addOption(eStringW text, bool enabled)
{
    add(OPTION, text, enabled, nullptr, ePoint2(0.0f, 0.0f));
    return optionsAdded++;
}

void eUIInfobox::addLine()
{
    add(LINE, eStringW(), false, nullptr, ePoint2(0.0f, 0.0f));
}

void eUIInfobox::addImage(eTextureStorage* texture, float width, float height)
{
    add(IMAGE, eStringW(), false, texture, ePoint2(width, height));
}

void eUIInfobox::addIcon(eTextureStorage* texture, float width, float height)
{
    add(ICON, eStringW(), false, texture, ePoint2(width, height));
}

void eUIInfobox::addTooltip(eStringW text)
{
    add(TOOLTIP, text, false, nullptr, ePoint2(0.0f, 0.0f));
}

// Extends the last queued entry, so "Level " followed by pasteNumber(3) becomes "Level 3". It must
// be called before the next update can lay out the box, because that empties the queue.
void eUIInfobox::pasteNumber(int n)
{
    if (queue.isEmpty())
    {
        warn("eUIInfobox: pasteNumber(%d) with nothing queued to paste it to.", n);
        return;
    }
    Entry& last = queue[queue.count - 1];
    last.text = last.text + eStringW(n);
}

// Only starts the fade; the state becomes CLOSED when processAction receives "closed". A box
// already closed sends no event and merely loses its queued entries.
void eUIInfobox::close()
{
    if (state != CLOSED)
    {
        playEffect("show", BACKWARD, false);
        state = CLOSING;
        setUsingCursor(false);
    }
    queue.empty();
}

void eUIInfobox::setOnScreenPosition(float left, float top, float right, float bottom)
{
    if (!screenArea)
        return;
    screenArea->setLocalPosition(ePoint2(left * ORTHO_W, top * ORTHO_H));
    screenArea->setMaxSpace(ePoint2((right - left) * ORTHO_W, (bottom - top) * ORTHO_H));
}

// --- Layout -----------------------------------------------------------------------------------

// What the measuring pass finds: each entry's height, the icon, the
// content's height, widest line and tallest tooltip, and the counts of
// options and lines.
struct eUIInfobox::Measure
{
    // Gets one item per queue entry, 0 for lines and icons, so that buildEntries can use the
    // queue's index for both.
    eArray<float> heights;
    ePoint2 icon{0.0f, 0.0f};
    float y = 0.0f, R = 0.0f, T = 0.0f;
    int options = 0, lines = 0;
};

// Works in a fixed order: measure, compute the box, build it, add the fade. The base restart is
// called by name because this class's own would empty the queue that is about to be laid out.
void eUIInfobox::layOut()
{
    const float B = 1.5f * eUIFactory::FRAME_BORDER;

    // A measuring frame as wide as the screen allows.
    eUIRoot::restart();
    if (screenArea)
        screenArea->empty();
    newScreen(nullptr);
    // The widest content allowed: the area less the side offset on both sides and the frame's
    // padding B. Texts wrap to this width while being measured, and the final box then shrinks to
    // the widest one.
    const float W1 = (screenArea->getMaxSpace().x - 2.0f * sideOffset) - B;
    frame = new eUIFactory::eUIBigFrame(_restartEffect.get(), screenArea.get(), true, ePoint2(0.0f, 0.0f),
                                        ePoint2(W1, 1.0f));
    Measure m;
    measureEntries(B, m);

    // The box's size and top.
    float y = m.y;
    // Room below the options, matching the 8 units that both passes insert above the first one.
    if (m.options > 0)
        y += 8.0f;
    // The icon stands beside the text, so the taller of the two counts, while the tooltip's room
    // is added to it. Text 100 high, an icon of 120 and a tooltip of 20 give 140.
    y = (y > m.icon.y ? y : m.icon.y) + m.T;
    const float W = m.R + B + 1.0f;
    float H = y + B;
    if (m.lines == 1)
        H = H + (lineSpace - (B * 0.5f + lineHeight)) - 3.0f;
    const float screenHeight = screenArea->getMaxSpace().y;
    // By default the box stands on the bottom offset and grows upwards. In an area 600 high, a box
    // of 150 with an offset of 50 has its top at 400; centred it would be at 225.
    float top = screenHeight - bottomOffset - H;
    if (verticallyCentered)
        top = (screenHeight - H) * 0.5f;

    // Must run before the entries are built, because they go into the new frame, and before "show"
    // is added, because it removes all effects.
    newBoxFrame(top, W, H);
    buildEntries(B, m);

    // The fade in and out.
    eUIParallelEffect* show = new eUIParallelEffect();
    new eUIBlendEffect(show, frame.get(), openingTime, 0.0f, 1.0f);
    // processAction compares against exactly these two names to set OPEN and CLOSED. If they
    // differed, the state would stay at OPENING or CLOSING.
    addEffect("show", show, "open", "closed", true);

    setUsingCursor(optionsLaidOut > 0);
    // -1 means that nothing has been chosen; processAction then reports the closing without an
    // optionSelected event.
    optionSelected = -1;
    // Emptied only now, since both passes read the entries. If it stayed filled, update would open
    // the same box again after closing.
    queue.empty();
    _restartEffect->update(0.0f);
    // The hint for the accept key is shown only when there is an option to accept. Disabled ones
    // count as well.
    if (acceptHint)
        acceptHint->setBlend(optionsLaidOut > 0 ? 1.0f : 0.0f);
    collectAssetsAndNamedNodes();
}

// The measuring pass: every text is laid out in the measuring frame once to
// learn its size.
void eUIInfobox::measureEntries(float B, Measure& m)
{
    // The icon's width pushes every text to the right, so it must be known before the first text
    // is measured, even if the icon was queued last. With several icons the last one decides.
    for (int i = 0; i < queue.count; ++i)
        if (queue[i].kind == ICON)
            m.icon = queue[i].size;
    for (int i = 0; i < queue.count; ++i)
    {
        const Entry& e = queue[i];
        float h = 0.0f;
        if (isTextual(e.kind))
        {
            const bool option = e.kind == OPTION;
            if (option)
            {
                // Space above the first option only, to set the options apart from the text.
                // buildEntries repeats it, and the two must agree or entries drift out of the
                // computed height.
                if (m.options == 0)
                    m.y += 8.0f;
                ++m.options;
            }
            const ePoint2 frameSpace = frame->getMaxSpace();
            eUIArrayArea* container = new eUIArrayArea();
            container->setName(option ? "container for option" : "container for text");
            container->setLocalPosition(ePoint2(B / 6.0f + m.icon.x, m.y));
            container->setMaxSpace(ePoint2(frameSpace.x - 2.0f * B / 6.0f - m.icon.x, frameSpace.y));
            frame->addCell(container);
            eUITextArea* text = new eUITextArea();
            text->setAlignment(eUINode::LEFT);
            text->setMaxSpace(ePoint2(frameSpace.x - B - m.icon.x, frameSpace.y));
            text->setFontSize(fontSize * (option ? 1.15f : 1.0f));
            if (option)
                text->setMaxFontSizeMod(eUIFactory::TEXT_SELECTION_EFFECT_FONT_SIZE_MOD);
            container->addCell(text);
            text->setText(e.text);
            text->setTextAlignment(eUITextArea::CENTER);
            const ePoint2 S = text->getSpaceNeeded();
            // A selected option grows by this factor, so it is measured at its largest and needs
            // no new layout when the selection moves.
            const float mod = text->getMaxFontSizeMod();
            // R is the widest line including the icon's column: a text 200 wide with a factor of
            // 1.1 beside an icon of 40 needs 260.
            if (S.x * mod + m.icon.x > m.R)
                m.R = S.x * mod + m.icon.x;
            // An option 20 high with a factor of 1.1 and an extension of 1.3 takes 28.6 units.
            h = S.y * mod * (option ? optionExtension : 1.0f);
            if (e.kind == TOOLTIP)
            {
                // Tooltips don't add up: only the tallest is kept, and layOut reserves its height
                // once.
                if (h > m.T)
                    m.T = h;
            }
            else
                m.y += h;
        }
        else if (e.kind == LINE)
        {
            // Adds to the total but leaves h at 0; buildEntries steps by lineSpace itself instead
            // of reading the height.
            m.y += lineSpace;
            ++m.lines;
        }
        else if (e.kind == IMAGE)
        {
            h = e.size.y + imageMinSpace;
            m.y += h;
        }
        else if (e.kind == ICON)
            m.icon = e.size;
        m.heights.add(h);
    }
}

// Fresh effects, a fresh screen and the box's frame at its top.
void eUIInfobox::newBoxFrame(float top, float W, float H)
{
    // The old effects refer to nodes of the measuring frame or of the last box, so they go before
    // those nodes are replaced. The new restart effect must exist before the frame, whose
    // constructor takes it.
    removeAllEffects();
    removeAllObserved();
    _restartEffect = new eUIParallelEffect();
    addEffect("restart", _restartEffect.get(), "", "", true);
    optionEffects.empty();
    screenArea->empty();
    newScreen("_screen");
    frame = new eUIFactory::eUIBigFrame(_restartEffect.get(), screenArea.get(), true, ePoint2(0.0f, top),
                                        ePoint2(W + 20.0f, H));
    // The top is in UI units: a box nearly as tall as the area has a top in
    // [-2, 2], which the cell placement would read as a share.
    frame->setLocalPosition(ePoint2(0.0f, top));
    frame->setName("Frame");
    frame->setAlignment(eUINode::TOP);
    // Each box has a new frame, so the hint has to be tied to it again to fade along with it.
    if (acceptHint)
        acceptHint->setBlendMaster(frame.get());
}

// The building pass: each entry in the box at its measured height.
void eUIInfobox::buildEntries(float B, const Measure& m)
{
    const ePoint2 frameSpace = frame->getMaxSpace();
    const ePoint2 icon = m.icon;
    // Starts half the padding below the frame's top; layOut added the whole B to the height, which
    // leaves the other half at the bottom.
    float y = B * 0.5f;
    int k = 0;
    optionsLaidOut = 0;
    tooltipTexts.empty();
    for (int i = 0; i < queue.count; ++i)
    {
        const Entry& e = queue[i];
        const float h = m.heights[i];
        if (e.kind == TEXT || e.kind == OPTION)
        {
            if (e.kind == OPTION && k == 0)
                y += 8.0f;
            addTextEntry(e, B, frameSpace.x, ePoint2(B / 6.0f + icon.x, y), ePoint2(frameSpace.x - 2.0f * B / 6.0f - icon.x, h), k);
            y += h;
        }
        else if (e.kind == LINE)
        {
            eUIImage* line = new eUIImage(lineMaterial.get());
            line->setLocalPosition(ePoint2(B / 8.0f, y + B / 2.0f - 4.0f));
            line->setMaxSpace(ePoint2(frameSpace.x - B / 4.0f, lineSpace));
            // The drawn line is lineHeight thick, while its cell and the step to the next entry
            // are lineSpace high, as measured. The size is passed as unscaled because it is
            // already in layout units.
            line->setSize(ePoint2(frameSpace.x - B / 4.0f, lineHeight), true);
            frame->addCell(line);
            y += lineSpace;
        }
        else if (e.kind == IMAGE)
        {
            // Without a texture the node gets no material and draws nothing, but its measured
            // height is still used up.
            eUIImage* picture = new eUIImage(e.texture ? e.texture->getMaterial() : nullptr);
            picture->setLocalPosition(ePoint2(0.0f, y));
            picture->setAlignment(eUINode::TOP);
            // h includes imageMinSpace, so the cell is taller than the picture and leaves a gap
            // before the next entry.
            picture->setMaxSpace(ePoint2(frameSpace.x - B, h));
            picture->setSize(e.size, true);
            frame->addCell(picture);
            y += h;
        }
        else if (e.kind == ICON)
        {
            eUIImage* picture = new eUIImage(e.texture ? e.texture->getMaterial() : nullptr);
            picture->setName("IB Icon");
            // Centred over the whole frame: in a frame 200 high an icon of 60 starts at 70. y
            // doesn't move, because the texts stand beside the icon.
            picture->setLocalPosition(ePoint2(0.0f, (frameSpace.y - e.size.y) * 0.5f));
            picture->setSize(e.size, true);
            frame->addCell(picture);
        }
        else if (e.kind == TOOLTIP)
            tooltipTexts.add(e.text);
    }
}

// A text or an option in its container; an enabled option becomes the k-th
// selectable one with its selection effect and actions.
void eUIInfobox::addTextEntry(const Entry& e, float B, float frameWidth, const ePoint2& at, const ePoint2& space, int& k)
{
    const float h = space.y;
    const bool option = e.kind == OPTION;
    eUIArrayArea* container = new eUIArrayArea();
    container->setName(option ? "container for option" : "container for text");
    container->setLocalPosition(at);
    container->setMaxSpace(space);
    frame->addCell(container);
    eUITextArea* text = new eUITextArea();
    text->setName("textArea");
    text->setLocalPosition(ePoint2(2.0f * B / 6.0f, 0.0f));
    text->setMaxSpace(ePoint2(frameWidth - 4.0f * B / 6.0f, h));
    text->setAlignment(eUINode::LEFT);
    text->setFontSize(fontSize * (option ? 1.15f : 1.0f));
    if (option)
        text->setMaxFontSizeMod(eUIFactory::TEXT_SELECTION_EFFECT_FONT_SIZE_MOD);
    container->addCell(text);
    text->setText(e.text);
    text->setTextAlignment(eUITextArea::CENTER);
    if (!option)
        return;
    // Counts disabled options too, so a box with nothing but disabled ones still shows the cursor
    // and the hint.
    ++optionsLaidOut;
    // A disabled option is drawn at half opacity and gets no actions and no _active flag.
    if (!e.enabled)
        text->setBlend(0.5f);
    else if (optionsAdded > 0)
    {
        eUIParallelEffect* onSelect = new eUIParallelEffect();
        // Only enabled options add an effect, so after a disabled option the index in this array
        // is smaller than k.
        optionEffects.add(eRef<eUIEffect>(onSelect));
        onSelect->addEffect(eUIFactory::createTextSelectionEffect(text, _restartEffect.get(), kEnlightenment));
        // Large enough for the longer name: "selectionMovedTo" has 16 characters, an int at most
        // 11, and the end mark one.
        char action[32];
        std::snprintf(action, sizeof action, "option%d", k);
        container->_pressedAction = action;
        std::snprintf(action, sizeof action, "selectionMovedTo%d", k);
        // Mustn't begin with "option", or processAction would take a mere move of the selection
        // for a choice and close the box.
        container->_selectAction = action;
        container->_onSelect = onSelect;
        container->_active = true;
    }
    // Also counted for a disabled option, so the others keep the index that addOption returned:
    // with option 0 disabled, the next one still reports 1.
    ++k;
}

// --- Actions ------------------------------------------------------------------------------------

void eUIInfobox::processAction(const eString& name)
{
    if (name.left(6) == "option")
    {
        // The number comes out of the action's name, so "option2" stores 2. The event isn't sent
        // here but when the fade has ended and "closed" arrives, so the script hears of the choice
        // after the box is gone.
        optionSelected = theMath.scanInt(name);
        playEffect("show", BACKWARD, false);
        state = CLOSING;
        setUsingCursor(false);
    }
    if (name == "open")
        state = OPEN;
    if (name == "closed")
    {
        // Set before the events go out, so a handler already finds the box closed and what it
        // queues can open with the next update.
        state = CLOSED;
        // The choice is sent before "closed", so a script knows the result by the time it learns
        // that the box has gone.
        if (optionSelected != -1 && actor)
            sendv(actor, "optionSelected");
        if (actor)
            sendv(actor, "closed");
    }
    if (name == "accept")
    {
        if (optionsLaidOut == 1)
        {
            optionSelected = 0;
            if (actor)
                sendv(actor, "optionSelected");
        }
        // Passed on only when the box is fully open; pressing accept during either fade sends no
        // accept event.
        if (state == OPEN && actor)
            sendv(actor, "accept");
    }
}
