// State setters of the host graphics processor, the matrix helpers and the
// state commands that display lists can carry.
#include "platform/gfx/gfxInternal.h"

#include "platform/os/os.h"

#include <cstring>

namespace gfxi {

// The one processor state that the code here reads and writes. Commands that a display list can
// carry take one of two paths: while recording they go out as bytes, otherwise an apply function
// checks them and writes here. Replaying a list calls the same apply functions, so both paths obey
// the same range checks. The other setters write here directly and are guarded by
// GFX_CHECK_NOT_RECORDING. Fog, scissor and pixel format setters also call finishShares before
// changing a value.
State g;
// Holds the command counter, the statistics, the alpha bounds and the stream flag. Code that reads
// or resets the statistics or bounds calls finishShares first, because shading threads may still
// be at work.
WorkState g_work;

namespace {

// Commands that a display list carries besides primitives: 0x08, the number.
enum StateCmd : uint8_t
{
    // These values are written into lists by the gfx functions below and read back by
    // replayStateCommand. Both sides must agree on the number and on the byte layout that follows
    // it.
    CMD_CLEAR_VTX_DESC = 1,
    CMD_SET_VTX_DESC = 2,
    CMD_SET_VTX_ATTR_FMT = 3,
    CMD_SET_ARRAY = 4,
    CMD_LOAD_POS_MTX = 5,
    CMD_LOAD_NRM_MTX = 6,
    CMD_LOAD_TEX_MTX = 7,
    CMD_SET_CURRENT_MTX = 8,
};

void putU8(uint8_t v)
{
    recordBytes(&v, 1);
}
// Multi-byte values are stored big-endian whatever the host order, and getU32 and getF32 read them
// back the same way.
void putU32(uint32_t v)
{
    uint8_t b[4];
    gfxStoreBE32(b, v);
    recordBytes(b, 4);
}
void putF32(float f)
{
    uint8_t b[4];
    putBEFloat(b, f);
    recordBytes(b, 4);
}

uint32_t getU32(const uint8_t* p)
{
    return getBE32(p);
}
float getF32(const uint8_t* p)
{
    return getBEFloat(p);
}

void applyClearVtxDesc()
{
    memset(g.vtxDesc, 0, sizeof(g.vtxDesc));
}

// Reached both from gfxSetVtxDesc and from a replayed list, so the checks stand here and not in
// the public function. The values from a list are raw bytes and may lie outside the enums.
void applySetVtxDesc(uint32_t attr, uint32_t type)
{
    if (attr >= GFX_VA_COUNT || type > GFX_INDEX16)
        osFatal("gfxSetVtxDesc: invalid attribute %u or type %u", attr, type);
    // Attributes up to GFX_VA_TEX7MTXIDX are matrix indices. They may be absent or stored in the
    // vertex itself, but never fetched through an array.
    if (attr <= GFX_VA_TEX7MTXIDX && type != GFX_NONE && type != GFX_DIRECT)
        osFatal("gfxSetVtxDesc: matrix indices are direct only");
    g.vtxDesc[attr] = uint8_t(type);
}

// Sets how one attribute is encoded in one vertex format. It does not make the attribute present;
// applySetVtxDesc does that.
void applySetVtxAttrFmt(uint32_t fmt, uint32_t attr, uint32_t count, uint32_t type, uint32_t frac)
{
    // count is a two-way selector, 0 or 1, not a number of components. frac must fit 0 to 31.
    if (fmt >= GFX_MAX_VTXFMT || attr < GFX_VA_POS || attr >= GFX_VA_COUNT || count > 1 || frac > 31)
        osFatal("gfxSetVtxAttrFmt: invalid format %u, attribute %u, count %u or fraction %u", fmt, attr, count, frac);
    // Colours and other attributes number their component types separately, so the same type value
    // has to be checked against a different upper limit for each.
    bool colour = attr == GFX_VA_CLR0 || attr == GFX_VA_CLR1;
    if ((colour && type > GFX_RGBA8) || (!colour && type > GFX_F32))
        osFatal("gfxSetVtxAttrFmt: invalid component type %u", type);
    AttrFmt& f = g.vtxFmt[fmt][attr];
    f.count = uint8_t(count);
    f.type = uint8_t(type);
    f.frac = uint8_t(frac);
}

// Keeps only the pointer, not the data, so the array must stay alive and in place for as long as
// vertices are fetched from it.
void applySetArray(uint32_t attr, const void* base, uint32_t stride, uint32_t order)
{
    if (attr < GFX_VA_POS || attr >= GFX_VA_COUNT)
        osFatal("gfxSetArray: invalid attribute %u", attr);
    g.arrays[attr].base = static_cast<const uint8_t*>(base);
    g.arrays[attr].stride = stride;
    g.arrays[attr].order = uint8_t(order);
}

// id is a row number, not a matrix number: a matrix fills rows id to id + 2. The limit of 61 keeps
// the last row at 63, the end of the 64 rows. Ids that are not three apart overlap.
void applyLoadPosMtx(const float* m12, uint32_t id)
{
    if (id > 61)
        osFatal("gfxLoadPosMtx: invalid matrix id %u", id);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.xfMem[id + r][c] = m12[r * 4 + c];
}

// Here an id names a whole 3x3 slot, unlike the row-based position memory, so ids up to 63 are
// valid and neighbours do not overlap.
void applyLoadNrmMtx(const float* m9, uint32_t id)
{
    if (id > 63)
        osFatal("gfxLoadNrmMtx: invalid matrix id %u", id);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.nrmMem[id][r][c] = m9[r * 3 + c];
}

// Texture matrices go to one of two memories, chosen by id. Ids from GFX_PTTEXMTX0 up go to the
// post-transform rows, lower ones share xfMem with the position matrices and can overwrite them.
void applyLoadTexMtx(const float* m12, uint32_t id, uint32_t type)
{
    int rows = type == GFX_MTX2x4 ? 2 : 3;
    if (id >= GFX_PTTEXMTX0)
    {
        uint32_t row = id - GFX_PTTEXMTX0;
        // GFX_PTIDENTITY is a reserved id that cannot be loaded, so it is refused even if its row
        // would fit.
        if (row > 61 || id == GFX_PTIDENTITY)
            osFatal("gfxLoadTexMtx: invalid post-transform matrix id %u", id);
        // Post-transform loads copy three rows whatever the type says. For a 2x4 load the third
        // row is the zeros that gfxLoadTexMtx put there.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                g.postMem[row + r][c] = m12[r * 4 + c];
        return;
    }
    // The limit depends on the row count: a 3x4 matrix may start at row 61 at most, a 2x4 matrix
    // at row 62, since 62 + 2 = 64.
    if (id + rows > 64)
        osFatal("gfxLoadTexMtx: invalid matrix id %u", id);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            g.xfMem[id + r][c] = m12[r * 4 + c];
}

void applySetCurrentMtx(uint32_t id)
{
    if (id > 61)
        osFatal("gfxSetCurrentMtx: invalid matrix id %u", id);
    g.currentMtx = id;
}

// Expands a preset mode into full combiner settings, for colour and alpha. With the usual combiner
// equation d + (1 - c) * a + c * b, modulate gives texture times input colour, decal mixes input
// and texture colour by texture alpha, and replace passes the texture through d alone.
void setStageOp(TevStage& s, int mode, uint32_t stage)
{
    // The first stage has no earlier result to build on, so it takes the rasterised colour. Later
    // stages take the previous stage's output, which is what chains them together.
    uint8_t rc = stage == 0 ? GFX_CC_RASC : GFX_CC_CPREV;
    uint8_t ra = stage == 0 ? GFX_CA_RASA : GFX_CA_APREV;
    switch (mode)
    {
    case GFX_MODULATE:
        s.ca = GFX_CC_ZERO, s.cb = GFX_CC_TEXC, s.cc = rc, s.cd = GFX_CC_ZERO;
        s.aa = GFX_CA_ZERO, s.ab = GFX_CA_TEXA, s.ac = ra, s.ad = GFX_CA_ZERO;
        break;
    case GFX_DECAL:
        s.ca = rc, s.cb = GFX_CC_TEXC, s.cc = GFX_CC_TEXA, s.cd = GFX_CC_ZERO;
        s.aa = GFX_CA_ZERO, s.ab = GFX_CA_ZERO, s.ac = GFX_CA_ZERO, s.ad = ra;
        break;
    case GFX_BLEND:
        s.ca = rc, s.cb = GFX_CC_ONE, s.cc = GFX_CC_TEXC, s.cd = GFX_CC_ZERO;
        s.aa = GFX_CA_ZERO, s.ab = GFX_CA_TEXA, s.ac = ra, s.ad = GFX_CA_ZERO;
        break;
    case GFX_REPLACE:
        s.ca = GFX_CC_ZERO, s.cb = GFX_CC_ZERO, s.cc = GFX_CC_ZERO, s.cd = GFX_CC_TEXC;
        s.aa = GFX_CA_ZERO, s.ab = GFX_CA_ZERO, s.ac = GFX_CA_ZERO, s.ad = GFX_CA_TEXA;
        break;
    case GFX_PASSCLR:
        s.ca = GFX_CC_ZERO, s.cb = GFX_CC_ZERO, s.cc = GFX_CC_ZERO, s.cd = rc;
        s.aa = GFX_CA_ZERO, s.ab = GFX_CA_ZERO, s.ac = GFX_CA_ZERO, s.ad = ra;
        break;
    default:
        osFatal("gfxSetTevOp: invalid mode %d", mode);
    }
    // The operation, bias, scale, clamp and output register are the same for each mode. Writing to
    // GFX_TEVPREV lets the next stage pick the result up as its CPREV and APREV inputs.
    s.cop = s.aop = GFX_TEV_ADD;
    s.cbias = s.abias = GFX_TB_ZERO;
    s.cscale = s.ascale = GFX_CS_SCALE_1;
    s.cclamp = s.aclamp = 1;
    s.cout = s.aout = GFX_TEVPREV;
}

// Common entry of the per-stage setters. It refuses recording and a bad stage number under the
// caller's name, then returns a reference into g.stages, so what the caller writes takes effect at
// once.
TevStage& stageRef(uint32_t stage, const char* name)
{
    GFX_CHECK_NOT_RECORDING(name);
    if (stage >= GFX_MAX_TEVSTAGE)
        osFatal("%s: invalid stage %u", name, stage);
    return g.stages[stage];
}

// tan for 0 < x < pi/2 from short series, the same on every machine.
float deterministicTan(float x)
{
    const float quarter = 0.78539816f;
    // Above a quarter of pi the angle is mirrored, because tan(x) = 1 / tan(pi/2 - x). This keeps
    // the series argument small, where few terms are enough, and the final division is turned over
    // to match. For 60 degrees x becomes 30 degrees, s is about 0.5, c about 0.866, and c / s
    // gives 1.732.
    bool flip = x > quarter;
    if (flip)
        x = 2.0f * quarter - x;
    float x2 = x * x;
    // Taylor series of sine up to x^9 and, on the next line, of cosine up to x^10, in nested form
    // so that each bracket adds one term. The order of the operations is part of the result;
    // regrouping them may change the last bits.
    float s = x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f * (1.0f - x2 / 42.0f * (1.0f - x2 / 72.0f))));
    float c = 1.0f - x2 / 2.0f * (1.0f - x2 / 12.0f * (1.0f - x2 / 30.0f * (1.0f - x2 / 56.0f * (1.0f - x2 / 90.0f))));
    return flip ? c / s : s / c;
}

} // namespace

