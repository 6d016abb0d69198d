// Proxies: uploading their objects in place, props from the disc, the
// degradation table, the fade by distance and the no-collision pass.
#include "engine/core/EventSys.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchSensor.h"
#include "engine/scene/Zone.h"
#include "game/sound/SndEmiter.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// A leaf that counts its draws and remembers the pass and opacity.
class eDrawCounter : public eNode
{
    // Both pass bits are set, so the leaf itself rules out neither pass and its count shows which
    // one the proxy above it let through.
    E_TYPE(eDrawCounter)
public:
    eDrawCounter() { flags |= D1 | D2 | HAS_DRAW_PASS | NO_VFC; }
    void innerDraw(eDrawContext* dc) override
    {
        // The count runs on over the whole test, so expectations on it are running totals; the
        // opacity is that of the last draw.
        ++draws;
        opacity = dc->opacity;
    }
    int draws = 0;
    float opacity = 0.0f;
};
E_TYPE_IMPL(eDrawCounter, eNode, 0x7E57A002, TYPE_CLASS, nullptr, nullptr, 0)

int g_actorLoads = 0;

// Gives each test its own disc folder and a fresh level group. The hooks and the degradation table
// belong to the class eProxy, not to a proxy, so TearDown has to put them back or a later test
// would inherit them.
struct Proxies : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    eProxy::Hooks saved;
    std::string root;
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);

    void SetUp() override
    {
        saved = eProxy::_Hooks;
        g_actorLoads = 0;
        // Actors come from their script paths; here, a pivot per load.
        eProxy::_Hooks.loadActor = [](const char*) {
            // Lets a test assert that no actor was loaded, not merely that the tree looks
            // unchanged.
            ++g_actorLoads;
            return eRef<eNode>(new ePivot());
        };
        root = makeTempDir("proxydisc");
        makeFolders(root + "/media");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
    }
    void TearDown() override
    {
        eProxy::_Hooks = saved;
        eProxy::freeDegradationDb();
        eFS::shutdown();
    }
    // Attaches at index -1, which appends, so proxies stand in the order of the calls.
    eProxy* proxy(const char* name, const char* target, int category, eGroup* parent)
    {
        eProxy* p = new eProxy();
        p->setName(name);
        p->setTargetName(target);
        p->setCategory(category);
        parent->attachChild(p, -1);
        return p;
    }
    // A prop folder's compiled archive, under the name the engine asks for.
    void putProp(const char* folder, const std::vector<unsigned char>& bytes)
    {
        // Without the hook, "rock" gives objects/rock\_build\_output_wii.ar; the backslashes then
        // become slashes, because put() uses the name as a path on the host.
        const eString base = eString("objects/") + folder;
        eString name = eProxy::_Hooks.outputARName ? eProxy::_Hooks.outputARName(base)
                                                   : base + "\\_build\\_output_wii.ar";
        name.replace('\\', '/');
        put(name.c_str(), bytes);
    }
    void put(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        // A failed ASSERT leaves only this helper: the test is marked failed but runs on, and
        // later errors about a missing prop may start here.
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, bytes.data(), bytes.size()));
    }
};

} // namespace

