// The texture reload pass over a level read back from its archive: bitmaps
// archived by name get the pictures of their files, shared by name.
#include "engine/render/ImageFixtures.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Box.h"
#include "engine/render/Material.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStorage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/XRef.h"
#include "support/TestSupport.h"
#include "engine/scene/Group.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/models/SkinManager.h"

namespace
{
// A bitmap with a picture and a file name: archived by its name only.
eTexture* namedTexture(const char* name)
{
    eBitmap* b = new eBitmap(8, 8, eBitmap::RGBA8);
    b->clear(9, 9, 9, 255);
    b->setName(eString(name));
    return new eTexture(b);
}

eBitmap* mapOf(eNode* level, const char* mesh, int i)
{
    eNode* n = findNodeByNameAndType(level, eString(mesh), &eTriMesh::_TypeInfo);
    return n ? static_cast<eTriMesh*>(n)->getMaterial()->getMapBitmap(i) : nullptr;
}
} // namespace

TEST_F(ImageDiscTest, ReloadPassGivesNamedBitmapsTheirFiles)
{
    theGlobalSettings.archivedBitmaps = false;
    const Picture wall = testPicture(4, 4), green = testPicture(2, 2);
    put("tex/wall.tga", tgaTrueColour(wall, 32, 8, 2));
    put("ui/gadgets/green.tga", tgaTrueColour(green, 32, 8, 2));

    // Two meshes name one file in two spellings; the first also has an
    // unnamed picture and a customisation layer.
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    eMaterial* a = new eMaterial;
    a->addMap(namedTexture("tex\\wall.tga"));
    eBitmap* own = new eBitmap(2, 2, eBitmap::RGBA8);
    own->clear(1, 2, 3, 4);
    a->addMap(new eTexture(own));
    a->addMap(namedTexture("horses\\_customization\\mane.tga"));
    eMaterial* b = new eMaterial(namedTexture("TEX/Wall.tga"));
    new eTriMesh(eString("a"), level, a, eBox3());
    new eTriMesh(eString("b"), level, b, eBox3());

    eRef<eGroup> loaded = loadRootAs<eGroup>(saveRoot(level.get(), 177), 139, 177, "level.ar");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(mapOf(loaded, "a", 0)->width, 0); // the name only

    eReloadTextures pass(false, true);
    loaded->traverse(pass);
    eBitmap* wallMap = mapOf(loaded, "a", 0);
    ASSERT_EQ(wallMap->width, 4);
    EXPECT_EQ(wallMap->getPixel(1, 2, false, false), wall.at(1, 2));
    EXPECT_EQ(mapOf(loaded, "b", 0), wallMap);
    EXPECT_EQ(mapOf(loaded, "a", 1)->getPixel(1, 1, false, false), (eColor4ub{1, 2, 3, 4}));
    EXPECT_EQ(mapOf(loaded, "a", 2)->getPixel(1, 0, false, false), green.at(1, 0));
    EXPECT_EQ(pass.uniqueBitmaps.count, 2);

    // A bitmap with a picture keeps it, whatever its name; an unnamed empty
    // one stays as it is.
    eBitmap* sized = a->getMapBitmap(0);
    eRef<eBitmap> empty = new eBitmap();
    eRef<eMaterial> m = new eMaterial(sized);
    m->addMap(new eTexture(empty));
    pass.processMaterial(m);
    EXPECT_EQ(m->getMapBitmap(0), sized);
    EXPECT_EQ(m->getMapBitmap(1), empty.get());
}

// Shared sub-scenes hang below the manager's targets, not below the level.
TEST_F(ImageDiscTest, ReloadPassReachesSharedSubScenes)
{
    theGlobalSettings.archivedBitmaps = false;
    const Picture wall = testPicture(4, 4);
    put("tex/wall.tga", tgaTrueColour(wall, 32, 8, 2));
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    eRef<eXRefManager> manager = new eXRefManager;
    level->attachChild1(manager.get());
    eRef<eXRefTarget> target = new eXRefTarget;
    target->root = new eScene;
    eBitmap* byName = new eBitmap();
    byName->setName(eString("tex\\wall.tga"));
    eMaterial* m = new eMaterial(byName);
    new eTriMesh(eString("shared"), target->root.get(), m, eBox3());
    manager->targets.add(target);

    reloadTextures_process(level.get());
    ASSERT_EQ(m->getMapBitmap(0)->width, 4);
    EXPECT_EQ(m->getMapBitmap(0)->getPixel(3, 3, false, false), wall.at(3, 3));
}