bool recording()
{
    return g.dlRecording;
}

// Appends to the display list buffer, or marks it as overflowed. The flag is sticky: with 2 bytes
// left, a 4-byte write fails, and a later 1-byte write is dropped too although it would fit.
// Without this, the list would go on after a hole and be misread.
void recordBytes(const void* p, uint32_t n)
{
    if (g.dlOverflow || g.dlPos + n > g.dlSize)
    {
        g.dlOverflow = true;
        return;
    }
    memcpy(g.dlBuf + g.dlPos, p, n);
    g.dlPos += n;
}

void notRecordable(const char* what)
{
    osFatal("%s cannot be recorded into a display list", what);
}

// Runs one state command of a display list at p (just after the 0x08 byte);
// returns the bytes it took, or 0 when the command is unknown or cut short.
uint32_t replayStateCommand(const uint8_t* p, uint32_t avail)
{
    // Each case checks that its whole command is available before reading any of it, so a
    // truncated command returns 0 without changing state. Byte counts include the command byte but
    // not the leading 0x08.
    if (avail < 1)
        return 0;
    uint8_t cmd = p[0];
    float m[12];
    switch (cmd)
    {
    case CMD_CLEAR_VTX_DESC:
        applyClearVtxDesc();
        return 1;
    case CMD_SET_VTX_DESC:
        if (avail < 3)
            return 0;
        applySetVtxDesc(p[1], p[2]);
        return 3;
    case CMD_SET_VTX_ATTR_FMT:
        if (avail < 6)
            return 0;
        applySetVtxAttrFmt(p[1], p[2], p[3], p[4], p[5]);
        return 6;
    case CMD_SET_ARRAY:
    {
        if (avail < 15)
            return 0;
        // The high half must be widened before the shift, as shifting a 32-bit value by 32 is
        // undefined. Layout: command, attribute, byte order, then stride at 3, high address half
        // at 7 and low half at 11, 15 bytes in all.
        uint64_t addr = (uint64_t(getU32(p + 7)) << 32) | getU32(p + 11);
        applySetArray(p[1], reinterpret_cast<const void*>(uintptr_t(addr)), getU32(p + 3), p[2]);
        return 15;
    }
    case CMD_LOAD_POS_MTX:
        // Command and id bytes, then twelve 4-byte floats: 2 + 48 = 50.
        if (avail < 2 + 48)
            return 0;
        for (int i = 0; i < 12; ++i)
            m[i] = getF32(p + 2 + 4 * i);
        applyLoadPosMtx(m, p[1]);
        return 50;
    case CMD_LOAD_NRM_MTX:
        // The normal matrix is recorded as nine floats without its translation column, hence 2 +
        // 36 = 38 bytes.
        if (avail < 2 + 36)
            return 0;
        for (int i = 0; i < 9; ++i)
            m[i] = getF32(p + 2 + 4 * i);
        applyLoadNrmMtx(m, p[1]);
        return 38;
    case CMD_LOAD_TEX_MTX:
        // There is one more header byte than for the other matrices, the type, so the floats begin
        // at offset 3. All twelve are present even for a 2x4 matrix, which keeps the command at a
        // fixed 51 bytes.
        if (avail < 3 + 48)
            return 0;
        for (int i = 0; i < 12; ++i)
            m[i] = getF32(p + 3 + 4 * i);
        applyLoadTexMtx(m, p[1], p[2]);
        return 51;
    case CMD_SET_CURRENT_MTX:
        if (avail < 2)
            return 0;
        applySetCurrentMtx(p[1]);
        return 2;
    default:
        return 0;
    }
}

} // namespace gfxi

