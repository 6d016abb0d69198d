/*
 * Page changes run through processAction(): it hides the page held in page, stores the new one,
 * fills its nodes from script entries or persistent floats, and plays its show effect. begin(),
 * restart() and show() go through the same path, so a page's content is refreshed whenever it is
 * opened that way. The embedded photo viewer and map radar are created in begin(), get update()
 * and restart() passed on by hand, and are dropped in end(). Closing takes two stages: the action
 * starts the hide effect, and update() waits for it to finish before releasing the album's
 * bitmaps.
 */
#include "game/screens/UIBackpack.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/career/MissionManager.h"
#include "game/custom/UICustomizatorMedia.h"
#include "game/screens/UIPhotoViewer.h"
#include "game/shell/LevelList.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRadar.h"
#include "engine/ui/UITextArea.h"
#include "engine/ui/UIXrefNode.h"
#include "engine/script/actor/Actor.h"

#include <cstdio>

E_TYPE_IMPL(eUIBackpack, eUIRoot, 0xAAAD948, TYPE_CLASS, eUIBackpack::handler, nullptr, 0)

namespace
{
// Both tables are indexed by the Page values, so their order must match that enum.
const char* const kOpenActions[5] = {"photos", "inventory", "quest", "stats", "skills"};
const char* const kShowEffects[5] = {"show_photos", "show_inventory", "show_quest", "show_stats", "show_skills"};

eString numbered(const char* prefix, int k)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s%d", prefix, k);
    return eString(text);
}

eUINode* childOf(eUINode* node, int i)
{
    // A null node, a node that is no array area and an index outside the cells all give null, so
    // calls can be nested without a check at each level.
    if (!node || !node->instanceOf(&eUIArrayArea::_TypeInfo))
        return nullptr;
    eUIArrayArea* a = static_cast<eUIArrayArea*>(node);
    return i >= 0 && i < a->getNumCells() ? a->getCell(i) : nullptr;
}

eUIAsset* documentOf(eUINode* node)
{
    return node && node->instanceOf(&eUIXrefNode::_TypeInfo) ? static_cast<eUIXrefNode*>(node)->getAsset() : nullptr;
}

// The first node of a cross-reference node's document.
eUINode* firstNodeOf(eUINode* node)
{
    eUIAsset* doc = documentOf(node);
    return doc && doc->getNumNodes() > 0 ? doc->getNode(0) : nullptr;
}

eUIImage* asImage(eUINode* node)
{
    return node && node->instanceOf(&eUIImage::_TypeInfo) ? static_cast<eUIImage*>(node) : nullptr;
}

// A star node shows its lit (child 1) or unlit (child 0) image.
void lightStar(eUINode* star, bool lit)
{
    // The two images get opposite blend values, so exactly one of them shows; a missing child is
    // skipped.
    if (eUINode* unlit = childOf(star, 0))
        unlit->setBlendMod(lit ? 0.0f : 1.0f);
    if (eUINode* on = childOf(star, 1))
        on->setBlendMod(lit ? 1.0f : 0.0f);
}
} // namespace

eUIBackpack::eUIBackpack() = default;
eUIBackpack::~eUIBackpack() = default;

int eUIBackpack::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eUIBackpack::addStat>(e, "addStat", t);
        enumMethod<&eUIBackpack::addInventoryItem>(e, "addInventoryItem", t);
        enumMethod<&eUIBackpack::addQuestPoint>(e, "addQuestPoint", t);
        enumMethod<&eUIBackpack::setMapCenter>(e, "setMapCenter", t);
        enumMethod<&eUIBackpack::setQuest>(e, "setQuest", t);
        enumMethod<&eUIBackpack::show>(e, "show", t);
        enumMethod<&eUIBackpack::clear>(e, "clear", t);
        enumMethod<&eUIBackpack::addSkill>(e, "addSkill", t);
    }
    return eUIRoot::handler(self, msg);
}

