// The sky colour modifier: the 20-second fades between a colour set's normal
// and effect colours, the turning of the clouds and the dome, the vertex
// colours the modifier writes, and the errors of a sky without its nodes.
#include "engine/core/Msg.h"
#include "game/fx/SkyColorModyfier.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

void send(eSkyColorModyfier* g, const char* name)
{
    eMsg msg{eString(name)};
    EXPECT_EQ(g->vhandler(&msg), 1) << name;
}

eRef<Actor> skyActor(bool clouds, bool dome, bool domeMesh = true)
{
    eRef<Actor> a = new Actor();
    a->setName(eString("sky"));
    if (clouds)
    {
        eGroup* c = new eGroup(eString("+chmurki"), nullptr);
        c->attachChild(new eTriMesh(), -1);
        a->attachChild(c, -1);
    }
    if (dome)
    {
        eGroup* d = new eGroup(eString("+niebo"), nullptr);
        if (domeMesh)
            d->attachChild(new eTriMesh(), -1);
        a->attachChild(d, -1);
    }
    return a;
}

} // namespace

TEST(SkyColor, FadesHalfwayInTenSecondsAndTurnsTheLayers)
{
    eRef<Actor> a = skyActor(true, true);
    eRef<eSkyColorModyfier> g = new eSkyColorModyfier();
    g->begin(a.get(), nullptr);
    ASSERT_EQ(g->cloudsTransform->getParent(), a.get());
    EXPECT_EQ(g->cloudsTransform->getIthChild(0)->getName(), eString("+chmurki"));
    EXPECT_EQ(g->skyTransform->getIthChild(0)->getName(), eString("+niebo"));
    g->restart();
    g->step(1.0f);
    EXPECT_EQ(g->skyModifier->color.y, 1.0f); // inactive: the normal colours

    send(g.get(), "setSphereColor");
    send(g.get(), "enableEffect");
    for (int i = 0; i < 300; ++i)
        g->step(1.0f / 30.0f);
    g->step(0.0f);
    // Sphere: the sky from (0.2, 0.4, 0.2, 1) toward (0.9, 0.1, 0.9, 0.7).
    EXPECT_NEAR(g->skyModifier->color.x, 0.55f, 1e-3f);
    EXPECT_NEAR(g->skyModifier->color.w, 0.85f, 1e-3f);
    const float before = g->angle;
    g->step(1.0f);
    EXPECT_NEAR(g->angle - before, 1.75f, 1e-3f);
    // The clouds and the dome turn by the same angle, opposite ways.
    const ePoint3 c = g->cloudsTransform->getLocalRot() * ePoint3(1.0f, 0.0f, 0.0f);
    const ePoint3 d = g->skyTransform->getLocalRot() * ePoint3(1.0f, 0.0f, 0.0f);
    EXPECT_GT(std::fabs(c.y), 0.1f);
    EXPECT_NEAR(c.y, -d.y, 1e-4f);
    EXPECT_NEAR(c.x, d.x, 1e-4f);

    // Fading out starts from full effect whatever the fade-in reached.
    send(g.get(), "disableEffect");
    EXPECT_EQ(g->time, 20.0f);
    g->step(10.0f);
    EXPECT_TRUE(g->active);
    EXPECT_NEAR(g->skyModifier->color.x, 0.9f, 1e-6f);
    g->step(10.0f);
    g->step(0.0f);
    EXPECT_FALSE(g->active);
    EXPECT_EQ(g->skyModifier->color.x, 1.0f);
}

TEST(SkyColor, ModifierWritesOpaqueVertexColoursOnce)
{
    eRef<eGeoSet> set = new eGeoSet();
    eRef<eColorArray> colours = new eColorArray(3);
    colours->items[0] = {10, 20, 30, 255};
    colours->items[1] = {10, 20, 30, 0};
    colours->items[2] = {10, 20, 30, 1};
    set->setColorArray(colours.get());
    eRef<eVertexColorModyfier> m = new eVertexColorModyfier();
    m->color = ePoint4(0.7f, 1.0f, 0.0f, 0.5f);
    m->evalState(set.get());
    eColorArray* out = set->getColorArray();
    EXPECT_EQ(out->items[0].r, 178);
    EXPECT_EQ(out->items[0].g, 255);
    EXPECT_EQ(out->items[0].b, 0);
    EXPECT_EQ(out->items[0].a, 127);
    EXPECT_EQ(out->items[1].r, 10); // alpha 0: untouched
    EXPECT_EQ(out->items[2].r, 178);
    // The same colour again writes nothing.
    out->items[0].r = 1;
    m->evalState(set.get());
    EXPECT_EQ(out->items[0].r, 1);
}

TEST(SkyColor, ASkyWithoutItsNodesStops)
{
    eRef<eSkyColorModyfier> g = new eSkyColorModyfier();
    EXPECT_FATAL(g->begin(skyActor(false, true).get(), nullptr), "Cannot find object +clouds !");
    EXPECT_FATAL(g->begin(skyActor(true, false).get(), nullptr), "Cannot find object +niebo !");
    EXPECT_FATAL(g->begin(skyActor(true, true, false).get(), nullptr), "Cannot find trimMesh under +niebo");
}