using namespace gfxi;

// Counts calls of the recordable commands, whether they were recorded or applied. Replaying a list
// adds nothing here, because replay calls the apply functions directly.
uint64_t gfxGetCommandCount()
{
    return g_work.commandCount;
}

// Waits first, so that the copied figures include the work still being shaded.
void gfxGetStats(gfxStats* out)
{
    finishShares();
    *out = g_work.stats;
}

void gfxGetFrameStats(gfxStats* out)
{
    finishShares();
    *out = g_work.frameStats;
}

void gfxResetAlphaBounds()
{
    finishShares();
    g_work.alphaBounds = {0, 0, 0, 0};
}

// Returns false and leaves the outputs untouched when the box is empty, as it is after
// gfxResetAlphaBounds. Otherwise the stored box is moved by the scissor box offset in force now,
// so a later change of the offset changes the answer for the same pixels.
bool gfxGetAlphaBounds(int* left, int* top, int* right, int* bottom)
{
    finishShares();
    const Bounds& b = g_work.alphaBounds;
    if (b.left >= b.right || b.top >= b.bottom)
        return false;
    *left = b.left + g.scOffX;
    *top = b.top + g.scOffY;
    *right = b.right + g.scOffX;
    *bottom = b.bottom + g.scOffY;
    return true;
}

// The state keeps edges, so width and height are worked out again: edges 10 and 110 give a width
// of 100. The box offset is not included.
void gfxGetScissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height)
{
    *left = uint32_t(g.scLeft);
    *top = uint32_t(g.scTop);
    *width = uint32_t(g.scRight - g.scLeft);
    *height = uint32_t(g.scBottom - g.scTop);
}

// ---------------------------------------------------------------------------
// Set-up

void gfxInit()
{
    // Sets the whole state to its defaults by writing the fields directly, not through the
    // setters. No commands are counted and the recording checks do not apply.
    invalidateTextures(true);
    g.color.assign(size_t(kEfbWidth) * kEfbHeight, 0);
    // The depth buffer starts at the largest 24-bit value, the same as clearZ below, so that a
    // first draw with the default less-or-equal test passes.
    g.depth.assign(size_t(kEfbWidth) * kEfbHeight, 0xFFFFFF);

    memset(g.vtxDesc, 0, sizeof(g.vtxDesc));
    for (auto& fmt : g.vtxFmt)
        for (auto& a : fmt)
            a = AttrFmt();
    for (auto& a : g.arrays)
        a = Array();

    memset(g.xfMem, 0, sizeof(g.xfMem));
    // Places an identity matrix at each third row: 0, 3, and so on up to 60, which fills rows 60
    // to 62. Row 63 belongs to no full matrix and stays zero. An id between these steps reads a
    // mix of two matrices until something is loaded there.
    for (int id = 0; id + 2 < 64; id += 3)
        for (int r = 0; r < 3; ++r)
            g.xfMem[id + r][r] = 1.0f;
    memset(g.nrmMem, 0, sizeof(g.nrmMem));
    for (auto& n : g.nrmMem)
        for (int r = 0; r < 3; ++r)
            n[r][r] = 1.0f;
    memset(g.postMem, 0, sizeof(g.postMem));
    for (int id = 0; id + 2 < 64; id += 3)
        for (int r = 0; r < 3; ++r)
            g.postMem[id + r][r] = 1.0f;
    g.currentMtx = GFX_PNMTX0;
    g.proj[0] = 1, g.proj[1] = 0, g.proj[2] = 1, g.proj[3] = 0, g.proj[4] = 1, g.proj[5] = 0;
    g.projType = GFX_ORTHOGRAPHIC;

    g.vpLeft = 0, g.vpTop = 0, g.vpWidth = 640, g.vpHeight = 480, g.vpNear = 0, g.vpFar = 1;
    g.scLeft = 0, g.scTop = 0, g.scRight = 640, g.scBottom = 480;
    g.scOffX = g.scOffY = 0;

    // Slots no light was loaded into hold all zeros, as the reset always left them.
    for (auto& l : g.lights)
        l = gfxLightObj{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}};
    for (auto& c : g.chans)
        c = Chan();
    g.numChans = 1;

    for (auto& t : g.texGens)
        t = TexGen();
    // Each coordinate starts out taking the texture coordinate of the same number as its source.
    // This must follow the reset loop, which would overwrite it.
    for (int i = 0; i < GFX_MAX_TEXCOORD; ++i)
        g.texGens[i].src = uint8_t(GFX_TG_TEX0 + i);
    g.numTexGens = 1;

    memset(g.texMaps, 0, sizeof(g.texMaps));
    memset(g.texMapLoaded, 0, sizeof(g.texMapLoaded));
    memset(g.tlut, 0, sizeof(g.tlut));
    memset(g.tlutFmt, 0, sizeof(g.tlutFmt));

    for (uint32_t i = 0; i < GFX_MAX_TEVSTAGE; ++i)
    {
        TevStage& s = g.stages[i];
        // The memset also selects swap table 0 for both inputs, which passes channels through
        // unchanged. It has to come before the fields set below.
        memset(&s, 0, sizeof(s));
        // The first eight stages are paired with the coordinate and map of the same number; the
        // rest start with neither.
        s.texCoord = uint8_t(i < 8 ? i : uint32_t(GFX_TEXCOORD_NULL));
        s.texMap = uint8_t(i < 8 ? i : uint32_t(GFX_TEXMAP_NULL));
        s.channel = GFX_COLOR0A0;
        // Passing the index matters: stage 0 forwards the rasterised colour and the others forward
        // the previous result, so raising the stage count alone does not change the picture.
        setStageOp(s, GFX_PASSCLR, i);
        s.kcsel = GFX_TEV_KSEL_1;
        s.kasel = GFX_TEV_KSEL_1;
    }
    g.numStages = 1;
    memset(g.tevRegs, 0, sizeof(g.tevRegs));
    for (auto& k : g.kColors)
        k = {255, 255, 255, 255};
    // Each row gives the source channel for red, green, blue and alpha. Table 0 leaves the order
    // alone; tables 1 to 3 spread red, green or blue over all three colour channels and keep
    // alpha.
    const uint8_t tables[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    memcpy(g.swapTables, tables, sizeof(tables));

    g.cullMode = GFX_CULL_BACK;
    g.zCompare = true, g.zUpdate = true, g.zFunc = GFX_LEQUAL;
    g.zBeforeTex = true;
    g.alphaComp0 = GFX_ALWAYS, g.alphaRef0 = 0, g.alphaOp = GFX_AOP_AND, g.alphaComp1 = GFX_ALWAYS, g.alphaRef1 = 0;
    g.blendMode = GFX_BM_NONE, g.blendSrc = GFX_BL_ONE, g.blendDst = GFX_BL_ZERO, g.logicOp = GFX_LO_COPY;
    g.colorUpdate = true, g.alphaUpdate = true;
    g.dstAlphaOn = false, g.dstAlpha = 0;
    g.dither = true;
    g.pixelFormat = GFX_PF_RGBA6_Z24;
    g.fogType = GFX_FOG_NONE;
    g.fogStart = 0, g.fogEnd = 1, g.fogNear = 0.1f, g.fogFar = 1;
    g.fogColor = {0, 0, 0, 0};

    g.clearColor = {0, 0, 0, 0};
    g.clearZ = 0xFFFFFF;
    g.dispSrc[0] = 0, g.dispSrc[1] = 0, g.dispSrc[2] = 640, g.dispSrc[3] = 480;
    g.dispDstW = 640, g.dispDstH = 480;
    g.dispYScale = 1.0f;
    g.dispLines = 480;
    g.vFilter = false;
    // Only the middle coefficient is set, so the filter takes nothing from the neighbouring lines.
    // It is also switched off just above.
    const uint8_t passThrough[7] = {0, 0, 0, 64, 0, 0, 0};
    memcpy(g.vFilterCoef, passThrough, 7);
    g.texSrc[0] = 0, g.texSrc[1] = 0, g.texSrc[2] = 640, g.texSrc[3] = 480;
    g.texDstW = 640, g.texDstH = 480;
    g.texDstFmt = GFX_TF_RGBA8;
    g.texBox = false;

    // Drops any list being recorded, so the setters that refuse recording can be used straight
    // away.
    g.dlBuf = nullptr;
    g.dlSize = g.dlPos = 0;
    g.dlRecording = g.dlOverflow = false;
    g.dlCallDepth = 0;
    g_work.stream.open = false;
}

