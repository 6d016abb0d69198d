/*
 * Shows the items of one customisation part as a grid of buttons, each with a picture of the
 * target actor wearing that item. begin() finds the target and builds the rules, item table and
 * cells; restart() then picks the part, which fills itemStates with one full outfit per button.
 * update() swings the cells and asks for pictures through renderPending, and postTick() draws one
 * per request on the real actor, which is put back afterwards. A press arrives in processAction()
 * as "button" plus a number and is worn if its unlock rule is met. Rules compare persistent floats
 * of the game with a level.
 */
#include "game/custom/UICustomizator.h"

#include "engine/app/RenderToBitmap.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/camera/Camera.h"
#include "game/custom/UICustomizatorMedia.h"
#include "game/shell/LevelList.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffects.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIXrefNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace
{
// Holds the one property that is the same for all instances. The per-item properties differ with
// the bank, so buildCloths() puts them in extendedType instead.
const ePropDesc s_customizatorProps[] = {
    ePropDesc::field("_clearColor", PT_COLOR3F, E_OFFSETOF(eUICustomizator, _clearColor)),
};

// One row stands for five rules, levels 1 to 5, which share the float and the tooltip. Reordering
// the rows shifts the rule indices that items store.
struct Family
{
    const char* name;
    int floatIndex;
    const char* tooltip;
};
// The outfit families in rule order; their levels are the persistent floats.
const Family kFamilies[] = {
    {"RIDER", 161, "tooltip_rider"},       {"TRAINER", 162, "tooltip_trainer"},
    {"JUMPER", 167, "tooltip_jockey"},     {"REPORTER", 165, "tooltip_reporter"},
    {"COWBOY", 164, "tooltip_cowgirl"},    {"BREEDER", 166, "tooltip_breeder"},
    {"CARETAKER", 163, "tooltip_caretaker"},
};
// These two floats are also compared in showStarsOnButton(), where they select a badge instead of
// stars.
const int kQuizFloat = 247;
const int kGameFloat = 248;
const char* const kRenderPose = "customization_render_pose";

// Builds the names by which cells and move effects are found again, such as "button7" or "move0".
// The makers and users of a name must keep the same prefix, since processAction() reads the number
// after the six letters of "button".
eString numbered(const char* prefix, int n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, n);
    return eString(buf);
}

// Cell i of an array area, or null.
eUINode* childOf(eUINode* n, int i)
{
    // The type test comes before the cast, so a layout with another node in this place yields
    // null. Calls can therefore be nested, as in childOf(cellRoot(i), 1).
    if (!n || !n->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* a = static_cast<eUIArrayArea*>(n);
    return i >= 0 && i < a->getNumCells() ? a->getCell(i) : nullptr;
}
} // namespace

eTypeInfo eUICustomizator::_TypeInfo("eUICustomizator", 0x07442768, &eUIRoot::_TypeInfo, &eUICustomizator::newObject,
                                     &eUICustomizator::handler, TYPE_CLASS, s_customizatorProps, E_COUNTOF(s_customizatorProps));
// The initialiser registers the class at start-up. It stays below _TypeInfo because globals of one
// source file are constructed from top to bottom.
unsigned int eUICustomizator_ClassID = eTypeInfo::registerTypeInfo(&eUICustomizator::_TypeInfo);

eObject* eUICustomizator::newObject()
{
    return new eUICustomizator();
}

eUICustomizator::eUICustomizator() : _clearColor(0.2f, 0.2f, 0.2f)
{
    // Each instance has its own extendedType, as its property list depends on the bank of its
    // target. It starts with no properties until buildCloths() adds them.
    extendedType.init(&_TypeInfo);
    extendedType.setNumProps(0);
    buildRules();
}

eUICustomizator::~eUICustomizator()
{
    // A screen destroyed without end() would still be registered for postTick(). The application
    // may already be gone at shutdown, hence the test.
    if (eApplication::_Current)
        eApplication::_Current->removePostTickCallback(this);
}

