// Preparing the plan a primitive is drawn with: each stage's inputs as slots,
// what it samples and how, the attributes the pixels read, the tests and the
// writer, the fast paths and fixed programs the combiner allows; kept while
// the state it follows from does not change.
#include "platform/gfx/gfxCombine.h"

#include <algorithm>
#include <cstddef>

namespace gfxi {

RasterState g_raster;

const Plan* g_currentPlan = &g_raster.plans[0];
[[gnu::tls_model("initial-exec")]] constinit thread_local const Plan* const* tPlanAt = &g_currentPlan;
[[gnu::tls_model("initial-exec")]] constinit thread_local Share tShare;

namespace {

void konstColor(int sel, int out[3])
{
    if (sel < 8)
    {
        int v = (8 - sel) * 32;
        v = v > 255 ? 255 : v;
        out[0] = out[1] = out[2] = v;
        return;
    }
    const gfxColor& k = g.kColors[sel & 3];
    if (sel < 16)
    {
        out[0] = k.r, out[1] = k.g, out[2] = k.b;
        return;
    }
    int comp = (sel - 16) >> 2;
    int v = (&k.r)[comp];
    out[0] = out[1] = out[2] = v;
}

int konstAlpha(int sel)
{
    if (sel < 8)
    {
        int v = (8 - sel) * 32;
        return v > 255 ? 255 : v;
    }
    const gfxColor& k = g.kColors[sel & 3];
    return (&k.r)[(sel - 16) >> 2];
}

void setFactorLanes(int f, WriteState::FactorLanes& l)
{
    const int32_t all = -1;
    for (int k = 0; k < 4; ++k)
    {
        l.src[k] = l.dst[k] = l.srcA[k] = l.dstA[k] = l.neg[k] = l.add[k] = 0;
        switch (f)
        {
        case GFX_BL_ZERO: break;
        case GFX_BL_ONE: l.add[k] = 256; break;
        case GFX_BL_SRCCLR: l.src[k] = all; break;
        case GFX_BL_INVSRCCLR: l.src[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        case GFX_BL_DSTCLR: l.dst[k] = all; break;
        case GFX_BL_INVDSTCLR: l.dst[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        case GFX_BL_SRCALPHA: l.srcA[k] = all; break;
        case GFX_BL_INVSRCALPHA: l.srcA[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        case GFX_BL_DSTALPHA: l.dstA[k] = all; break;
        default: l.dstA[k] = all, l.neg[k] = all, l.add[k] = 256; break;
        }
    }
}

int colourSlot(int input, int stage)
{
    if (input < 8)
        return kSlotRegs + 4 * (input >> 1);
    switch (input)
    {
    case GFX_CC_TEXC:
    case GFX_CC_TEXA: return kSlotTex;
    case GFX_CC_RASC:
    case GFX_CC_RASA: return kSlotRas;
    case GFX_CC_ONE: return kSlotOne;
    case GFX_CC_HALF: return kSlotHalf;
    case GFX_CC_KONST: return kSlotKonst + 4 * stage;
    default: return kSlotZero;
    }
}

int alphaSlot(int input, int stage)
{
    static const int kBase[8] = {kSlotRegs, kSlotRegs + 4, kSlotRegs + 8, kSlotRegs + 12,
                                 kSlotTex,  kSlotRas,      0,             kSlotZero};
    return (input == GFX_CA_KONST ? kSlotKonst + 4 * stage : kBase[input & 7]) + 3;
}


void buildAlphaTable(bool* pass, int m0, int m1)
{
    for (uint32_t a = 0; a < 256; ++a)
    {
        bool p0 = compareByMask(m0, a, g.alphaRef0);
        bool p1 = compareByMask(m1, a, g.alphaRef1);
        switch (g.alphaOp)
        {
        case GFX_AOP_AND: pass[a] = p0 && p1; break;
        case GFX_AOP_OR: pass[a] = p0 || p1; break;
        case GFX_AOP_XOR: pass[a] = p0 != p1; break;
        default: pass[a] = p0 == p1; break;
        }
    }
}


} // namespace

#ifdef __SSE2__
// A stage's operation as the fixed programs' lanes.
void setProgramOp(const StagePlan& sp, TwoMapProgram::Op& op)
{
    memcpy(op.neg, sp.lanes.neg, sizeof(op.neg));
    memcpy(op.bias, sp.lanes.bias, sizeof(op.bias));
    memcpy(op.mul, sp.lanes.mul, sizeof(op.mul));
    memcpy(op.half, sp.lanes.half, sizeof(op.half));
    memcpy(op.lo, sp.lanes.lo, sizeof(op.lo));
    memcpy(op.hi, sp.lanes.hi, sizeof(op.hi));
}

// Whether the prepared program is the two-map blend twoMapFour runs, and its
// constants if so: three stages, no rasterised colour, no register reset
// between pixels; the first passes a bilinear map's colour to a register
// R0; the second blends constants by a second bilinear map's colour into a
// register R1; the last blends a constant and R0 by R1 into the result.
bool prepareTwoMap(Plan& p)
{
    if (p.numStages != 3 || p.numReset != 0 || p.useChan[0] || p.useChan[1])
        return false;
    TwoMapProgram& prog = p.twoMapProg;
    int written = 0; // registers written by the stages so far, one bit each
    auto regOf = [](int group) { return group >= kSlotRegs && group < kSlotRegs + 16 ? (group - kSlotRegs) >> 2 : -1; };
    // A slot group whose value is the same at every pixel of this stage.
    auto constant = [&](int group) {
        const int r = regOf(group);
        return group != kSlotTex && group != kSlotRas && (r < 0 || !(written & (1 << r)));
    };
    // Operand i of a stage, constant: its lanes as the pair register file
    // holds them (colour from its group, or that group's alpha three times;
    // alpha from its own slot), masked to a byte where the combiner masks it.
    auto constOperand = [&](const StagePlan& sp, int i, bool mask, int16_t out[8]) {
        if (!constant(sp.group[i]) || !constant(sp.ain[i] & ~3))
            return false;
        for (int k = 0; k < 4; ++k)
        {
            int v = k == 3 ? p.slots[sp.ain[i]] : p.slots[sp.alphaIn[i] ? sp.group[i] + 3 : sp.group[i] + k];
            if (mask)
                v &= 255;
            out[k] = out[4 + k] = int16_t(v);
        }
        return true;
    };
    auto plain = [](const StagePlan& sp) {
        return sp.sameOut && sp.rasKind == StagePlan::RasNone;
    };
    auto bilinear = [](const StagePlan& sp) {
        return (sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexMaskedLinear) &&
               sp.texSwapIdentity && sp.hasCoord;
    };
    auto setMap = [&](const StagePlan& sp, int m) {
        prog.map[m] = &sp.sampler.level[0];
        prog.clamp[m] = sp.texKind == StagePlan::TexDirectLinear;
        prog.attr[m] = kAttrTex + 3 * int(sp.texCoord);
    };

    // R0 = the first map's colour.
    const StagePlan& s0 = p.stage[0];
    if (!plain(s0) || !bilinear(s0) || !s0.lerpZero || s0.group[3] != kSlotTex || s0.alphaIn[3] ||
        s0.ain[3] != kSlotTex + 3)
        return false;
    const int r0 = regOf(s0.cout);
    setMap(s0, 0);
    setProgramOp(s0, prog.op[0]);
    written |= 1 << r0;

    // R1 = d + lerp(a, b, the second map's colour; a constant alpha factor).
    const StagePlan& s1 = p.stage[1];
    if (!plain(s1) || !bilinear(s1) || s1.group[2] != kSlotTex || s1.alphaIn[2] || !constant(s1.ain[2] & ~3))
        return false;
    if (!constOperand(s1, 0, true, prog.a1) || !constOperand(s1, 1, true, prog.b1) ||
        !constOperand(s1, 3, false, prog.d1))
        return false;
    for (int k = 0; k < 8; ++k)
        prog.cAlpha1[k] = int16_t((k & 3) == 3 ? p.slots[s1.ain[2]] & 255 : 0);
    const int r1 = regOf(s1.cout);
    if (r1 == r0)
        return false;
    setMap(s1, 1);
    setProgramOp(s1, prog.op[1]);
    written |= 1 << r1;

    // The result = d + lerp(a, R0, R1).
    const StagePlan& s2 = p.stage[2];
    const int g0 = kSlotRegs + 4 * r0, g1 = kSlotRegs + 4 * r1;
    if (!plain(s2) || s2.readsTex || s2.cout != kSlotRegs || s2.group[1] != g0 || s2.alphaIn[1] ||
        s2.ain[1] != g0 + 3 || s2.group[2] != g1 || s2.alphaIn[2] || s2.ain[2] != g1 + 3)
        return false;
    if (!constOperand(s2, 0, true, prog.a2) || !constOperand(s2, 3, false, prog.d2))
        return false;
    setProgramOp(s2, prog.op[2]);
    prog.wide = wideKernelsOn();
    if (prog.wide)
        twoMapWiden(prog);
    return true;
}

// Whether the prepared program is the lit material litFour runs, and its
// constants if so: three stages reading one rasterised colour channel, no
// register reset between pixels. The first passes a bilinear map's colour
// (or the rasterised colour) through its operation into a register R0; the
// second writes another register R1 from the rasterised colour, R0 and
// constants; the last writes the result from R0, R1 and constants. No
// operand reads a dynamic value's alpha in its colour components.
bool prepareLit(Plan& p)
{
    if ((p.numStages != 3 && p.numStages != 1) || p.numReset != 0 || p.useChan[0] == p.useChan[1])
        return false;
    const int chan = p.useChan[0] ? 0 : 1;
    LitProgram& prog = p.litProg;
    auto regOf = [](int group) { return group >= kSlotRegs && group < kSlotRegs + 16 ? (group - kSlotRegs) >> 2 : -1; };
    int written = 0; // registers written by the stages so far, one bit each
    auto constant = [&](int group) {
        const int r = regOf(group);
        return group != kSlotTex && group != kSlotRas && (r < 0 || !(written & (1 << r)));
    };
    // The operands of a stage whose dynamic sources are the groups x and y.
    auto operands = [&](const StagePlan& sp, int x, int y, LitProgram::Operand* out) {
        for (int i = 0; i < 4; ++i)
        {
            LitProgram::Operand& o = out[i];
            const int16_t low = i < 3 ? 255 : -1; // a, b and c are read as their low byte
            for (int k = 0; k < 4; ++k)
            {
                const int group = k < 3 ? sp.group[i] : sp.ain[i] & ~3;
                const bool alphaIn = k < 3 && sp.alphaIn[i];
                int16_t& mx = o.mx[k];
                int16_t& my = o.my[k];
                int16_t& kv = o.k[k];
                mx = my = kv = 0;
                if (constant(group))
                    kv = int16_t(p.slots[k == 3 ? sp.ain[i] : (alphaIn ? group + 3 : group + k)] & low);
                else if (alphaIn || (group != x && group != y))
                    return false;
                else if (group == x)
                    mx = low;
                else
                    my = low;
                o.mx[4 + k] = mx, o.my[4 + k] = my, o.k[4 + k] = kv;
            }
        }
        return true;
    };
    auto reads = [](const StagePlan& sp) { return sp.readsRas ? (sp.rasKind == StagePlan::RasCopy) : true; };

    auto setMap = [&](const StagePlan& s) {
        if ((s.texKind != StagePlan::TexDirectLinear && s.texKind != StagePlan::TexMaskedLinear) ||
            !s.texSwapIdentity || !s.hasCoord)
            return false;
        prog.map = &s.sampler.level[0];
        prog.clamp = s.texKind == StagePlan::TexDirectLinear;
        prog.attr = kAttrTex + 3 * int(s.texCoord);
        return true;
    };
    auto plainOp = [](const StagePlan& s) {
        bool plain = true;
        for (int k = 0; k < 8; ++k)
            plain = plain && s.lanes.bias[k] == 0 && s.lanes.mul[k] == 1 && s.lanes.half[k] == 0;
        return plain;
    };
    prog.invWAttr = kAttrInvW;
    prog.colAttr = kAttrCol + 4 * chan;
    prog.wide = wideKernelsOn();
    prog.oneStage = p.numStages == 1;
    if (prog.oneStage)
    {
        // One stage from a bilinear map's colour, the rasterised colour and
        // constants (a map modulated by the shaded colour): R0 is the map's
        // colour as it is, the stage runs as the second.
        const StagePlan& s = p.stage[0];
        if (!s.sameOut || s.cout != kSlotRegs || !s.readsTex || !reads(s) || (s.readsRas && s.chan != chan) ||
            !setMap(s) || !operands(s, kSlotRas, kSlotTex, prog.in[0]))
            return false;
        setProgramOp(s, prog.op[1]);
        prog.plain[1] = plainOp(s);
        prog.passInput = true;
        prog.shortForm = litShortForm(prog);
        prog.lookup = false;
        return true;
    }

    // R0 = the map's colour or the rasterised colour.
    const StagePlan& s0 = p.stage[0];
    if (!s0.sameOut || !s0.lerpZero || s0.alphaIn[3])
        return false;
    if (s0.group[3] == kSlotTex && s0.ain[3] == kSlotTex + 3)
    {
        if (!setMap(s0))
            return false;
    }
    else if (s0.group[3] == kSlotRas && s0.ain[3] == kSlotRas + 3 && s0.rasKind == StagePlan::RasCopy &&
             s0.chan == chan)
        prog.map = nullptr;
    else
        return false;
    setProgramOp(s0, prog.op[0]);
    for (int s = 0; s < 3; ++s)
        prog.plain[s] = plainOp(p.stage[s]);
    prog.passInput = true;
    for (int k = 0; k < 8; ++k)
        prog.passInput = prog.passInput && s0.lanes.bias[k] == 0 && s0.lanes.mul[k] == 1 && s0.lanes.half[k] == 0 &&
                         s0.lanes.lo[k] <= 0 && s0.lanes.hi[k] >= 255;
    const int g0 = s0.cout;
    written |= 1 << regOf(g0);

    // R1 from the rasterised colour, R0 and constants.
    const StagePlan& s1 = p.stage[1];
    if (!s1.sameOut || s1.readsTex || !reads(s1) || (s1.readsRas && s1.chan != chan) || s1.cout == g0 ||
        !operands(s1, kSlotRas, g0, prog.in[0]))
        return false;
    setProgramOp(s1, prog.op[1]);
    const int g1 = s1.cout;
    written |= 1 << regOf(g1);

    // The result from R0, R1 and constants.
    const StagePlan& s2 = p.stage[2];
    if (!s2.sameOut || s2.cout != kSlotRegs || s2.readsTex || s2.readsRas || !operands(s2, g0, g1, prog.in[1]))
        return false;
    setProgramOp(s2, prog.op[2]);
    prog.shortForm = litShortForm(prog);
    prog.lookup = false;
    if (prog.wide)
        litBuildLookup(prog);
    return true;
}
#endif

#if GFX_WIDE_KERNELS
// Whether the prepared program is the masked plant's grassFourWide runs, and
// its constants if so: three stages reading one rasterised colour channel,
// no register reset between pixels. The first writes a register R0 from the
// rasterised colour, a bilinear map's colour and constants; the second
// writes another register R1 from a second bilinear map's colour, R0 and
// constants; the last writes the result from a map's colour (the second's
// sample where it reads the same map the same way), R1 and constants. Only
// the first reads the rasterised colour; no operand reads a dynamic value's
// alpha in its colour components.
bool prepareGrass(Plan& p)
{
    if (p.numStages != 3 || p.numReset != 0 || p.useChan[0] == p.useChan[1] || !wideKernelsOn())
        return false;
    const int chan = p.useChan[0] ? 0 : 1;
    GrassProgram& prog = p.grassProg;
    auto regOf = [](int group) { return group >= kSlotRegs && group < kSlotRegs + 16 ? (group - kSlotRegs) >> 2 : -1; };
    int written = 0; // registers written by the stages so far, one bit each
    auto constant = [&](int group) {
        const int r = regOf(group);
        return group != kSlotTex && group != kSlotRas && (r < 0 || !(written & (1 << r)));
    };
    // The operands of stage s whose dynamic sources are the groups x and y;
    // with a zero lerp, d alone (a and b are zero, c is not read).
    auto operands = [&](const StagePlan& sp, int x, int y, LitProgram::Operand* out) {
        for (int i = sp.lerpZero ? 3 : 0; i < 4; ++i)
        {
            LitProgram::Operand& o = out[i];
            const int16_t low = i < 3 ? 255 : -1; // a, b and c are read as their low byte
            for (int k = 0; k < 4; ++k)
            {
                const int group = k < 3 ? sp.group[i] : sp.ain[i] & ~3;
                const bool alphaIn = k < 3 && sp.alphaIn[i];
                int16_t mx = 0, my = 0, kv = 0;
                if (constant(group))
                    kv = int16_t(p.slots[k == 3 ? sp.ain[i] : (alphaIn ? group + 3 : group + k)] & low);
                else if (alphaIn || (group != x && group != y))
                    return false;
                else if (group == x)
                    mx = low;
                else
                    my = low;
                o.mx[k] = mx, o.my[k] = my, o.k[k] = kv;
            }
            // The second pixel's lanes as the first's.
            memcpy(o.mx + 4, o.mx, 4 * sizeof(int16_t));
            memcpy(o.my + 4, o.my, 4 * sizeof(int16_t));
            memcpy(o.k + 4, o.k, 4 * sizeof(int16_t));
        }
        return true;
    };
    auto bilinear = [](const StagePlan& sp) {
        return (sp.texKind == StagePlan::TexDirectLinear || sp.texKind == StagePlan::TexMaskedLinear) && sp.hasCoord;
    };
    auto setMap = [&](const StagePlan& sp, int m) {
        prog.map[m] = &sp.sampler.level[0];
        prog.clamp[m] = sp.texKind == StagePlan::TexDirectLinear;
        prog.attr[m] = kAttrTex + 3 * int(sp.texCoord);
        prog.swap[m] = !sp.texSwapIdentity;
        for (int b = 0; b < 16 && prog.swap[m]; ++b)
        {
            const int lane = b >> 1, pixel = lane >> 2;
            prog.swapBytes[m][b] = int8_t(2 * (4 * pixel + sp.texSwap[lane & 3]) + (b & 1));
        }
    };
    auto setStage = [&](const StagePlan& sp, int s) {
        setProgramOp(sp, prog.op[s]);
        bool plain = true;
        for (int k = 0; k < 8; ++k)
            plain = plain && sp.lanes.bias[k] == 0 && sp.lanes.mul[k] == 1 && sp.lanes.half[k] == 0;
        prog.plain[s] = plain;
        prog.lerpZero[s] = sp.lerpZero;
    };
    prog.invWAttr = kAttrInvW;
    prog.colAttr = kAttrCol + 4 * chan;

    // R0 from the rasterised colour and the first map.
    const StagePlan& s0 = p.stage[0];
    if (!s0.sameOut || !bilinear(s0) || (s0.readsRas && (s0.rasKind != StagePlan::RasCopy || s0.chan != chan)) ||
        !operands(s0, kSlotRas, kSlotTex, prog.in[0]))
        return false;
    setMap(s0, 0);
    setStage(s0, 0);
    const int g0 = s0.cout;
    written |= 1 << regOf(g0);

    // R1 from the second map and R0.
    const StagePlan& s1 = p.stage[1];
    if (!s1.sameOut || s1.cout == g0 || !bilinear(s1) || s1.readsRas || !operands(s1, kSlotTex, g0, prog.in[1]))
        return false;
    setMap(s1, 1);
    setStage(s1, 1);
    const int g1 = s1.cout;
    written |= 1 << regOf(g1);

    // The result from the last map and R1.
    const StagePlan& s2 = p.stage[2];
    if (!s2.sameOut || s2.cout != kSlotRegs || s2.readsRas || !operands(s2, kSlotTex, g1, prog.in[2]))
        return false;
    if (s2.readsTex)
    {
        if (!bilinear(s2))
            return false;
        const bool same = s2.texMap == s1.texMap && s2.texCoord == s1.texCoord && s2.texKind == s1.texKind &&
                          memcmp(s2.texSwap, s1.texSwap, 4) == 0;
        setMap(s2, 2);
        if (same)
            prog.map[2] = nullptr;
    }
    else
        prog.map[2] = nullptr; // no operand reads it
    setStage(s2, 2);
    grassWiden(prog);
    return true;
}
#endif

namespace {

// One stage's plan: where its inputs and outputs sit in the register file,
// its operations, what it samples and how, and its rasterised colour.
void prepareStage(Plan& p, uint32_t st)
{
    const TevStage& sg = g.stages[st];
    StagePlan& sp = p.stage[st];
    int16_t* konst = p.slots + kSlotKonst + 4 * st;
    int kc[3];
    konstColor(sg.kcsel, kc);
    for (int k = 0; k < 3; ++k)
        konst[k] = int16_t(kc[k]);
    konst[3] = int16_t(konstAlpha(sg.kasel));
    const uint8_t ins[4] = {sg.ca, sg.cb, sg.cc, sg.cd};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            sp.cin[i][k] = int16_t(colourSlot(ins[i], int(st)) + (kAlphaInput[ins[i]] ? 3 : k));
    const uint8_t ains[4] = {sg.aa, sg.ab, sg.ac, sg.ad};
    for (int i = 0; i < 4; ++i)
        sp.ain[i] = int16_t(alphaSlot(ains[i], int(st)));
    sp.cout = int16_t(kSlotRegs + 4 * (sg.cout & 3));
    sp.aout = int16_t(kSlotRegs + 4 * (sg.aout & 3));
    sp.cop.set(sg.cop, sg.cbias, sg.cscale, sg.cclamp);
    sp.aop.set(sg.aop, sg.abias, sg.ascale, sg.aclamp);
    for (int i = 0; i < 4; ++i)
    {
        sp.group[i] = int16_t(colourSlot(ins[i], int(st)));
        sp.alphaIn[i] = kAlphaInput[ins[i]] != 0;
    }
    for (int k = 0; k < 8; ++k)
        sp.lanes.set(k, (k & 3) == 3 ? sp.aop : sp.cop);
    sp.sameOut = sp.cout == sp.aout;
    for (int i = 0; i < 4; ++i)
    {
        sp.pairGroup[i] = int16_t(2 * sp.group[i]);
        sp.pairAlpha[i] = int16_t(2 * (sp.ain[i] & ~3));
    }
    sp.pairCout = int16_t(2 * sp.cout);
    sp.pairAout = int16_t(2 * sp.aout);
    sp.anyAlphaIn = sp.alphaIn[0] || sp.alphaIn[1] || sp.alphaIn[2] || sp.alphaIn[3];
    sp.lerpZero = sp.group[0] == kSlotZero && sp.group[1] == kSlotZero && sp.ain[0] == kSlotZero + 3 &&
                  sp.ain[1] == kSlotZero + 3;
    sp.readsTex = sp.readsRas = false;
    for (int i = 0; i < 4; ++i)
    {
        sp.readsTex = sp.readsTex || sp.group[i] == kSlotTex || sp.ain[i] == kSlotTex + 3;
        sp.readsRas = sp.readsRas || sp.group[i] == kSlotRas || sp.ain[i] == kSlotRas + 3;
    }
    sp.useTex = sg.texMap != GFX_TEXMAP_NULL && g.texMapLoaded[sg.texMap];
    sp.hasCoord = sg.texCoord != GFX_TEXCOORD_NULL && uint32_t(sg.texCoord) < g.numTexGens;
    sp.mips = sp.useTex && texHasMips(sg.texMap);
    sp.texMap = sg.texMap;
    sp.texCoord = sg.texCoord;
    memcpy(sp.texSwap, g.swapTables[sg.texSwap & 3], 4);
    sp.texSwapIdentity = sp.texSwap[0] == 0 && sp.texSwap[1] == 1 && sp.texSwap[2] == 2 && sp.texSwap[3] == 3;
    sp.texKind = sp.readsTex ? StagePlan::TexZero : StagePlan::TexNone;
    sp.coordSlot = uint8_t(sp.hasCoord ? int(sp.texCoord) : int(GFX_MAX_TEXCOORD));
    sp.mapWidth = sp.mapHeight = sp.lodBias = sp.minLod = sp.maxLod = 0.0f;
    if (sp.useTex)
    {
        const gfxTexObj& o = g.texMaps[sg.texMap];
        sp.mapWidth = float(o.width), sp.mapHeight = float(o.height);
        sp.lodBias = o.lodBias, sp.minLod = o.minLod, sp.maxLod = o.maxLod;
        prepareSampler(sg.texMap, sp.sampler);
        const TexSampler::Level& l0 = sp.sampler.level[0];
        sp.texKind = StagePlan::TexGeneral;
#ifdef __SSE2__
        if (!sp.mips && l0.maskS >= 0 && l0.maskT >= 0)
            sp.texKind = sp.sampler.magLinear ? StagePlan::TexMaskedLinear : StagePlan::TexMaskedNearest;
        else if (!sp.mips && l0.direct)
            sp.texKind = sp.sampler.magLinear ? StagePlan::TexDirectLinear : StagePlan::TexDirectNearest;
#endif
    }
    memcpy(sp.rasSwap, g.swapTables[sg.rasSwap & 3], 4);
    sp.rasSwapIdentity = sp.rasSwap[0] == 0 && sp.rasSwap[1] == 1 && sp.rasSwap[2] == 2 && sp.rasSwap[3] == 3;
    sp.chan = sg.channel == GFX_COLOR0A0 ? 0 : sg.channel == GFX_COLOR1A1 ? 1 : -1;
    sp.rasKind = sp.chan >= 0 ? (sp.rasSwapIdentity ? StagePlan::RasCopy : StagePlan::RasSwap)
                              : (sp.readsRas ? StagePlan::RasZero : StagePlan::RasNone);
    if (sp.chan >= 0)
        p.useChan[sp.chan] = true;
}

// The texture coordinates sampled and the attributes a pixel reads.
void prepareAttributes(Plan& p)
{
    p.numTexGens = g.numTexGens;
    uint32_t sampled = 0;
    for (uint32_t st = 0; st < g.numStages; ++st)
        if (p.stage[st].useTex && p.stage[st].hasCoord)
            sampled |= 1u << p.stage[st].texCoord;
    p.numCoords = 0;
    for (int i = 0; i < GFX_MAX_TEXCOORD; ++i)
        if (sampled & (1u << i))
            p.coords[p.numCoords++] = uint8_t(i);
    p.numAttr = kAttrTex + 3 * int(g.numTexGens);
    // Depth and 1/w always; the colours of the channels used; the sampled
    // coordinates.
    bool readAttr[kAttrPad] = {};
    readAttr[kAttrZ] = readAttr[kAttrInvW] = true;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4 && p.useChan[c]; ++k)
            readAttr[kAttrCol + 4 * c + k] = true;
    for (int n = 0; n < p.numCoords; ++n)
        for (int k = 0; k < 3; ++k)
            readAttr[kAttrTex + 3 * p.coords[n] + k] = true;
    int last = 0;
    for (int k = 0; k < kAttrPad; ++k)
        if (readAttr[k])
            last = k;
    p.attrEnd = (last + 4) & ~3;
}

// The depth and alpha tests, and how a pixel is written: mask, dither,
// destination alpha, blend factors or logic operation.
void prepareTestsAndWrite(Plan& p)
{
    p.zCompare = g.zCompare;
    p.zUpdate = g.zUpdate;
    p.zBeforeTex = g.zBeforeTex;
    p.zMask = compareMask(g.zFunc);
    int m0 = compareMask(g.alphaComp0), m1 = compareMask(g.alphaComp1);
    // The table is built again only when the alpha test changes.
    const uint64_t alphaKey = uint64_t(m0) | uint64_t(g.alphaRef0) << 8 | uint64_t(m1) << 16 |
                              uint64_t(g.alphaRef1) << 24 | uint64_t(uint32_t(g.alphaOp)) << 32 | 1ull << 63;
    if (alphaKey != p.alphaKey)
    {
        p.alphaKey = alphaKey;
        buildAlphaTable(p.alphaPass, m0, m1);
        p.alphaAll = std::all_of(p.alphaPass, p.alphaPass + 256, [](bool b) { return b; });
        const int masks[2] = {m0, m1}, refs[2] = {g.alphaRef0, g.alphaRef1};
        for (int c = 0; c < 2; ++c)
            for (int m = 0; m < 4; ++m)
            {
                p.alphaLanes[c][0][m] = masks[c] & 1 ? -1 : 0;
                p.alphaLanes[c][1][m] = masks[c] & 2 ? -1 : 0;
                p.alphaLanes[c][2][m] = masks[c] & 4 ? -1 : 0;
                p.alphaLanes[c][3][m] = refs[c];
            }
        p.alphaOp = g.alphaOp;
    }
    p.fog = g.fogType != GFX_FOG_NONE;
    p.needW = p.useChan[0] || p.useChan[1] || p.fog;
    p.path = choosePixelPath();
    WriteState& w = p.write;
    w.mask = withPixelFormat(g.pixelFormat, [](auto pf) { return writeMaskAs<pf()>(g.colorUpdate, g.alphaUpdate); });
    w.dither = g.dither;
    w.dstAlphaOn = g.dstAlphaOn;
    w.dstAlpha = g.dstAlpha;
    w.blendSrc = g.blendSrc;
    w.blendDst = g.blendDst;
    if (g.blendMode == GFX_BM_BLEND)
    {
        setFactorLanes(g.blendSrc, w.factors[0]);
        setFactorLanes(g.blendDst, w.factors[1]);
    }
    else if (g.blendMode == GFX_BM_LOGIC)
    {
        for (int row = 0; row < 4; ++row)
        {
            const int bits = logicOp(g.logicOp, (row & 2) ? 0 : 255, (row & 1) ? 0 : 255) & 255;
            for (int k = 0; k < 4; ++k)
                w.logic[row][k] = bits;
        }
    }
    p.trackAlpha = g.pixelFormat == GFX_PF_RGBA6_Z24 && g.alphaUpdate;
}

// Which of the rasteriser's fast paths (flat colour, spans of four, rows
// and columns) the program allows.
void preparePaths(Plan& p)
{
    // A primitive whose shading reads no texture and no fog gives every
    // pixel the same colour where its colours and 1/w do not vary.
    p.flatCandidate = !p.fog;
    for (uint32_t st = 0; st < p.numStages; ++st)
        if (p.stage[st].texKind != StagePlan::TexNone && p.stage[st].texKind != StagePlan::TexZero)
            p.flatCandidate = false;
    // Spans of four sample direct levels only (no level of detail to find).
    p.spanCandidate = false;
#ifdef __SSE2__
    p.spanCandidate = !p.fog && g_raster.options.spanShading;
    for (uint32_t st = 0; st < p.numStages; ++st)
        if (p.stage[st].texKind == StagePlan::TexGeneral)
            p.spanCandidate = false;
#endif
    // A depth test that always passes and writes nothing leaves every pixel
    // as no test does.
    const bool depthIdle = !p.zCompare || (p.zMask == GFX_ALWAYS && !p.zUpdate);
    p.separableCandidate = p.spanCandidate && depthIdle;
    bool sampledStage = false;
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        if (sp.texKind == StagePlan::TexNone || sp.texKind == StagePlan::TexZero)
            continue;
        sampledStage = true;
        if (!sp.hasCoord || !sp.texSwapIdentity)
            p.separableCandidate = false;
    }
    p.separableCandidate = p.separableCandidate && sampledStage;
}

// The registers a pixel must reset to their loaded values: read before
// any stage writes them and changed by a stage.
void prepareResets(Plan& p)
{
    bool written[4] = {}, dirty[4] = {}, need[4] = {};
    auto reg = [](int slot) { return slot >= kSlotRegs && slot < kSlotRegs + 16 ? (slot - kSlotRegs) >> 2 : -1; };
    auto read = [&](int slot) {
        const int r = reg(slot);
        if (r >= 0 && !written[r])
            need[r] = true;
    };
    for (uint32_t st = 0; st < p.numStages; ++st)
    {
        const StagePlan& sp = p.stage[st];
        for (int i = 0; i < 4; ++i)
        {
            read(sp.group[i]);
            read(sp.ain[i] & ~3);
        }
        const int cr = (sp.cout - kSlotRegs) >> 2, ar = (sp.aout - kSlotRegs) >> 2;
        dirty[cr] = dirty[ar] = true;
        if (sp.sameOut)
            written[cr] = true;
        else
        {
            // Each output merges into its register's other lanes.
            read(sp.cout);
            read(sp.aout);
        }
    }
    read(kSlotRegs);
    p.numReset = 0;
    for (int r = 0; r < 4; ++r)
        if (need[r] && dirty[r])
            p.reset[p.numReset++] = uint8_t(r);
}

} // namespace

namespace {

// Everything the plan follows from, as bytes: the loaded maps, the number of
// coordinates, the combiner, the pixel operations, the decoded textures'
// epoch and the pipeline's options. Consecutive primitives of one material
// (instances of a mesh, a field of plants) find it unchanged and keep the
// plan. Padding is compared too: a difference there only costs a new plan.
const size_t kKeyMaps = offsetof(State, tlut) - offsetof(State, texMaps);
const size_t kKeyCombiner = offsetof(State, cullMode) - offsetof(State, stages);
const size_t kKeyPixels = offsetof(State, fogStart) - offsetof(State, cullMode);
const size_t kPlanKeyBytes = kKeyMaps + sizeof(uint32_t) + kKeyCombiner + kKeyPixels + sizeof(uint64_t) + 2;

struct PlanKeyState
{
    alignas(16) uint8_t key[kPlanKeyBytes];
    bool valid = false;
};
PlanKeyState g_planKey;

void planKey(uint8_t* k)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&g);
    memcpy(k, base + offsetof(State, texMaps), kKeyMaps);
    k += kKeyMaps;
    memcpy(k, &g.numTexGens, sizeof(uint32_t));
    k += sizeof(uint32_t);
    memcpy(k, base + offsetof(State, stages), kKeyCombiner);
    k += kKeyCombiner;
    memcpy(k, base + offsetof(State, cullMode), kKeyPixels);
    k += kKeyPixels;
    const uint64_t epoch = textureEpoch();
    memcpy(k, &epoch, sizeof(epoch));
    k += sizeof(epoch);
    k[0] = g_raster.options.spanShading;
    k[1] = g_raster.options.wideKernels;
}

// Whether planKey would write the bytes at k again, read in place.
bool planKeyMatches(const uint8_t* k)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&g);
    if (memcmp(k, base + offsetof(State, texMaps), kKeyMaps) != 0)
        return false;
    k += kKeyMaps;
    if (memcmp(k, &g.numTexGens, sizeof(uint32_t)) != 0)
        return false;
    k += sizeof(uint32_t);
    if (memcmp(k, base + offsetof(State, stages), kKeyCombiner) != 0)
        return false;
    k += kKeyCombiner;
    if (memcmp(k, base + offsetof(State, cullMode), kKeyPixels) != 0)
        return false;
    k += kKeyPixels;
    const uint64_t epoch = textureEpoch();
    if (memcmp(k, &epoch, sizeof(epoch)) != 0)
        return false;
    k += sizeof(epoch);
    return k[0] == g_raster.options.spanShading && k[1] == g_raster.options.wideKernels;
}

