/*
 * Shows a radar: a map image cropped around the avatar, with a dot for each tracked transform.
 * begin finds the layout's nodes, keeps the cells of "dots" as templates and takes map bitmaps and
 * corners from the shared theMapManager, loading them if it has none. addTarget clones a template;
 * update then glides the range, crops and turns the map, places the dots and completes removals.
 * targets, dots and alwaysVisible are parallel arrays: one index means one target, so they must
 * grow and shrink together.
 */
#include "engine/ui/UIRadar.h"

#include "engine/anim/Animate.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/MiscINI.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MemoryTracker.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIAsset.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIXrefNode.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>

E_TYPE_IMPL(eMapManager, Gadget, 0x0B6A9E24, TYPE_CLASS, eMapManager::handler, nullptr, 0)
E_TYPE_IMPL(eUIRadar, eUIRoot, 0x052B1008, TYPE_CLASS, eUIRadar::handler, nullptr, 0)

eMapManager theMapManager;

namespace
{
const char* const kPlaceholder = "ui\\radar\\placeholder.tga";
const char* const kAlphaMask = "ui\\radar\\radar_alpha.tga";
// Serves as the fallback for both corners of a map, so a level without them gets two equal points,
// a rectangle without area and a range step of 0.
const char* const kNoCorner = "[-1000,1000]";

template <class T>
void removeBySwap(eArray<T>& a, int i)
{
    // The last element fills the gap, so order is not kept: removing index 1 from A, B, C, D
    // leaves A, D, C. Parallel arrays stay matched if each is given the same index. The test
    // avoids moving an element onto itself.
    if (i != a.count - 1)
        a[i] = std::move(a[a.count - 1]);
    a.pop();
}

float length2(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

ePoint3 worldPos(eTransform* t)
{
    return t ? t->getPos() : ePoint3(0.0f, 0.0f, 0.0f);
}
} // namespace

// --- eMapManager --------------------------------------------------------------------

eMapManager::eMapManager()
    : mapFirst(0.0f, 0.0f), mapSecond(0.0f, 0.0f), hubFirst(0.0f, 0.0f), hubSecond(0.0f, 0.0f)
{
    setName("theMapManager");
}

eMapManager::~eMapManager() = default;

int eMapManager::handler(eObject* self, eMsg* msg)
{
    return eObject::handler(self, msg);
}

void eMapManager::end(Actor* a, State* state)
{
    // With the bitmaps gone, the next eUIRadar::begin loads maps and corners anew.
    map = nullptr;
    hubMap = nullptr;
    Gadget::end(a, state);
}

// The radar passes the maximum corner as first and the minimum as second, and reads them back in
// that order.
void eMapManager::setMap(eRef<eBitmap> bitmap, ePoint2 first, ePoint2 second)
{
    map = bitmap;
    mapFirst = first;
    mapSecond = second;
}

void eMapManager::setHubMap(eRef<eBitmap> bitmap, ePoint2 first, ePoint2 second)
{
    hubMap = bitmap;
    hubFirst = first;
    hubSecond = second;
}

eRef<eBitmap> eMapManager::getMap() const
{
    return map;
}

eRef<eBitmap> eMapManager::getHubMap() const
{
    return hubMap;
}

// --- eUIRadar -----------------------------------------------------------------------

eUIRadar::eUIRadar()
    : point(nullptr), background(nullptr), map(nullptr), dotsArea(nullptr), effectDot(nullptr), maxNumTargets(128),
      currentRange(2048.0f), targetRange(0.0f), maximumRange(0.0f), radarSize(130.0f), targetSize(16.0f),
      mapMin(0.0f, 0.0f), mapMax(0.0f, 0.0f), noMap(false), rotateBg(true), justMap(false)
{
}

eUIRadar::~eUIRadar() = default;

#define RADAR_OFFSET(member) int(offsetof(eUIRadar, member))

int eUIRadar::handler(eObject* self, eMsg* msg)
{
    // An enum message collects the script methods and editable properties. It still goes on to
    // eUIRoot, which can add its own.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* c = &eUIRadar::_TypeInfo;
        enumMethod<&eUIRadar::addTarget>(e, "addTarget", c);
        enumMethod<&eUIRadar::removeTarget>(e, "removeTarget", c);
        enumMethod<&eUIRadar::setAvatar>(e, "setAvatar", c);
        enumMethod<&eUIRadar::playTargetEffect>(e, "playTargetEffect", c);
        e->enumAutoFProp3("radarSize", RADAR_OFFSET(radarSize), 130.0f);
        e->enumAutoFProp3("targetSize", RADAR_OFFSET(targetSize), 16.0f);
        // The property named maxRadarRange is stored in currentRange; begin copies it to
        // targetRange.
        e->enumAutoFProp3("maxRadarRange", RADAR_OFFSET(currentRange), 2048.0f);
        e->enumAutoIProp3("maxNumTargets", RADAR_OFFSET(maxNumTargets), 128);
        e->enumAutoBProp3("rotateBg", RADAR_OFFSET(rotateBg), true);
        e->enumAutoBProp3("justMap", RADAR_OFFSET(justMap), false);
        enumMethod<&eUIRadar::setMaxRadarRange>(e, "setMaxRadarRange", c);
        enumMethod<&eUIRadar::loadHubMap>(e, "loadHubMap", c);
    }
    return eUIRoot::handler(self, msg);
}

