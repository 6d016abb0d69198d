/*
 * Spreads rings and splashes over water from one set of effect groups that all gadgets share
 * through _Shared. The first begin in a scene builds the groups under "waterCirclesGroup"; later
 * ones find that node by name and reuse it. restart has to run before a splash can show, as it
 * first fills the list of free groups. A splash then borrows a group, update steps its three ring
 * pools, and the group goes back once no ring is alive. The last gadget to end takes the shared
 * set down.
 */
#include "game/fx/WaterCircles.h"

#include "engine/anim/Animate.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Factory.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "game/physics/History.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eWaterCircles, Gadget, 0x3dc2f58a, TYPE_CLASS, &eWaterCircles::handler, nullptr, 0)

eWaterCircles::Shared& eWaterCircles::_Shared = *new eWaterCircles::Shared();

namespace
{

const char* const kRingFile = "rainDrop.ar";
const char* const kSplashSample = "zun/splash.wav";
const char* const kAmbientEmitterName = "&SceneAmbSndEmtr";

// Turns degrees into a 16-bit code, 65536 to the full circle, and then into a half angle, as a
// quaternion needs. 90 degrees gives a code near 16384, halved to about 8192, and a half angle of
// about 0.785, a quarter of pi. The mask wraps larger angles, so age may grow without bound.
eQuat zTurnQuantised(float degrees)
{
    const int code = eFloatToInt(degrees * 182.04444f);
    const float half = float((code >> 1) & 0x7FFF) * 9.58738e-5f;
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

void disableNode(eNode* n)
{
    n->flags &= ~unsigned(eNode::ENABLED | eNode::ENABLED_ON_RESTART);
}

float sceneTime()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getOuterTime() : 0.0f;
}

// Looks at the scene's direct children only and returns the first match, or null when there is no
// scene. begin relies on it to learn whether the shared groups already stand.
eNode* sceneChild(const char* name)
{
    eScene* s = eScene::current();
    for (int i = 0; s && i < s->numChildren(); ++i)
        if (s->getIthChild(i)->getName() == eString(name))
            return s->getIthChild(i);
    return nullptr;
}

// The running application need not be an eGameApplication; the cast then gives null, and update
// does nothing.
Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// eWaterCircle

eWaterCircle::eWaterCircle()
    : lastSpawnTime(0.0f), startScale(0.5f), growth(2.5f), lifetime(30.0f), spawnInterval(1.0f)
{
}

eWaterCircle::~eWaterCircle() = default;

// Builds a pool of hidden rings by cloning one prototype. If every clone succeeds, a count of 16
// gives 17 entries in rings and ringAges but 16 in freeRings, the last ring being the prototype.
// When the file or its mesh is missing the pool stays empty, and update then has nothing to spawn.
void eWaterCircle::init(eString name, int count, eGroup* group)
{
    ringGroup = group;
    eRef<eRefCounter> file = theFactory.clone(name, &loadObjectProxy);
    if (!file || !file->instanceOf(&eNode::_TypeInfo))
        return;
    // The factory may hand out its cached object itself: the mesh is taken
    // from a deep copy so that the cache stays whole for the next pool.
    eCloner cloner;
    eRef<eNode> copy(static_cast<eNode*>(cloner.cloneObject(file.get())));
    eNode* root = copy.get();
    if (!root)
        return;
    eNode* mesh = root->instanceOf(&eTriMesh::_TypeInfo) ? root : findNode(root, &eTriMesh::_TypeInfo);
    if (!mesh)
        return;
    // Holds the mesh while it moves from the loaded tree to the prototype, where leaving its old
    // parent could drop a reference it needs.
    eRef<eNode> keep(mesh);
    mesh->setVisCtrl(nullptr);
    mesh->setALBox(nullptr);
    eRef<eTransform> proto = new eTransform();
    proto->setName(eString("waterCircle"));
    proto->setUpdatable(true);
    proto->flags |= eNode::NO_COMMIT;
    proto->setVisible(true);
    proto->setVisCtrl(nullptr);
    proto->attachChild(mesh, -1);
    for (int i = 0; i < count; ++i)
    {
        // Each ring gets a new cloner, so that no node copied for one ring is shared with the
        // next; update fades and scales every ring by itself.
        eCloner cloner;
        eObject* c = cloner.cloneObject(proto.get());
        if (!c || !c->instanceOf(&eTransform::_TypeInfo))
        {
            delete c;
            continue;
        }
        eTransform* t = static_cast<eTransform*>(c);
        t->setPos(ePoint3(0.0f));
        t->setScl(0.0f);
        compileScene(t);
        // The index is taken before the ring is added, so it names the ring added on the next
        // line. A failed clone leaves no gap, and rings and ringAges stay parallel.
        freeRings.add(rings.length());
        rings.add(eRef<eTransform>(t));
        ringAges.add(0.0f);
    }
    // The prototype joins the pool but is never handed out; hidden like the
    // free rings, so no ring stands at the world origin.
    proto->setPos(ePoint3(0.0f));
    proto->setScl(0.0f);
    compileScene(proto.get());
    rings.add(proto);
    ringAges.add(0.0f);
    if (group)
        for (eRef<eTransform>& r : rings)
            group->attachChild(r.get(), -1);
}

void eWaterCircle::update(float time, float step, ePoint3 position, eQuat rotation, bool spawn)
{
    // The absolute difference lets a clock that was set back count as a passed interval: with
    // lastSpawnTime 500 and time 10 a ring is due at once instead of after 490 units. At most one
    // ring is spawned per call.
    if (std::fabs(time - lastSpawnTime) > spawnInterval && spawn)
    {
        if (!freeRings.isEmpty())
        {
            const int k = freeRings.pop();
            activeRings.add(k);
            eTransform* r = rings[k].get();
            r->setPos(position);
            r->setRot(rotation);
            r->setScl(0.0f);
            r->setEnable(true);
            ringAges[k] = 0.0f;
        }
        // Set even when no ring was free, so a full pool is tried again only after another
        // interval.
        lastSpawnTime = time;
    }
    for (int j = 0; j < activeRings.length();)
    {
        const int k = activeRings[j];
        float& age = ringAges[k];
        age += step;
        eTransform* r = rings[k].get();
        if (age > lifetime)
        {
            freeRings.add(k);
            // The last index fills the hole and j stays put, so the moved ring is looked at next.
            // With active rings 4, 7, 9 and ring 4 expired, the list becomes 9, 7. Order is not
            // kept, and nothing depends on it.
            activeRings[j] = activeRings[activeRings.length() - 1];
            activeRings.pop();
            r->setScl(0.0f);
            r->setEnable(false);
            continue;
        }
        // A lifetime of zero counts as fully aged instead of dividing by zero. With startScale
        // 0.5, growth 2.5 and lifetime 30, age 15 gives life 0.5, scale 1.75 and full alpha; age
        // 22.5 gives life 0.75, scale 2.375 and alpha 0.5. Fading thus fills the second half of
        // the life.
        const float life = lifetime > 0.0f ? age / lifetime : 1.0f;
        r->setScl(startScale + growth * life);
        // One degree per unit of age, plus 20 degrees per ring index, so rings spawned close
        // together do not show the same mesh at the same angle. Ring 3 at age 10 stands at 70
        // degrees.
        r->setRot(zTurnQuantised(age + 20.0f * float(k)));
        if (eNode* m = r->getIthChild(0))
            m->setAlpha(life < 0.5f ? 1.0f : 1.0f - 2.0f * (life - 0.5f));
        ++j;
    }
}

void eWaterCircle::restart()
{
    // empty() clears a list, whereas isEmpty() tests it. Both lists are cleared before the refill,
    // otherwise an index could stand in them twice and one ring would be handed out for two
    // places.
    activeRings.empty();
    freeRings.empty();
    // The last ring is the prototype, never handed out.
    for (int i = 0; i + 1 < rings.length(); ++i)
    {
        freeRings.add(i);
        ringAges[i] = 0.0f;
        rings[i]->setScl(0.0f);
        rings[i]->setEnable(false);
    }
    // Counting from now makes the first ring after a restart wait a full spawnInterval.
    lastSpawnTime = sceneTime();
}

// Drops the pool's own references. Rings attached to a group remain its children until that group
// goes.
void eWaterCircle::clear()
{
    rings.empty();
    ringAges.empty();
    freeRings.empty();
    activeRings.empty();
    ringGroup = nullptr;
}

// ---------------------------------------------------------------------------
// eWaterCircles

eWaterCircles::eWaterCircles()
    : splashAtBoneOnly(false), boneName("Undefined bone i eWaterCircles habdler"), numCircles(32), bone(nullptr),
      trailOn(false), smallOn(false), smallTime(0.0f), bigOn(false), bigTime(0.0f), splashPoint(0.0f), begun(false),
      playSound(false), groupIndex(-1), lastPoint(0.0f), zOffset(0.0f), splashAge(0.0f), bigCirclesTime(80.0f),
      bigCirclesScale(1.0f), smallCirclesTime(40.0f), smallCirclesScale(1.0f), history(nullptr),
      waterSplashName("water_splash.ar")
{
}

eWaterCircles::~eWaterCircles() = default;

// The pools are shared, so the times and scales of the gadget that ran this last hold for every
// gadget. With bigCirclesScale 1, a big ring grows from 1 to 9 during bigCirclesTime. The plain
// circles pool is left out because step sets its values each time.
void eWaterCircles::applyRingParameters()
{
    for (int k = 0; k < NUM_GROUPS; ++k)
    {
        if (eWaterCircle* s = _Shared.smallCircles[k].get())
        {
            s->startScale = 0.1f;
            s->growth = 1.3f * smallCirclesScale;
            s->lifetime = smallCirclesTime;
            s->spawnInterval = 0.5f;
        }
        if (eWaterCircle* b = _Shared.bigCircles[k].get())
        {
            b->startScale = 1.0f;
            b->growth = 8.0f * bigCirclesScale;
            b->lifetime = bigCirclesTime;
            b->spawnInterval = 8.0f;
        }
    }
}

void eWaterCircles::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    groupIndex = -1;
    Gadget* h = findGadget(s, &eHistory::_TypeInfo);
    history = h ? static_cast<eHistory*>(h) : nullptr;
    // Counts this gadget once however often begin runs before end; a second count would keep
    // liveGadgets from reaching zero and the shared groups from being released.
    if (!begun)
    {
        begun = true;
        ++_Shared.liveGadgets;
        bone = nullptr;
        // The bone is looked up only when nothing else gives the trail its position: a history
        // supplies it in update, and with splashAtBoneOnly the bone arrives with the message.
        if (!splashAtBoneOnly && !history && a)
        {
            eNode* n = findNode(a, boneName);
            if (!n || !n->instanceOf(&eTransform::_TypeInfo))
                error("Cannot find bone %s.", boneName.c_str());
            bone = static_cast<eTransform*>(n);
        }
        // Another gadget has already filled _Shared, so this one only takes a reference to the
        // group and applies its ring settings.
        if (eNode* existing = sceneChild("waterCirclesGroup"))
        {
            circlesGroup = existing;
            applyRingParameters();
            return;
        }
        eScene* scene = eScene::current();
        eRef<eEnvironment> env = new eEnvironment(eString("UntitledEnvironment"));
        env->setName(eString("waterCirclesGroup"));
        circlesGroup = env.get();
        if (scene)
            scene->attachChild(env.get(), -1);
        for (int k = 0; k < NUM_GROUPS; ++k)
        {
            char name[16];
            std::snprintf(name, sizeof name, "wc%i", k);
            eRef<eGroup> g = new eGroup(eString(name), nullptr);
            _Shared.wcGroups[k] = g;
            env->attachChild(g.get(), -1);
            _Shared.circles[k] = new eWaterCircle();
            // numCircles is read only here, so the gadget that builds the groups fixes the size of
            // the trail pools for all the others.
            _Shared.circles[k]->init(eString(kRingFile), numCircles, g.get());
            _Shared.smallCircles[k] = new eWaterCircle();
            _Shared.smallCircles[k]->init(eString(kRingFile), 16, g.get());
            _Shared.bigCircles[k] = new eWaterCircle();
            _Shared.bigCircles[k]->init(eString(kRingFile), 10, g.get());

            eRef<eTransform> splashXform = new eTransform();
            _Shared.splashParticle[k] = splashXform;
            eRef<eRefCounter> fx = theFactory.clone(eString("particle/fx/waterSplash.ar"), &loadArchive);
            // The particle effect has to be attached before the pivot, since splash looks for the
            // emitter at child 0. If loading fails, the pivot stands there instead and the type
            // test in splash passes over it.
            if (fx && fx->instanceOf(&eNode::_TypeInfo))
                splashXform->attachChild(static_cast<eNode*>(fx.get()), -1);
            g->attachChild(splashXform.get(), -1);

            eRef<ePivot> pivot = new ePivot();
            _Shared.splashPivot[k] = pivot;
            splashXform->attachChild(pivot.get(), -1);
            // A track from 0 to 16 that plays once. It is started and paused at its beginning, and
            // waits there until splash plays it from 0.
            pivot->getAnimate()->tracks.add(eRef<eTrack>(new eTrack(eString("default"), 0.0f, 16.0f, ANIM_ONCE)));
            pivot->getAnimate()->play(0, 0.0f, 0.0f, 0.0f);
            pivot->pause();
            pivot->setInitialSRP(eSRP(eCtorIDENTITY));
            eRef<eRefCounter> mesh = theFactory.clone(waterSplashName, &loadFxObjectProxy);
            if (mesh && mesh->instanceOf(&eNode::_TypeInfo))
            {
                eNode* m = static_cast<eNode*>(mesh.get());
                // The mesh is named after its file because tearDownShared finds it again by that
                // name.
                m->setName(waterSplashName);
                pivot->attachChild(m, -1);
            }
            splashXform->setEnable(false);
        }
        applyRingParameters();

        // An ambient emitter already in the scene is reused; otherwise one is created under the
        // same name, so that the next search finds it.
        eNode* amb = scene ? findNode(scene, eString(kAmbientEmitterName)) : nullptr;
        if (!amb && scene)
        {
            amb = new eSndEmiterAmb();
            amb->setName(eString(kAmbientEmitterName));
            scene->attachChild(amb, 0);
        }
        _Shared.soundEmiter =
            amb && amb->instanceOf(&eSndEmiter::_TypeInfo) ? static_cast<eSndEmiter*>(amb) : nullptr;
        _Shared.sample = createSmpl(eString(kSplashSample), false, false);
        // The first gadget to restart after this fills freeGroups. Until then the list has no
        // entries from this build, and a splash that finds it empty shows nothing.
        _Shared.firstRestart = true;
        trailOn = false;
        smallOn = false;
        groupIndex = -1;
    }
    if (a)
        a->setVisCtrl(nullptr);
}