int eUICustomizator::handler(eObject* self, eMsg* msg)
{
    // Describes the fields by their offset in the object, with 3 by 3 buttons as the default. The
    // event listed last is the one renderPreview() sends to the actor. The message goes on to the
    // base class in every case, so inherited fields are listed too.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("useActorAsTarget", int(offsetof(eUICustomizator, useActorAsTarget)), false);
        e->enumAutoIProp3("buttonsPerRow", int(offsetof(eUICustomizator, buttonsPerRow)), 3);
        e->enumAutoIProp3("buttonsPerColumn", int(offsetof(eUICustomizator, buttonsPerColumn)), 3);
        e->enumEvent("preRenderCustomization", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

eString eUICustomizator::getIthName(unsigned long i) const
{
    // Gives the names for the item properties, whose values are rule indices. The index is
    // unsigned, so a negative value turns into a huge one and gets an empty name.
    return i < (unsigned long)rules.count ? rules[int(i)].name : eString();
}

bool eUICustomizator::postEdit()
{
    // Moves the counter back to the first button of the current range, so that update() asks for
    // its pictures again after an edit.
    renderCounter = renderStart;
    return eUIRoot::postEdit();
}

eStringW eUICustomizator::formatFeature(const ePropDesc* desc)
{
    // The property itself is named after the uid, such as "predef_42". This swaps in the readable
    // part.group.item name, and a property that is not an item is left to the base class.
    for (int i = 0; desc && i < clothCount; ++i)
        if (cloths[i].propName == desc->name)
            return eStringW(cloths[i].name);
    return eUIRoot::formatFeature(desc);
}

// --- Tables ------------------------------------------------------------------------------------------

void eUICustomizator::buildRules()
{
    // Rule 0 must be ALWAYS, because ruleOf() falls back to 0 and isClothAvailable() lets 0 pass
    // untested. Then come 7 families of 5 levels at 1 to 35, the quiz at 36 and the game at 37, 38
    // rules in all. Items store these indices, so the order is part of their data.
    rules.empty();
    UnlockRule always;
    always.name = "ALWAYS";
    rules.add(always);
    for (const Family& f : kFamilies)
        for (int level = 1; level <= 5; ++level)
        {
            UnlockRule r;
            r.name = eString(f.name) + " ";
            // One star is added per level, so level 3 of the first family reads "RIDER * * * ",
            // with a space at the end.
            for (int k = 0; k < level; ++k)
                r.name = r.name + "* ";
            r.floatIndex = f.floatIndex;
            r.level = level;
            r.tooltip = f.tooltip;
            rules.add(r);
        }
    UnlockRule quiz;
    quiz.name = "COMPLETED_QUIZ";
    quiz.floatIndex = kQuizFloat;
    quiz.level = 1;
    rules.add(quiz);
    UnlockRule game;
    game.name = "GAME_FINISHED";
    game.floatIndex = kGameFloat;
    game.level = 1;
    rules.add(game);
}

void eUICustomizator::buildCloths()
{
    // The table and the property list are emptied before the bank is checked, so a target without
    // a bank leaves no properties of an earlier one behind.
    clothCount = 0;
    extendedType.setNumProps(0);
    eCustomizationBank* bank = customizator ? customizator->bank : nullptr;
    if (!bank)
        return;
    const eCustomizationActor* record = bank->getCustomizationActorByName(customizator->actorName);
    int skipped = 0;
    for (int p = 0; p < bank->parts.count; ++p)
    {
        eCustomizationPart* part = bank->parts[p].get();
        for (int g = 0; part && g < part->groups.count; ++g)
        {
            eCustomizationGroup* group = part->groups[g].get();
            for (int k = 0; group && k < group->predefs.count; ++k)
            {
                eCustomizationPredef* item = group->predefs[k].get();
                // Private items get neither a table entry nor a button. The same test is made in
                // setSelectedElement() and getNumButtonsForSelectedElement(), and the three have
                // to agree.
                if (!item || item->isPrivate)
                    continue;
                if (clothCount >= MAX_CLOTHS)
                {
                    ++skipped;
                    continue;
                }
                ClothData& c = cloths[clothCount];
                c.uid = item->uid;
                // Index 0 is the ALWAYS rule, so an item starts out available.
                c.ruleIndex = 0;
                char name[256];
                std::snprintf(name, sizeof name, "%s.%s.%s", part->name.c_str(), group->name.c_str(),
                              item->name.c_str());
                c.name = name;
                // The suffix marks the item that the bank lists as this actor's default for the
                // part. The part index is checked first because the default selection has a fixed
                // size while a bank may have more parts.
                if (record && p < CUSTOMIZATION_SELECTION_SIZE && record->defaultSelection[p] == item->uid)
                    c.name = c.name + " (@)";
                char prop[32];
                // The uid names the property, not the table position, so the name stays with its
                // item when items are added to or moved within the bank.
                std::snprintf(prop, sizeof prop, "predef_%i", item->uid);
                c.propName = prop;
                // The offset is counted from the eObject base, not from the entry, so the property
                // leads straight to this entry's ruleIndex inside the screen. That works because
                // cloths is stored in the object itself.
                const int offset = int(reinterpret_cast<unsigned char*>(&c.ruleIndex) -
                                       reinterpret_cast<unsigned char*>(static_cast<eObject*>(this)));
                // The list has to grow before setField() fills the new last slot. The screen is
                // passed along as the source of the names for the enum's values.
                extendedType.setNumProps(clothCount + 1);
                extendedType.setField(clothCount, c.propName.c_str(), PT_ENUM, offset, this);
                ++clothCount;
            }
        }
    }
    // The rest can never be offered: said once, here.
    if (skipped)
        warningf("WARNING: eUICustomizator: %d items of bank %s do not fit the %d-item table and are not offered.\n",
                 skipped, bank->name.c_str(), int(MAX_CLOTHS));
}

int eUICustomizator::findClothDataById(int uid) const
{
    // The first match wins if a uid occurs twice. Private items and those beyond the table give
    // -1, which isClothAvailable() treats as locked.
    for (int i = 0; i < clothCount; ++i)
        if (cloths[i].uid == uid)
            return i;
    return -1;
}

int eUICustomizator::ruleOf(int clothIndex)
{
    // The index is an editable property and may hold anything, so it is checked at each use. A bad
    // one is reported once per screen, not once per item, and counts as ALWAYS.
    const int r = cloths[clothIndex].ruleIndex;
    if (r >= 0 && r < rules.count)
        return r;
    if (!badRuleReported)
        warningf("WARNING: eUICustomizator: unlock rule %d of %s is none of the %d rules; the item is always "
                 "available.\n",
                 r, cloths[clothIndex].name.c_str(), rules.count);
    badRuleReported = true;
    return 0;
}

bool eUICustomizator::isClothAvailable(int uid)
{
    const int i = findClothDataById(uid);
    if (i < 0)
        return false;
    const int r = ruleOf(i);
    if (r == 0)
        return true;
    // Reaching the level is enough: an item with the rule "COWBOY * * " opens when float 164
    // counts as 2 or more.
    return unlockProgress(rules[r].floatIndex) >= rules[r].level;
}

int eUICustomizator::unlockProgress(int floatIndex)
{
    // The save keeps the float as it was written: a damaged or hand-edited
    // one may hold a value no integer can, which saturates (NaN: no progress).
    const float f = theGame.getPersistentFloat(floatIndex);
    const int progress = eStoredFloatToInt(f);
    // The test is written as a negated range because NaN fails both comparisons and so lands in
    // the warning as well. Testing for "too small or too large" would let it through unreported.
    if (!(f > -2147483648.0f && f < 2147483648.0f))
    {
        if (!badFloatReported)
            warningf("WARNING: eUICustomizator: persistent float %d holds %g, out of the range of a count; it "
                     "counts as %d.\n",
                     floatIndex, double(f), progress);
        badFloatReported = true;
    }
    return progress;
}

// --- Cells -------------------------------------------------------------------------------------------

eUIAsset* eUICustomizator::cellAsset(int cell) const
{
    return cell >= 0 && cell < cells.count && cells[cell] ? cells[cell]->getAsset() : nullptr;
}

eUINode* eUICustomizator::cellRoot(int cell) const
{
    eUIAsset* a = cellAsset(cell);
    return a && a->getNumNodes() > 0 ? a->getNode(0) : nullptr;
}

void eUICustomizator::playCellEffect(int cell, const char* name, bool forward, bool restart)
{
    // Layouts need not have every effect: a missing cell, asset or effect is skipped silently.
    // Passing false for forward runs an effect backwards, which is how the callers take a badge or
    // a cover away again.
    eUIAsset* a = cellAsset(cell);
    if (a && a->findEffect(eString(name)) >= 0)
        a->playEffectByName(eString(name), forward, restart);
}

void eUICustomizator::buildCells()
{
    // The counted references keep the template nodes alive when buttonsArea is emptied below. With
    // plain pointers the nodes could be gone before they are reused or copied.
    eArray<eRef<eUIXrefNode>> templates;
    for (int i = 0; i < buttonsArea->getNumCells(); ++i)
        if (eUINode* n = buttonsArea->getCell(i); n && n->instanceOf(&eUIXrefNode::_TypeInfo))
            templates.add(eRef<eUIXrefNode>(static_cast<eUIXrefNode*>(n)));
    buttonsPerPage = buttonsPerColumn * buttonsPerRow;
    const int N = buttonsPerPage;
    // Pages of 9 and 8 buttons have a known cell size. Any other count gets zero, so its pages do
    // not move apart, and renderPreview() draws no pictures for it.
    cellSize = N == 9 ? ePoint2(72.0f, 72.0f) : N == 8 ? ePoint2(120.0f, 60.0f) : ePoint2(0.0f, 0.0f);
    buttonsArea->empty();
    cells.empty();
    swingSpeed.empty();
    swingAngle.empty();
    swingInertia.empty();
    restPosition.empty();
    // A template read from the layout is its own first cell: a copy of it
    // would be the same. Every later use of it is a copy, made before the
    // template becomes a cell (its name and effects are set then), in the
    // order the cells are made.
    const int count = templates.count > 0 && N > 0 ? 2 * N : 0;
    // With 9 templates and 9 buttons per page, cells 0 to 8 are the templates and 9 to 17 are
    // copies. With 3 templates, cells 3 to 17 are copies and cell 4 repeats template 1.
    const int firstUses = std::min(templates.count, N);
    eArray<eRef<eUIXrefNode>> copies;
    for (int i = firstUses; i < count; ++i)
    {
        eCloner cloner;
        copies.add(eRef<eUIXrefNode>(
            static_cast<eUIXrefNode*>(cloner.cloneObject(templates[(i % N) % templates.count].get()))));
    }
    for (int i = 0; i < count; ++i)
    {
        // Reading the position here is still correct after the template has become a cell: first
        // uses lie on page 0, where the added offset is zero.
        const ePoint2 templateAt = templates[(i % N) % templates.count]->getLocalPosition();
        eRef<eUIXrefNode> cell = i < firstUses ? templates[i] : copies[i - firstUses];
        if (!cell)
            continue;
        if (eUIAsset* a = cell->getAsset())
            if (eUIEffect* e = a->findAnyLevelEffectByType(&eUIRotateEffect::_TypeInfo))
            {
                eUIRotateEffect* r = static_cast<eUIRotateEffect*>(e);
                const float degrees = std::fabs(r->_endDegrees);
                // The effect turns the cell against the tilt it has in the layout. The absolute
                // value is taken first, so the sign already stored does not matter and a copied
                // cell comes out right too.
                r->_endDegrees = cell->_rotationDegrees > 0.0f ? -degrees : degrees;
            }
        const int page = i / N;
        // The second page lies one page width to the right. With 3 by 3 cells of 72 this is 216,
        // the same distance that one move effect travels.
        const ePoint2 at = templateAt + ePoint2(float(page) * float(buttonsPerColumn) * cellSize.y, 0.0f);
        cell->setLocalPosition(at);
        buttonsArea->addCell(cell.get());
        cells.add(cell);
        // The button is pressed through its first root node, which names
        // the cell: a cloned template would otherwise press the template's
        // button, the same on every page.
        if (eUINode* root = cellRoot(cells.count - 1))
        {
            root->setName(numbered("button", i));
            root->_pressedAction = numbered("button", i);
        }
        swingSpeed.add(0.0f);
        swingAngle.add(0.0f);
        restPosition.add(at);
        // A random inertia per cell keeps the buttons from swinging in step.
        swingInertia.add(1.0f + 0.5f * eRnd::ranf());
    }
    // Rounds up: 9 buttons in columns of 3 give 11 / 3 = 3 moves. The count is also the highest
    // page index that processAction() accepts.
    moveCount = buttonsPerColumn > 0 ? (N + buttonsPerColumn - 1) / buttonsPerColumn : 0;
    const float W = float(buttonsPerRow) * cellSize.x;
    for (int k = 0; k < moveCount; ++k)
    {
        // Move k slides the area from page k to page k + 1, for example move1 from -216 to -432 in
        // the 3 by 3 layout. Played backwards, the same effect leads back to page k.
        eUIMoveEffect* move = new eUIMoveEffect(nullptr, buttonsArea.get(), 0.7f, ePoint2(-float(k) * W, 0.0f),
                                                ePoint2(-float(k + 1) * W, 0.0f));
        move->setInterpolationType(eUISimpleEffect::InterpolationType(3));
        addEffect(numbered("move", k), move, "", "", false);
    }
}

// --- Session -----------------------------------------------------------------------------------------

void eUICustomizator::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    if (eApplication::_Current)
        eApplication::_Current->addPostTickCallback(this);
    target = useActorAsTarget ? a : theMPGame.getPlayer(0);
    // A target counts only if it has a customiser with a bank. Otherwise both pointers are
    // cleared, and the other methods test them to do nothing.
    customizator = target ? static_cast<eCustomizator*>(target->findGadget(&eCustomizator::_TypeInfo)) : nullptr;
    if (!customizator || !customizator->bank)
    {
        // Nothing to dress: the screen stays empty.
        target = nullptr;
        customizator = nullptr;
        return;
    }
    eAnimate* anim = target->getAnimate();
    int track = anim->getAnimByName(eString(kRenderPose));
    if (track < 0)
    {
        warningf("WARNING: Animation '%s' not found.\n", kRenderPose);
        track = 0;
    }
    // A separate pivot carries the pose for the pictures, using the target's tracks set to the
    // start of the render pose. The target's own animation is not moved by this. If the pose is
    // missing, track 0 stands in.
    renderPose = new ePivot();
    renderPose->getAnimate()->tracks = anim->tracks;
    if (anim->numTracks() > 0)
        renderPose->getAnimate()->quartz(track, 0.0f);
    buildRules();
    buildCloths();
    renderTarget = theUICustomizatorMedia.getRenderToBitmapHelper();
    eUINode* area = findNode("buttons");
    if (!area->instanceOf(&eUIArrayArea::_TypeInfo))
        error("eUINode buttons is not an eUIArrayArea");
    buttonsArea = static_cast<eUIArrayArea*>(area);
    buttonsArea->setCustomDrawChildren(this);
    buildCells();
    // Comes after buildCells(), which adds and renames nodes.
    collectAssetsAndNamedNodes();
    _clearColor = ePoint3(0.2f, 0.2f, 0.2f);
    eUIAsset* root = getRootAsset();
    leftHideEffect = root ? root->getEffect("onHideLeft", true) : nullptr;
    rightHideEffect = root ? root->getEffect("onHideRight", true) : nullptr;
    // The first part to be shown, if the bank has that many. restart() passes it through
    // setSelectedElement(), which brings it into range.
    selectedElement = 4;
    eCustomizationBank* bank = customizator->bank;
    // Warns about parts with more items than there can be buttons. The surplus is dropped in
    // setSelectedElement(), so those items cannot be picked here.
    for (int p = 0; p < bank->parts.count; ++p)
    {
        eCustomizationPart* part = bank->parts[p].get();
        int n = 0;
        for (int g = 0; part && g < part->groups.count; ++g)
            for (int k = 0; part->groups[g] && k < part->groups[g]->predefs.count; ++k)
                n += part->groups[g]->predefs[k] && !part->groups[g]->predefs[k]->isPrivate ? 1 : 0;
        if (n > MAX_BUTTONS)
            warningf("Too many elements(%d) for %s in %s, %d is max.", n, part->name.c_str(), bank->name.c_str(),
                     int(MAX_BUTTONS));
    }
}

void eUICustomizator::restart()
{
    eUIRoot::restart();
    cameraWarningGiven = false;
    // Filled to full size first, because setSelectedElement() returns early without a customiser
    // and itemStates would otherwise stay empty.
    itemStates.empty();
    for (int i = 0; i < MAX_BUTTONS; ++i)
        itemStates.add(eCustomizationState());
    subActors.empty();
    if (target)
    {
        eArray<eNode*> found;
        // Collects the pivots under the target whose names start with "#subActor". renderPreview()
        // pauses them while it poses the actor.
        collectNodesByNameStartsWith(found, target.get(), eString("#subActor"), &ePivot::_TypeInfo);
        for (int i = 0; i < found.count; ++i)
            subActors.add(eRef<ePivot>(static_cast<ePivot*>(found[i])));
    }
    setSelectedElement(selectedElement);
    renderTimer = 0.0f;
    lastPressedButton = -1;
}

void eUICustomizator::end(Actor* a, State* s)
{
    if (eApplication::_Current)
        eApplication::_Current->removePostTickCallback(this);
    // The target is often this screen's own actor, which holds the screen.
    target = nullptr;
    customizator = nullptr;
    renderPose = nullptr;
    subActors.empty();
    renderTarget = nullptr;
    renderPending = false;
    eUIRoot::end(a, s);
}

// --- Elements ----------------------------------------------------------------------------------------

int eUICustomizator::itemCount() const
{
    eCustomizationPart* part = customizator ? customizator->getIthElementDesc(selectedElement) : nullptr;
    return part ? part->getNumValues() : 0;
}

int eUICustomizator::itemUid(int k) const
{
    // Both the button and the part are checked, as the selection has a fixed size. The -1 for a
    // bad index then finds no item in the table.
    if (k < 0 || k >= itemStates.count || selectedElement < 0 || selectedElement >= CUSTOMIZATION_SELECTION_SIZE)
        return -1;
    return itemStates[k].selection[selectedElement];
}

int eUICustomizator::getNumButtonsForSelectedElement() const
{
    eCustomizationPart* part = customizator ? customizator->getIthElementDesc(selectedElement) : nullptr;
    int n = 0;
    for (int k = 0; part && k < part->getNumValues(); ++k)
    {
        const eCustomizationPart::GroupPredef gp = part->getGroupPredefPairByIdx((unsigned long)k);
        // Counts just the items that get a button, so the result can be lower than itemCount(). It
        // uses the same order and filter as setSelectedElement(), so buttons 0 to n - 1 match the
        // first n entries of itemStates.
        n += gp.predef && !gp.predef->isPrivate ? 1 : 0;
    }
    return n < MAX_BUTTONS ? n : int(MAX_BUTTONS);
}

void eUICustomizator::setSelectedElement(int element)
{
    if (!customizator)
        return;
    // A bank with fewer parts than asked for shows its last one.
    const int parts = customizator->getNumValues();
    if (element >= parts)
        element = parts - 1;
    if (element < 0)
        element = 0;
    // A new part starts again at page 0 with its first picture, and a missing camera may be
    // reported once more for it.
    selectedElement = element;
    pageIndex = 0;
    renderCounter = 0;
    cameraWarningGiven = false;
    eCustomizationState current;
    customizator->getSelection(current);
    itemStates.empty();
    eCustomizationPart* part = customizator->getIthElementDesc(element);
    for (int k = 0; part && k < part->getNumValues() && itemStates.count < MAX_BUTTONS; ++k)
    {
        const eCustomizationPart::GroupPredef gp = part->getGroupPredefPairByIdx((unsigned long)k);
        if (!gp.predef || gp.predef->isPrivate)
            continue;
        // Each entry is the whole outfit worn now with one slot changed. If the actor wears 5, 9,
        // 2 and slot 1 is shown, the item with uid 14 gives 5, 14, 2. A press or a picture can
        // then apply the entry as it is.
        eCustomizationState s = current;
        s.selection[element] = gp.predef->uid;
        itemStates.add(s);
    }
    // The rest is filled with the current outfit, so every index below MAX_BUTTONS has a valid
    // entry.
    while (itemStates.count < MAX_BUTTONS)
        itemStates.add(current);
    if (target)
        updateButtonsActive();
    // A step this large is meant to run both hide effects to their end at once, so the arrows
    // start hidden and updateNavigationArrows() brings back those that are needed.
    if (rightHideEffect)
        rightHideEffect->update(100.0f);
    if (leftHideEffect)
        leftHideEffect->update(100.0f);
    if (buttonsArea)
        buttonsArea->setLeftTopMod(ePoint2(0.0f, 0.0f));
    lastAreaPosition = ePoint2(0.0f, 0.0f);
    renderStart = 0;
    const int n = getNumButtonsForSelectedElement();
    renderEnd = buttonsPerPage < n ? buttonsPerPage : n;
}

void eUICustomizator::show()
{
    if (!customizator)
        return;
    // Asks for the first picture at once instead of waiting for the timer in update().
    renderPending = true;
    if (eUIAsset* root = getRootAsset())
        root->playEffectByName("show", true, false);
    const int n = getNumButtonsForSelectedElement();
    for (int i = 0; i < n && i < cells.count; ++i)
        playCellEffect(i, "hide", true, false);
    renderStart = 0;
    renderEnd = buttonsPerPage < n ? buttonsPerPage : n;
}

void eUICustomizator::updateButtonsActive()
{
    const int n = getNumButtonsForSelectedElement();
    const int current = customizator ? customizator->state.selection[selectedElement] : -1;
    for (int j = 0; j < cells.count; ++j)
    {
        if (j < n)
        {
            cells[j]->setBlendMod(1.0f);
            playCellEffect(j, "setchosen", itemUid(j) == current, false);
        }
        else
            cells[j]->setBlendMod(0.0f);
    }
    leftArrowVisible = pageIndex > 0;
    // Rounds up: 20 items at 9 per page give 28 / 9 = 3 pages, and 18 items give 26 / 9 = 2. The
    // right arrow shows while a further page exists.
    const int pages = buttonsPerPage > 0 ? (n + buttonsPerPage - 1) / buttonsPerPage : 0;
    rightArrowVisible = pageIndex + 1 < pages;
}

void eUICustomizator::updateNavigationArrows(float dt)
{
    if (leftHideEffect)
        leftHideEffect->update(leftArrowVisible ? -dt : dt);
    if (!rightHideEffect)
        return;
    // The right arrow waits until the current range has its pictures. Hiding it is not held up.
    if (renderCounter < renderEnd && rightArrowVisible)
        return;
    rightHideEffect->update(rightArrowVisible ? -dt : dt);
}

// --- Actions -----------------------------------------------------------------------------------------

void eUICustomizator::processAction(const eString& name)
{
    const bool scroll = name == "scrollLeft" || name == "scrollRight";
    const bool button = name.startsWith("button");
    if (!scroll && !button)
    {
        eUIRoot::processAction(name);
        return;
    }
    if (!customizator)
        return;
    const int count = getNumButtonsForSelectedElement();
    if (scroll)
    {
        const int d = name == "scrollRight" ? 1 : -1;
        const int p = pageIndex + d;
        if (p < 0 || p > moveCount)
            return;
        // Move k joins pages k and k + 1, so going right to page 1 plays move0 forwards and going
        // left to page 0 plays the same move0 backwards.
        const int move = d > 0 ? p - 1 : p;
        if (move >= 0 && move < moveCount)
            playEffect(numbered("move", move), d > 0 ? FORWARD : BACKWARD, true);
        pageIndex = p;
        updateButtonsActive();
        if (d > 0)
        {
            // Going right continues where the last range stopped: with 14 items and 9 per page, 0
            // to 9 is followed by 9 to 14. Going left works the range out from the page index
            // instead.
            renderStart = renderEnd;
            const int left = count - renderStart;
            renderEnd = renderStart + (buttonsPerPage < left ? buttonsPerPage : left);
        }
        else
        {
            renderStart = buttonsPerPage * pageIndex;
            renderEnd = renderStart + buttonsPerPage < count ? renderStart + buttonsPerPage : count;
        }
        return;
    }
    const int n = std::atoi(name.c_str() + 6);
    // The number comes from a node's action name, so it is checked against both counts before it
    // is used as an index.
    if (n < 0 || n >= itemCount() || n >= count)
        return;
    // Stored before the lock test, so pressing a locked item is remembered as well.
    lastPressedButton = n;
    if (!isClothAvailable(itemUid(n)))
        return;
    customizator->setSelection(itemStates[n]);
    customizator->performCustomization(false, true);
    for (int i = 0; i < count && i < cells.count; ++i)
    {
        // Compares uids, not positions, so the mark follows the item. All other buttons lose
        // theirs, which leaves one choice visible.
        if (itemUid(i) == itemUid(n))
        {
            playCellEffect(i, "setchosen", true, true);
            playCellEffect(i, "show_price", false, false);
        }
        else
            playCellEffect(i, "setchosen", false, false);
    }
    updateButtonsActive();
}

// --- Frame -------------------------------------------------------------------------------------------

void eUICustomizator::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    if (!customizator)
        return;
    const float dt = clock ? clock->getDelta() : 0.0f;
    eUIAsset* root = getRootAsset();
    eUINode* first = root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr;
    // The step is a divisor below, so a paused clock with a step of zero must not get in. A hidden
    // screen does not swing either.
    if (first && first->getBlendMod() > 0.0f && dt > 0.0f)
    {
        const ePoint2 at = buttonsArea->getLeftTopModWithoutParent();
        const float v = (at.x - lastAreaPosition.x) / dt;
        lastAreaPosition = at;
        for (int i = 0; i < cells.count; ++i)
        {
            // Each cell is a damped pendulum pushed against the direction in which the area
            // slides. At a speed of 300 the push is -0.1875, balanced by the spring term 0.15 at
            // an angle of -1.25. When the area stops, the push is zero and the damping brings the
            // cell to rest.
            const float drive = -(1.25f * v / 100.0f) * 0.15f / 3.0f;
            const float a = drive - 0.15f * swingAngle[i] - 0.2f * swingSpeed[i];
            swingSpeed[i] += dt * a / swingInertia[i];
            swingAngle[i] += dt * swingSpeed[i] / swingInertia[i];
            // The cell moves on an arc of radius 15. Subtracting 15 from the cosine makes the
            // offset zero at angle zero, so a cell at rest sits exactly on its restPosition.
            cells[i]->setLocalPosition(restPosition[i] + ePoint2(15.0f * std::sin(swingAngle[i]),
                                                                 15.0f * std::cos(swingAngle[i]) - 15.0f));
            cells[i]->setRotationDegrees(swingAngle[i] * 57.2958f);
        }
        updateNavigationArrows(dt);
    }
    renderTimer += dt;
    // Pictures are made one at a time, since each one poses and dresses the whole actor. The timer
    // is set back by renderPreview(), so the next request comes after another 2.0 on the clock,
    // until the range is done.
    if (renderTimer >= 2.0f && renderCounter < renderEnd && !renderPending)
        renderPending = true;
}

