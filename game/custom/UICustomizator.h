// eUICustomizator: the screen on which the player picks one choice (an item)
// of one customisation element (a part of the customiser's bank: hair,
// jacket, coat...) for a rider or a horse. Every item is a button carrying a
// live preview: after the frame's update the screen dresses the target actor
// with that item, renders it off screen into one of the 18 shared bitmaps of
// theUICustomizatorMedia and gives the actor back exactly as it was (its
// selection and the transforms under it), at most one preview a frame and
// two animation frames apart, so the frame keeps its pace. Items may be
// locked by an unlock rule (a skill level of one of seven outfit families,
// the quiz, the finished game) read from the player's persistent floats; a
// locked item shows stars, a cap or a crown and a tooltip and cannot be
// chosen. Buttons lie on pages that scroll sideways and swing like pendulums.
//
// The top customisation menu owns one and tells it which element to show.
// Tables read from banks and stored properties are bounded: at most 128
// items, 18 buttons an element, rule indexes outside the 38 rules read as
// "ALWAYS". Without a target actor (none in player slot 0) the screen builds
// nothing and every operation does nothing.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/NgTypeExtender.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/custom/Customizator.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIRoot.h"

class eCamera;
class eEffect;
class ePivot;
class eRenderToBitmapHelper;
class eUIAsset;
class eUIEffect;
class eUIXrefNode;

class eUICustomizator : public eUIRoot,
                        public ePostTickCallback,
                        public eUIArrayArea::ICustomDrawChildren,
                        public eINgEnumDesc
{
    E_HANDLER(eUICustomizator)
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    // The class record with one enumeration field per visible item.
    const eTypeInfo* getType() const override { return extendedType.getType(); }

    enum
    {
        MAX_CLOTHS = 128,
        MAX_BUTTONS = 18,
        NUM_RULES = 38,
        MAX_XFORMS = 300,
        RULE_QUIZ = 36,
        RULE_GAME = 37
    };
    struct ClothData
    {
        int uid = -1;
        int ruleIndex = 0; // an editable property; checked where it is read
        eString name;
        eString propName;
    };
    struct UnlockRule
    {
        eString name;
        int floatIndex = 0;
        int level = 0;
        eString tooltip;
    };

    eUICustomizator();
    ~eUICustomizator() override;

    bool postEdit() override;
    eStringW formatFeature(const ePropDesc* desc) override;
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    void postTick() override;
    void drawChildren(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend) override;

    // The unlock rules as an enumeration.
    eString getLongName() const override { return eString("eUICustomizator"); }
    int getNumValues() const override { return rules.count; }
    eString getIthName(unsigned long i) const override;
    int getIthValue(unsigned long i) const override { return int(i); }

    // What the top menu calls.
    void setSelectedElement(int element);
    void show();
    bool isClothAvailable(int uid);

    int getNumButtonsForSelectedElement() const;
    int findClothDataById(int uid) const;
    void showStarsOnButton(int cell);
    void updateButtonsActive();
    void updateNavigationArrows(float dt);

    // The rule an item follows: its index, ALWAYS for one outside the table
    // (reported once).
    int ruleOf(int clothIndex);
    // The player's progress in a persistent float, as a count for the unlock
    // rules; a value beyond the integers saturates, with a warning.
    int unlockProgress(int floatIndex);
    // The uid item state k holds for the selected element.
    int itemUid(int k) const;

    // Script properties.
    bool useActorAsTarget = false;
    int buttonsPerRow = 3;
    int buttonsPerColumn = 3;

    eNgTypeExtender extendedType;
    eRef<eUIArrayArea> buttonsArea;
    eUIEffect* leftHideEffect = nullptr;  // held by the root asset
    eUIEffect* rightHideEffect = nullptr; // held by the root asset
    bool leftArrowVisible = false, rightArrowVisible = false;
    int buttonsPerPage = 9;
    ePoint2 cellSize;
    int moveCount = 0;
    int pageIndex = 0;
    eArray<eRef<eUIXrefNode>> cells;
    eArray<float> swingSpeed, swingAngle, swingInertia;
    eArray<ePoint2> restPosition;
    ePoint2 lastAreaPosition;
    eRef<Actor> target;
    int selectedElement = 4;
    int renderCounter = 0;
    eCustomizator* customizator = nullptr; // a gadget of target, which is held
    eRef<eRenderToBitmapHelper> renderTarget;
    ePoint3 _clearColor;
    eArray<eCustomizationState> itemStates;
    eRef<ePivot> renderPose;
    eArray<eRef<ePivot>> subActors;
    bool renderPending = false;
    float renderTimer = 0.0f;
    int renderEnd = 0;
    int renderStart = 0;
    bool cameraWarningGiven = false;
    int lastPressedButton = -1;

    eArray<UnlockRule> rules;
    ClothData cloths[MAX_CLOTHS];
    int clothCount = 0;

private:
    eUIAsset* cellAsset(int cell) const;
    eUINode* cellRoot(int cell) const;
    void playCellEffect(int cell, const char* name, bool forward, bool restart);
    // The number of items of the selected element, private ones included.
    int itemCount() const;
    void buildRules();
    void buildCloths();
    void buildCells();
    void renderPreview(eCamera* camera);
    bool tooManyCloths = false;
    bool badRuleReported = false;
    bool badFloatReported = false;
};

extern unsigned int eUICustomizator_ClassID;

// Draws the cells in their order, except that the layout button whose first
// playing effect has carried it furthest from its place (zoomed, swung) is
// drawn last, on top of the others.
void drawMovingChildLast(eDrawContext* dc, eArray<eRef<eUINode>>& cells, const ePoint4& clip, float blend);
