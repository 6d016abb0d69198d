// The shadow pass in the frame buffer's alpha: volumes counted by the
// reversed depth test and darkened by the end marker, on a small frame with
// a grey floor half-way into the depth range.
#include "engine/core/Ref.h"
#include "game/fx/ShadowVolumeNode.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxStats.h"
#include "engine/render/DrawContext.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{

const int W = 32, H = 16;
const uint8_t kFloor = 200;

// A volume seen end-on: its near face at view z `nearZ` (towards the viewer)
// and its far face at `farZ`, over pixels x0..x1, rows 4..12. The near face
// turns clockwise on the screen, the far one anticlockwise, as a closed
// volume's faces do; the side faces have no area in this projection.
struct EndOnVolume : eSimpleShadow
{
    float x0, x1, nearZ, farZ;
    float points[8][3];
    uint8_t storage[256 + 32]; // the list, from its first 32-byte boundary

    EndOnVolume(float a, float b, float n, float f) : x0(a), x1(b), nearZ(n), farZ(f) {}

    void drawShadowVolume(eDrawContext*) override
    {
        const float y0 = 4.0f, y1 = 12.0f;
        const float corners[8][3] = {{x0, y0, nearZ}, {x1, y0, nearZ}, {x1, y1, nearZ}, {x0, y1, nearZ},
                                     {x0, y0, farZ},  {x0, y1, farZ},  {x1, y1, farZ},  {x1, y0, farZ}};
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k)
                points[i][k] = corners[i][k];
        gfxSetArray(GFX_VA_POS, points, 12, GFX_HOST_ORDER);
        uint8_t* list = storage + ((32 - reinterpret_cast<uintptr_t>(storage) % 32) % 32);
        gfxBeginDisplayList(list, 256);
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 8);
        for (uint16_t i = 0; i < 8; ++i)
            gfxPosition1x16(i);
        gfxEnd();
        g_shadowPass.displayList = list;
        g_shadowPass.displayListSize = int(gfxEndDisplayList());
    }
};

struct ShadowPassTest : ::testing::Test
{
    eDrawContext dc;

    void SetUp() override
    {
        gfxInit();
        setOrthoFrame(W, H);
        gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
        // The frame clear leaves alpha one below the shadow bit.
        gfxSetAlphaUpdate(true);
        clearFrame(W, H, gfxColor{kFloor, kFloor, kFloor, uint8_t(E_SHADOW_ALPHA_0x20 - 1)});
        gfxSetAlphaUpdate(false);
        // The floor at view z 0, leaving alpha alone.
        gfxSetZMode(true, GFX_LEQUAL, true);
        gfxClearVtxDesc();
        gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
        gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        const float c[4][2] = {{0, 0}, {float(W), 0}, {float(W), float(H)}, {0, float(H)}};
        for (const auto& p : c)
        {
            gfxPosition3f32(p[0], p[1], 0.0f);
            gfxColor4u8(kFloor, kFloor, kFloor, 255);
        }
        gfxEnd();
        eSimpleShadow::_ShadowCount = 0;
        eShadowCtrl::_WasBegin = 0;
        lit = gfxPeekColor(0, 8).r; // the floor as six bits per channel keep it
    }
    int lit = 0;

    // The pass with the given volumes, then each pixel's red of row 8.
    std::vector<int> pass(const std::vector<eRef<EndOnVolume>>& volumes)
    {
        eRef<eShadowCtrl> begin = new eShadowCtrl(eString("bgnShadowPass"), true, nullptr);
        eRef<eShadowCtrl> end = new eShadowCtrl(eString("endShadowPass"), false, nullptr);
        begin->innerDraw(&dc);
        for (const eRef<EndOnVolume>& v : volumes)
            v->innerDraw(&dc);
        end->innerDraw(&dc);
        std::vector<int> row;
        for (int x = 0; x < W; ++x)
            row.push_back(gfxPeekColor(x, 8).r);
        return row;
    }
};

} // namespace

TEST_F(ShadowPassTest, FloorInsideOneToEightVolumesIsDarkened)
{
    for (int n : {1, 8, 9})
    {
        SetUp();
        std::vector<eRef<EndOnVolume>> volumes;
        for (int k = 0; k < n; ++k)
            volumes.push_back(new EndOnVolume(8.0f, 16.0f, 0.5f, -0.5f));
        const std::vector<int> row = pass(volumes);
        const int dark = lit * (256 - 32) / 256; // an eighth off, within rounding
        for (int x = 0; x < W; ++x)
        {
            const bool inside = x >= 8 && x < 16 && n <= 8; // nine overflow the count
            if (inside)
                EXPECT_NEAR(row[size_t(x)], dark, 4) << n << " volumes, x " << x;
            else
                EXPECT_EQ(row[size_t(x)], lit) << n << " volumes, x " << x;
        }
    }
}

