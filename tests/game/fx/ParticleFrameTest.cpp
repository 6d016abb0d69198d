// A frame of hand-filled particles: 160 under the demo disc's camera, blended
// smoke puffs and additive sparks of many sizes, colours and spins over the
// gallery's middle, and 40 more in the interface overlay along the bottom of
// the screen, drawn through the software pipeline and compared pixel for
// pixel with the reference kept beside this test.
//
// The reference (data/particles_frame.png, 192 x 144 on a dark blue clear):
// in the middle a cloud of soft round puffs, grey-white at its lower middle
// and orange towards its top and sides, where the larger, later puffs lie;
// in front of it a tilted ring of small four-armed sparks, yellow over its
// upper half and magenta over its lower, brighter where they overlap; along
// the bottom edge twenty spun stars, green to cyan in three sizes, and under
// them a row of twenty round white puffs. The puffs of that row send alpha
// fading from 1 to 0.1 along it, yet all show alike: the engine's unlit
// alpha channel takes the material register, not the vertex alpha, so the
// vertex alpha does not reach the blending.
#include "engine/core/Archive.h"
#include "game/fx/ParticleGeometry.h"
#include "game/camera/Camera.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/TevRegisters.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "support/ArchiveSupport.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace
{

const int W = 192, H = 144;

eTexture* spotTexture(bool star)
{
    eBitmap* b = new eBitmap(16, 16, eBitmap::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            float a = 1.0f - d / 8.0f;
            if (star) // a bright core with four arms
                a = std::fmax(a * a, (std::fabs(dx) < 1.0f || std::fabs(dy) < 1.0f) ? 1.0f - d / 8.0f : 0.0f);
            a = a < 0.0f ? 0.0f : a;
            const unsigned char v = (unsigned char)(255.0f * a);
            b->setPixel(x, y, star ? eColor4ub{v, v, v, 255} : eColor4ub{255, 255, 255, v});
        }
    eTexture* t = new eTexture(b);
    t->flags |= eTexture::CLAMP_U | eTexture::CLAMP_V;
    return t;
}

eMaterial* material(bool additive)
{
    eMaterial* m = new eMaterial(spotTexture(additive));
    m->setTranspMode(additive ? eMaterial::TM_ADDITIVE : eMaterial::TM_BLEND);
    return m;
}

eParticleGeometry* particles(int n, bool additive)
{
    eParticleGeometry* g = new eParticleGeometry();
    // Without a bound, drawn without a frustum test, as particle sets are.
    g->flags |= eNode::NO_VFC;
    g->setMaterial(material(additive));
    g->setTotalCount(n);
    g->liveCount = n;
    return g;
}

void setParticle(eParticleGeometry* g, int i, const ePoint3& p, float half, float angle, const ePoint4& colour)
{
    g->positions[i] = ePoint4(p.x, p.y, p.z, half);
    g->rotations[i] = ePoint4(0.0f, 0.0f, std::sin(angle), std::cos(angle));
    g->colors[i] = colour;
}

// The demo disc's camera, looking down at the gallery's middle.
eRef<eCamera> demoCamera()
{
    std::ifstream in(binaryDir() + "/disc/media/levels/demo.ar", std::ios::binary);
    EXPECT_TRUE(in);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eRef<eScene> level = loadRootAs<eScene>(bytes, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, "demo.ar");
    if (!level)
        return eRef<eCamera>();
    // By name: the gallery also holds the cameras of its riders' previews.
    eNode* camera = findNode(level.get(), eString("defaultCamera01"));
    EXPECT_TRUE(camera && camera->instanceOf(&eCamera::_TypeInfo));
    return eRef<eCamera>(static_cast<eCamera*>(camera));
}

} // namespace

TEST(ParticleFrame, HandFilledParticlesUnderTheDemoCameraAndInTheOverlay)
{
    if (!theShaderFactory)
        installShaderFactory();
    eRef<eCamera> camera = demoCamera();
    ASSERT_TRUE(camera);
    camera->setPersp(camera->getCurrentFovY() * 57.29578f);
    camera->setRange(1.0f, 200.0f);

    eRef<eGroup> root = new eGroup();
    // Smoke: a spiral of blended puffs growing across the middle.
    eParticleGeometry* smoke = particles(80, false);
    for (int i = 0; i < 80; ++i)
    {
        const float a = 2.39996f * float(i), r = 0.6f + 0.07f * float(i);
        const ePoint3 p(r * std::cos(a) - 1.0f, 0.5f * r * std::sin(a), 0.8f + 0.05f * float(i) - 1.5f);
        const float warm = float(i) / 79.0f;
        setParticle(smoke, i, p, 0.4f + 0.012f * float(i), 0.0f,
                    ePoint4(0.9f, 0.9f - 0.35f * warm, 0.9f - 0.7f * warm, 0.35f + 0.4f * (1.0f - warm)));
    }
    smoke->attachTo(root, -1);
    // Sparks: additive stars on a tilted ring in front, each spun.
    eParticleGeometry* sparks = particles(80, true);
    for (int i = 0; i < 80; ++i)
    {
        const float a = 6.2831853f * float(i) / 80.0f;
        const ePoint3 p(5.0f * std::cos(a), -3.0f + 1.5f * std::sin(a), 2.0f + 3.0f * std::sin(a));
        setParticle(sparks, i, p, 0.25f + 0.25f * float(i % 4), 0.2f * float(i),
                    ePoint4(1.0f, 0.9f - 0.8f * float(i) / 80.0f, 0.2f + 0.8f * float(i) / 80.0f, 1.0f));
    }
    sparks->attachTo(root, -1);
    // The overlay: a row of puffs and a row of stars along the bottom.
    eRef<eOrtho2D> overlay = new eOrtho2D();
    eParticleGeometry* puffs = particles(20, false);
    eParticleGeometry* stars = particles(20, true);
    for (int i = 0; i < 20; ++i)
    {
        const float x = 30.0f + (ORTHO_W - 60.0f) * float(i) / 19.0f;
        setParticle(puffs, i, ePoint3(x, ORTHO_H - 30.0f, 0.0f), 14.0f, 0.0f,
                    ePoint4(1.0f, 1.0f, 1.0f, 1.0f - 0.9f * float(i) / 19.0f));
        setParticle(stars, i, ePoint3(x, ORTHO_H - 70.0f, 0.0f), 8.0f + float(i % 3) * 4.0f, 0.3f * float(i),
                    ePoint4(0.2f, 1.0f, 0.3f + 0.7f * float(i) / 19.0f, 1.0f));
    }
    puffs->attachTo(overlay, -1);
    stars->attachTo(overlay, -1);
    overlay->attachTo(root, -1);

    gfxInit();
    drawInit();
    setOrthoFrame(W, H);
    gfxSetZMode(true, GFX_LEQUAL, true);
    clearFrame(W, H, gfxColor{20, 24, 48, 255});
    g_drawState.currentDepthFn = GFX_LEQUAL;
    g_drawState.currentDepthWrite = 1;
    ets_setOpacity(1.0f, nullptr);
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(camera.get());
    for (unsigned int pass : {unsigned(DC_PASS_OPAQUE), unsigned(DC_PASS_TRANSPARENT)})
    {
        dc->passMask = pass;
        root->outerDraw(dc);
    }
    dc->endFrame();
    dc = nullptr;
    eDrawContext::_Current = previous;

    EXPECT_EQ(compareRgb(grabRgb(W, H), W, H, sourceDir() + "/tests/game/fx/data/particles_frame.png",
                         binaryDir() + "/fx_actual/particles_frame.png"),
              "");
}
