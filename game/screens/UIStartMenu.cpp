/*
 * Builds the main menu from one table of entries and leaves the player's choice in a string to be
 * polled. On begin the labels are measured, the frame is sized from the widest, and each shown
 * entry is registered under its action name before the "show" effect is added. A chosen entry
 * reaches processAction under that same name, which is stored in selectedOption. That string is
 * emptied by restart, so an empty answer means nothing has been chosen since.
 */
#include "game/screens/UIStartMenu.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <algorithm>

E_TYPE_IMPL(eUIStartMenu, eUIRoot, 0x6A39480, TYPE_CLASS, eUIStartMenu::handler, nullptr, 0)

namespace
{
struct Entry
{
    const char* tag;
    const char* action;
    bool offInDemo;
};
// The index ties this table to the texts and entries arrays filled in begin. Exit has to stay
// last, because outside the PC setting the menu is shortened by dropping the final row.
const Entry kEntries[eUIStartMenu::NUM_ENTRIES] = {
    {"startmenu_new_game", "newGame", false}, {"startmenu_load_game", "loadGame", true},
    {"startmenu_multiplayer", "multiplayer", true}, {"options", "options", false},
    {"credits", "credits", false},          {"startmenu_exit", "exit", false},
};
constexpr float kFontSize = 0.5f;

eUIImage* newImage(const char* file)
{
    return new eUIImage(createMaterialForDrawProxy(file, eMaterial::TM_BLEND, false));
}
} // namespace

eUIStartMenu::eUIStartMenu() = default;
eUIStartMenu::~eUIStartMenu() = default;

// Answers from the full table whatever the setting: 5 gives "exit" even where that entry is not
// shown, while -1 or 6 gives an empty string.
const char* eUIStartMenu::entryAction(int i)
{
    return i >= 0 && i < NUM_ENTRIES ? kEntries[i].action : "";
}

int eUIStartMenu::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eUIStartMenu::getOptionSelected>(e, "getOptionSelected", &_TypeInfo);
    }
    return eUIRoot::handler(self, msg);
}