void eWaterCircles::playSplashSound()
{
    if (!playSound || !_Shared.sample || !_Shared.soundEmiter || !getActor())
        return;
    // The listener the emitters use: the listening player, else the camera.
    eObserver* observer = nullptr;
    eTransform* player = nullptr;
    getPlayerAndObserver(observer, player);
    eTransform* listener = player ? player : static_cast<eTransform*>(observer);
    float a = 1.0f;
    if (listener)
    {
        // Full strength up to a distance of 1000, then a straight fall, held at 0.2 from 8200
        // outwards. At 5500 the factor is 1 - 4500 / 9000 = 0.5, and play gets 0.36 * 0.5 = 0.18.
        // Without a listener the factor stays 1.
        const float d = (getActor()->getPos() - listener->getPos()).length();
        if (d > 1000.0f)
            a = std::clamp(1.0f - (d - 1000.0f) / 9000.0f, 0.0f, 1.0f);
    }
    a = std::clamp(a, 0.2f, 1.0f);
    _Shared.soundEmiter->play(createSmpl(eString(kSplashSample), false, false), 0.6f * 0.6f * a, 1.0f, 0.0f,
                              nullptr, nullptr);
}

void eWaterCircles::splash(const ePoint3& at)
{
    splashAge = 0.0f;
    // A gadget that still holds a group uses it again, so a second splash moves and restarts the
    // first one's effect. When every group is lent out the splash is dropped without sound or
    // error.
    if (groupIndex == -1)
    {
        if (_Shared.freeGroups.isEmpty())
            return;
        groupIndex = _Shared.freeGroups.pop();
    }
    const int g = groupIndex;
    splashPoint = at + ePoint3(0.0f, 0.0f, 8.0f + zOffset);
    if (eTransform* t = _Shared.splashParticle[g].get())
    {
        t->setEnable(true);
        t->setPos(splashPoint);
        eNode* fx = t->getIthChild(0);
        if (fx && fx->instanceOf(&eParticleEmiter::_TypeInfo))
            static_cast<eParticleEmiter*>(fx)->restartThenPlay();
    }
    smallOn = true;
    // These are countdowns that step lowers by its dt, and they limit how long new rings appear,
    // not how long the rings live. With a dt of 1, bigOn lasts 11 steps, as 10 - 10 is 0 and not
    // yet below it; at an interval of 8 that makes one or two big rings.
    smallTime = 14.0f;
    bigOn = true;
    bigTime = 10.0f;
    // step disables the pivot some time after each splash, so it is enabled again before its track
    // is played from the start.
    if (ePivot* p = _Shared.splashPivot[g].get())
    {
        p->setEnable(true);
        p->getAnimate()->play(0, 0.0f, 0.0f, 0.0f);
    }
    if (eGroup* group = _Shared.wcGroups[g].get())
        group->setEnable(true);
    playSplashSound();
}