TEST_F(ImageDiscTest, TextureStorageLoadsItsNamedFileOnce)
{
    theGlobalSettings.archivedBitmaps = false;
    put("ui/icon.tga", tgaTrueColour(testPicture(16, 8), 32, 8, 2));

    eRef<eTextureStorage> unnamed = new eTextureStorage;
    EXPECT_EQ(unnamed->textureName, eString("undefined"));
    EXPECT_EQ(FATAL_TEXT(unnamed->begin(nullptr, nullptr)).rfind("Please define name of texture !\n", 0), 0u);

    eRef<eTextureStorage> a = new eTextureStorage, b = new eTextureStorage;
    EXPECT_EQ(a->getBitmap(), nullptr);
    a->textureName = "ui\\icon.tga";
    b->textureName = "UI\\Icon.tga";
    a->begin(nullptr, nullptr);
    b->begin(nullptr, nullptr);
    ASSERT_NE(a->getBitmap(), nullptr);
    EXPECT_EQ(a->getBitmap(), b->getBitmap()); // one bitmap, two materials
    EXPECT_NE(a->getMaterial(), b->getMaterial());
    EXPECT_EQ(a->getBitmap()->width, 16); // the file's picture (uploaded, so tiled now)
    EXPECT_EQ(a->getBitmap()->height, 8);
    EXPECT_EQ(a->getMaterial()->getTranspMode(), eMaterial::TM_BLEND);
    EXPECT_TRUE(a->getMaterial()->flags & eMaterial::TWO_SIDED);
    a->end(nullptr, nullptr);
    EXPECT_NE(a->getBitmap(), nullptr); // kept until the gadget goes
}

// A script actor's skin manager keeps the materials of its other skins off
// the tree: the reload pass reaches them through the actor's states and
// gadgets, and scene compilation uploads them like the tree's own.
TEST_F(ImageDiscTest, ReloadAndCompilationReachTheSkinsOfScriptActors)
{
    theGlobalSettings.archivedBitmaps = false;
    put("characters/rider/skin1/body.tga", tgaTrueColour(testPicture(8, 8), 32, 8, 2));
    put("characters/rider/skin2/body.tga", tgaTrueColour(testPicture(16, 8), 32, 8, 2));

    eRef<Script> script = new Script();
    script->name = "Rider";
    script->gadgets.add(GadgetDesc(eString("skins"), &eSkinManager::_TypeInfo, 0));
    script->gadgetCount = 1;
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    Actor* rider = new Actor();
    level->attachChild(rider, -1);
    rider->setScript(script);
    ASSERT_TRUE(rider->gadgets[0] && rider->gadgets[0]->instanceOf(&eSkinManager::_TypeInfo));
    eSkinManager* skins = static_cast<eSkinManager*>(rider->gadgets[0].get());
    skins->numSkins = 2;

    eBitmap* named = new eBitmap();
    named->setName(eString("characters\\rider\\skin1\\body.tga"));
    eRef<eMaterial> own = new eMaterial(named);
    eTriMesh* body = new eTriMesh(eString("body"), rider, own, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    skins->begin(rider, script);
    ASSERT_EQ(skins->meshInfos.count, 1);
    eMaterial* second = skins->meshInfos[0].materials[1];
    ASSERT_TRUE(second);
    ASSERT_EQ(second->getMapBitmap(0)->width, 0); // the name only

    reloadTextures_process(level.get());
    EXPECT_EQ(own->getMapBitmap(0)->width, 8);
    eBitmap* other = second->getMapBitmap(0);
    EXPECT_EQ(other->width, 16);
    EXPECT_EQ(body->getMaterial(), own.get()); // the mesh keeps its skin

    compileScene(level.get());
    EXPECT_TRUE(own->getMapBitmap(0)->isUploaded());
    EXPECT_TRUE(other->isUploaded());
}
