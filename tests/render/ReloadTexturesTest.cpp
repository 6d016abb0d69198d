// The texture reload pass over a level read back from its archive: bitmaps
// archived by name get the pictures of their files, shared by name.
#include "ImageFixtures.h"

#include "app/GlobalSettings.h"
#include "core/Box.h"
#include "render/Material.h"
#include "render/ReloadTextures.h"
#include "render/Texture.h"
#include "scene/Group.h"
#include "scene/Traverse.h"
#include "scene/TriMesh.h"
#include "support/ArchiveSupport.h"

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
