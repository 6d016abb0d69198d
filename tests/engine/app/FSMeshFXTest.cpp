// The full-screen mesh effect gadget over scenes written to a disc folder:
// what begin makes of the scene, the platform hook, and the scene files it
// refuses.
#include "engine/app/FSMeshFX.h"
#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Box.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{

struct FSMeshFXTest : ::testing::Test
{
    RestoreDiscRoot restoreRoot;
    std::string root;
    eScene* before = nullptr;
    bool wiiSim = false;

    void SetUp() override
    {
        before = eScene::current();
        wiiSim = theGlobalSettings.wiiSim;
        theGlobalSettings.wiiSim = true;
        root = makeTempDir("fsmeshfx");
        discSetRoot(root.c_str());
        eFS::shutdown();
    }
    void TearDown() override
    {
        gleSetCurrentFSMeshFX(nullptr);
        theGlobalSettings.wiiSim = wiiSim;
        eScene::currentScene = before;
        eFS::shutdown();
    }
    // The effect's scene file for the gadget name `name`, holding `content`
    // (a scene, or any other root object).
    void put(const char* name, eObject* content)
    {
        const std::vector<unsigned char> bytes = saveRoot(content, 177);
        std::string path = root + "/media/" + name + "/_build/_output_wii.ar";
        for (char& ch : path)
            ch = ch == '\\' ? '/' : ch;
        ASSERT_TRUE(writeTestFile(path, bytes.data(), bytes.size()));
    }
    static eTexture* texture(int size, unsigned char grey)
    {
        eBitmap* b = new eBitmap(size, size, eBitmap::RGBA8);
        b->clear(grey, grey, grey, 255);
        return new eTexture(b);
    }
};

// Names the script interface answers with on "enum".
struct Names : eEnumMsg
{
    std::vector<std::string> seen;
    void enumMsg(const char* n, const eTypeInfo*) override { seen.push_back(std::string("msg ") + n); }
    void enumAutoBProp3(const char* n, int, bool def) override
    {
        seen.push_back(std::string("bool ") + n + (def ? " true" : " false"));
    }
    void enumAutoSProp3(const char* n, int, const char* def) override
    {
        seen.push_back(std::string("string ") + n + " '" + def + "'");
    }
};

} // namespace

TEST_F(FSMeshFXTest, BeginLoadsTheSceneUnderAnOverlay)
{
    // A scene with a group holding a mesh whose material has two textures.
    {
        eRef<eScene> s = new eScene();
        eGroup* g = new eGroup(eString("frame"), nullptr);
        s->attachChild(g, -1);
        eMaterial* m = new eMaterial;
        m->addMap(texture(16, 200));
        m->addMap(texture(4, 90));
        new eTriMesh(eString("quad"), g, m, eBox3());
        put("fx\\flash", s.get());
        eScene::currentScene = before;
    }
    eRef<eFSMeshFX> fx = new eFSMeshFX();
    EXPECT_EQ(fx->name, eString(""));
    EXPECT_FALSE(fx->isClearAllowed);
    fx->name = "fx\\flash";
    fx->begin(nullptr, nullptr);

    eScene* scene = fx->getScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(eScene::current(), before);
    EXPECT_EQ(scene->getName(), eString("eFSMeshFX: .fx\\flash"));
    // The scene's content moved under one overlay group at its end.
    ASSERT_EQ(scene->numChildren(), 1);
    eGroup* overlay = static_cast<eGroup*>(scene->getIthChild(0));
    ASSERT_EQ(overlay->numChildren(), 1);
    EXPECT_EQ(overlay->getIthChild(0)->getName(), eString("frame"));

    // Only the first texture became the cleared 8 x 8 placeholder.
    eMaterial* m = fx->getMaterial();
    ASSERT_TRUE(m);
    eBitmap* first = m->getMapBitmap(0);
    EXPECT_EQ(first->width, 8);
    EXPECT_EQ(first->height, 8);
    EXPECT_EQ(first->format, eBitmap::RGBX8);
    EXPECT_EQ(first->mipLevelCount, 0);
    // Cleared texels; the upload sets the unused fourth byte of each.
    int zeros = 0, full = 0;
    for (int i = 0; i < 256; ++i)
    {
        zeros += first->getImage()[i] == 0;
        full += first->getImage()[i] == 255;
    }
    EXPECT_EQ(zeros, 192);
    EXPECT_EQ(full, 64);
    eBitmap* second = m->getMapBitmap(1);
    EXPECT_EQ(second->width, 4);
    EXPECT_EQ(second->height, 4);
    EXPECT_EQ(second->format, eBitmap::RGBA8);
    EXPECT_TRUE(m->flags & eMaterial::TWO_SIDED);
}

// "showEffect" then "hideEffect" hand the gadget, then null, to the platform;
// end, restart and the gadget's destruction take it back as well.
TEST_F(FSMeshFXTest, ShowAndHideReachThePlatform)
{
    eRef<eFSMeshFX> fx = new eFSMeshFX();
    Names names;
    fx->vhandler(&names);
    EXPECT_EQ(names.seen, (std::vector<std::string>{"string name ''", "bool isClearAllowed false", "msg showEffect",
                                                    "msg hideEffect"}));

    eMsg show("showEffect"), hide("hideEffect");
    EXPECT_EQ(fx->vhandler(&show), 1);
    EXPECT_EQ(gleGetCurrentFSMeshFX(), fx.get());
    EXPECT_EQ(fx->vhandler(&hide), 1);
    EXPECT_EQ(gleGetCurrentFSMeshFX(), nullptr);

    fx->showEffect();
    fx->restart();
    EXPECT_EQ(gleGetCurrentFSMeshFX(), nullptr);
    fx->showEffect();
    fx->end(nullptr, nullptr);
    EXPECT_EQ(gleGetCurrentFSMeshFX(), nullptr);
    fx->showEffect();
    fx = nullptr;
    EXPECT_EQ(gleGetCurrentFSMeshFX(), nullptr);
}

TEST_F(FSMeshFXTest, ScenesItCannotUseAreFatal)
{
    struct Case
    {
        const char* name;
        int kind; // 0 no mesh, 1 mesh without material, 2 material without textures, 3 not a scene
        const char* text;
    } cases[] = {
        {"fx\\empty", 0, "no eTriMesh found.\n"},
        {"fx\\bare", 1, "eTriMesh found, but has no material.\n"},
        {"fx\\plain", 2, "no textures in material.\n"},
        {"fx\\group", 3, "fx\\group\\_build\\_output_wii.ar: not a scene.\n"},
    };
    for (const Case& c : cases)
    {
        if (c.kind == 3)
        {
            eRef<eGroup> g = new eGroup(eString("notAScene"), nullptr);
            put(c.name, g.get());
        }
        else
        {
            eRef<eScene> s = new eScene();
            if (c.kind == 1)
                new eTriMesh(eString("mesh"), s.get(), nullptr, eBox3());
            if (c.kind == 2)
                new eTriMesh(eString("mesh"), s.get(), new eMaterial, eBox3());
            put(c.name, s.get());
            eScene::currentScene = before;
        }
        eRef<eFSMeshFX> fx = new eFSMeshFX();
        fx->name = c.name;
        const std::string text = FATAL_TEXT(fx->begin(nullptr, nullptr));
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.name << ": " << text;
        EXPECT_EQ(eScene::current(), before) << c.name;
    }
}
