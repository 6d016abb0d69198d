// The foal-care panel: hearts start only for a gentle stroke on the foal,
// fly into the big heart and lower the care need.
#include "engine/ui/UIScreenWorld.h"
#include "GroomingLayout.h"

#include "game/care/UIFoalCare.h"
#include "engine/ui/UIImage.h"

namespace
{

int theBonuses = 0;

int countBonus(eObject*, eMsg* msg)
{
    if (msg->name == "heartBonus")
        ++theBonuses;
    return -1;
}

std::string foalLayout()
{
    std::string effects = blendEffect("show_small_heart0", "$._nodes[0]._nodes[0]._nodes[0]");
    for (const char* e : {"show_heart", "loop_arrow", "show_arrow"})
        effects += blendEffect(e, "$._nodes[0]._nodes[1]");
    return layout(area("root", area("hearts", area("small_heart0", uiNode("eUIImage", "mark"))) +
                                   uiNode("eUIImage", "heart.fill")),
                  effects);
}

struct Foal : ScreenWorld
{
    eUIFoalCare* f = nullptr;
    Foal()
        : ScreenWorld("actor FoalCare {\n  gadget eUIFoalCare panel\n  prop panel.rootAssetFilename = \"ui/foal.exui\"\n}\n",
                      false)
    {
        EXPECT_TRUE(writeTestFile(discGetRoot() + std::string("/media/ui/foal.exui"), foalLayout()));
        if (!actor)
            return;
        EXPECT_EQ(FATAL_TEXT(begin()), "<no fatal error>");
        f = gadget<eUIFoalCare>();
        actor->addListener(nullptr, countBonus, nullptr, nullptr);
        theBonuses = 0;
        if (f)
            f->show(true);
    }
    int busy() const
    {
        int n = 0;
        for (int i = 0; i < f->hearts.count; ++i)
            n += !f->hearts[i].idle;
        return n;
    }
    // frames of a stroke moving `pace` ortho units a frame, on the foal or not.
    void stroke(int frames, float pace, bool onFoal)
    {
        for (int i = 0; i < frames; ++i)
        {
            x += pace;
            if (x > 500.0f)
                x -= 400.0f; // one jump back now and then
            f->step(1.0f, ePoint2(x / ORTHO_W, 0.5f), onFoal);
        }
    }
    float x = 100.0f;
};

} // namespace

TEST(FoalCare, OnlyAGentleStrokeOnTheFoalStartsHearts)
{
    struct Case
    {
        float pace;
        bool onFoal;
        bool hearts;
    };
    // Stroke speed = 5 x pace / (20 x 6): accepted between 0.1 and 0.8.
    const Case cases[] = {{0.0f, true, false}, {1.0f, true, false}, {5.0f, true, true},
                          {50.0f, true, false}, {5.0f, false, false}};
    for (const Case& k : cases)
    {
        Foal w;
        ASSERT_TRUE(w.f);
        ASSERT_EQ(w.f->hearts.count, 40);
        w.stroke(60, k.pace, k.onFoal);
        EXPECT_EQ(w.busy() > 0, k.hearts) << k.pace << " " << k.onFoal;
    }
}

TEST(FoalCare, TheSpawnClockRunsOnOffTheFoal)
{
    Foal w;
    ASSERT_TRUE(w.f);
    w.stroke(40, 5.0f, false);
    EXPECT_EQ(w.busy(), 0);
    EXPECT_GE(w.f->spawnClock, 40.0f);
    w.stroke(1, 5.0f, true); // due at once
    EXPECT_EQ(w.busy(), 1);
    EXPECT_EQ(w.f->pending, 5.0f);
}

TEST(FoalCare, PendingHeartsKeepTheNeedFromBeingOverspent)
{
    Foal w;
    ASSERT_TRUE(w.f);
    w.f->need = 10.0f;
    w.stroke(60, 5.0f, true); // two hearts start; they fly much longer
    EXPECT_EQ(w.busy(), 2);
    EXPECT_EQ(w.f->pending, 10.0f);
}