float eUIRadar::rangeStep() const
{
    const float W = mapMax.x - mapMin.x;
    const float H = mapMax.y - mapMin.y;
    // Without area the map has no scale: the callers keep their ranges.
    if (W == 0.0f || H == 0.0f)
        return 0.0f;
    // One zoom step is a 25th of the map's diagonal: 3000 x 4000 has a diagonal of 5000 and a step
    // of 200. The sign of W and H does not matter, since they are squared.
    return length2(W, H) / 25.0f;
}

void eUIRadar::resetRadarRange()
{
    const float S = rangeStep();
    if (S <= 0.0f)
        return;
    // Setting both values makes the range jump instead of glide. Four steps lie inside the three
    // to seven that processAction allows.
    currentRange = targetRange = 4.0f * S;
}

void eUIRadar::showMap(eBitmap* bitmap, bool alphaMask)
{
    eRef<eMaterial> m = createMaterial(bitmap, eMaterial::TM_BLEND, eTexture::CLAMP, true);
    if (alphaMask)
    {
        // The mask is a second texture on the same material. The shader data is set only if the
        // factory knows the shader.
        eRef<eBitmap> alpha = theFactory_getBitmap(kAlphaMask);
        m->addMap(new eTexture(alpha.get()));
        if (theShaderFactory)
            if (eShaderDesc* d = theShaderFactory->getShaderByName("SeparateOpacity1"))
                m->setShaderData(new eShaderData(d));
    }
    if (map)
        map->setImage(m.get());
}