// Hides the group and lends it out no longer. Setting groupIndex to -1 makes a second call
// harmless and keeps one index from entering freeGroups twice, which would give two gadgets the
// same group.
void eWaterCircles::returnGroup()
{
    if (groupIndex < 0)
        return;
    if (eGroup* group = _Shared.wcGroups[groupIndex].get())
        group->setEnable(false);
    _Shared.freeGroups.add(groupIndex);
    if (_Shared.freeGroups.length() > NUM_GROUPS)
        error("Water splash free groups number exceed !!");
    groupIndex = -1;
}

void eWaterCircles::step(float t, float dt, const ePoint3& trail, const eQuat& heroRotation)
{
    const int g = groupIndex;
    if (g < 0)
        return;
    eWaterCircle* circles = _Shared.circles[g].get();
    eWaterCircle* small = _Shared.smallCircles[g].get();
    eWaterCircle* big = _Shared.bigCircles[g].get();
    if (circles)
    {
        // A trail point that moved less than 2 since the last step counts as standing and leaves a
        // ring every 4 units instead of every 1. lastPoint must therefore be updated after this
        // test.
        const bool standing = (trail - lastPoint).length() < 2.0f;
        circles->startScale = 0.5f;
        circles->growth = 2.5f;
        circles->lifetime = 30.0f;
        circles->spawnInterval = standing ? 4.0f : 1.0f;
    }
    lastPoint = trail;
    {
        // Both numbers are drawn before the pool is checked, so each step takes the same count
        // from eRnd. For values from 0 to 1, the offset runs from -16 to 16 on each axis, and 0.5
        // gives the trail point itself.
        const float u1 = eRnd::ranf();
        const float u2 = eRnd::ranf();
        if (circles)
            circles->update(t, dt, trail + ePoint3(32.0f * u2 - 16.0f, 32.0f * u1 - 16.0f, zOffset), heroRotation,
                            trailOn);
    }
    {
        // Small rings scatter more widely, up to 96 either way (1.5 * 64) around the splash point,
        // while the big rings below start exactly on it.
        const float u1 = eRnd::ranf();
        const float u2 = eRnd::ranf();
        if (small)
            small->update(t, dt, splashPoint + ePoint3(1.5f * (128.0f * u2 - 64.0f), 1.5f * (128.0f * u1 - 64.0f), 0.0f),
                          heroRotation, smallOn);
    }
    if (big)
        big->update(t, dt, splashPoint, heroRotation, bigOn);
    smallTime -= dt;
    if (smallTime < 0.0f)
        smallOn = false;
    bigTime -= dt;
    if (bigTime < 0.0f)
        bigOn = false;
    splashAge += dt;
    // Puts the splash mesh away while the rings go on. The jump to 200 leaves the window of 30 to
    // 100, so this runs once per splash; splash sets the age back to 0.
    if (splashAge > 30.0f && splashAge < 100.0f)
    {
        if (ePivot* p = _Shared.splashPivot[g].get())
            disableNode(p);
        splashAge = 200.0f;
    }
    // The group is given up only when all three pools are empty of live rings, so no ring is cut
    // off halfway. A trail that is on normally holds it, since new rings come well within the 30
    // units that each one lives.
    const bool live = (circles && circles->hasLiveRings()) || (small && small->hasLiveRings()) ||
                      (big && big->hasLiveRings());
    if (!live)
        returnGroup();
    else if (eGroup* group = _Shared.wcGroups[g].get())
        group->setEnable(true);
}