void eUICustomizator::showStarsOnButton(int cell)
{
    // Takes back all badges and the tooltip first, because a cell is used again for other parts
    // and would keep the marks of its former item.
    playCellEffect(cell, "show_crown", false, false);
    playCellEffect(cell, "show_grad", false, false);
    playCellEffect(cell, "show_stars", false, false);
    eUINode* root = cellRoot(cell);
    if (root)
        root->setTooltip("");
    const int c = findClothDataById(itemUid(cell));
    if (c < 0)
        return;
    const int r = ruleOf(c);
    const UnlockRule& rule = rules[r];
    const int v = unlockProgress(rule.floatIndex);
    const bool locked = v < rule.level;
    // Quiz and game rules have a single level, so they show one badge instead of stars. Running
    // the badge by "locked" and "unlock" by its opposite keeps the two from showing together.
    if (rule.floatIndex == kQuizFloat || rule.floatIndex == kGameFloat)
    {
        const char* badge = rule.floatIndex == kQuizFloat ? "show_grad" : "show_crown";
        playCellEffect(cell, badge, locked, false);
        playCellEffect(cell, "unlock", !locked, false);
        if (locked && root)
            root->setTooltip(rule.floatIndex == kQuizFloat ? "tooltip_quiz_unlock" : "tooltip_game_unlock");
        return;
    }
    if (r == 0)
    {
        eUIAsset* a = cellAsset(cell);
        if (a && a->findEffect("show_stars") >= 0)
        {
            playCellEffect(cell, "show_crown", false, false);
            playCellEffect(cell, "show_grad", false, false);
            playCellEffect(cell, "show_stars", false, false);
            playCellEffect(cell, "unlock", true, false);
        }
        return;
    }
    // Sets the locked look first; an item whose level is reached then has it reversed.
    playCellEffect(cell, "show_stars", true, false);
    playCellEffect(cell, "show_crown", false, false);
    playCellEffect(cell, "show_grad", false, false);
    playCellEffect(cell, "unlock", false, false);
    if (!locked)
    {
        playCellEffect(cell, "show_stars", false, false);
        playCellEffect(cell, "unlock", true, false);
        return;
    }
    if (root)
        root->setTooltip(rule.tooltip);
    // The child numbers 8 here, 3 for a star's image and 1 for the picture in renderPreview()
    // follow the button's layout. A layout with another order loses stars or pictures without a
    // message.
    eUINode* stars = childOf(root, 8);
    const ePoint3 colour = theUICustomizatorMedia.getColorForSkill(rule.floatIndex);
    for (int k = 0; k < 5; ++k)
    {
        eUINode* star = childOf(stars, k);
        if (!star)
            continue;
        if (k < rule.level)
        {
            // Centres the row: stars are 22 apart, and level 3 puts them at -22, 0 and 22, while a
            // single star sits at 0.
            star->setLocalPosition(ePoint2(11.0f * float(1 - rule.level) + 22.0f * float(k), 41.0f));
            star->setBlendMod(1.0f);
            eUINode* image = childOf(star, 3);
            if (image && image->instanceOf(&eUIImage::_TypeInfo))
                static_cast<eUIImage*>(image)->setColor(colour);
        }
        else
            star->setBlendMod(0.0f);
    }
}

