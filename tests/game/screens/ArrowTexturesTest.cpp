// The "-savetex" export reaches a bitmap that only a gadget's node holds:
// the direction arrow's model hangs outside the scene, and the walk goes
// through the states of the script actor to the arrow's own traversal.
#include "game/screens/UIDirectionArrow.h"
#include "game/shell/AR.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/ImageLoad.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/support/CompileSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(ArrowTextures, ABitmapHeldOnlyByAGadgetsNodeIsExported)
{
    ScriptActorWorld w;
    ASSERT_TRUE(w.compileActor("actor Quest {\n  gadget eUIDirectionArrow arrow\n  default state Idle {\n  }\n}\n"));
    eUIDirectionArrow* arrow = w.gadget<eUIDirectionArrow>();
    ASSERT_TRUE(arrow);
    eRef<eBitmap> picture(new eBitmap(2, 2, eBitmap::RGBA8));
    picture->setName("ui\\arrow.tga");
    picture->setPixel(0, 1, eColor4ub{200, 100, 50, 255});
    arrow->model = new eTriMesh("arrow", nullptr, new eMaterial(picture.get()), eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    ASSERT_EQ(arrow->model->getParent(), nullptr);

    const std::string folder = makeTempDir("arrowtex") + "/textures";
    EXPECT_EQ(eAR::saveTextures(w.scene.get(), folder.c_str()), 1);
    std::ifstream in(folder + "/ui_arrow_tga_H001.tga", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eRef<eBitmap> back(tgaParse("arrow", bytes.data(), unsigned(bytes.size())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel(0, 1, false, false), (eColor4ub{200, 100, 50, 255}));
}