TEST_F(Proxies, AnActorTakesItsProxysPlaceAndItsActions)
{
    new eGroup(eString("first"), level);
    eProxy* p = proxy("door", "scripts/door_a.def", eProxy::CAT_OBJECT, level);
    new eGroup(eString("last"), level);
    p->localSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(1.0f, 2.0f, 3.0f), 2.0f);
    p->setVisMask(0x5);
    for (const char* n : {"a", "b", "c"})
        new eGroup(eString(n), p);
    // A zone's and a touch sensor's actions aimed at the proxy follow it to
    // the actor; one aimed elsewhere stays.
    eBoxZone* zone = new eBoxZone();
    // Inserting at 0, and the sensor at 1 further down, shifts the earlier children: the order
    // becomes zone, sensor, first, door, last. That is why the proxy is looked up at index 3 and
    // "last" at 4.
    level->attachChild(zone, 0);
    eRef<eGroup> other = new eGroup(eString("other"), nullptr);
    eAction open(p, eString("open"), nullptr, 0.0f, false), close(p, eString("close"), nullptr, 0.0f, false),
        elsewhere(other.get(), eString("close"), nullptr, 0.0f, false), touch(p, eString("touch"), nullptr, 0.0f, false);
    zone->enterActions.add(open);
    zone->leaveActions.add(close);
    zone->leaveActions.add(elsewhere);
    eTouchSensor* sensor = new eTouchSensor();
    level->attachChild(sensor, 1);
    // The last event's list is used, so retargeting has to reach the end of the sensor's array.
    sensor->actions[eTouchSensor::NUM_EVENTS - 1].add(touch);

    // An empty category mask loads nothing, so the proxy must still be in its place; the second
    // call, with every bit set, replaces it.
    eProxy::uploadProxies(level, 0, false);
    EXPECT_EQ(level->getIthChild(3), p);
    eProxy::uploadProxies(level, 0xFFFFFFFFu, false);

    eNode* actor = level->getIthChild(3);
    ASSERT_TRUE(actor->instanceOf(&ePivot::_TypeInfo));
    EXPECT_EQ(actor->getName(), "door");
    EXPECT_EQ(actor->visMask, 0x5u);
    ePivot* pivot = static_cast<ePivot*>(actor);
    EXPECT_EQ(pivot->localSRP, p->localSRP);
    // The actor takes the proxy's placement as its initial one too, not just as its current one.
    EXPECT_EQ(pivot->initialSRP, p->localSRP);
    ASSERT_EQ(pivot->numChildren(), 3);
    EXPECT_EQ(pivot->getIthChild(0)->getName(), "a");
    EXPECT_EQ(pivot->getIthChild(2)->getName(), "c");
    EXPECT_EQ(level->getIthChild(4)->getName(), "last");
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_TRUE(p->isLoaded());
    EXPECT_EQ(zone->enterActions.actions[0].target.get(), actor);
    EXPECT_EQ(zone->leaveActions.actions[0].target.get(), actor);
    EXPECT_EQ(zone->leaveActions.actions[1].target.get(), other);
    EXPECT_EQ(sensor->actions[eTouchSensor::NUM_EVENTS - 1].actions[0].target.get(), actor);
}

namespace {
struct CountingGroup : eGroup
{
    CountingGroup(eGroup* parent) : eGroup(eString("many"), parent) {}
    void notifyChildDrawPassChanged() override
    {
        // Counts, then hands on to the base class, so the group's bits are still refreshed and can
        // be checked at the end of the test.
        ++notices;
        eGroup::notifyChildDrawPassChanged();
    }
    int notices = 0;
};
} // namespace

// Proxies replaced in place, in their order; their group refreshes its bits
// once for all of them, not on every detach and attach.
TEST_F(Proxies, ManyProxiesRefreshTheirGroupOnce)
{
    CountingGroup* g = new CountingGroup(level);
    for (int i = 0; i < 50; ++i)
    {
        proxy(("p" + std::to_string(i)).c_str(), "scripts/door_a.def", eProxy::CAT_OBJECT, g);
        if (i == 20)
            g->attachChild(new eDrawCounter(), -1);
    }
    // Building the group has raised notices as well; only those of the upload are to count.
    g->notices = 0;
    eProxy::uploadProxies(level, 0xFFFFFFFFu, false);
    EXPECT_EQ(g->notices, 1);
    ASSERT_EQ(g->numChildren(), 51);
    // p0 to p20 hold indices 0 to 20, the draw counter 21, and p21 to p49 indices 22 to 50. So k
    // moves on only at proxies, and index 22 must be named p21.
    for (int i = 0, k = 0; i < 51; ++i)
    {
        eNode* c = g->getIthChild(i);
        if (i == 21)
        {
            EXPECT_TRUE(c->instanceOf(&eDrawCounter::_TypeInfo));
            continue;
        }
        EXPECT_TRUE(c->instanceOf(&ePivot::_TypeInfo)) << i;
        EXPECT_EQ(c->getName(), eString(("p" + std::to_string(k++)).c_str())) << i;
        EXPECT_EQ(c->getParent(), g);
    }
    // One refresh is enough only if it comes after the last replacement: the stored bits must
    // equal a sum computed anew from the children.
    EXPECT_EQ(g->flags & eNode::DRAW_PASSES, g->computeChildrenDrawPassSum());
    EXPECT_NE(g->flags & eNode::D1, 0u);
    EXPECT_EQ(g->noCollisionFlags & 0xFFu, g->getChildrenCollisionFlags());
}

