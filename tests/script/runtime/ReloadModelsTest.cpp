// The texture reload pass over the cached models: a model mesh's material
// that names its bitmap only gets the file's picture.
#include "app/GlobalSettings.h"
#include "core/FS.h"
#include "core/Platform.h"
#include "platform/disc/disc.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/ReloadTextures.h"
#include "scene/Scene.h"
#include "script/runtime/Model.h"
#include "script/runtime/ModelSet.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"

TEST(ReloadModels, CachedModelsGetTheirNamedBitmaps)
{
    const std::string root = makeTempDir("reloadmodels");
    makeFolders(root + "/media/tex");
    // Eight by four pixels; the checks at the end rely on this size.
    const Picture coat = testPicture(8, 4);
    const Bytes tga = tgaTrueColour(coat, 32, 8, 2);
    ASSERT_TRUE(writeTestFile(root + "/media/tex/coat.tga", tga.data(), tga.size()));
    discSetRoot(root.c_str());
    initLoadingSema();
    eFS::shutdown();
    // The flag and the current scene are global, so both are put back for the tests that follow.
    const bool archived = theGlobalSettings.archivedBitmaps;
    theGlobalSettings.archivedBitmaps = false;

    // This bitmap has a name and no pixels. The name uses a backslash and leaves out the media
    // folder, yet must lead to the file written above.
    eBitmap* byName = new eBitmap();
    byName->setName(eString("tex\\coat.tga"));
    eRef<eMaterial> material = new eMaterial(byName);
    eRef<eModelSet> set = new eModelSet();
    eRef<eModel> model = new eModel();
    model->meshes.add(eModelMesh{});
    model->meshes[0].material = material;
    set->models.add(model);
    // The pass finds models through this manager, so the set has to be in it before the call.
    theModelMgr.sets.add(set);

    eScene* scene = eScene::currentScene;
    eScene::currentScene = nullptr; // the model pass runs without a scene too
    reloadTextures_process(false, false);
    eScene::currentScene = scene;

    ASSERT_EQ(material->getMapBitmap(0)->width, 8);
    // Row 3 is the last of four, so a picture loaded upside down would be read from the wrong row.
    EXPECT_EQ(material->getMapBitmap(0)->getPixel(5, 3, false, false), coat.at(5, 3));
    // Empties the global manager again, so no later test meets this model.
    theModelMgr.purge();
    theGlobalSettings.archivedBitmaps = archived;
    eFS::shutdown();
}
