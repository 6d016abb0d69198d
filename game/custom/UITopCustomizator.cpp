/*
 * Runs the customisation menu as a small state machine driven by named button actions. begin finds
 * the element screen, borrows its customizator, and gives the panel's buttons icons and the names
 * that processAction later turns back into element numbers. An accepted action plays effects
 * forwards or backwards and sets busy; update clears busy once none of the watched effects is
 * playing, and until then actions only reach the base class. topLevel remembers whether the top
 * view or a group is open, which decides the effects played on leaving and returning.
 */
#include "game/custom/UITopCustomizator.h"

#include "engine/core/CRand.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/custom/CustomisationAssetManager.h"
#include "game/custom/Customizator.h"
#include "game/custom/UICustomizator.h"
#include "game/shell/Autosaver.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIXrefNode.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

E_TYPE_IMPL(eUITopCustomizator, eUIRoot, 0x0573CA20, TYPE_CLASS, eUITopCustomizator::handler, nullptr, 0)

namespace
{
const char* const kTransitions[] = {"show", "show_top", "show_ok", "showok1", "showok5"};
}

eUITopCustomizator::eUITopCustomizator() = default;
eUITopCustomizator::~eUITopCustomizator() = default;

int eUITopCustomizator::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoSProp3("iconDir", int(offsetof(eUITopCustomizator, iconDir)), "");
        enumMethod<&eUITopCustomizator::saveGame>(e, "saveGame", &_TypeInfo);
    }
    return eUIRoot::handler(self, msg);
}

// A dir that is set wins over the mesh path. The 11 characters cut are "characters" and the
// separator after it: "Characters\rider" gives "rider". A path of just those ten letters fails the
// length test and is returned whole.
eString eUITopCustomizator::iconFolder(const eString& dir, const eString& meshPath)
{
    if (!dir.isEmpty())
        return dir;
    if (meshPath.istartsWith("characters") && meshPath.length() >= 11)
        return meshPath.mid(11, meshPath.length() - 11);
    return meshPath;
}

void eUITopCustomizator::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    elementScreen = static_cast<eUICustomizator*>(findGadget(s, &eUICustomizator::_TypeInfo));
    if (!elementScreen && a)
        elementScreen = static_cast<eUICustomizator*>(a->findGadget(&eUICustomizator::_TypeInfo));
    // Copied once, so the element screen must already have its customizator by now; one it gets
    // later is not seen here.
    customizator = elementScreen ? elementScreen->customizator : nullptr;
    if (elementScreen && elementScreen->getRootAsset())
        elementScreen->getRootAsset()->playEffectByName("show", false, true);
    eUINode* p = findNode("panel");
    if (!p->instanceOf(&eUIArrayArea::_TypeInfo))
        error("eUINode panel is not an eUIArrayArea");
    panel = static_cast<eUIArrayArea*>(p);
    panel->setCustomDrawChildren(this);
    panelButtons.empty();
    for (int i = 0; i < panel->getNumCells(); ++i)
        panelButtons.add(eRef<eUINode>(panel->getCell(i)));
    topLevel = true;
    busy = false;
    eUIAsset* root = getRootAsset();
    eUINode* first = root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr;
    if (first && first->instanceOf(&eUIArrayArea::_TypeInfo) &&
        static_cast<eUIArrayArea*>(first)->getNumCells() > 3)
    {
        eUINode* p4 = findNode("panel4");
        if (p4->instanceOf(&eUIArrayArea::_TypeInfo))
            static_cast<eUIArrayArea*>(p4)->setCustomDrawChildren(this);
    }
    Actor* dressed = customizator ? customizator->getActor() : nullptr;
    Script* script = dressed ? dressed->getScript() : nullptr;
    const eString meshPath = script ? script->getActorMeshPath() : eString();
    bank = theCustomisationManager.lookup(meshPath);
    if (!bank)
        error("Customization Bank for asset '%s' not found.", meshPath.c_str());
    const eString folder = iconFolder(iconDir, meshPath);
    // The last panel cell is left out, here and in showGroup, so it keeps its own name and blend.
    // With 10 cells and 12 parts, buttons 0 to 8 are set up.
    for (int i = 0; i + 1 < panelButtons.count && i < bank->parts.count; ++i)
    {
        eUINode* button = panelButtons[i].get();
        const eString path = eString("ui\\customizator\\") + folder + "\\" + bank->parts[i]->name + ".tga";
        if (button->instanceOf(&eUIXrefNode::_TypeInfo))
        {
            eUIAsset* asset = static_cast<eUIXrefNode*>(button)->getAsset();
            eUINode* face = asset && asset->getNumNodes() > 0 ? asset->getNode(0) : nullptr;
            eUINode* icon = face && face->instanceOf(&eUIArrayArea::_TypeInfo) &&
                                    static_cast<eUIArrayArea*>(face)->getNumCells() > 0
                                ? static_cast<eUIArrayArea*>(face)->getCell(0)
                                : nullptr;
            if (icon && icon->instanceOf(&eUIImage::_TypeInfo))
                static_cast<eUIImage*>(icon)->setImage(
                    createMaterialForDrawProxy(path.c_str(), eMaterial::TM_BLEND, false));
        }
        char name[32];
        std::snprintf(name, sizeof name, "pressed%d", i);
        button->setName(name);
    }
}