void eWaterCircles::update(eAnimate* clock)
{
    if (groupIndex < 0)
        return;
    Actor* hero = currentHero();
    if (!hero || !clock)
        return;
    ePoint3 p(0.0f);
    // With a history the trail lies at the actor's local x and y on the height of the water;
    // otherwise it follows the bone. With neither, it stays at the origin.
    if (history && getActor())
    {
        const ePoint3 local = getActor()->getLocalPos();
        p = ePoint3(local.x, local.y, history->waterHeight);
    }
    else if (bone)
        p = bone->getPos();
    step(clock->getOuterTime(), clock->getDelta(), p, hero->getRot());
}

// Puts one group back to its idle state and on the free list. The index must not be on that list
// already: restart either empties the list first or passes the group this gadget holds.
void eWaterCircles::resetGroup(int g)
{
    if (eTransform* t = _Shared.splashParticle[g].get())
        t->setEnable(false);
    if (ePivot* p = _Shared.splashPivot[g].get())
        p->pause();
    for (eRef<eWaterCircle>* pool : {_Shared.circles, _Shared.smallCircles, _Shared.bigCircles})
        if (pool[g])
            pool[g]->restart();
    _Shared.freeGroups.add(g);
}

void eWaterCircles::restart()
{
    Gadget::restart();
    // The first restart after the build resets all groups, whichever gadget it comes from. Later
    // ones reset only the gadget's own group, so splashes of other gadgets play on.
    if (_Shared.firstRestart)
    {
        _Shared.firstRestart = false;
        _Shared.freeGroups.empty();
        for (int g = 0; g < NUM_GROUPS; ++g)
            resetGroup(g);
    }
    else if (groupIndex >= 0)
    {
        resetGroup(groupIndex);
        if (_Shared.freeGroups.length() > NUM_GROUPS)
            error("Water splash free groups number exceed !!");
    }
    groupIndex = -1;
    trailOn = false;
}

