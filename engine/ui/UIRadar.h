// eUIRadar: the HUD's mini-map. Its layout holds the map image "map", the
// "background", the centre marker "point" and an array area "dots" whose
// children are the named base dots that targets are shown with. Each frame
// the radar crops the level's map to a square window of the current range
// around the player (or the avatar transform), turns the map or the marker
// with the heading, and places one dot per target, pinning targets beyond
// the range to the rim. Dots fade in and out through their own "appear"
// effect; "plus" and "minus" actions zoom in and out in steps.
//
// theMapManager keeps the level's map and hub-map bitmaps with their world
// corners once loaded, for every radar until it ends.
//
// Targets, the avatar and the pending removals are held counted, so a node
// destroyed by its owner between frames is never touched. A map rectangle
// with no area (the corners missing from "misc.ini") counts as no map.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIRoot.h"

class eBitmap;
class eTransform;
class eUIArrayArea;
class eUIImage;
class eUIXrefNode;

class eMapManager : public Gadget
{
    E_TYPE(eMapManager)
    E_HANDLER(eMapManager)
public:
    eMapManager();
    ~eMapManager() override;

    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override {}

    void setMap(eRef<eBitmap> bitmap, ePoint2 first, ePoint2 second);
    void setHubMap(eRef<eBitmap> bitmap, ePoint2 first, ePoint2 second);
    eRef<eBitmap> getMap() const;
    eRef<eBitmap> getHubMap() const;

    eRef<eBitmap> map;
    eRef<eBitmap> hubMap;
    ePoint2 mapFirst, mapSecond;
    ePoint2 hubFirst, hubSecond;
};

extern eMapManager theMapManager;

class eUIRadar : public eUIRoot
{
    E_TYPE(eUIRadar)
    E_HANDLER(eUIRadar)
public:
    struct TargetInfo
    {
        eTransform* target;
        eString dotName;
    };

    eUIRadar();
    ~eUIRadar() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processAction(const eString& name) override;

    void addTarget(eTransform* target, eString dotName, bool alwaysVisible);
    void removeTarget(eTransform* target);
    void setAvatar(eTransform* t);
    void playTargetEffect(eTransform* target, eString name, bool forward, bool restart);
    void setMaxRadarRange(float v) { maximumRange = v; }
    void loadHubMap(bool hub);
    // (null, "") for an index outside the targets.
    TargetInfo getTarget(int i) const;
    void clear();
    void resetRadarRange();

    int getNumTargets() const { return targets.count; }
    eUIXrefNode* getDot(int i) const { return dots[i].get(); }
    int getNumPending() const { return pendingRemovals.count; }
    float getCurrentRange() const { return currentRange; }
    float getTargetRange() const { return targetRange; }
    bool hasNoMap() const { return noMap; }
    ePoint2 getMapMin() const { return mapMin; }
    ePoint2 getMapMax() const { return mapMax; }
    // |map maximum - map minimum| / 25; 0 without a usable map rectangle.
    float rangeStep() const;

    eArray<eRef<eTransform>> targets;
    eRef<eTransform> avatar;
    eUINode* point;
    eUINode* background;
    eUIImage* map;
    eUIArrayArea* dotsArea;
    eArray<eRef<eUIXrefNode>> dots;
    eArray<eRef<eUIXrefNode>> baseDots;
    eArray<bool> alwaysVisible;
    eArray<eRef<eTransform>> pendingRemovals;
    eUIXrefNode* effectDot;
    int maxNumTargets;
    float currentRange;
    float targetRange;
    float maximumRange;
    float radarSize;
    float targetSize;
    ePoint2 mapMin, mapMax;
    bool noMap;
    bool rotateBg;
    bool justMap;

private:
    int findTarget(eTransform* t) const;
    int findPending(eTransform* t) const;
    void removePendingAt(int i);
    void refillDotsArea();
    void showMap(eBitmap* bitmap, bool alphaMask);
};

extern unsigned int eUIRadar_ClassID;
extern unsigned int eMapManager_ClassID;