void eUITopCustomizator::end(Actor* a, State* s)
{
    elementScreen = nullptr;
    customizator = nullptr;
    eUIRoot::end(a, s);
}

void eUITopCustomizator::restart()
{
    eUIRoot::restart();
    busy = false;
}

void eUITopCustomizator::update(eAnimate* clock)
{
    // The element screen's own show effect counts too, since both screens can move during one
    // transition. An action that starts no effect, such as random, is released at the next update.
    bool playing = elementScreen && elementScreen->getRootAsset() &&
                   elementScreen->getRootAsset()->isPlayingEffect("show");
    if (eUIAsset* root = getRootAsset())
        for (const char* e : kTransitions)
            playing = playing || root->isPlayingEffect(e);
    if (!playing)
        busy = false;
    eUIRoot::update(clock);
}

void eUITopCustomizator::play(const char* effect, bool forward)
{
    if (eUIAsset* root = getRootAsset())
        root->playEffectByName(effect, forward, false);
}

void eUITopCustomizator::showGroup(bool body)
{
    // The comparison serves both groups: with body true, buttons 0 to 6 get blend 1 and those from
    // 7 on get 0; with body false it is the reverse.
    for (int i = 0; i + 1 < panelButtons.count; ++i)
        panelButtons[i]->setBlend((i < BODY_ELEMENTS) == body ? 1.0f : 0.0f);
    play("show", true);
    play("show_top", false);
    play("showok1", false);
    play("showok5", true);
    topLevel = false;
    busy = true;
}

// Works on a local selection and applies it once after the loop, so the actor is dressed one time
// for the whole outfit. Each element tries a random draw first, then a scan in order.
void eUITopCustomizator::random()
{
    if (!customizator || !elementScreen)
        return;
    eCustomizationState state;
    customizator->getSelection(state);
    const int elements = customizator->getNumValues();
    for (int e = 0; e < elements && e < CUSTOMIZATION_SELECTION_SIZE; ++e)
    {
        // isClothAvailable takes only a uid, so the screen is first pointed at the element being
        // filled. It stays on the last one visited until a button press selects another.
        elementScreen->setSelectedElement(e);
        eCustomizationPart* part = customizator->getIthElementDesc(e);
        const int n = part ? part->getNumValues() : 0;
        if (n <= 0)
        {
            state.selection[e] = -1;
            continue;
        }
        const int current = state.selection[e];
        auto item = [&](int k) { return part->getGroupPredefPairByIdx((unsigned long)k).predef; };
        auto qualifies = [&](eCustomizationPredef* c) {
            return c && !c->isPrivate && elementScreen->isClothAvailable(c->uid) && c->uid != current;
        };
        eCustomizationPredef* candidate = item(eCRand::rand() % n);
        if (!qualifies(candidate))
        {
            // The last item is held as the fallback, so the scan stops before it. With n = 5 and
            // an unfit draw, items 0 to 3 are tested and the first that qualifies replaces item 4.
            candidate = item(n - 1);
            for (int k = 0; k < n - 1; ++k)
                if (qualifies(item(k)))
                {
                    candidate = item(k);
                    break;
                }
        }
        // The fallback has not gone through qualifies, so availability is tested again; when it
        // fails, the element keeps its current uid.
        if (candidate && elementScreen->isClothAvailable(candidate->uid))
            state.selection[e] = candidate->uid;
    }
    customizator->setSelection(state);
    customizator->performCustomization(false, true);
}

void eUITopCustomizator::processAction(const eString& name)
{
    if (!busy)
    {
        int pressed = -1;
        // Only the name of an existing button counts; otherwise pressed stays -1 and the named
        // actions below are tried. Seven is the length of "pressed", so "pressed12" gives 12.
        if (name.startsWith("pressed"))
            for (int i = 0; i < panelButtons.count; ++i)
                if (panelButtons[i]->getName() == name)
                    pressed = std::atoi(name.c_str() + 7);
        if (pressed >= 0 && elementScreen)
        {
            play("show", false);
            play("showok1", false);
            if (!topLevel)
                play("showok5", false);
            play("show_ok", true);
            busy = true;
            elementScreen->setVisible(true);
            // The element is set before show, so the screen opens on the new choice.
            elementScreen->setSelectedElement(pressed);
            elementScreen->show();
        }
        else if (name == "random")
        {
            random();
            busy = true;
        }
        else if (name == "okPressed")
        {
            play("show", true);
            // Pressing an element button left topLevel alone, so it still tells which view to
            // return to.
            play(topLevel ? "showok1" : "showok5", true);
            play("show_ok", false);
            if (elementScreen && elementScreen->getRootAsset())
                elementScreen->getRootAsset()->playEffectByName("show", false, false);
            busy = true;
        }
        else if (name == "body" || name == "gear")
            showGroup(name == "body");
        else if (name == "backTop")
        {
            play("show", false);
            play("show_top", true);
            play("showok1", true);
            play("showok5", false);
            topLevel = true;
            busy = true;
        }
    }
    // The base class gets every action, also those ignored above while busy.
    eUIRoot::processAction(name);
}

void eUITopCustomizator::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip,
                                      float blend)
{
    drawMovingChildLast(dc, cells, clip, blend);
}

void eUITopCustomizator::saveGame()
{
    theAutosaver.beginAutosave(true);
    theAutosaver.endAutosave();
}