void eUICustomizator::drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& children, const ePoint4& clip,
                                   float blend)
{
    drawMovingChildLast(dc, children, clip, blend);
}

void drawMovingChildLast(eDrawContext* dc, eArray<eRef<eUINode>>& children, const ePoint4& clip, float blend)
{
    // Looks for the cell with a running effect that is shifted furthest from its place and draws
    // it after the others, so it lies on top of its neighbours. Starting at -1 lets a cell with no
    // shift qualify too, and on a tie the earlier one wins.
    int top = -1;
    float best = -1.0f;
    for (int i = 0; i < children.count; ++i)
    {
        eUINode* n = children[i].get();
        if (!n || !n->instanceOf(&eUIXrefNode::_TypeInfo))
            continue;
        eUIAsset* a = static_cast<eUIXrefNode*>(n)->getAsset();
        if (!a || a->getNumPlaying() == 0 || a->getNumNodes() == 0)
            continue;
        const ePoint2 o = a->getNode(0)->getLeftTopModWithoutParent();
        const float d = o.x * o.x + o.y * o.y;
        if (d > best)
        {
            best = d;
            top = i;
        }
    }
    for (int i = 0; i < children.count; ++i)
        if (i != top && children[i])
            children[i]->draw(dc, clip, blend);
    if (top >= 0)
        children[top]->draw(dc, clip, blend);
}