// The frame is done once the shading threads are.
void gfxDrawDone()
{
    finishShares();
}
// Waits just as gfxDrawDone does, so state or pixels touched afterwards are no longer in use by
// the shading threads.
void gfxPixModeSync()
{
    finishShares();
}
void gfxFlush() {}
void gfxInvalidateVtxCache() {}

// ---------------------------------------------------------------------------
// Matrices

void gfxMtxIdentity(gfxMtx34 m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

// Computes a * b, so b is applied to a point first. A 3x4 matrix has an implied bottom row of 0 0
// 0 1, which is why only the last column adds a's translation.
void gfxMtxConcat(const gfxMtx34 a, const gfxMtx34 b, gfxMtx34 out)
{
    // The product is built in a local so that out may be the same matrix as a or b.
    gfxMtx34 t;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float v = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            if (c == 3)
                v += a[r][3];
            t[r][c] = v;
        }
    }
    memcpy(out, t, sizeof(t));
}

// Gives the matrix for transforming normals, which stay perpendicular under uneven scaling. A
// scale of 2 in x gives c00 = 1 and det = 2, so the x entry becomes 0.5 while y and z stay 1.
// Returns false for a determinant of exactly zero and then leaves out as it was.
bool gfxMtxInverseTranspose(const gfxMtx34 m, gfxMtx34 out)
{
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0f)
        return false;
    float inv = 1.0f / det;
    gfxMtx34 t;
    // Transpose of the inverse = cofactor matrix / det.
    t[0][0] = c00 * inv;
    t[0][1] = c01 * inv;
    t[0][2] = c02 * inv;
    t[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    t[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    t[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    t[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    t[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    t[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    // Normals are directions, so the translation column is cleared.
    t[0][3] = t[1][3] = t[2][3] = 0.0f;
    // Copied last, since out may be the matrix that was just read.
    memcpy(out, t, sizeof(t));
    return true;
}

// Builds a projection for a viewer looking down negative z. Depth after the divide runs from -1 at
// the near plane to 0 at the far plane: at z = -f the two terms of the third row cancel, at z = -n
// they add up to -n over w = n. Needs n different from f and an aspect other than zero.
void gfxMtxPerspective(gfxMtx44 m, float fovYDeg, float aspect, float n, float f)
{
    float angle = fovYDeg * 0.5f * (3.14159265358979f / 180.0f);
    // Uses the series above and not the library tan, so that the matrix does not depend on the
    // machine's maths library. The angle is half the field of view, so a field of view between 0
    // and 180 degrees keeps it within the range the series accepts.
    float cot = 1.0f / deterministicTan(angle);
    memset(m, 0, sizeof(gfxMtx44));
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    float tmp = 1.0f / (f - n);
    m[2][2] = -n * tmp;
    m[2][3] = -(f * n) * tmp;
    m[3][2] = -1.0f;
}

// Maps the box to -1 to 1 in x and y, and depth to -1 at the near plane and 0 at the far plane, as
// the perspective matrix does. With left 0 and right 640, x = 640 gives 2 - 1 = 1. Opposite edges
// must differ, or the divisions fail.
void gfxMtxOrtho(gfxMtx44 m, float top, float bottom, float left, float right, float n, float f)
{
    memset(m, 0, sizeof(gfxMtx44));
    float w = 1.0f / (right - left);
    float h = 1.0f / (top - bottom);
    float d = 1.0f / (f - n);
    m[0][0] = 2.0f * w;
    m[0][3] = -(right + left) * w;
    m[1][1] = 2.0f * h;
    m[1][3] = -(top + bottom) * h;
    m[2][2] = -1.0f * d;
    m[2][3] = -f * d;
    m[3][3] = 1.0f;
}

void gfxSetProjection(const gfxMtx44 m, gfxProjectionType type)
{
    GFX_CHECK_NOT_RECORDING("gfxSetProjection");
    // Fog reads the projection's kind as it shades.
    if (g.projType != type)
    {
        // Waiting is only needed while fog is on, and only when the kind changes. The matrix
        // values below are written without a wait.
        if (g.fogType != GFX_FOG_NONE)
            finishShares();
        g.projType = type;
    }
    g.proj[0] = m[0][0];
    g.proj[2] = m[1][1];
    g.proj[4] = m[2][2];
    g.proj[5] = m[2][3];
    // Six numbers are enough because the other entries are taken as fixed for each kind. An
    // off-centre perspective matrix has its x and y shift in column 2, to be scaled by depth; an
    // orthographic one has it in column 3 as a plain translation. Slots 1 and 3 hold whichever
    // applies.
    if (type == GFX_PERSPECTIVE)
    {
        g.proj[1] = m[0][2];
        g.proj[3] = m[1][2];
    }
    else
    {
        g.proj[1] = m[0][3];
        g.proj[3] = m[1][3];
    }
}

// When recording, the id is not checked here; applyLoadPosMtx checks it when the list is replayed.
// The current matrix memory is left untouched until then.
void gfxLoadPosMtx(const gfxMtx34 m, uint32_t id)
{
    ++g_work.commandCount;
    if (recording())
    {
        putU8(0x08), putU8(CMD_LOAD_POS_MTX), putU8(uint8_t(id));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                putF32(m[r][c]);
        return;
    }
    applyLoadPosMtx(&m[0][0], id);
}

void gfxLoadNrmMtx(const gfxMtx34 m, uint32_t id)
{
    ++g_work.commandCount;
    // Only the 3x3 part is used, and packing it first gives the recorded and the direct path the
    // same nine values.
    float m9[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m9[r * 3 + c] = m[r][c];
    if (recording())
    {
        putU8(0x08), putU8(CMD_LOAD_NRM_MTX), putU8(uint8_t(id));
        for (float v : m9)
            putF32(v);
        return;
    }
    applyLoadNrmMtx(m9, id);
}

void gfxLoadTexMtx(const gfxMtx34 m, uint32_t id, gfxMtxType type)
{
    ++g_work.commandCount;
    float m12[12];
    // For a 2x4 matrix the third row is filled with zeros and the caller's third row is never
    // read. This makes recorded bytes independent of it and gives post-transform loads a defined
    // third row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m12[r * 4 + c] = (type == GFX_MTX2x4 && r == 2) ? 0.0f : m[r][c];
    if (recording())
    {
        putU8(0x08), putU8(CMD_LOAD_TEX_MTX), putU8(uint8_t(id)), putU8(uint8_t(type));
        for (float v : m12)
            putF32(v);
        return;
    }
    applyLoadTexMtx(m12, id, type);
}

void gfxSetCurrentMtx(uint32_t id)
{
    ++g_work.commandCount;
    if (recording())
    {
        putU8(0x08), putU8(CMD_SET_CURRENT_MTX), putU8(uint8_t(id));
        return;
    }
    applySetCurrentMtx(id);
}

// ---------------------------------------------------------------------------
// Viewport, scissor, pixel formats

void gfxSetViewport(float left, float top, float width, float height, float nearZ, float farZ)
{
    GFX_CHECK_NOT_RECORDING("gfxSetViewport");
    g.vpLeft = left, g.vpTop = top, g.vpWidth = width, g.vpHeight = height;
    // Fog reads the depth range as it shades.
    const float range[2] = {nearZ, farZ};
    // Compares bits, not values, so a NaN set again counts as unchanged while 0 and -0 count as
    // different. An unchanged range is not written, and so needs no wait.
    if (memcmp(&g.vpNear, &range[0], sizeof(float)) != 0 || memcmp(&g.vpFar, &range[1], sizeof(float)) != 0)
    {
        if (g.fogType != GFX_FOG_NONE)
            finishShares();
        g.vpNear = nearZ, g.vpFar = farZ;
    }
}

// For field 0 the viewport moves up by half a line, so a top of 0 becomes -0.5; any other field is
// drawn unshifted.
void gfxSetViewportJitter(float left, float top, float width, float height, float nearZ, float farZ, uint32_t field)
{
    gfxSetViewport(left, field == 0 ? top - 0.5f : top, width, height, nearZ, farZ);
}

void gfxSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    GFX_CHECK_NOT_RECORDING("gfxSetScissor");
    // The shading threads clip to the scissor: a change waits for them (and
    // a box set again as it was is not written while they read it).
    if (g.scLeft == int(left) && g.scTop == int(top) && g.scRight == int(left + width) &&
        g.scBottom == int(top + height))
        return;
    finishShares();
    g.scLeft = int(left);
    g.scTop = int(top);
    g.scRight = int(left + width);
    g.scBottom = int(top + height);
}

// Follows the same rule as gfxSetScissor: nothing happens for an unchanged offset, otherwise the
// threads are waited for before the write. gfxGetAlphaBounds adds this offset to its result.
void gfxSetScissorBoxOffset(int32_t xOffset, int32_t yOffset)
{
    GFX_CHECK_NOT_RECORDING("gfxSetScissorBoxOffset");
    if (g.scOffX == xOffset && g.scOffY == yOffset)
        return;
    finishShares();
    g.scOffX = xOffset;
    g.scOffY = yOffset;
}

void gfxSetPixelFormat(int pixelFormat, int zFormat)
{
    GFX_CHECK_NOT_RECORDING("gfxSetPixelFormat");
    // Waits even if the format turns out to be the same. zFormat is accepted but has no effect.
    finishShares();
    (void)zFormat;
    if (pixelFormat < GFX_PF_RGB8_Z24 || pixelFormat > GFX_PF_RGB565_Z16)
        osFatal("gfxSetPixelFormat: invalid pixel format %d", pixelFormat);
    g.pixelFormat = pixelFormat;
}

void gfxSetDither(bool on)
{
    GFX_CHECK_NOT_RECORDING("gfxSetDither");
    g.dither = on;
}

bool gfxGetDither()
{
    return g.dither;
}

// ---------------------------------------------------------------------------
// Vertex state

void gfxClearVtxDesc()
{
    ++g_work.commandCount;
    if (recording())
    {
        putU8(0x08), putU8(CMD_CLEAR_VTX_DESC);
        // recDesc follows the descriptor as it stands inside the list being recorded. The live
        // g.vtxDesc must not change here, since the list has not run yet.
        memset(g.recDesc, 0, sizeof(g.recDesc));
        return;
    }
    applyClearVtxDesc();
}

void gfxSetVtxDesc(gfxAttr attr, gfxAttrType type)
{
    ++g_work.commandCount;
    if (recording())
    {
        // The guard protects only the recDesc write. The command is recorded in any case, and its
        // values are checked by applySetVtxDesc on replay.
        if (attr < GFX_VA_COUNT)
            g.recDesc[attr] = uint8_t(type);
        putU8(0x08), putU8(CMD_SET_VTX_DESC), putU8(uint8_t(attr)), putU8(uint8_t(type));
        return;
    }
    applySetVtxDesc(attr, type);
}

void gfxSetVtxAttrFmt(uint32_t vtxFmt, gfxAttr attr, uint32_t compCount, uint32_t compType, uint32_t frac)
{
    ++g_work.commandCount;
    if (recording())
    {
        putU8(0x08), putU8(CMD_SET_VTX_ATTR_FMT), putU8(uint8_t(vtxFmt)), putU8(uint8_t(attr));
        putU8(uint8_t(compCount)), putU8(uint8_t(compType)), putU8(uint8_t(frac));
        // recFmt plays the same part for formats as recDesc does for the descriptor: it tells what
        // will be in force at this point of the list.
        if (vtxFmt < GFX_MAX_VTXFMT && attr < GFX_VA_COUNT)
            g.recFmt[vtxFmt][attr] = AttrFmt{uint8_t(compCount), uint8_t(compType), uint8_t(frac)};
        return;
    }
    applySetVtxAttrFmt(vtxFmt, attr, compCount, compType, frac);
}

void gfxSetArray(gfxAttr attr, const void* base, uint32_t stride, gfxByteOrder order)
{
    ++g_work.commandCount;
    if (recording())
    {
        // The list stores the address itself, widened to 64 bits so that the layout is the same
        // for any pointer size. A recorded list is therefore valid only in this run, while the
        // array stays where it is.
        uint64_t addr = uint64_t(reinterpret_cast<uintptr_t>(base));
        putU8(0x08), putU8(CMD_SET_ARRAY), putU8(uint8_t(attr)), putU8(uint8_t(order));
        putU32(stride), putU32(uint32_t(addr >> 32)), putU32(uint32_t(addr));
        return;
    }
    applySetArray(attr, base, stride, order);
}

// ---------------------------------------------------------------------------
// Lighting

void gfxInitLightPos(gfxLightObj* lt, float x, float y, float z)
{
    // The gfxInitLight functions only fill the caller's object. Nothing reaches the processor
    // state until gfxLoadLightObj copies it.
    lt->pos[0] = x, lt->pos[1] = y, lt->pos[2] = z;
}

void gfxInitLightDir(gfxLightObj* lt, float nx, float ny, float nz)
{
    lt->dir[0] = nx, lt->dir[1] = ny, lt->dir[2] = nz;
}

void gfxInitLightColor(gfxLightObj* lt, gfxColor c)
{
    lt->color = c;
}

void gfxInitLightAttn(gfxLightObj* lt, float a0, float a1, float a2, float k0, float k1, float k2)
{
    gfxInitLightAttnA(lt, a0, a1, a2);
    gfxInitLightAttnK(lt, k0, k1, k2);
}

void gfxInitLightAttnA(gfxLightObj* lt, float a0, float a1, float a2)
{
    lt->a[0] = a0, lt->a[1] = a1, lt->a[2] = a2;
}

void gfxInitLightAttnK(gfxLightObj* lt, float k0, float k1, float k2)
{
    lt->k[0] = k0, lt->k[1] = k1, lt->k[2] = k2;
}

// Off is the only spot function accepted. It sets the angular coefficients to 1, 0, 0, a constant,
// and replaces whatever gfxInitLightAttnA stored before; the distance coefficients are kept.
void gfxInitLightSpot(gfxLightObj* lt, float cutoffDeg, int spotFn)
{
    (void)cutoffDeg;
    if (spotFn != GFX_SP_OFF)
        osFatal("gfxInitLightSpot: only the spot function off is supported");
    gfxInitLightAttnA(lt, 1.0f, 0.0f, 0.0f);
}

// Takes a slot number from 0 to 7, not the mask bit that gfxLoadLightObj expects. Any other number
// yields an all-zero light instead of stopping the program.
gfxLightObj gfxGetLightObj(int n)
{
    if (n < 0 || n >= 8)
        return gfxLightObj{};
    return g.lights[n];
}

void gfxGetPostTexMtx(uint32_t id, gfxMtx34 out)
{
    // For an id below GFX_PTTEXMTX0 this subtraction wraps around, which does no harm because the
    // test below also compares the id itself. Invalid ids give a zero matrix, where the loader
    // would stop.
    const uint32_t row = id - GFX_PTTEXMTX0;
    const bool inside = id >= GFX_PTTEXMTX0 && id != GFX_PTIDENTITY && row <= 61;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = inside ? g.postMem[row + r][c] : 0.0f;
}

void gfxGetPosMtx(uint32_t id, gfxMtx34 out)
{
    const bool inside = id <= 61;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = inside ? g.xfMem[id + r][c] : 0.0f;
}

// Exactly one bit must be set: 4 loads slot 2, while 0 or 3 match no slot and end in the fatal
// error. The light is copied, so later changes to the caller's object need another load.
void gfxLoadLightObj(const gfxLightObj* lt, uint32_t lightMaskBit)
{
    GFX_CHECK_NOT_RECORDING("gfxLoadLightObj");
    for (int i = 0; i < 8; ++i)
    {
        if (lightMaskBit == (1u << i))
        {
            g.lights[i] = *lt;
            return;
        }
    }
    osFatal("gfxLoadLightObj: invalid light %u", lightMaskBit);
}

void gfxSetNumChans(uint32_t n)
{
    GFX_CHECK_NOT_RECORDING("gfxSetNumChans");
    // Zero channels is allowed.
    if (n > 2)
        osFatal("gfxSetNumChans: invalid count %u", n);
    g.numChans = n;
}

void gfxSetChanCtrl(int chan, bool enable, int ambSrc, int matSrc, uint32_t lightMask, int diffFn, int attnFn)
{
    GFX_CHECK_NOT_RECORDING("gfxSetChanCtrl");
    // Entries 0 and 1 of g.chans are the colour channels, 2 and 3 the alpha channels that go with
    // them. The combined names set both entries of a pair alike.
    auto set = [&](int i) {
        Chan& c = g.chans[i];
        c.enable = enable;
        c.ambSrc = uint8_t(ambSrc);
        c.matSrc = uint8_t(matSrc);
        c.lightMask = uint8_t(lightMask);
        c.diffFn = uint8_t(diffFn);
        c.attnFn = uint8_t(attnFn);
    };
    switch (chan)
    {
    case GFX_COLOR0: set(0); break;
    case GFX_COLOR1: set(1); break;
    case GFX_ALPHA0: set(2); break;
    case GFX_ALPHA1: set(3); break;
    case GFX_COLOR0A0: set(0), set(2); break;
    case GFX_COLOR1A1: set(1), set(3); break;
    default: osFatal("gfxSetChanCtrl: invalid channel %d", chan);
    }
}

// Shared by the ambient and material setters; amb picks which of the two colours is written.
// Colour entries take only red, green and blue, alpha entries only alpha, so setting GFX_COLOR0
// leaves the alpha of that pair as it was.
static void setChanColor(int chan, gfxColor c, bool amb, const char* name)
{
    GFX_CHECK_NOT_RECORDING(name);
    auto set = [&](int i, bool colour, bool alpha) {
        gfxColor& d = amb ? g.chans[i].amb : g.chans[i].mat;
        if (colour)
            d.r = c.r, d.g = c.g, d.b = c.b;
        if (alpha)
            d.a = c.a;
    };
    // Colour and alpha halves share one register per channel pair.
    switch (chan)
    {
    case GFX_COLOR0: set(0, true, false); break;
    case GFX_COLOR1: set(1, true, false); break;
    case GFX_ALPHA0: set(2, false, true); break;
    case GFX_ALPHA1: set(3, false, true); break;
    case GFX_COLOR0A0: set(0, true, false), set(2, false, true); break;
    case GFX_COLOR1A1: set(1, true, false), set(3, false, true); break;
    default: osFatal("%s: invalid channel %d", name, chan);
    }
}

void gfxSetChanAmbColor(int chan, gfxColor c)
{
    setChanColor(chan, c, true, "gfxSetChanAmbColor");
}

void gfxSetChanMatColor(int chan, gfxColor c)
{
    setChanColor(chan, c, false, "gfxSetChanMatColor");
}

// ---------------------------------------------------------------------------
// Texture coordinates

void gfxSetTexCoordGen(uint32_t dst, int type, int src, uint32_t mtx, bool normalize, uint32_t postMtx)
{
    GFX_CHECK_NOT_RECORDING("gfxSetTexCoordGen");
    if (dst >= GFX_MAX_TEXCOORD || type > GFX_TG_SRTG)
        osFatal("gfxSetTexCoordGen: invalid coordinate %u or type %d", dst, type);
    // Sources are not one continuous range, so they are listed one by one, apart from the eight
    // texture coordinates.
    bool srcOk = src == GFX_TG_POS || src == GFX_TG_NRM || (src >= GFX_TG_TEX0 && src < GFX_TG_TEX0 + 8) ||
                 src == GFX_TG_COLOR0 || src == GFX_TG_COLOR1;
    // Both matrix ids must always be given. Where no transform is wanted, the identity ids serve,
    // and these are the highest values accepted.
    if (!srcOk || mtx > GFX_IDENTITY || (postMtx < GFX_PTTEXMTX0 || postMtx > GFX_PTIDENTITY))
        osFatal("gfxSetTexCoordGen: invalid source %d or matrix %u/%u", src, mtx, postMtx);
    TexGen& t = g.texGens[dst];
    t.type = uint8_t(type);
    t.src = uint8_t(src);
    t.mtx = uint8_t(mtx);
    t.normalize = normalize;
    t.postMtx = uint8_t(postMtx);
}

void gfxSetNumTexGens(uint32_t n)
{
    GFX_CHECK_NOT_RECORDING("gfxSetNumTexGens");
    if (n > GFX_MAX_TEXCOORD)
        osFatal("gfxSetNumTexGens: invalid count %u", n);
    // Zero is accepted here, whereas gfxSetNumTevStages asks for at least one stage.
    g.numTexGens = n;
}

// ---------------------------------------------------------------------------
// Combiner

void gfxSetNumTevStages(uint32_t n)
{
    GFX_CHECK_NOT_RECORDING("gfxSetNumTevStages");
    if (n < 1 || n > GFX_MAX_TEVSTAGE)
        osFatal("gfxSetNumTevStages: invalid count %u", n);
    g.numStages = n;
}

void gfxSetTevOrder(uint32_t stage, uint32_t texCoord, uint32_t texMap, int channel)
{
    TevStage& s = stageRef(stage, "gfxSetTevOrder");
    // The NULL values lie apart from the valid numbers and mean that the stage uses no coordinate
    // or map, so they are allowed separately.
    if ((texCoord >= GFX_MAX_TEXCOORD && texCoord != GFX_TEXCOORD_NULL) ||
        (texMap >= GFX_MAX_TEXMAP && texMap != GFX_TEXMAP_NULL) ||
        !(channel == GFX_COLOR0A0 || channel == GFX_COLOR1A1 || channel == GFX_COLOR_ZERO ||
          channel == GFX_COLOR_NULL))
        osFatal("gfxSetTevOrder: invalid coordinate %u, map %u or channel %d", texCoord, texMap, channel);
    s.texCoord = uint8_t(texCoord);
    s.texMap = uint8_t(texMap);
    s.channel = uint8_t(channel);
}

void gfxSetTevColorIn(uint32_t stage, int a, int b, int c, int d)
{
    TevStage& s = stageRef(stage, "gfxSetTevColorIn");
    // One test covers all four inputs: any value above 15 sets a higher bit in the combined
    // number, and a negative one sets the sign bit. Alpha inputs below use the same test with a
    // limit of 7.
    if ((a | b | c | d) & ~15)
        osFatal("gfxSetTevColorIn: invalid input");
    s.ca = uint8_t(a), s.cb = uint8_t(b), s.cc = uint8_t(c), s.cd = uint8_t(d);
}

void gfxSetTevAlphaIn(uint32_t stage, int a, int b, int c, int d)
{
    TevStage& s = stageRef(stage, "gfxSetTevAlphaIn");
    if ((a | b | c | d) & ~7)
        osFatal("gfxSetTevAlphaIn: invalid input");
    s.aa = uint8_t(a), s.ab = uint8_t(b), s.ac = uint8_t(c), s.ad = uint8_t(d);
}

void gfxSetTevColorOp(uint32_t stage, int op, int bias, int scale, bool clamp, int outReg)
{
    TevStage& s = stageRef(stage, "gfxSetTevColorOp");
    if (op > 1 || bias > 2 || scale > 3 || outReg > 3 || op < 0 || bias < 0 || scale < 0 || outReg < 0)
        osFatal("gfxSetTevColorOp: invalid operation");
    s.cop = uint8_t(op), s.cbias = uint8_t(bias), s.cscale = uint8_t(scale), s.cclamp = clamp, s.cout = uint8_t(outReg);
}

void gfxSetTevAlphaOp(uint32_t stage, int op, int bias, int scale, bool clamp, int outReg)
{
    TevStage& s = stageRef(stage, "gfxSetTevAlphaOp");
    if (op > 1 || bias > 2 || scale > 3 || outReg > 3 || op < 0 || bias < 0 || scale < 0 || outReg < 0)
        osFatal("gfxSetTevAlphaOp: invalid operation");
    s.aop = uint8_t(op), s.abias = uint8_t(bias), s.ascale = uint8_t(scale), s.aclamp = clamp, s.aout = uint8_t(outReg);
}

// Overwrites all colour and alpha inputs and operations of the stage, so finer settings have to be
// made after this call. Texture order, constant selections and swap modes are kept.
void gfxSetTevOp(uint32_t stage, int mode)
{
    TevStage& s = stageRef(stage, "gfxSetTevOp");
    setStageOp(s, mode, stage);
}

void gfxSetTevColor(int reg, gfxColor c)
{
    // Channels of 0 to 255 fit the signed register range, so the clamp in the other function
    // leaves them unchanged.
    gfxSetTevColorS10(reg, gfxColorS10{c.r, c.g, c.b, c.a});
}

void gfxSetTevColorS10(int reg, gfxColorS10 c)
{
    GFX_CHECK_NOT_RECORDING("gfxSetTevColor");
    if (reg < 0 || reg > 3)
        osFatal("gfxSetTevColor: invalid register %d", reg);
    // Registers hold signed 10-bit plus sign values, so 2000 is stored as 1023 and -2000 as -1024
    // instead of wrapping.
    auto clamp10 = [](int v) { return int16_t(v < -1024 ? -1024 : v > 1023 ? 1023 : v); };
    g.tevRegs[reg][0] = clamp10(c.r);
    g.tevRegs[reg][1] = clamp10(c.g);
    g.tevRegs[reg][2] = clamp10(c.b);
    g.tevRegs[reg][3] = clamp10(c.a);
}

void gfxSetTevKColor(int kreg, gfxColor c)
{
    GFX_CHECK_NOT_RECORDING("gfxSetTevKColor");
    if (kreg < 0 || kreg > 3)
        osFatal("gfxSetTevKColor: invalid register %d", kreg);
    g.kColors[kreg] = c;
}

void gfxSetTevKColorSel(uint32_t stage, int sel)
{
    TevStage& s = stageRef(stage, "gfxSetTevKColorSel");
    // Selections 8 to 11 are not valid for colour. The alpha version refuses 8 to 15, so a value
    // accepted here may be fatal there.
    if (sel < 0 || sel > 31 || (sel >= 8 && sel < 12))
        osFatal("gfxSetTevKColorSel: invalid selection %d", sel);
    s.kcsel = uint8_t(sel);
}

void gfxSetTevKAlphaSel(uint32_t stage, int sel)
{
    TevStage& s = stageRef(stage, "gfxSetTevKAlphaSel");
    if (sel < 0 || sel > 31 || (sel >= 8 && sel < 16))
        osFatal("gfxSetTevKAlphaSel: invalid selection %d", sel);
    s.kasel = uint8_t(sel);
}

void gfxSetTevSwapMode(uint32_t stage, int rasSwap, int texSwap)
{
    TevStage& s = stageRef(stage, "gfxSetTevSwapMode");
    if (rasSwap < 0 || rasSwap > 3 || texSwap < 0 || texSwap > 3)
        osFatal("gfxSetTevSwapMode: invalid table");
    s.rasSwap = uint8_t(rasSwap), s.texSwap = uint8_t(texSwap);
}

// Changes a table shared by all stages. Each stage that names it through gfxSetTevSwapMode is
// affected, for its rasterised or its texture input.
void gfxSetTevSwapModeTable(int table, int red, int green, int blue, int alpha)
{
    GFX_CHECK_NOT_RECORDING("gfxSetTevSwapModeTable");
    if (table < 0 || table > 3 || ((red | green | blue | alpha) & ~3))
        osFatal("gfxSetTevSwapModeTable: invalid table or channel");
    g.swapTables[table][0] = uint8_t(red);
    g.swapTables[table][1] = uint8_t(green);
    g.swapTables[table][2] = uint8_t(blue);
    g.swapTables[table][3] = uint8_t(alpha);
}

// ---------------------------------------------------------------------------
// Pixel operations

void gfxSetCullMode(int mode)
{
    GFX_CHECK_NOT_RECORDING("gfxSetCullMode");
    if (mode < 0 || mode > 3)
        osFatal("gfxSetCullMode: invalid mode %d", mode);
    g.cullMode = mode;
}

void gfxSetZMode(bool compare, int func, bool update)
{
    GFX_CHECK_NOT_RECORDING("gfxSetZMode");
    if (func < 0 || func > 7)
        osFatal("gfxSetZMode: invalid function %d", func);
    g.zCompare = compare, g.zFunc = func, g.zUpdate = update;
}

void gfxSetZCompLoc(bool beforeTex)
{
    GFX_CHECK_NOT_RECORDING("gfxSetZCompLoc");
    g.zBeforeTex = beforeTex;
}

void gfxSetAlphaCompare(int comp0, uint8_t ref0, int op, int comp1, uint8_t ref1)
{
    GFX_CHECK_NOT_RECORDING("gfxSetAlphaCompare");
    if (comp0 < 0 || comp0 > 7 || comp1 < 0 || comp1 > 7 || op < 0 || op > 3)
        osFatal("gfxSetAlphaCompare: invalid function or operation");
    // Stores two comparisons and the operation that joins them. The defaults, both GFX_ALWAYS
    // joined by AND, let each pixel through.
    g.alphaComp0 = uint8_t(comp0), g.alphaRef0 = ref0, g.alphaOp = uint8_t(op);
    g.alphaComp1 = uint8_t(comp1), g.alphaRef1 = ref1;
}

void gfxSetBlendMode(int mode, int srcFactor, int dstFactor, int logicOp)
{
    GFX_CHECK_NOT_RECORDING("gfxSetBlendMode");
    // All four values are checked whatever the mode, so even arguments the chosen mode has no use
    // for must be in range.
    if (mode < 0 || mode > 3 || srcFactor < 0 || srcFactor > 9 || dstFactor < 0 || dstFactor > 9 || logicOp < 0 ||
        logicOp > 15)
        osFatal("gfxSetBlendMode: invalid mode, factor or operation");
    g.blendMode = mode, g.blendSrc = srcFactor, g.blendDst = dstFactor, g.logicOp = logicOp;
}

void gfxSetColorUpdate(bool on)
{
    GFX_CHECK_NOT_RECORDING("gfxSetColorUpdate");
    g.colorUpdate = on;
}

void gfxSetAlphaUpdate(bool on)
{
    GFX_CHECK_NOT_RECORDING("gfxSetAlphaUpdate");
    g.alphaUpdate = on;
}

void gfxSetDstAlpha(bool on, uint8_t alpha)
{
    GFX_CHECK_NOT_RECORDING("gfxSetDstAlpha");
    g.dstAlphaOn = on;
    g.dstAlpha = alpha;
}

void gfxSetFog(int type, float startZ, float endZ, float nearZ, float farZ, gfxColor color)
{
    GFX_CHECK_NOT_RECORDING("gfxSetFog");
    if (type < GFX_FOG_NONE || type > GFX_FOG_REVEXP2)
        osFatal("gfxSetFog: invalid type %d", type);
    // The shading threads read the fog as they shade: a change waits for
    // them (the same fog set again is not written while they read it).
    const float range[4] = {startZ, endZ, nearZ, farZ};
    // The fields are gathered in the same order as range, so that one bitwise comparison covers
    // all four. The order of the two lists must stay the same.
    const float now[4] = {g.fogStart, g.fogEnd, g.fogNear, g.fogFar};
    if (g.fogType == type && memcmp(range, now, sizeof(range)) == 0 && memcmp(&g.fogColor, &color, sizeof(color)) == 0)
        return;
    // The wait must come before the first write; otherwise pixels still being shaded could mix old
    // and new fog values.
    finishShares();
    g.fogType = type;
    g.fogStart = startZ, g.fogEnd = endZ, g.fogNear = nearZ, g.fogFar = farZ;
    g.fogColor = color;
}

// ---------------------------------------------------------------------------
// Performance counters

void gfxSetGPMetric(int, int) {}
void gfxClearGPMetric() {}
// No counters are kept: setting and clearing do nothing, and the read functions here return or
// store zeros, so callers still get defined values.
void gfxReadGPMetric(uint32_t* cnt0, uint32_t* cnt1)
{
    *cnt0 = 0;
    *cnt1 = 0;
}
uint32_t gfxReadGP0Metric()
{
    return 0;
}
uint32_t gfxReadGP1Metric()
{
    return 0;
}
void gfxReadPixMetric(uint32_t* topIn, uint32_t* topOut, uint32_t* botIn, uint32_t* botOut, uint32_t* clrIn,
                      uint32_t* copyClks)
{
    *topIn = *topOut = *botIn = *botOut = *clrIn = *copyClks = 0;
}
void gfxClearPixMetric() {}
// The caller must provide room for ten values, as all ten are written.
void gfxReadMemMetric(uint32_t counters[10])
{
    for (int i = 0; i < 10; ++i)
        counters[i] = 0;
}
void gfxClearMemMetric() {}