void eUIBackpack::begin(Actor* a, State* s)
{
    eUIRoot::begin(a, s);
    photoViewer = new eUIPhotoViewer();
    photoViewer->scaleForAspectRatio = false;
    // Each embedded gadget is placed in its node's document before its own begin() runs.
    photoViewer->embedIn(documentOf(findNode("photoViewer")));
    photoViewer->begin(a, s);

    mapRadar = new eUIRadar();
    mapRadar->justMap = true;
    mapRadar->embedIn(documentOf(findNode("radar")));
    mapRadar->currentRange = 20000.0f;
    mapRadar->setMaxRadarRange(20000.0f);
    mapRadar->begin(a, s);

    // The HUD's radar is looked up among the state's gadgets; the quest page copies its targets
    // from here. Without one the map starts with no targets.
    sourceRadar = static_cast<eUIRadar*>(findGadget(s, &eUIRadar::_TypeInfo));

    statsArr = findNode("statsArr");
    inventoryNode = findNode("inventory");
    skillsArr = findNode("skillsArr");
    skillsItem = findNode("skillsItem");
    moveSkillDown = nullptr;
    // The search goes through the assets in order and stops at the first one that has the effect.
    for (int i = 0; i < _assets.count && !moveSkillDown; ++i)
        moveSkillDown = _assets[i]->getEffect("move_skill_down", false);
    if (!moveSkillDown)
        warn("eUIBackpack: effect 'move_skill_down' not found.");
    page = PAGE_STATS;
    // This opens the first page through the normal path, after the nodes and embedded gadgets
    // above are in place.
    processAction("stats");
}

void eUIBackpack::end(Actor* a, State* s)
{
    eUIRoot::end(a, s);
    if (photoViewer)
        photoViewer->end(a, s);
    if (mapRadar)
        mapRadar->end(a, s);
    photoViewer = nullptr;
    mapRadar = nullptr;
    sourceRadar = nullptr;
    // These references were looked up for this run and are dropped with it; begin() finds them
    // afresh.
    statsArr = inventoryNode = skillsArr = skillsItem = nullptr;
    moveSkillDown = nullptr;
}

void eUIBackpack::restart()
{
    eUIRoot::restart();
    if (photoViewer)
        photoViewer->restart();
    if (mapRadar)
        mapRadar->restart();
    page = PAGE_QUEST;
    // page is already the quest page, so its hide effect is played first and then its show effect,
    // and the map's targets are copied anew.
    processAction("quest");
    closing = false;
}

void eUIBackpack::update(eAnimate* clock)
{
    eUIRoot::update(clock);
    if (photoViewer)
        photoViewer->update(clock);
    if (mapRadar)
        mapRadar->update(clock);
    // The bitmaps are kept while the hide effect still plays, so the album does not go blank on a
    // backpack that is still visible.
    if (closing && !isAssetPlayingEffect("root", "show"))
    {
        closing = false;
        if (photoViewer)
            photoViewer->nullBitmaps();
    }
}

void eUIBackpack::hidePreviousPage()
{
    // This reads page, so callers must run it before they store the new page.
    switch (page)
    {
    case PAGE_PHOTOS:
        if (photoViewer)
        {
            photoViewer->playAssetEffect("root", "show_all", false, false);
            // A photo enlarged to the centre is put back, so that the album is not left with one
            // when it is next opened.
            photoViewer->backUpCentered();
        }
        playAssetEffect("root", "show_photos", false, false);
        break;
    case PAGE_INVENTORY:
        buildInventory();
        playAssetEffect("root", "show_inventory", false, false);
        break;
    case PAGE_QUEST:
    case PAGE_STATS:
    case PAGE_SKILLS:
        playAssetEffect("root", kShowEffects[page], false, false);
        break;
    default:
        break;
    }
}

