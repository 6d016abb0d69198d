// Cinema mode on compiled scripts: the curtains built in the scene's 2-D
// overlay, the count of active gadgets and "isAnyActive", the easing of the
// bands in and out on the scene's clock, the hint variant, the user
// interface's messages, a restart, and a scene without an overlay.
#include "engine/script/support/CompileSupport.h"

#include "engine/core/Msg.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "game/sound/CinemaMode.h"
#include "engine/ui/Ortho2D.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The node the curtains hide: it records the messages it is sent.
class UserInterface : public eNode
{
public:
    std::vector<std::string> heard;
    int vhandler(eMsg* msg) override
    {
        heard.push_back(msg->name.c_str());
        return 1;
    }
};

struct CinemaMode : ::testing::Test
{
    std::unique_ptr<ScriptActorWorld> world;
    eRef<eOrtho2D> overlay;
    eRef<UserInterface> ui;

    // Two cinema-mode gadgets on one actor; the scene gets an overlay and a
    // user-interface node unless told otherwise.
    void start(bool withOverlay, const std::string& props = "")
    {
        world.reset(new ScriptActorWorld());
        if (withOverlay)
        {
            overlay = new eOrtho2D();
            world->scene->attachChild(overlay.get(), -1);
        }
        ui = new UserInterface();
        ui->setName(eString("UserInterfaceGadget"));
        world->scene->attachChild(ui.get(), -1);
        ASSERT_TRUE(world->compileActor("actor Director {\n"
                                        "  gadget eCinemaMode first\n"
                                        "  gadget eCinemaMode second\n" +
                                        props + "}\n"));
        world->begin();
    }
    void TearDown() override
    {
        world.reset();
        EXPECT_EQ(eCinemaMode::_ActiveCount, 0);
    }
    eCinemaMode* gadget(int i) const
    {
        int seen = 0;
        for (int k = 0; k < world->actor->gadgets.length(); ++k)
            if (Gadget* g = world->actor->gadgets[k].get(); g && g->instanceOf(&eCinemaMode::_TypeInfo))
                if (seen++ == i)
                    return static_cast<eCinemaMode*>(g);
        return nullptr;
    }
    static void send(eCinemaMode* g, const char* name)
    {
        eMsg m{eString(name)};
        g->vhandler(&m);
    }
    static bool anyActive(eCinemaMode* g) { return g->getStatus(eString("isAnyActive"), nullptr) != 0; }
    // One animation frame of the scene, then the application's post-update
    // call of each gadget.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            world->step(1, 1.0f);
            gadget(0)->postUpdate();
            gadget(1)->postUpdate();
        }
    }
    // The visible edges: the top band's lower edge and the bottom band's
    // upper edge, in overlay units.
    static float topEdge(eCinemaMode* g) { return g->getTopCurtain()->getLocalPos().y + 64.0f; }
    static float bottomEdge(eCinemaMode* g) { return g->getBottomCurtain()->getLocalPos().y - 64.0f; }
};
} // namespace

// Each gadget puts its two curtains first in the overlay: translucent
// black veils in the second draw pass, switched off until a message.
TEST_F(CinemaMode, CurtainsAreBuiltAsVeilsInTheOverlay)
{
    start(true);
    ASSERT_EQ(overlay->numChildren(), 4);
    eCinemaMode* g = gadget(1);
    EXPECT_EQ(overlay->getIthChild(0), g->getBottomCurtain());
    EXPECT_EQ(overlay->getIthChild(1), g->getTopCurtain());
    for (eTransform* t : {g->getTopCurtain(), g->getBottomCurtain()})
    {
        EXPECT_FALSE(t->isEnabled());
        EXPECT_EQ(t->flags & eNode::ENABLED_ON_RESTART, 0u);
        EXPECT_EQ(t->getLocalScl(), -1.0f);
        ASSERT_EQ(t->numChildren(), 1);
        eNode* n = t->getIthChild(0);
        EXPECT_EQ(std::string(n->getName().c_str()), "cinema courtin");
        EXPECT_EQ(n->flags & eNode::DRAW_PASSES, unsigned(eNode::D2));
        ASSERT_TRUE(n->instanceOf(&eTriMesh::_TypeInfo));
        eTriMesh* mesh = static_cast<eTriMesh*>(n);
        ASSERT_TRUE(mesh->getMaterial());
        EXPECT_EQ(mesh->getMaterial()->getTranspMode(), eMaterial::TM_BLEND);
        eColorArray* colors = mesh->getGeoSet()->getColorArray();
        ASSERT_TRUE(colors && colors->count > 0);
        for (int i = 0; i < colors->count; ++i)
        {
            const eRGBAColor c = (*colors)[i];
            EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0x99);
        }
    }
    EXPECT_FALSE(anyActive(g));
}

