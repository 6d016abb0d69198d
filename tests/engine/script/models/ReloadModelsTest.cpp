// The texture reload pass over the cached models (a model mesh's material
// that names its bitmap only gets the file's picture) and past actors.
#include "engine/app/GlobalSettings.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/ReloadTextures.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Group.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelSet.h"
#include "support/DiscRoot.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"

namespace
{
// Each test gets a temporary disc root holding one loose 8 by 4 picture, media/tex/coat.tga.
struct ReloadDisc : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    Picture coat = testPicture(8, 4);
    // Read while the fixture is constructed, before SetUp clears the flag, so TearDown can put the
    // earlier value back.
    bool archived = theGlobalSettings.archivedBitmaps;
    void SetUp() override
    {
        const std::string root = makeTempDir("reloadmodels");
        makeFolders(root + "/media/tex");
        const Bytes tga = tgaTrueColour(coat, 32, 8, 2);
        ASSERT_TRUE(writeTestFile(root + "/media/tex/coat.tga", tga.data(), tga.size()));
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        theGlobalSettings.archivedBitmaps = false;
    }
    void TearDown() override
    {
        // Runs even when an assertion in SetUp or the test body fails, so the global flag doesn't
        // leak into later tests.
        theGlobalSettings.archivedBitmaps = archived;
        eFS::shutdown();
    }
};

// The bitmap has a name but no pixels: its width stays 0 until a reload finds the file, which the
// tests use as the "not loaded" sign.
eMaterial* namedMaterial()
{
    eBitmap* byName = new eBitmap();
    byName->setName(eString("tex\\coat.tga"));
    return new eMaterial(byName);
}
} // namespace

TEST_F(ReloadDisc, CachedModelsGetTheirNamedBitmaps)
{

    eRef<eMaterial> material = namedMaterial();
    eRef<eModelSet> set = new eModelSet();
    eRef<eModel> model = new eModel();
    model->meshes.add(eModelMesh{});
    model->meshes[0].material = material;
    set->models.add(model);
    theModelMgr.sets.add(set);

    eScene* scene = eScene::currentScene;
    eScene::currentScene = nullptr; // the model pass runs without a scene too
    reloadTextures_process(false, false);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // global null.
    eScene::currentScene = scene;

    ASSERT_EQ(material->getMapBitmap(0)->width, 8);
    // Column 5, row 3 is off centre: a vertical flip would read (5, 0) and a mirror (2, 3).
    EXPECT_EQ(material->getMapBitmap(0)->getPixel(5, 3, false, false), coat.at(5, 3));
    theModelMgr.purge();
}

TEST_F(ReloadDisc, SkippingActorsLeavesTheirMeshesAlone)
{
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    eRef<Actor> actor = new Actor();
    level->attachChild1(actor.get());
    eMaterial* inActor = namedMaterial();
    eMaterial* inLevel = namedMaterial();
    new eTriMesh(eString("rider"), actor.get(), inActor, eBox3());
    new eTriMesh(eString("fence"), level.get(), inLevel, eBox3());

    eReloadTextures skipping(true, false);
    level->traverse(skipping);
    EXPECT_EQ(inActor->getMapBitmap(0)->width, 0);
    EXPECT_EQ(inLevel->getMapBitmap(0)->width, 8);

    reloadTextures_process(level.get()); // the subtree form visits actors
    EXPECT_EQ(inActor->getMapBitmap(0)->width, 8);
    // Two separate bitmaps went in and one shared object comes out, so bitmap pointers taken
    // before a reload may no longer be the material's.
    EXPECT_EQ(inActor->getMapBitmap(0), inLevel->getMapBitmap(0));
}