TEST(FoalCare, ArrivalsLowerTheNeedAndFreeTheirHearts)
{
    Foal w;
    ASSERT_TRUE(w.f);
    // Follow one heart from its start to its reuse.
    w.stroke(40, 5.0f, true);
    ASSERT_FALSE(w.f->hearts[0].idle);
    float arrivedAt = -1.0f;
    for (int frame = 0; frame < 400 && arrivedAt < 0.0f; ++frame)
    {
        w.stroke(1, 5.0f, true);
        if (w.f->hearts[0].arrived)
            arrivedAt = w.f->clock;
    }
    ASSERT_GE(arrivedAt, 0.0f);
    EXPECT_GE(theBonuses, 1);
    EXPECT_EQ(w.f->need, 100.0f - 5.0f * float(theBonuses));
    const float fill = 1.0f - (100.0f - w.f->need) / 100.0f;
    auto* image = static_cast<eUIImage*>(w.f->findNode(eString("heart.fill")));
    EXPECT_FLOAT_EQ(image->getCropMod().z, fill);
    // Reusable only more than 10 frames after arriving.
    while (w.f->clock < arrivedAt + 10.0f)
        w.stroke(1, 0.0f, false);
    EXPECT_FALSE(w.f->hearts[0].idle);
    w.stroke(1, 0.0f, false);
    EXPECT_TRUE(w.f->hearts[0].idle);
    // One bonus for each counting arrival, however long a heart stays.
    EXPECT_EQ(w.f->need, 100.0f - 5.0f * float(theBonuses));
}

TEST(FoalCare, AFortyFirstHeartReusesTheFirst)
{
    Foal w;
    ASSERT_TRUE(w.f);
    for (int i = 0; i < w.f->hearts.count; ++i)
    {
        w.f->hearts[i].idle = false;
        w.f->hearts[i].startTime = -1.0f;
    }
    w.stroke(40, 5.0f, true);
    EXPECT_GE(w.f->hearts[0].startTime, 0.0f);
    EXPECT_EQ(w.f->hearts[1].startTime, -1.0f);
}

#include "engine/app/Application.h"
#include "engine/collision/MeshFixture.h"
#include "game/physics/ExtraAlbox.h"
#include "engine/scene/Observer.h"

TEST(FoalCare, ThePointerIsOnTheFoalWhenItsRayMeetsTheFoal)
{
    Foal w;
    ASSERT_TRUE(w.f);
    eApplication app;
    eApplication* keptApp = eApplication::_Current;
    eApplication::_Current = &app;
    eObserver* cam = new eObserver(eString("cam"), ePoint3(0, -600, 50), 0.0f, 0.0f);
    cam->setPersp(40.0f);
    cam->setDirUpRight(ePoint3(0, 1, 0), ePoint3(0, 0, 1), ePoint3(1, 0, 0));
    cam->worldSRP.position = ePoint3(0, -600, 50);
    app.observer = cam;
    // The foal's flank facing the camera, inside its extra box's column.
    eRef<Actor> foal = new Actor();
    foal->setName(eString("foal"));
    w.scene->attachChild(foal.get(), -1);
    boxedMeshOf(w.scene, triangles({ePoint3(-50, 0, 0), ePoint3(50, 0, 0), ePoint3(0, 0, 100)}));
    eRef<eExtraAlbox> box = new eExtraAlbox();
    box->begin(foal.get(), nullptr);
    const ePoint2 keptCursor = eInputManager::pad[0].cur.cursor;
    // Without a box nothing is on the foal.
    eInputManager::pad[0].cur.cursor = ePoint2(0.5f, 0.5f);
    EXPECT_FALSE(w.f->pointerOnFoal());
    w.f->extraAlbox = box;
    EXPECT_TRUE(w.f->pointerOnFoal());
    eInputManager::pad[0].cur.cursor = ePoint2(0.0f, 0.5f);
    EXPECT_FALSE(w.f->pointerOnFoal());
    eInputManager::pad[0].cur.cursor = keptCursor;
    w.f->extraAlbox = nullptr;
    box->end(foal.get(), nullptr);
    eApplication::_Current = keptApp;
}