TEST_F(Proxies, HeroesStayEmptyAndUnknownCategoriesStop)
{
    eProxy* hero = proxy("hero", "hero.def", eProxy::CAT_HERO, level);
    eProxy::uploadProxies(level, 0xFFFFFFFFu, true);
    EXPECT_EQ(level->getIthChild(0), hero);
    EXPECT_FALSE(hero->isLoaded());
    EXPECT_EQ(hero->numChildren(), 0);

    // Only the categories of the mask are loaded; 32 and above never are.
    proxy("far", "x.def", 40, level);
    eProxy* later = proxy("later", "scripts/later.def", eProxy::CAT_ENEMY, level);
    eProxy::uploadProxies(level, 1u << eProxy::CAT_FLUFF, false);
    EXPECT_EQ(level->getIthChild(2), later);
    EXPECT_EQ(g_actorLoads, 0);

    proxy("p", "\\\\t", 7, level);
    // The target is two backslashes and a t, yet the message shows only t: leading backslashes are
    // dropped. Bit 7 is set in the full mask, so the proxy is not skipped before its category is
    // found unknown.
    EXPECT_FATAL(eProxy::uploadProxies(level, 0xFFFFFFFFu, false), "p[t]: unknown proxy category 7");
    eProxy* lone = proxy("lone", "\\", eProxy::CAT_HERO, level);
    // With only the hero bit set, the proxy of category 7 is passed over and cannot stop this
    // call. A target that is nothing but a backslash stays as it is.
    eProxy::uploadProxies(level, 1u << eProxy::CAT_HERO, false);
    EXPECT_EQ(lone->getTargetName(), "\\");
}

TEST_F(Proxies, SoundEmittersKeepTheirProxies)
{
    eSndEmiter* emitter = new eSndEmiter();
    level->attachChild(emitter, -1);
    // Category and mask would both allow loading; the emitter as parent is what prevents it.
    eProxy* below = proxy("below", "scripts/x.def", eProxy::CAT_OBJECT, emitter);
    eProxy::uploadProxies(level, 0xFFFFFFFFu, false);
    EXPECT_EQ(emitter->getIthChild(0), below);
    EXPECT_FALSE(below->isLoaded());
}

TEST_F(Proxies, PropsHangUnderTheirProxyWithTheirDegradation)
{
    // One top-level node: that node; two: a group named by the path.
    eRef<eGroup> one = new eGroup(eString("$"), nullptr);
    new eGroup(eString("rock"), one);
    putProp("rock", saveRoot(one, 177));
    eRef<eGroup> two = new eGroup(eString("$"), nullptr);
    new eGroup(eString("trunk"), two);
    new eGroup(eString("crown"), two);
    putProp("tree_big01", saveRoot(two, 177));
    // Tree_Big01 fits both patterns, whatever its case, and is expected to get 100, not the 50 of
    // the closer match below it. Rock fits neither and keeps 0.
    const std::string table = "; distances of props\n100 tree*\n50 tree_big*\n";
    put("objects/geoproxy_degradation.txt", std::vector<unsigned char>(table.begin(), table.end()));

    eProxy::loadDegradationDb();
    eProxy* rock = proxy("rock", "rock.ar", eProxy::CAT_GEOPROXY, level);
    eProxy* tree = proxy("tree", "Tree_Big01", eProxy::CAT_GEOPROXY, level);
    // Set in the low byte before loading; the upload must keep the proxy's own bits in the high
    // byte, where the check below looks for them.
    rock->noCollisionFlags = 0x10;
    eProxy::uploadProxies(level, 0xFFFFFFFFu, false);

    ASSERT_EQ(rock->numChildren(), 1);
    EXPECT_EQ(rock->getIthChild(0)->getName(), "rock");
    EXPECT_EQ(rock->getDegradationDistance(), 0.0f);
    EXPECT_EQ(rock->noCollisionFlags >> 8, 0x10);
    ASSERT_EQ(tree->numChildren(), 1);
    eGroup* both = static_cast<eGroup*>(tree->getIthChild(0));
    EXPECT_EQ(both->getName(), "objects/Tree_Big01");
    ASSERT_EQ(both->numChildren(), 2);
    EXPECT_EQ(both->getIthChild(1)->getName(), "crown");
    EXPECT_EQ(tree->getDegradationDistance(), 100.0f);
    // A proxy with a degradation distance needs both passes: D1 while it is near and opaque, D2
    // while it fades.
    EXPECT_EQ(tree->flags & (eNode::D1 | eNode::D2), eNode::D1 | eNode::D2);
    std::ostringstream dump;
    tree->dump(dump, 1);
    EXPECT_EQ(dump.str().rfind(" & eProxy: tree, target file: Tree_Big01  (geoproxy)\n", 0), 0u) << dump.str();

    // No space parts the distance from the pattern, so the line must be refused.
    const std::string bad = "100tree\n";
    put("objects/geoproxy_degradation.txt", std::vector<unsigned char>(bad.begin(), bad.end()));
    eFS::shutdown();
    const std::string text = FATAL_TEXT(eProxy::loadDegradationDb());
    EXPECT_NE(text.find("parse error. 'dist target_name_wildcard' expected."), std::string::npos) << text;
}