// Releases all that _Shared holds for the groups. splashName must be the name the splash meshes
// were given in begin, and reporter serves only to report an error.
void eWaterCircles::tearDownShared(Gadget* reporter, const eString& splashName)
{
    for (int g = 0; g < NUM_GROUPS; ++g)
    {
        for (eRef<eWaterCircle>* pool : {_Shared.circles, _Shared.smallCircles, _Shared.bigCircles})
            if (pool[g])
            {
                pool[g]->clear();
                pool[g] = nullptr;
            }
        _Shared.wcGroups[g] = nullptr;
        _Shared.splashParticle[g] = nullptr;
        // A reference of its own keeps the pivot alive after it leaves its parent and until the
        // slot is cleared.
        if (eRef<ePivot> pivot = _Shared.splashPivot[g])
        {
            if (pivot->numChildren() > 0)
            {
                eNode* found = findNode(pivot.get(), splashName);
                if (!found)
                    reporter->error("%s not found.", splashName.c_str());
                // The reference is taken before detaching, so the mesh outlives its removal. A
                // count of 1 afterwards means that nobody else holds the mesh, and only then are
                // its bones released.
                eRef<eNode> mesh(found);
                pivot->detachChild(found);
                if (mesh->getRefCount() == 1)
                    ePhyTriMesh::unrefPhysiqueBones(found);
            }
            if (pivot->getParent())
                pivot->getParent()->detachChild(pivot.get());
            _Shared.splashPivot[g] = nullptr;
        }
    }
    _Shared.freeGroups.empty();
    _Shared.soundEmiter = nullptr;
    _Shared.sample = nullptr;
}