// planKeyMatches where no command has come since the key was last checked:
// the state's bytes are those it compared, only the epoch and the options
// are read again.
bool planKeyTailMatches(const uint8_t* k)
{
    k += kPlanKeyBytes - sizeof(uint64_t) - 2;
    const uint64_t epoch = textureEpoch();
    if (memcmp(k, &epoch, sizeof(epoch)) != 0)
        return false;
    k += sizeof(epoch);
    return k[0] == g_raster.options.spanShading && k[1] == g_raster.options.wideKernels;
}

} // namespace

void preparePixels(bool stateKept)
{
    g_raster.keepSmall = shadingThreads() > 1;
    if (g_planKey.valid && (stateKept ? planKeyTailMatches(g_planKey.key) : planKeyMatches(g_planKey.key)))
        return;
    // Items kept under the plan being left are drawn with it. A new plan
    // goes where no batch the shading threads may still draw reads it.
    drawKeptTriangles();
    if (!sharesDone(g_raster.planJob[currentPlan()]))
    {
        int oldest = -1;
        for (int i = 0; i <= kQueuedJobs; ++i)
            if (sharesDone(g_raster.planJob[i]))
            {
                oldest = i;
                break;
            }
            else if (oldest < 0 || g_raster.planJob[i] < g_raster.planJob[oldest])
                oldest = i;
        waitShares(g_raster.planJob[oldest]);
        g_currentPlan = &g_raster.plans[oldest];
    }
    planKey(g_planKey.key);
    g_planKey.valid = true;

    Plan& p = g_raster.plans[currentPlan()];
    p.numStages = g.numStages;
    p.useChan[0] = p.useChan[1] = false;
    for (int k = 0; k < 4; ++k)
    {
        p.slots[kSlotOne + k] = 255;
        p.slots[kSlotHalf + k] = 128;
        p.slots[kSlotZero + k] = 0;
        p.slots[kSlotTex + k] = 0;
        p.slots[kSlotRas + k] = 0;
    }
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            p.slots[kSlotRegs + 4 * r + k] = g.tevRegs[r][k];
    for (uint32_t st = 0; st < g.numStages; ++st)
        prepareStage(p, st);
    for (int s = kSlotRegs; s < kSlotRegs + 16; ++s)
        for (int n = 0; n < 2; ++n)
            p.pairRegs[pairSlot(s, n) - 2 * kSlotRegs] = p.slots[s];
    prepareAttributes(p);
    prepareTestsAndWrite(p);
    preparePaths(p);
    prepareResets(p);
#ifdef __SSE2__
    p.twoMap = p.spanCandidate && prepareTwoMap(p);
    p.lit = p.spanCandidate && !p.twoMap && prepareLit(p);
    p.grass = false;
#if GFX_WIDE_KERNELS
    if (p.lit && p.litProg.wide)
        litPrepareWide(p.litProg);
    p.grass = p.spanCandidate && !p.twoMap && !p.lit && prepareGrass(p);
#endif
#endif
}

bool setSpanShading(bool on)
{
    finishShares();
    const bool was = g_raster.options.spanShading;
    g_raster.options.spanShading = on;
    return was;
}

bool setWideKernels(bool on)
{
    finishShares();
    const bool was = g_raster.options.wideKernels;
    g_raster.options.wideKernels = on;
    return was;
}

// Whether the AVX2 kernels run.
bool wideKernelsOn()
{
#if GFX_WIDE_KERNELS
    return g_raster.options.wideKernels && wideKernelsAvailable();
#else
    return false;
#endif
}

} // namespace gfxi