void eUIStartMenu::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    const float W = ORTHO_W, H = ORTHO_H;
    const bool wide = W > 600.0f;
    eUIParallelEffect* restartEffect = _restartEffect.get();
    rootArea = new eUIArrayArea();
    addNode(rootArea.get(), ePoint2(0.0f, 0.0f), ePoint2(W, H));

    // The frame fits the widest text of all six, exit included, so the
    // menu has one width on every setting.
    eStringW texts[NUM_ENTRIES];
    // Measured in the font the entries draw with.
    const eFont* font = theTextFont ? theTextFont.get() : theFont.get();
    widestText = 0.0f;
    for (int i = 0; i < NUM_ENTRIES; ++i)
    {
        texts[i] = theLang.convert(kEntries[i].tag);
        if (font)
            widestText = std::max(widestText, font->getTextScreenWidth(texts[i].c_str(), kFontSize));
    }
    // Loaded once for all the entries' highlights.
    eRef<eMaterial> highlight = createMaterialForDrawProxy("ui//infobox//enlightenment.tga", eMaterial::TM_ADDITIVE, false);

    background = newImage("ui/startmenu/tlo_menu.tga");
    rootArea->addFloatingCell(background.get(), ePoint2(0.0f, 0.0f), ePoint2(0.5f, 1.0f), eUINode::LEFT);
    background->setSize(ePoint2(1.03f * H / 2.0f, H), true);

    menuArea = new eUIArrayArea();
    // Cell sizes are fractions of the parent, so the measured width is divided by the screen's: a
    // widest text of 203 on a screen 800 wide gives 200 / 800 = 0.25.
    rootArea->addFloatingCell(menuArea.get(), ePoint2(0.06f, 0.17f), ePoint2((widestText - 3.0f) / W, 0.7f),
                              eUINode::CENTER);
    const float border = eUIFactory::FRAME_BORDER;
    // The frame is sized in screen units instead. With both borders added back its width is
    // widestText - 5, two less than the cell that holds it.
    new eUIFactory::eFrame(menuArea.get(), "ui\\frame\\", ePoint2(0.0f, 0.0f), ePoint2(border, border),
                           ePoint2(widestText - 2.0f * border - 5.0f, 237.0f), true);

    logos[0] = newImage("ui/startmenu/zemb_logo.tga");
    // The smaller fraction on a wide screen keeps the left margin about equal: 0.06 of 480 and
    // 0.043 of 670 are both near 28.8.
    rootArea->addFloatingCell(logos[0].get(), ePoint2(wide ? 0.043f : 0.06f, 0.025f), ePoint2(0.3f, 0.175f),
                              eUINode::LEFT);
    logos[0]->setSize(ePoint2(144.0f, 72.0f), true);
    logos[1] = newImage("ui/startmenu/quarvel_logo.tga");
    rootArea->addFloatingCell(logos[1].get(), ePoint2(wide ? 0.072f : 0.096f, 0.679f), ePoint2(0.365f, 0.36f),
                              eUINode::LEFT);
    logos[1]->setSize(ePoint2(128.0f, 64.0f), true);

    const bool pc = theGlobalSettings.isPCOrSim();
    numEntries = pc ? NUM_ENTRIES : NUM_ENTRIES - 1;
    // The two steps make either list fill nearly the same height: six rows end at 0.04 + 6 * 0.13
    // = 0.82, five at 0.04 + 5 * 0.155 = 0.815.
    step = pc ? 0.13f : 0.155f;
    for (int i = 0; i < numEntries; ++i)
    {
        // Each text in a row of its own: the highlight goes behind the
        // text's parent.
        eUIArrayArea* row = new eUIArrayArea();
        menuArea->addFloatingCell(row, ePoint2(0.03f, 0.04f + step * float(i)), ePoint2(0.94f, step), eUINode::LEFT);
        row->setIgnoreDrawingArea(true);
        eUITextArea* text = new eUITextArea();
        entries[i] = text;
        row->addFloatingCell(text, ePoint2(0.0f, 0.0f), ePoint2(1.0f, 1.0f), eUINode::LEFT);
        text->setFontSize(kFontSize);
        text->setTextAlignment(eUITextArea::LEFT);
        // The row is a little narrower than the widest text it was sized
        // for: the text shrinks to its one line rather than wrapping.
        text->setForceFitInOneLine(true);
        text->setIgnoreDrawingArea(true);
        text->setText(texts[i]);
        const bool enabled = !(kEntries[i].offInDemo && theGlobalSettings.isDemo());
        text->setBlend(enabled ? 1.0f : 0.5f);
        observe(kEntries[i].action, text,
                eUIFactory::createTextSelectionEffect(text, restartEffect, "ui\\menu\\selection.tga"), enabled,
                PLAY_FORWARD_BACKWARD, "", "");
        setObservedActive(kEntries[i].action, enabled);
    }

    // Zero-length fades to 0 in the restart effect hide everything until "show" brings it in. The
    // casts give the braced list a single element type, without which the loop would not compile.
    for (eUINode* n : {static_cast<eUINode*>(background.get()), static_cast<eUINode*>(menuArea.get()),
                       static_cast<eUINode*>(logos[0].get()), static_cast<eUINode*>(logos[1].get())})
        new eUIBlendEffect(restartEffect, n, 0.0f, 0.0f, 0.0f);
    // Stops at numEntries, not NUM_ENTRIES: outside the PC setting the last reference is never
    // filled and has no node to fade.
    for (int i = 0; i < numEntries; ++i)
        new eUIBlendEffect(restartEffect, entries[i].get(), 0.0f, 0.0f, 0.0f);

    // Unfolds the menu with a small overshoot while everything fades in,
    // then the entries.
    eUISerialEffect* show = new eUISerialEffect();
    // The unfolding takes 0.35 + 0.1 = 0.45 and the logos' fade 1.0, the longest of this group;
    // the entries follow with 0.3, so the whole runs 1.3.
    eUIParallelEffect* first = new eUIParallelEffect(show);
    eUISerialEffect* unfold = new eUISerialEffect(first);
    new eUIResizeEffect(unfold, menuArea.get(), 0.35f, ePoint2(1.0f, 0.0f), ePoint2(1.0f, 1.1f));
    new eUIResizeEffect(unfold, menuArea.get(), 0.1f, ePoint2(1.0f, 1.1f), ePoint2(1.0f, 1.0f));
    new eUIBlendEffect(first, menuArea.get(), 0.4f, 0.0f, 1.0f);
    new eUIBlendEffect(first, background.get(), 0.6f, 0.0f, 1.0f);
    new eUIBlendEffect(first, logos[0].get(), 1.0f, 0.0f, 1.0f);
    new eUIBlendEffect(first, logos[1].get(), 1.0f, 0.0f, 1.0f);
    eUIParallelEffect* second = new eUIParallelEffect(show);
    for (int i = 0; i < numEntries; ++i)
        new eUIBlendEffect(second, entries[i].get(), 0.3f, 0.0f, 1.0f);
    addEffect("show", show, "", "", true);
}

void eUIStartMenu::restart()
{
    eUIRoot::restart();
    // Forgets the last choice; otherwise a poll after the restart would read it as a new one.
    selectedOption = eString();
}

void eUIStartMenu::processAction(const eString& name)
{
    // The pad's confirm and back choose nothing here.
    if (name == "accept" || name == "cancel")
        return;
    playEffect("show", BACKWARD, false);
    selectedOption = name;
}
