/*
 * Runs eSkinManager on small hand-built actors whose meshes carry named bitmaps. The first test
 * collects the meshes with begin, then switches skins by direct call and by message; the second
 * covers the naming rules and the cases in which begin fails or finds nothing. The bitmap name
 * read back from a mesh's current material is what shows which skin is active. numSkins has to be
 * set before begin, which judges it.
 */
#include "support/TestSupport.h"

#include "engine/core/Msg.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/models/SkinManager.h"

namespace
{
// The result has no owner yet, so the caller has to put it in an eRef or hand it on.
eMaterial* textured(const char* bitmapName)
{
    eRef<eBitmap> b = new eBitmap();
    b->setName(bitmapName);
    return new eMaterial(b.get());
}

// The returned pointer stays valid only because the actor holds the mesh as a child once the local
// reference is gone.
eTriMesh* mesh(Actor* a, eMaterial* m)
{
    eRef<eTriMesh> t = new eTriMesh();
    t->setMaterial(m);
    a->attachChild(t.get(), -1);
    return t.get();
}

eString mapName(eTriMesh* m)
{
    return m->getMaterial()->getMapBitmap(0)->getName();
}
} // namespace

TEST(SkinManager, SkinFoldersSharedMaterialsAndSwitching)
{
    eRef<Actor> a = new Actor();
    eRef<eMaterial> body = textured("characters\\rider\\skin1\\body.tga");
    eRef<eMaterial> plain = textured("characters\\rider\\saddle.tga");
    eTriMesh* m1 = mesh(a.get(), body.get());
    eTriMesh* m2 = mesh(a.get(), body.get());
    eTriMesh* m3 = mesh(a.get(), plain.get());

    eRef<eSkinManager> g = new eSkinManager();
    g->numSkins = 3;
    g->begin(a.get(), nullptr);
    ASSERT_EQ(g->meshInfos.count, 2); // the saddle has no skin texture
    // Two meshes sharing one material each get their own copies.
    EXPECT_NE(g->meshInfos[1].materials[2].get(), g->meshInfos[0].materials[2].get());
    // Three skins use slots 0 to 2, so slot 3 stays null.
    EXPECT_EQ(g->meshInfos[0].materials[3].get(), nullptr);
    EXPECT_EQ(m1->getMaterial(), body.get()); // kept until the first change

    // Skin indices count from 0 but the folders from 1: index 1 gives skin2.
    const char* const names[] = {"characters\\rider\\skin1\\body.tga", "characters\\rider\\skin2\\body.tga",
                                 "characters\\rider\\skin3\\body.tga"};
    for (int skin = 0; skin < 3; ++skin)
    {
        g->changeMaterials(skin);
        EXPECT_EQ(mapName(m1), names[skin]);
        EXPECT_EQ(mapName(m2), names[skin]);
        EXPECT_EQ(m3->getMaterial(), plain.get());
    }
    // The source material keeps its own texture.
    EXPECT_EQ(body->getMapBitmap(0)->getName(), names[0]);

    // "setModel" switches; a skin outside the count changes nothing.
    eIntMsg set("setModel", 1);
    EXPECT_EQ(eSkinManager::handler(g.get(), &set), -1);
    EXPECT_EQ(mapName(m1), names[1]);
    eIntMsg far("setModel", 12);
    eSkinManager::handler(g.get(), &far);
    EXPECT_EQ(mapName(m1), names[1]);
    // A script sends the number boxed as a float.
    eRef<eFloat> two = new eFloat(2.0f);
    eRefMsg fromScript("setModel", two.get());
    EXPECT_EQ(eSkinManager::handler(g.get(), &fromScript), -1);
    EXPECT_EQ(mapName(m1), names[2]);
}

TEST(SkinManager, NamingRulesAndLimits)
{
    eRef<eSkinManager> g = new eSkinManager();
    EXPECT_EQ(g->convertName("a\\skin\\b.tga", 0), "a\\skin1\\b.tga");
    // The folder is matched whatever its case, and the whole old number goes: SKIN12 with index 3
    // becomes skin4, not skin42.
    EXPECT_EQ(g->convertName("a\\SKIN12\\b.tga", 3), "a\\skin4\\b.tga");
    g->textureName = "shirt.tga";
    // With a texture name set, the number goes before the extension instead of into the folder.
    EXPECT_EQ(g->convertName("a\\shirt.tga", 1), "a\\shirt2.tga");
    eRef<eTexture> shirt = new eTexture(new eBitmap()), vest = new eTexture(new eBitmap());
    shirt->getBitmap()->setName("a\\SHIRT.tga");
    vest->getBitmap()->setName("a\\vest.tga");
    EXPECT_TRUE(g->isTextureReplacable(shirt.get()));
    EXPECT_FALSE(g->isTextureReplacable(vest.get()));
    EXPECT_NE(FATAL_TEXT(g->convertName("a\\shirt", 0)).find("<a\\shirt> is invalid bitmap name."), std::string::npos);

    eRef<Actor> a = new Actor();
    mesh(a.get(), textured("plain.tga"));
    g->textureName = "";
    g->numSkins = 9;
    // This mesh has no skin texture either, so the message also shows that the count is checked
    // first.
    EXPECT_NE(FATAL_TEXT(g->begin(a.get(), nullptr)).find("Too many skins - 9 (max 8)."), std::string::npos);
    eRef<eSkinManager> none = new eSkinManager();
    testing::internal::CaptureStderr();
    EXPECT_NE(FATAL_TEXT(none->begin(a.get(), nullptr)).find("skin texture not found. see 'actor dump' in log for details."),
              std::string::npos);
    testing::internal::GetCapturedStderr();
    eRef<eSkinManager> one = new eSkinManager();
    one->numSkins = 1;
    // The mesh that was fatal just above is accepted here, because a single skin leaves nothing to
    // switch.
    one->begin(a.get(), nullptr); // nothing collected, no error
    EXPECT_EQ(one->meshInfos.count, 0);
}