TEST_F(ShadowPassTest, VolumesInFrontOfTheFloorOrNoneChangeNothing)
{
    // Both faces in front of the floor: the floor is behind the volume.
    std::vector<int> row = pass({new EndOnVolume(4.0f, 20.0f, 0.8f, 0.2f)});
    for (int x = 0; x < W; ++x)
        EXPECT_EQ(row[size_t(x)], lit) << x;

    // After either pass, a quad in front of the floor replaces its colour
    // and writes its depth: the pass leaves no blending or depth mask behind.
    for (bool empty : {false, true})
    {
        SetUp();
        if (empty)
        {
            row = pass({});
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(row[size_t(x)], lit) << x;
        }
        else
            pass({new EndOnVolume(8.0f, 16.0f, 0.5f, -0.5f)});
        // The frame's projection again (the darkening's 2-D bracket ends in
        // the draw context's own one).
        gfxMtx44 projection;
        gfxMtxOrtho(projection, 0, float(H), 0, float(W), -1, 1);
        gfxSetProjection(projection, GFX_ORTHOGRAPHIC);
        passVertexColour();
        gfxSetCullMode(GFX_CULL_NONE);
        gfxClearVtxDesc();
        gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
        gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
        for (float z : {0.5f, 0.3f}) // the second lies behind the first
        {
            gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
            const float c[4][2] = {{0, 0}, {float(W), 0}, {float(W), float(H)}, {0, float(H)}};
            for (const auto& p : c)
            {
                gfxPosition3f32(p[0], p[1], z);
                gfxColor4u8(z > 0.4f ? 40 : 120, 0, 0, 255);
            }
            gfxEnd();
        }
        EXPECT_NEAR(gfxPeekColor(2, 8).r, 40, 4) << (empty ? "empty" : "one volume");
    }
    // Colour writes are back on after the pass.
    EXPECT_EQ(eSimpleShadow::_ShadowCount, 0);
    EXPECT_EQ(eShadowCtrl::_WasBegin, 0);
}

// The darkening covers only the volumes' screen bounds (x 8..16, rows 4..12:
// two rectangles of 64 pixels), and a pass without volumes draws nothing.
TEST_F(ShadowPassTest, TheDarkeningCoversOnlyTheVolumesBounds)
{
    for (int n : {0, 1, 2})
    {
        SetUp();
        eRef<eShadowCtrl> begin = new eShadowCtrl(eString("bgnShadowPass"), true, nullptr);
        eRef<eShadowCtrl> end = new eShadowCtrl(eString("endShadowPass"), false, nullptr);
        begin->innerDraw(&dc);
        std::vector<eRef<EndOnVolume>> volumes;
        for (int k = 0; k < n; ++k)
        {
            volumes.push_back(new EndOnVolume(8.0f, 16.0f, 0.5f, -0.5f));
            volumes.back()->innerDraw(&dc);
        }
        gfxStats before, after;
        gfxGetStats(&before);
        end->innerDraw(&dc);
        gfxGetStats(&after);
        EXPECT_EQ(after.rasterised - before.rasterised, n ? 2u * 64u : 0u) << n << " volumes";
        EXPECT_EQ(after.primitives - before.primitives, n ? 2u : 0u) << n << " volumes";
        // The scissor is the frame's again.
        uint32_t l, t, w, h;
        gfxGetScissor(&l, &t, &w, &h);
        EXPECT_EQ(l + t, 0u);
        EXPECT_EQ(w, uint32_t(W));
        EXPECT_EQ(h, uint32_t(H));
    }
}

// The first shadow drawn in a run is measured and reported, in all and per
// triangle; no later one is.
TEST_F(ShadowPassTest, TheFirstShadowOfARunIsMeasuredOnce)
{
    eSimpleShadow::_PerfReported = false;
    auto count = [](const std::string& text, const char* what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    testing::internal::CaptureStderr();
    pass({new EndOnVolume(8.0f, 16.0f, 0.5f, -0.5f), new EndOnVolume(4.0f, 8.0f, 0.5f, -0.5f)});
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(out, " Instructions>\n"), 2) << out;
    EXPECT_EQ(count(out, " loadstores / "), 2) << out;
    EXPECT_NE(out.find(".0 cycles / "), std::string::npos) << out; // the per-triangle line
    testing::internal::CaptureStderr();
    pass({new EndOnVolume(8.0f, 16.0f, 0.5f, -0.5f)});
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(out, "Instructions>"), 0) << out;
}