void eUIRadar::begin(Actor* a, State* state)
{
    E_MEMORY_SCOPE("eUIRadar::begin ");
    eUIRoot::begin(a, state);
    // Zero counts as unset for these four settings and is replaced before anything is computed
    // from them.
    if (radarSize == 0.0f)
        radarSize = 110.0f;
    if (targetSize == 0.0f)
        targetSize = 16.0f;
    if (currentRange == 0.0f)
        currentRange = 2048.0f;
    if (maxNumTargets == 0)
        maxNumTargets = 128;

    dotsArea = static_cast<eUIArrayArea*>(findNode("dots"));
    if (!dotsArea->instanceOf(&eUIArrayArea::_TypeInfo))
        error("eUIRadar: node 'dots' is not an array area.");
    // empty() clears the array. The templates are held here by counted references before the area
    // is cleared below, so they outlive their cells; cells of other classes are not kept.
    baseDots.empty();
    for (int i = 0; i < dotsArea->getNumCells(); ++i)
        if (eUINode* n = dotsArea->getCell(i); n && n->instanceOf(&eUIXrefNode::_TypeInfo))
            baseDots.add(eRef<eUIXrefNode>(static_cast<eUIXrefNode*>(n)));
    dotsArea->empty();

    // Equal ranges mean no glide at the start; resetRadarRange at the end replaces both if the map
    // has a scale.
    targetRange = currentRange;
    point = findNode("point");
    background = findNode("background");
    map = static_cast<eUIImage*>(findNode("map"));
    if (!map->instanceOf(&eUIImage::_TypeInfo))
        error("eUIRadar: node 'map' is not an image.");
    pendingRemovals.empty();

    const eString base = theGlobalSettings.getLoadedBaseName();
    const bool wii = theGlobalSettings.isWiiOrSim();
    eString mapName = base + (wii ? "\\map.ebt" : "\\map.tga");
    eString hubName = base + (wii ? "\\hub_map.ebt" : "\\hub_map.tga");
    // The disc holds the console form (".ebt") where the settings say so;
    // the bitmap loader takes the ".tga" name and reads the form the
    // settings choose.
    noMap = !eFS::fileExists(mapName.c_str());
    mapName = noMap ? eString(kPlaceholder) : base + "\\map.tga";
    const bool hubExists = eFS::fileExists(hubName.c_str()) != 0;
    hubName = hubExists ? base + "\\hub_map.tga" : eString(kPlaceholder);

    // The level's own settings are read once at its load: the corners are
    // taken from there, where they then count as read; a map of another
    // folder reads that folder's file on its own.
    eMiscINI own;
    const bool level = theMiscINI.isLoadedFrom(base);
    if (!level)
        own.load(base);
    eMiscINI& ini = level ? theMiscINI : own;
    // Read before the manager is asked, because rangeStep works on these two members.
    mapMin = ini.getPropPoint2("mapMin", kNoCorner);
    mapMax = ini.getPropPoint2("mapMax", kNoCorner);

    if (!theMapManager.getMap())
    {
        // A rectangle without area gives the map no scale: the placeholder.
        if (!noMap && rangeStep() <= 0.0f)
        {
            noMap = true;
            mapName = kPlaceholder;
        }
        theMapManager.setMap(eBitmap::load(mapName.c_str()), mapMax, mapMin);
    }
    else
    {
        // The manager already has a map, so its corners replace those just read: bitmap and
        // rectangle must come from the same source.
        mapMax = theMapManager.mapFirst;
        mapMin = theMapManager.mapSecond;
    }
    // The hub bitmap is stored even as a placeholder; hubExists decides below whether it is shown.
    if (!theMapManager.getHubMap())
    {
        const ePoint2 hubMin = ini.getPropPoint2("hubMapMin", kNoCorner);
        const ePoint2 hubMax = ini.getPropPoint2("hubMapMax", kNoCorner);
        theMapManager.setHubMap(eBitmap::load(hubName.c_str()), hubMax, hubMin);
    }
    eRef<eBitmap> shown = theMapManager.getMap();
    if (hubExists && !justMap)
    {
        shown = theMapManager.getHubMap();
        mapMax = theMapManager.hubFirst;
        mapMin = theMapManager.hubSecond;
    }
    // Checked again because the corners may have come from the manager or the hub since the first
    // test. update divides by the map's width and height unless noMap is set.
    if (rangeStep() <= 0.0f && !noMap)
    {
        noMap = true;
        shown = eBitmap::load(kPlaceholder);
    }
    // The mask belongs to the radar view; justMap shows the whole image without it.
    showMap(shown.get(), !justMap);
    own.free();

    avatar = nullptr;
    if (noMap)
    {
        point->setBlend(0.0f);
        background->setBlend(0.0f);
    }
    // Must come last, when mapMin and mapMax are those of the map shown.
    resetRadarRange();
}