void eWaterCircles::end(Actor* a, State* s)
{
    // A gadget without the group was not counted or has already ended, so the count is lowered
    // once for each one that really took part.
    if (circlesGroup)
    {
        begun = false;
        --_Shared.liveGadgets;
        // The groups stay while any other gadget may still hold one.
        if (_Shared.liveGadgets <= 0)
        {
            _Shared.liveGadgets = 0;
            if (circlesGroup->getParent())
            {
                // The shared references go first, then the group leaves the scene. circlesGroup
                // still holds the node through both steps and is released last.
                tearDownShared(this, waterSplashName);
                circlesGroup->getParent()->detachChild(circlesGroup.get());
            }
        }
        circlesGroup = nullptr;
    }
    Gadget::end(a, s);
}

int eWaterCircles::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("on", nullptr);
            e->enumMsg("off", nullptr);
            e->enumMsg("splash", nullptr);
            e->enumMsg("splashAtBone", &eTransform::_TypeInfo);
            e->enumAutoSProp3("boneName", E_OFFSETOF(eWaterCircles, boneName),
                              "Undefined bone i eWaterCircles habdler");
            e->enumAutoIProp3("numCircles", E_OFFSETOF(eWaterCircles, numCircles), 32);
            e->enumAutoFProp3("zOffset", E_OFFSETOF(eWaterCircles, zOffset), 0.0f);
            e->enumAutoBProp3("playSound", E_OFFSETOF(eWaterCircles, playSound), false);
            e->enumAutoBProp3("splashAtBoneOnly", E_OFFSETOF(eWaterCircles, splashAtBoneOnly), false);
            e->enumAutoFProp3("bigCirclesTime", E_OFFSETOF(eWaterCircles, bigCirclesTime), 80.0f);
            e->enumAutoFProp3("bigCirclesScale", E_OFFSETOF(eWaterCircles, bigCirclesScale), 1.0f);
            e->enumAutoFProp3("smallCirclesTime", E_OFFSETOF(eWaterCircles, smallCirclesTime), 40.0f);
            e->enumAutoFProp3("smallCirclesScale", E_OFFSETOF(eWaterCircles, smallCirclesScale), 1.0f);
            e->enumAutoGProp3("history", E_OFFSETOF(eWaterCircles, history), &eHistory::_TypeInfo);
            e->enumAutoSProp3("waterSplashName", E_OFFSETOF(eWaterCircles, waterSplashName), "water_splash.ar");
        }
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eWaterCircles* w = static_cast<eWaterCircles*>(self);
    // Only sets the flag. update does nothing without a group, so the trail shows once a splash
    // has borrowed one.
    if (msg->equals("on"))
    {
        w->trailOn = true;
        return 1;
    }
    if (msg->equals("off"))
    {
        w->trailOn = false;
        return 1;
    }
    // A gadget limited to bone splashes answers -1 here, unlike the 1 given for a message it has
    // handled.
    if (msg->equals("splash"))
    {
        if (w->splashAtBoneOnly)
            return -1;
        if (Actor* a = w->getActor())
            w->splash(a->getPos());
        return 1;
    }
    // Splashes at the transform sent along and keeps it as the bone that the trail follows from
    // then on, unless a history is set. A missing or unfit parameter changes nothing but still
    // returns 1.
    if (msg->equals("splashAtBone"))
    {
        eRefCounter* p = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        if (p && p->instanceOf(&eTransform::_TypeInfo))
        {
            eTransform* b = static_cast<eTransform*>(p);
            w->splash(b->getPos());
            w->bone = b;
        }
        return 1;
    }
    return eObject::handler(self, msg);
}
