// eUIBackpack: the in-game backpack, five pages the player switches
// between: the photo album, the inventory, the quest page with its map, the
// statistics (stars) and the skills (coloured segments). Scripts fill the
// inventory, the skills, the quest text and the map's points; statistics
// and skill values are persistent floats of the level list. The album is an
// embedded eUIPhotoViewer and the map an embedded eUIRadar in map-only
// mode, each living in the document of one of the backpack's
// cross-reference nodes ("photoViewer", "radar").
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/ui/UIRoot.h"

class eTransform;
class eUIArrayArea;
class eUIEffect;
class eUIPhotoViewer;
class eUIRadar;
class eUIXrefNode;

class eUIBackpack : public eUIRoot
{
    E_TYPE(eUIBackpack)
    E_HANDLER(eUIBackpack)
public:
    enum Page
    {
        PAGE_PHOTOS = 0,
        PAGE_INVENTORY = 1,
        PAGE_QUEST = 2,
        PAGE_STATS = 3,
        PAGE_SKILLS = 4
    };
    // A statistic's kind, as its script names it.
    enum StatType : int
    {
    };
    struct StatEntry
    {
        int value;
        eString name;
        StatType type;
    };
    struct InventoryEntry
    {
        bool owned;
        int value;
        eString tooltip;
    };
    struct SkillEntry
    {
        int id;
        eString tag;
        float maximum;
    };
    enum
    {
        MAX_INVENTORY_PICTURES = 16,
        MAX_SKILL_ID = 255
    };

    eUIBackpack();
    ~eUIBackpack() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    // --- Script interface ----------------------------------------------------------
    void addStat(int value, eString name, int type);
    void addInventoryItem(int value, eString tooltip, bool owned);
    void addQuestPoint(eTransform* point, eString dotName, bool alwaysVisible);
    void setMapCenter(eTransform* avatar);
    void setQuest(eStringW title, eStringW description);
    void show();
    void clear();
    void addSkill(int id, eString tag, float maximum);

    // Lit stars of a statistic row (0 to 5) for its value.
    static int starsFor(float value);
    // Lit segments of a skill (0 to 5) for its value and maximum.
    static int segmentsFor(float value, float maximum);
    // The tooltip of a skill row by the skill's id ("" for other ids).
    static const char* skillTooltip(int id);

    eRef<eUIPhotoViewer> photoViewer;
    eRef<eUIRadar> mapRadar;
    eRef<eUIRadar> sourceRadar;
    int page = PAGE_STATS;
    eArray<StatEntry> statEntries;
    eArray<InventoryEntry> inventoryEntries;
    eArray<SkillEntry> skillEntries;
    eRef<eUINode> statsArr, inventoryNode, skillsArr, skillsItem;
    eRef<eUIEffect> moveSkillDown;
    bool closing = false;

private:
    void hidePreviousPage();
    void buildInventory();
    void buildStatistics();
    void buildSkills();
    void openAction(int p);
};

extern unsigned int eUIBackpack_ClassID;