void eUIRadar::update(eAnimate* clock)
{
    // A fully transparent layout skips the whole update, so the glide and pending removals wait
    // until it shows again.
    if (_rootAsset && _rootAsset->getNumNodes() > 0 && _rootAsset->getNode(0)->getBlend() == 0.0f)
        return;
    eUIRoot::update(clock);
    if (!dotsArea)
        return;
    // The radar centres on the avatar, else on the actor it runs on, else on the world's origin.
    eTransform* Z = avatar ? avatar.get() : static_cast<eTransform*>(actor);
    const ePoint3 C = worldPos(Z);

    // 500 units a frame towards the target range, landing on it: a step
    // larger than the distance left would swing the range past it (below 0
    // on a small map).
    const float step = 500.0f * (clock ? clock->getDelta() : 0.0f);
    // With a step of 50, a range of 1000 heading for 800 becomes 950; with a step of 500 it stops
    // at 800. Without a clock the step is 0 and the range holds.
    if (currentRange < targetRange)
        currentRange = std::min(currentRange + step, targetRange);
    else if (currentRange > targetRange)
        currentRange = std::max(currentRange - step, targetRange);

    // The yaw is converted from radians to degrees for the UI nodes.
    const float D = Z ? 57.2958f * computeYaw(Z->getLocalRot()) : 0.0f;
    if (rotateBg)
    {
        // Either the world turns under a fixed pointer, and map, background and dots must share
        // one angle, or the world stays and the pointer turns.
        background->setRotationDegrees(D - 180.0f);
        map->setRotationDegrees(D - 180.0f);
        dotsArea->setRotationDegrees(D - 180.0f);
    }
    else
        point->setRotationDegrees(-D - 180.0f);

    const float R = currentRange;
    if (!noMap)
    {
        const float W = mapMax.x - mapMin.x;
        const float H = mapMax.y - mapMin.y;
        // The crop is the fraction cut from each side. On a map from x 0 to 4000, with the centre
        // at 1000 and R 800, the left loses 200 / 4000 = 0.05 and the right 2200 / 4000 = 0.55,
        // leaving the 1600 units in range. Near an edge of the map a fraction turns negative.
        if (justMap)
            map->setCrop(ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
        else
            map->setCrop(ePoint4((C.x - R - mapMin.x) / W, (mapMax.x - (C.x + R)) / W, (mapMax.y - (C.y + R)) / H,
                                 (C.y - R - mapMin.y) / H));
    }

    // Collected first and removed after the loop, since removal by swapping would reorder the
    // arrays being walked.
    eArray<eTransform*> removed;
    for (int i = 0; i < targets.count; ++i)
    {
        const ePoint3 T = worldPos(targets[i].get());
        eUIXrefNode* dot = dots[i].get();
        ePoint2 p(0.0f, 0.0f);
        if (justMap)
        {
            // The whole map is shown, so dots are placed from its middle. With corners at x 1000
            // and -1000 and an image 200 wide, k is 0.1, and a target 500 to the right lands at
            // 50. y is negated because UI y runs downwards.
            const ePoint2 a = theMapManager.mapFirst, b = theMapManager.mapSecond;
            const ePoint2 M((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            const float span = std::fabs(a.x - b.x);
            const float k = span > 0.0f ? map->getMaxSpace().x / span : 0.0f;
            p = ePoint2((T.x - M.x) * k, -(T.y - M.y) * k);
            dot->setBlend(1.0f);
        }
        else if (R > 0.0f)
        {
            float dx = T.x - C.x, dy = T.y - C.y;
            const float len = length2(dx, dy);
            // A target out of range is pulled onto the rim along its direction: with R 1000, an
            // offset of (3000, 4000) becomes (600, 800).
            if (len > R)
            {
                dx *= R / len;
                dy *= R / len;
            }
            const float s = 0.5f * radarSize / R;
            p = ePoint2(dx * s, -dy * s);
            // e is the distance from the rim in UI units. Within 1 unit the dot is hidden; 5 units
            // inside gives 0.5 and 10 gives 1. Dots marked always visible skip this and stay in
            // sight at the rim.
            const float e = std::fabs(0.5f * radarSize - length2(p.x, p.y));
            if (!alwaysVisible[i])
                dot->setBlend(e < 1.0f ? 0.0f : e / 10.0f);
        }
        dot->setLocalPosition(p);
        // Cancels the area's turn of D - 180, so the dots keep upright while their positions
        // circle.
        if (rotateBg && !justMap)
            dot->setRotationDegrees(180.0f - D);
        // Looks at the head of the pending list alone, and lets that target go once its "appear"
        // effect has stopped playing.
        if (pendingRemovals.count > 0 && pendingRemovals[0].get() == targets[i].get())
        {
            eUIAsset* asset = dot->getAsset();
            if (!asset || !asset->isPlayingEffect("appear"))
                removed.add(targets[i].get());
        }
    }
    for (int r = 0; r < removed.count; ++r)
    {
        const int i = findTarget(removed[r]);
        if (i < 0)
            continue;
        // Cleared before the dot's reference is dropped, so effectDot does not point at a
        // destroyed node.
        if (effectDot == dots[i].get())
            effectDot = nullptr;
        removeBySwap(targets, i);
        removeBySwap(dots, i);
        removeBySwap(alwaysVisible, i);
        // The swap changed the order of dots, so the area's cells are rebuilt to match.
        refillDotsArea();
        // Taken out last: until here the pending list still holds a counted reference to the
        // target.
        const int k = findPending(removed[r]);
        if (k >= 0)
            removePendingAt(k);
    }
}

void eUIRadar::refillDotsArea()
{
    dotsArea->empty();
    for (int i = 0; i < dots.count; ++i)
        dotsArea->addCell(dots[i].get());
}

int eUIRadar::findTarget(eTransform* t) const
{
    for (int i = 0; i < targets.count; ++i)
        if (targets[i].get() == t)
            return i;
    return -1;
}

int eUIRadar::findPending(eTransform* t) const
{
    for (int i = 0; i < pendingRemovals.count; ++i)
        if (pendingRemovals[i].get() == t)
            return i;
    return -1;
}

void eUIRadar::removePendingAt(int i)
{
    removeBySwap(pendingRemovals, i);
}

void eUIRadar::addTarget(eTransform* target, eString dotName, bool visible)
{
    if (!target || !dotsArea)
        return;
    bool revived = false;
    const int pending = findPending(target);
    // A target on its way out is revived: the effect runs forward again from where it is, and the
    // dot it has is kept. The name and visibility passed in are then not applied.
    if (pending >= 0)
    {
        removePendingAt(pending);
        playTargetEffect(target, "appear", true, false);
        revived = true;
    }
    if (!revived && findTarget(target) >= 0)
        return;
    if (theGlobalSettings.isDebugUI())
        logStream() << egreen << "addTarget: " << target->getName().c_str() << ", dotName=" << dotName.c_str()
                    << ", isAlwaysVisible=" << (visible ? 1 : 0) << enormal << std::endl;
    // At the limit further targets are dropped without a message.
    if (targets.count >= maxNumTargets || revived)
        return;
    eUIXrefNode* base = nullptr;
    for (int i = 0; i < baseDots.count; ++i)
        if (baseDots[i]->getName() == dotName)
            base = baseDots[i].get();
    if (!base)
        errorf("Brak bazowej kropki o nazwie %s", dotName.c_str());
    targets.add(eRef<eTransform>(target));
    eCloner cloner;
    // Each target gets its own copy, as position, opacity and effects are set per dot.
    eRef<eUIXrefNode> dot = static_cast<eUIXrefNode*>(cloner.cloneObject(base));
    dots.add(dot);
    dotsArea->addCell(dot.get());
    alwaysVisible.add(visible);
    // Must follow the additions above, because the effect finds its dot through the target's
    // index.
    playTargetEffect(target, "appear", true, false);
}

// Begins the departure only: "appear" is played backwards and the target stays listed, and drawn,
// until update sees the effect finished. A second call for the same target does nothing.
void eUIRadar::removeTarget(eTransform* target)
{
    const int i = findTarget(target);
    if (i < 0 || findPending(target) >= 0)
        return;
    if (eUIAsset* asset = dots[i]->getAsset())
        asset->playEffectByName("appear", false, false);
    pendingRemovals.add(eRef<eTransform>(target));
}

void eUIRadar::playTargetEffect(eTransform* target, eString name, bool forward, bool restart)
{
    if (theGlobalSettings.isDebugUI())
        logStream() << egreen << "playTargetEffect: " << name.c_str() << enormal << std::endl;
    const int i = findTarget(target);
    if (i < 0)
    {
        const eString full = target ? target->getName() : eString("null");
        warningf("Can't perform effect '%s' on '%s'. '%s' was not added to targets list or has already been removed.",
                 name.c_str(), full.c_str(), full.c_str());
        return;
    }
    // Remembered even if the dot has no asset to play on.
    effectDot = dots[i].get();
    eUIAsset* asset = effectDot->getAsset();
    if (!asset)
        return;
    asset->getEffect(name, true);
    asset->playEffectByName(name, forward, restart);
}

eUIRadar::TargetInfo eUIRadar::getTarget(int i) const
{
    // An index outside the list gives a null target instead of reading past the arrays.
    if (i < 0 || i >= targets.count)
        return TargetInfo{nullptr, eString("")};
    return TargetInfo{targets[i].get(), dots[i]->getName()};
}

// Leaves baseDots alone, so addTarget can clone from the templates again afterwards.
void eUIRadar::clear()
{
    dots.empty();
    if (dotsArea)
        dotsArea->empty();
    targets.empty();
    alwaysVisible.empty();
    pendingRemovals.empty();
    effectDot = nullptr;
}

void eUIRadar::processAction(const eString& name)
{
    // Moves targetRange alone; update makes currentRange follow. With a step of 200 and a start of
    // 800, "plus" zooms in to 600 at the closest and "minus" out to 1400 at the farthest.
    const float S = rangeStep();
    if (name == "plus")
        targetRange = std::max(targetRange - S, 3.0f * S);
    else if (name == "minus")
        targetRange = std::min(targetRange + S, 7.0f * S);
    else
        eUIRoot::processAction(name);
}

// Swaps bitmap and corners together, then sets the range to suit the new map's size. If the
// manager lacks the map asked for, the view is left as it was.
void eUIRadar::loadHubMap(bool hub)
{
    eRef<eBitmap> shown;
    if (hub && theMapManager.getHubMap())
    {
        shown = theMapManager.getHubMap();
        mapMax = theMapManager.hubFirst;
        mapMin = theMapManager.hubSecond;
    }
    else if (!hub && theMapManager.getMap())
    {
        shown = theMapManager.getMap();
        mapMax = theMapManager.mapFirst;
        mapMin = theMapManager.mapSecond;
    }
    else
        return;
    targetRange = 0.0f;
    resetRadarRange();
    showMap(shown.get(), true);
}

void eUIRadar::restart()
{
    eUIRoot::restart();
    clear();
    // Until setAvatar is called again, update centres on the actor.
    avatar = nullptr;
}

void eUIRadar::setAvatar(eTransform* t)
{
    avatar = t;
}