void eUIBackpack::processAction(const eString& name)
{
    if (name == "photos")
    {
        // Unlike the other pages, the album ignores its own action while it is open, so the viewer
        // is not started a second time.
        if (page != PAGE_PHOTOS)
        {
            if (photoViewer)
            {
                photoViewer->start();
                photoViewer->playAssetEffect("root", "show_all", true, false);
            }
            hidePreviousPage();
            page = PAGE_PHOTOS;
            playAssetEffect("root", "show_photos", true, false);
        }
    }
    else if (name == "inventory")
    {
        hidePreviousPage();
        page = PAGE_INVENTORY;
        buildInventory();
        playAssetEffect("root", "show_inventory", true, false);
    }
    else if (name == "skills")
    {
        hidePreviousPage();
        page = PAGE_SKILLS;
        buildSkills();
        playAssetEffect("root", "show_skills", true, false);
    }
    else if (name == "quest")
    {
        if (mapRadar)
            mapRadar->playAssetEffect("root", "justMap", true, false);
        hidePreviousPage();
        if (mapRadar)
            mapRadar->playAssetEffect("root", "show", true, false);
        page = PAGE_QUEST;
        // The map shows the HUD radar's targets only: points added for the
        // page before go.
        if (mapRadar)
        {
            // The points are cleared and copied at each opening, so scripts must add their own
            // quest points after the "quest" action, not before it.
            mapRadar->clear();
            for (int i = 0; sourceRadar && i < sourceRadar->getNumTargets(); ++i)
            {
                const eUIRadar::TargetInfo t = sourceRadar->getTarget(i);
                if (t.target)
                    mapRadar->addTarget(t.target, t.dotName, false);
            }
        }
        playAssetEffect("root", "show_quest", true, false);
    }
    else if (name == "stats")
    {
        hidePreviousPage();
        page = PAGE_STATS;
        buildStatistics();
        playAssetEffect("root", "show_stats", true, false);
    }
    else if (name == "exit" || name == "cancel")
    {
        // With a photo centred, the first "exit" or "cancel" only puts it back and the backpack
        // stays open; the next one closes it. A centred value of -1 means that no photo is
        // enlarged.
        if (page == PAGE_PHOTOS && photoViewer && photoViewer->centred != -1)
        {
            logStream() << "hide photos" << eendl;
            photoViewer->backUpCentered();
        }
        else
        {
            playAssetEffect("root", "show", false, false);
            if (actor)
                sendv(actor, "backpackClosed");
            closing = true;
        }
    }
    // Every action, including the page names handled above, also goes to the photo viewer and then
    // to the base class.
    if (photoViewer)
        photoViewer->processAction(name);
    eUIRoot::processAction(name);
}

void eUIBackpack::openAction(int p)
{
    // p must be a Page value from 0 to 4, as it indexes the table directly.
    processAction(eString(kOpenActions[p]));
}

void eUIBackpack::show()
{
    // The backpack comes back on the page it was last on, and that page's action is run again, so
    // its content is up to date.
    playAssetEffect("root", "show", true, false);
    if (photoViewer)
        photoViewer->backUpCentered();
    // The album is opened anew: "photos" acts only when it is not the page.
    const int p = page;
    if (p == PAGE_PHOTOS)
        page = PAGE_QUEST;
    openAction(p);
}

void eUIBackpack::addStat(int value, eString name, int type)
{
    statEntries.add(StatEntry{value, name, StatType(type)});
}

void eUIBackpack::addInventoryItem(int value, eString tooltip, bool owned)
{
    inventoryEntries.add(InventoryEntry{owned, value, tooltip});
}

void eUIBackpack::addQuestPoint(eTransform* point, eString dotName, bool alwaysVisible)
{
    // The map exists only between begin() and end(); a point added outside that time, or a null
    // one, is dropped silently.
    if (mapRadar && point)
        mapRadar->addTarget(point, dotName, alwaysVisible);
}

void eUIBackpack::setMapCenter(eTransform* avatar)
{
    if (mapRadar)
        mapRadar->setAvatar(avatar);
}

void eUIBackpack::setQuest(eStringW title, eStringW description)
{
    setTextField("q.title", title);
    setTextField("q.desc", description);
}