TEST_F(Proxies, FadeBeyondTheDegradationDistance)
{
    eDrawContext dc;
    eRef<eObserver> eye = new eObserver(eString("eye"), ePoint3(300.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    dc.observer = eye;
    eProxy* p = proxy("prop", "prop", eProxy::CAT_GEOPROXY, level);
    eDrawCounter* leaf = new eDrawCounter();
    p->attachChild(leaf, -1);
    p->setDegradationDistance(100.0f);
    const unsigned int base = eNode::VISIBLE | eNode::ENABLED;

    dc.passMask = base | eNode::D1;
    p->outerDraw(&dc);
    EXPECT_EQ(leaf->draws, 0);
    dc.passMask = base | eNode::D2;
    p->outerDraw(&dc);
    EXPECT_EQ(leaf->draws, 2); // back faces, then front faces
    // The fade runs over 512 units past the distance: at 300, 1 - (300 - 100) / 512 = 0.609375.
    EXPECT_FLOAT_EQ(p->getAlpha(), 0.609375f);
    // The proxy must leave the pass mask as it found it, since the nodes drawn after it use the
    // same context.
    EXPECT_EQ(dc.passMask, base | eNode::D2);

    // 612 is 100 + 512, where the opacity reaches zero and the draw is skipped altogether.
    eye->localSRP.position = ePoint3(612.0f, 0.0f, 0.0f);
    p->outerDraw(&dc);
    EXPECT_EQ(leaf->draws, 2);
    // Exactly at the distance the prop is still opaque, so it draws once, in D1, and the total
    // goes from 2 to 3.
    eye->localSRP.position = ePoint3(100.0f, 0.0f, 0.0f);
    dc.passMask = base | eNode::D1;
    p->outerDraw(&dc);
    EXPECT_EQ(leaf->draws, 3);
    EXPECT_EQ(p->getAlpha(), 1.0f);
    // The observer is declared after the context and so released before it; the context must not
    // still refer to it then.
    dc.observer = nullptr;
}

TEST_F(Proxies, NoCollisionBitsSpreadBelowLoadedProxies)
{
    eProxy* outer = proxy("outer", "o", eProxy::CAT_GEOPROXY, level);
    // Marked loaded by hand, so the spreading is tested without an upload or any prop files.
    outer->flags |= eProxy::LOADED;
    // A plain group between the two proxies shows that the bits also pass through nodes that are
    // not proxies.
    eGroup* prop = new eGroup(eString("prop"), outer);
    eProxy* inner = proxy("inner", "i", eProxy::CAT_GEOPROXY, prop);
    inner->flags |= eProxy::LOADED;
    eGroup* leaf = new eGroup(eString("leaf"), inner);
    // The high bytes: the proxies' own bits from before their attach.
    outer->noCollisionFlags = 0x1000;
    inner->noCollisionFlags = 0x0200;
    prop->noCollisionFlags = leaf->noCollisionFlags = 0;

    // The high byte holds a proxy's own bits, the low byte those in force. Outer's 0x10 gives
    // 0x1010 and reaches prop as 0x10; inner adds its 0x02 to that, and 0x12 lands in both its
    // bytes and in leaf's low byte.
    setupNoCollisionFlags(level);
    EXPECT_EQ(outer->noCollisionFlags, 0x1010);
    EXPECT_EQ(prop->noCollisionFlags & 0xFF, 0x10);
    EXPECT_EQ(inner->noCollisionFlags, 0x1212);
    EXPECT_EQ(leaf->noCollisionFlags & 0xFF, 0x12);
}

TEST(ProxyLabels, MemoryScopesNameTheirTargets)
{
    EXPECT_EQ(memDynamicProxyLabel(0, "fire"), "proxies.particles|fire");
    EXPECT_EQ(memDynamicProxyLabel(5, "rock"), "proxies.geoproxies|rock");
    // For actors the label keeps just the script path: what stands before it, up to "extends", and
    // the parameters from the next question mark on are dropped.
    EXPECT_EQ(memDynamicProxyLabel(6, "?x extends scripts/door.def?a=1"), "proxies.actors|scripts/door.def");
    EXPECT_EQ(memDynamicProxyLabel(11, "scripts/a.def b"), "proxies.scripts|scripts/a.def");
    // A hostile name is cut to the label's room, never past it.
    EXPECT_EQ(memDynamicProxyLabel(0, eString('x', 3000)).length(), 1023);
}