void eUICustomizator::postTick()
{
    // Drawing waits until the tick is over, when the actor can be posed and put back between two
    // updates. renderPending stays set on an early return, so the picture is made once the screen
    // is visible.
    if (!renderPending || !customizator || !target || !isVisible())
        return;
    eUIAsset* root = getRootAsset();
    eUINode* first = root && root->getNumNodes() > 0 ? root->getNode(0) : nullptr;
    if (!first || first->getBlendMod() == 0.0f)
        return;
    eCamera* camera = selectedElement >= 0 && selectedElement < CUSTOMIZATION_SELECTION_SIZE
                          ? customizator->cameras[selectedElement]
                          : nullptr;
    if (!camera)
    {
        // The request stays pending and this point is reached again after each tick, so the flag
        // limits the message to one per chosen part.
        if (!cameraWarningGiven)
        {
            const eString element = customizator->getIthElementName(selectedElement);
            warningf("No camera for %s", element.c_str());
            eCustomizationPart* part = customizator->getIthElementDesc(selectedElement);
            if (part && !part->hasCamera)
                warningf("Customization part %s has field _requireCamera set on false", element.c_str());
            dprintf("NO camera...\n");
        }
        cameraWarningGiven = true;
        return;
    }
    renderPreview(camera);
}

void eUICustomizator::renderPreview(eCamera* camera)
{
    // The actor is given back exactly as it stood: every transform under it
    // and its customisation.
    eArray<eNode*> found;
    // An empty prefix matches every name, so all transforms under the target are collected. Both
    // local and world values are saved, which lets the end of the method restore them without an
    // update.
    collectNodesByNameStartsWith(found, target.get(), eString(""), &eTransform::_TypeInfo);
    if (found.count > MAX_XFORMS)
        error("Too many xforms to save: %i. (MAX_XFORMS = %i).", found.count, int(MAX_XFORMS));
    struct Saved
    {
        eSRP local, world;
    };
    eArray<Saved> saved;
    for (int i = 0; i < found.count; ++i)
    {
        eTransform* t = static_cast<eTransform*>(found[i]);
        saved.add(Saved{t->localSRP, t->worldSRP});
    }
    customizator->backupState();
    if (actor)
        sendv(actor, "preRenderCustomization");
    eArray<ePivot*> suspended;
    // Notes just the pivots that were running, so that one paused by somebody else is not resumed
    // at the end.
    for (int i = 0; i < subActors.count; ++i)
        if (subActors[i] && !subActors[i]->getAnimate()->isPaused())
        {
            subActors[i]->pause();
            suspended.add(subActors[i].get());
        }
    // Puts the target's children into the render pose with a time step of zero, so no animation
    // advances.
    for (int i = 0; i < target->numChildren(); ++i)
        target->getIthChild(i)->update(renderPose->getAnimate(), 0.0f, 0.0f, &target->worldSRP, true);

    // Two pages of slots, matching the two pages of cells that buildCells() makes.
    const int slots = buttonsPerPage == 9 ? 18 : buttonsPerPage == 8 ? 16 : 0;
    if (slots > 0)
    {
        const int i = renderCounter % slots;
        if (renderTarget && i < cells.count)
        {
            // Cleared even if no item follows, so a cell without one shows an empty picture and
            // not that of an earlier part.
            renderTarget->clear(_clearColor.x, _clearColor.y, _clearColor.z, 0.0f);
            eUINode* image = childOf(cellRoot(i), 1);
            if (image && image->instanceOf(&eUIImage::_TypeInfo))
            {
                eUIImage* picture = static_cast<eUIImage*>(image);
                eRef<eMaterial> m = renderTarget->putIthBitmapIntoMaterial(i, picture->getImage());
                picture->setImage(m.get());
            }
            // A view needs a target point, and a cell past the last item has nothing to show. In
            // both cases the cleared picture is presented.
            if (camera->getTarget() && i < getNumButtonsForSelectedElement())
            {
                customizator->setSelection(itemStates[i]);
                customizator->performCustomization(true, false);
                eRef<eObserver> observer(new eObserver());
                observer->setPos(camera->getPos());
                observer->worldSRP.position = camera->getPos();
                // Looks from the camera towards its target. The field of view is turned from
                // radians into degrees below, about 0.785 becoming 45.
                observer->setDir((camera->getTarget()->getPos() - camera->getPos()).normalize());
                observer->setRange(4.0f, 600.0f);
                observer->setPersp(camera->getCurrentFovY() * 57.29578f);
                if (eDrawContext::_Current)
                    renderTarget->render(eDrawContext::_Current, target.get(), observer.get());
                showStarsOnButton(i);
            }
            // Runs the cover from show() backwards, now that the cell has its new picture.
            playCellEffect(i, "hide", false, false);
            renderTarget->present(i);
        }
    }
    // Goes up even when nothing was drawn, so one cell without a picture cannot hold up the rest
    // of the range.
    ++renderCounter;
    renderPending = false;
    renderTimer = 0.0f;

    for (int i = 0; i < found.count; ++i)
    {
        eTransform* t = static_cast<eTransform*>(found[i]);
        t->localSRP = saved[i].local;
        t->worldSRP = saved[i].world;
        // The bounds may have been worked out in the render pose, so they are marked for
        // recalculation along with the restored transforms.
        t->dirtySphBound();
    }
    for (int i = 0; i < suspended.count; ++i)
        suspended[i]->resume();
    customizator->restoreState();
    // The preview's customisation stored the previewed look in the save
    // game's buffer: the look worn goes back there, or the next save would
    // keep a preview.
    customizator->savePersistentData();
}