void eUIBackpack::clear()
{
    // Only the stored entries go here. Nodes already filled from them are not touched.
    statEntries.empty();
    inventoryEntries.empty();
    skillEntries.empty();
}

void eUIBackpack::addSkill(int id, eString tag, float maximum)
{
    // A skill's id is the index of the persistent float holding its value.
    if (id < 0 || id > MAX_SKILL_ID)
    {
        warn("eUIBackpack::addSkill: skill id %d is outside 0 to %d; the skill is not added.", id,
             int(MAX_SKILL_ID));
        return;
    }
    // Ids are not checked for duplicates: the same skill added twice gives two rows.
    skillEntries.add(SkillEntry{id, tag, maximum});
}

int eUIBackpack::starsFor(float value)
{
    return eStoredFloatToInt(value, 0, 5);
}

int eUIBackpack::segmentsFor(float value, float maximum)
{
    // A ratio of 0.6 passes 0, 0.25 and 0.5 and gives 3. The comparison is strict, so exactly 0.25
    // gives 1, while any value just above 0 already lights one segment. The fifth needs the full
    // maximum: a ratio of 1 gives 4 + 1. A positive value over a maximum of 0 is infinite and
    // gives 5, and a negative ratio gives 0.
    const float ratio = value / maximum; // NaN for 0 / 0: no segment
    const float thresholds[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    int n = 0;
    for (float t : thresholds)
        n += ratio > t ? 1 : 0;
    return n + (ratio >= 1.0f ? 1 : 0);
}

const char* eUIBackpack::skillTooltip(int id)
{
    static const char* const tips[7] = {"tooltip_rider_unlock",    "tooltip_trainer_unlock",
                                        "tooltip_caretaker_unlock", "tooltip_cowgirl_unlock",
                                        "tooltip_reporter_unlock",  "tooltip_breeder_unlock",
                                        "tooltip_jockey_unlock"};
    // The table starts at id 161, so 163 picks entry 2, the caretaker's tooltip.
    return id >= 161 && id <= 167 ? tips[id - 161] : "";
}

void eUIBackpack::buildInventory()
{
    for (int i = 0; i < inventoryEntries.count; ++i)
    {
        const InventoryEntry& entry = inventoryEntries[i];
        // Entry i fills node "inventoryItem" plus i and takes the mission manager's picture i, so
        // the order in which scripts add items decides which picture each one gets.
        eUINode* node = findNode(numbered("inventoryItem", i));
        eUINode* first = firstNodeOf(node);
        eUIImage* background = asImage(childOf(first, 0));
        eUIImage* picture = asImage(childOf(first, 1));
        // The mission manager has sixteen item pictures; later entries show
        // none.
        if (picture && i < MAX_INVENTORY_PICTURES)
            if (eBitmap* b = theMissionManager.getBitmap(i))
            {
                eRef<eMaterial> m = new eMaterial(b);
                m->setTranspMode(eMaterial::TM_BLEND);
                picture->setImage(m.get());
            }
        if (entry.owned)
        {
            node->setTooltip(entry.tooltip);
            // The entry's index is part of the action names: item 3 reports "selectedInv3" and
            // "deselectedInv3". Only owned items get actions and a tooltip.
            node->_selectAction = numbered("selectedInv", i);
            node->_deselectAction = numbered("deselectedInv", i);
            node->_pressedAction = "p";
            if (picture)
                picture->setBlend(1.0f);
            if (background)
                background->setColor(ePoint3(0.76f, 0.0f, 0.17f));
        }
        else
        {
            // An item not owned keeps its place in the layout, with the picture faded out and a
            // white background.
            if (picture)
                picture->setBlend(0.0f);
            if (background)
                background->setColor(ePoint3(1.0f, 1.0f, 1.0f));
        }
    }
    collectAssetsAndNamedNodes();
}

void eUIBackpack::buildStatistics()
{
    for (int row = 0; row < 3; ++row)
    {
        eUINode* first = firstNodeOf(findNode(numbered("statsItem", row)));
        // Rows 0 to 2 read persistent floats 168 to 170. The stars are children 2 to 6 of the row,
        // so a count of 3 lights children 2, 3 and 4.
        const int n = starsFor(theGame.getPersistentFloat(168 + row));
        for (int k = 0; k < 5; ++k)
            lightStar(childOf(first, 2 + k), k < n);
    }
    // The fourth row shows three stars, not five: children 2 and 3 are blended out, and 4 to 6 are
    // used.
    eUINode* first = firstNodeOf(findNode("statsItem3"));
    const float v = theGame.getPersistentFloat(171);
    for (int k = 0; k < 2; ++k)
        if (eUINode* star = childOf(first, 2 + k))
            star->setBlendMod(0.0f);
    for (int k = 2; k < 4; ++k)
        if (eUINode* star = childOf(first, 2 + k))
        {
            star->setBlendMod(1.0f);
            // Child 4 lights above 0 and child 5 above 1, so a value of 2 lights both.
            lightStar(star, v > float(k - 2));
        }
    // The last star needs exactly 3; 2.5 leaves it unlit.
    lightStar(childOf(first, 6), v == 3.0f);
}

void eUIBackpack::buildSkills()
{
    // With no skills added the area is left as it is, not emptied.
    if (skillEntries.count == 0 || !skillsArr || !skillsItem)
        return;
    if (!skillsArr->instanceOf(&eUIArrayArea::_TypeInfo))
    {
        warn("eUIBackpack: node 'skillsArr' is not an array area.");
        return;
    }
    eUIArrayArea* area = static_cast<eUIArrayArea*>(skillsArr.get());
    // The rows are rebuilt from scratch, or each opening of the page would add them again below
    // the old ones.
    area->empty();
    for (int i = 0; i < skillEntries.count; ++i)
    {
        const SkillEntry& skill = skillEntries[i];
        eCloner cloner;
        // Each row is a copy of the layout's "skillsItem" node, so colours, tags and effects set
        // below do not change the template.
        eRef<eUINode> clone(static_cast<eUINode*>(cloner.cloneObject(skillsItem.get())));
        if (!clone)
            continue;
        eUINode* first = firstNodeOf(clone.get());
        if (!first)
            first = clone.get();
        first->setTooltip(eString(skillTooltip(skill.id)));
        const ePoint3 colour = theUICustomizatorMedia.getColorForSkill(skill.id);
        eUINode* segments = childOf(childOf(first, 2), 0);
        for (int s = 0; s < 5; ++s)
        {
            eUINode* segment = childOf(segments, s);
            // Children 3 and 1 of each segment both take the skill's colour.
            for (int c : {3, 1})
                if (eUIImage* image = asImage(childOf(segment, c)))
                    image->setColor(colour);
        }
        if (eUINode* name = childOf(childOf(first, 0), 1); name && name->instanceOf(&eUITextArea::_TypeInfo))
            static_cast<eUITextArea*>(name)->setTag(skill.tag);
        const int lit = segmentsFor(theGame.getPersistentFloat(skill.id), skill.maximum);
        if (eUIAsset* doc = documentOf(clone.get()))
            for (int s = 0; s < 5; ++s)
            {
                const eString effect = numbered("activate_", s);
                // Each effect is first switched off and then on again only for lit segments. With
                // 3 lit, "activate_0" to "activate_2" end up on and the other two off.
                doc->playEffectByName(effect, false, true);
                if (s < lit)
                    doc->playEffectByName(effect, true, true);
            }
        // Rows are 42 units apart, so the third one sits at 84. The offset uses the entry's index,
        // so a skill whose copy failed leaves a gap.
        clone->setLocalPosition(ePoint2(0.0f, 42.0f * float(i)));
        area->addCell(clone.get());
    }
    // The new cells bring in nodes and documents that were not there before, so the collection is
    // run again after the last one.
    collectAssetsAndNamedNodes();
}