// Each gadget counts once however often it is enabled; the user interface is
// hidden and disabled, then enabled again; "isAnyActive" holds while any is
// counted, and on a gadget whose bands still slide out.
TEST_F(CinemaMode, ActiveGadgetsAreCountedOnce)
{
    start(true);
    eCinemaMode* a = gadget(0);
    eCinemaMode* b = gadget(1);
    send(a, "enableCinemaMode");
    send(a, "enableCinemaMode");
    send(b, "enableHint");
    EXPECT_EQ(eCinemaMode::_ActiveCount, 2);
    EXPECT_EQ(ui->heard, (std::vector<std::string>{"uihideUI", "disableUI", "uihideUI", "disableUI"}));

    frames(30);
    send(a, "disableCinemaMode");
    EXPECT_EQ(eCinemaMode::_ActiveCount, 1);
    EXPECT_TRUE(anyActive(a));
    EXPECT_TRUE(anyActive(b));
    EXPECT_EQ(ui->heard.back(), "enableUI");

    // b's top band, never in, goes off with its first frame out.
    send(b, "disableCinemaMode");
    send(b, "disableCinemaMode");
    EXPECT_EQ(eCinemaMode::_ActiveCount, 0);
    EXPECT_EQ(ui->heard.size(), 7u);
    // Counted by nobody, but still sliding out.
    frames(29);
    EXPECT_TRUE(anyActive(a));
    frames(1);
    EXPECT_FALSE(a->getTopCurtain()->isEnabled());
    EXPECT_FALSE(anyActive(a));
    EXPECT_FALSE(anyActive(b));
}

// With inSpeed 3 a band moves by the sine of 3 degrees of its height in the
// first frame and stands fully in after 30; out again at outSpeed 6 in 15.
TEST_F(CinemaMode, BandsEaseInAlongAQuarterSine)
{
    start(true, "  prop second.outSpeed = 6.0\n  prop second.curtainDownHeight = 80.0\n");
    eCinemaMode* g = gadget(1);
    send(g, "enableCinemaMode");
    frames(1);
    const float s3 = std::sin(3.0f * 3.14159265358979f / 180.0f);
    EXPECT_NEAR(topEdge(g), 60.0f * s3, 1e-4f);
    EXPECT_NEAR(bottomEdge(g), ORTHO_H - 80.0f * s3, 1e-3f);
    frames(29);
    EXPECT_NEAR(topEdge(g), 60.0f, 1e-4f);
    EXPECT_NEAR(bottomEdge(g), ORTHO_H - 80.0f, 1e-3f);
    EXPECT_EQ(g->getTopAngle(), 90.0f);
    frames(5); // fully in, it stays
    EXPECT_NEAR(topEdge(g), 60.0f, 1e-4f);

    send(g, "disableCinemaMode");
    frames(14);
    EXPECT_TRUE(g->getTopCurtain()->isEnabled());
    frames(1);
    EXPECT_FALSE(g->getTopCurtain()->isEnabled());
    EXPECT_FALSE(g->getBottomCurtain()->isEnabled());
    EXPECT_NEAR(topEdge(g), 0.0f, 1e-4f);
}

// The hint after full cinema mode: the top band goes out and switches
// itself off, the bottom one stays, the count does not change; a restart
// then takes every band away at once and gives the count back.
TEST_F(CinemaMode, HintKeepsTheBottomBandAndRestartClearsAtOnce)
{
    start(true);
    eCinemaMode* g = gadget(0);
    send(g, "enableCinemaMode");
    frames(30);
    send(g, "enableHint");
    EXPECT_EQ(eCinemaMode::_ActiveCount, 1);
    frames(30);
    EXPECT_FALSE(g->getTopCurtain()->isEnabled());
    EXPECT_TRUE(g->getBottomCurtain()->isEnabled());
    EXPECT_NEAR(bottomEdge(g), ORTHO_H - 60.0f, 1e-3f);
    EXPECT_EQ(ui->heard.size(), 2u);

    g->restart();
    EXPECT_EQ(eCinemaMode::_ActiveCount, 0);
    EXPECT_FALSE(g->getBottomCurtain()->isEnabled());
    EXPECT_EQ(g->getBottomAngle(), 0.0f);
    EXPECT_FALSE(anyActive(g));
    frames(5);
    EXPECT_FALSE(g->getBottomCurtain()->isEnabled());

    // Sent out while never in: off on the next frame, not left on for good.
    eCinemaMode* idle = gadget(1);
    send(idle, "disableCinemaMode");
    EXPECT_TRUE(anyActive(idle));
    frames(1);
    EXPECT_FALSE(idle->getTopCurtain()->isEnabled());
    EXPECT_FALSE(anyActive(idle));
}

// Without an overlay nothing is built, yet the script's messages keep
// working: the count and the user interface behave as with curtains.
TEST_F(CinemaMode, WithoutAnOverlayOnlyTheCountWorks)
{
    start(false);
    eCinemaMode* g = gadget(0);
    EXPECT_EQ(g->getTopCurtain(), nullptr);
    send(g, "enableCinemaMode");
    frames(3);
    EXPECT_TRUE(anyActive(g));
    EXPECT_EQ(ui->heard, (std::vector<std::string>{"uihideUI", "disableUI"}));
    send(g, "disableCinemaMode");
    EXPECT_FALSE(anyActive(g));
}
