// Translation of checked bytecode into the form the interpreter runs (see
// Translate.h), and the walk back from a bytecode offset to a record.

#include "engine/script/vm/Translate.h"

#include "engine/core/Log.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"

#include <cstring>
#include <vector>

namespace
{
// Turns a function's checked bytecode into 32-bit words and finds records in them again.
// translateFnct decodes the bytes into a list of Ins, marks the instructions that jumps land on,
// lets matchGroup pick runs that one fused record can stand for, then lays out the words and
// rewrites byte distances as word distances. The Fnct holds the resulting array until
// freeTranslation deletes it. The closing check and translatedAt both step from record to record
// by recordWords, so its lengths must agree with what translateFnct writes.
struct Ins
{
    int off;
    int op;
    int len;       // bytes
    int nops;      // operand words
    uint32_t v[4]; // operands, decoded
    int target;    // the bytecode offset a jump lands on, else -1
};

bool isJump(int op) { return (op >= E_OP_BF && op <= E_OP_BK) || op == E_OP_AFTER; }

// X_BINOPS expands to one comparison per binop, so the answer is the number the list pairs with
// the opcode, or -1 for an opcode that is not in it.
int binopNumber(int op)
{
#define X_NUMBER(n, code)                                                                                              \
    if (op == code)                                                                                                    \
        return n;
    X_BINOPS(X_NUMBER)
#undef X_NUMBER
    return -1;
}

// A one-cell load, its slot (relative to the frame's base).
bool isLoad1(const Ins& i) { return i.op == E_OP_LOAD; }
bool isStore1(const Ins& i) { return i.op == E_OP_STORE; }
bool isConst(const Ins& i) { return i.op == E_OP_PUSH_I || i.op == E_OP_PUSH_F; }
uint32_t constBits(const Ins& i) { return i.v[0]; }
// Stored slots have 16 added: 20 means slot 4, and 12 means slot -4, kept here as the word
// 0xFFFFFFFC.
uint32_t slotOf(const Ins& i) { return uint32_t(int32_t(i.v[0]) - 16); }

// A fused group starting at instruction k: its family, binop and operands.
struct Group
{
    int xop = 0;
    int count = 0; // instructions it stands for
    uint32_t v[3]{};
    int branch = -1; // the instruction index of the group's bf, if any
};

// Returns the first pattern that fits at k, or a group with count 0 if none does. A load, operand
// and binop form a group of three only when no fitting store or bf behind them makes it four.
Group matchGroup(const std::vector<Ins>& ins, const std::vector<char>& landed, size_t k)
{
    Group g;
    // Each position is judged alone: with k+1 landed on and k+2 not, i1 is null while i2 is set.
    // So a pattern has to test i1 before i2 and i2 before i3. i0 may be landed on, since a group
    // can start there.
    auto at = [&](size_t n) -> const Ins* {
        if (k + n >= ins.size() || (n > 0 && landed[k + n]))
            return nullptr;
        return &ins[k + n];
    };
    const Ins* i0 = at(0);
    const Ins* i1 = at(1);
    const Ins* i2 = at(2);
    const Ins* i3 = at(3);
    if ((i0->op == E_OP_PUSH_ME || i0->op == E_OP_GET_OBJ) && i1)
    {
        if (i1->op >= E_OP_GET_FIELD && i1->op <= E_OP_GET_FIELD4)
            return {X_ME_GETF, 2, {i1->v[0], uint32_t(i1->op - E_OP_GET_FIELD + 1), 0}, -1};
        if (i1->op >= E_OP_PUT_FIELD && i1->op <= E_OP_PUT_FIELD4)
            return {X_ME_PUTF, 2, {i1->v[0], uint32_t(i1->op - E_OP_PUT_FIELD + 1), 0}, -1};
        // The target of a call and its first argument.
        if (isLoad1(*i1) && i2 && isConst(*i2) && i3 && binopNumber(i3->op) >= 0)
            return {xopOf(XF_ME_LK, binopNumber(i3->op)), 4, {slotOf(*i1), constBits(*i2), 0}, -1};
        return g;
    }
    if (i0->op == E_OP_GET_GLOBAL_GADGET && i1 && i1->op == E_OP_INVOKE_STACK_MEMBER)
        return {X_GG_INVOKE, 2, {i0->v[0], i1->v[0], 0}, -1};
    if (isLoad1(*i0) && i1 && i1->op == E_OP_RETURN)
        return {X_LOAD_RET, 2, {slotOf(*i0), 0, 0}, -1};
    if (i0->op == E_OP_LOAD_R && i1 && i1->op == E_OP_GET_ARRAY)
        return {X_LR_GETA, 2, {slotOf(*i0), 0, 0}, -1};
    if (i0->op == E_OP_LOAD_R && i1 && i1->op == E_OP_PUT_ARRAY)
        return {X_LR_PUTA, 2, {slotOf(*i0), 0, 0}, -1};
    if (isLoad1(*i0) && i1 && i2 && (isConst(*i1) || isLoad1(*i1)))
    {
        int b = binopNumber(i2->op);
        if (b < 0)
            return g;
        bool k1 = isConst(*i1);
        uint32_t second = k1 ? constBits(*i1) : slotOf(*i1);
        // Binop numbers below XB_FIRST_CMP may fuse with a store, those from it on with a bf; the
        // final check in translateFnct refuses a branching record with a lower number. For a group
        // at k = 10 the bf is instruction 13.
        if (i3 && isStore1(*i3) && b < XB_FIRST_CMP)
            return {xopOf(k1 ? XF_LKS : XF_LLS, b), 4, {slotOf(*i0), second, slotOf(*i3)}, -1};
        if (i3 && i3->op == E_OP_BF && b >= XB_FIRST_CMP)
            return {xopOf(k1 ? XF_LK_BF : XF_LL_BF, b), 4, {slotOf(*i0), second, 0}, int(k + 3)};
        return {xopOf(k1 ? XF_LK : XF_LL, b), 3, {slotOf(*i0), second, 0}, -1};
    }
    if (isConst(*i0) && i1)
    {
        int b = binopNumber(i1->op);
        if (b >= 0)
            return {xopOf(XF_K, b), 2, {constBits(*i0), 0, 0}, -1};
        return g;
    }
    int b = binopNumber(i0->op);
    if (b >= 0 && i1)
    {
        if (isStore1(*i1) && b < XB_FIRST_CMP)
            return {xopOf(XF_OPS, b), 2, {slotOf(*i1), 0, 0}, -1};
        if (i1->op == E_OP_BF && b >= XB_FIRST_CMP)
            return {xopOf(XF_OP_BF, b), 2, {0, 0, 0}, int(k + 1)};
        if (i1->op == E_OP_RETURN)
            return {xopOf(XF_OP_RET, b), 2, {0, 0, 0}, -1};
    }
    return g;
}

// A closing header at offset 0, which is also the length of an empty function.
const uint32_t kEmptyForm[1] = {E_OP_BAD};

// at: the instruction (while decoding) or the word (once made).
[[noreturn]] void badForm(const Fnct* fn, int word)
{
    errorf("%s: bad translated code at %i.", fn->name.c_str(), word);
}
} // namespace

// Counts the header plus its operand words, so an opcode with the operand string XXB takes 4. The
// answer 0 means the header names no known record, and a walk must not step by it.
int recordWords(uint32_t header)
{
    int xop = int(header & XOP_MASK);
    if (xop < 256)
    {
        // Every walk over translated code asks this for every record: the
        // answers are worked out once (0 for an opcode that has none).
        static const struct Table
        {
            unsigned char words[256];
            Table()
            {
                for (int op = 0; op < 256; ++op)
                {
                    const char* forms = opcodeOperands(op);
                    words[op] = forms ? (unsigned char)(1 + std::strlen(forms)) : 0;
                }
            }
        } table;
        return table.words[xop];
    }
    if (xop >= X_END)
        return 0;
    return fusedWords(familyOf(xop));
}

void translateFnct(Fnct* fn)
{
    const int n = fn->length;
    if (uint32_t(n) > XOP_MAX_OFFSET)
        errorf("%s: code of %i bytes is too long to run.", fn->name.c_str(), n);
    // Decode once (the code is checked: every instruction fits).
    std::vector<Ins> ins;
    // Maps a byte offset to its instruction, with -1 for a byte inside one. Instructions of 1 and
    // 3 bytes give 0, 1, -1, -1 and, for the end of the code, 2.
    std::vector<int> indexAt(size_t(n) + 1, -1);
    for (const unsigned char *p = fn->code, *end = fn->code + n; p < end;)
    {
        Ins i{};
        i.off = int(p - fn->code);
        i.op = *p;
        i.len = instructionLength(p, end);
        i.target = -1;
        if (i.len <= 0)
            badForm(fn, int(ins.size()));
        const char* forms = opcodeOperands(i.op);
        const unsigned char* q = p + 1;
        // v holds four words, so an operand string may have four letters at most. Each read moves
        // q on, which ties the reads to the order of the string.
        for (; forms && *forms; ++forms, ++i.nops)
        {
            uint32_t v = 0;
            switch (*forms)
            {
            case 'X':
                v = uint32_t(readIndex(q));
                break;
            case 'I':
                v = readImm32(q);
                break;
            case 'B':
                v = *q++;
                break;
            default:
            {
                float f = readShiftParam(q);
                std::memcpy(&v, &f, 4);
                break;
            }
            }
            i.v[i.nops] = v;
        }
        // A constant push without operand runs as push_i of its value, so
        // that every record a fused one stands for has a fixed size.
        if (i.op == E_OP_PUSH_0 || i.op == E_OP_PUSH_I1)
        {
            i.v[0] = i.op == E_OP_PUSH_I1 ? 1 : 0;
            i.op = E_OP_PUSH_I;
            i.nops = 1;
        }
        // Distances count from the end of the jump: a bf at offset 10, 3 bytes long, with distance
        // 5 goes to 18, and a bk with the same numbers goes to 8.
        if (isJump(i.op))
            i.target = i.op == E_OP_BK ? i.off + i.len - int(i.v[0]) : i.off + i.len + int(i.v[0]);
        indexAt[size_t(i.off)] = int(ins.size());
        ins.push_back(i);
        p += i.len;
    }
    indexAt[size_t(n)] = int(ins.size());

    // Instructions something jumps to, or an `after` block starts at, begin
    // a record of their own.
    std::vector<char> landed(ins.size() + 1, 0);
    // This has to finish before the next loop, which uses the targets as indexes. A target outside
    // the code or inside an instruction is refused; the very end of the code is allowed.
    for (size_t k = 0; k < ins.size(); ++k)
        if (isJump(ins[k].op) && (ins[k].target < 0 || ins[k].target > n || indexAt[size_t(ins[k].target)] < 0))
            badForm(fn, int(k));
    for (size_t k = 0; k < ins.size(); ++k)
    {
        if (ins[k].target >= 0)
            landed[size_t(indexAt[size_t(ins[k].target)])] = 1;
        if (ins[k].op == E_OP_AFTER && k + 1 < ins.size())
            landed[k + 1] = 1;
    }

    // Word positions: each group's fused record, then every instruction's.
    std::vector<Group> groups(ins.size());
    // entry is where a jump to an instruction goes, own is where its plain record starts. They
    // differ only for the first instruction of a group, whose entry is the fused record.
    std::vector<int> entry(ins.size() + 1), own(ins.size());
    int words = 0;
    // Plain records follow the fused one. If a fused record of 4 words at word 0 stands for
    // instructions with 1, 1, 0 and 1 operands, their records start at 4, 6, 8 and 9, and the next
    // group at 11.
    for (size_t k = 0; k < ins.size();)
    {
        Group g = matchGroup(ins, landed, k);
        groups[k] = g;
        entry[k] = words;
        if (g.count)
            words += fusedWords(familyOf(g.xop));
        size_t stop = k + size_t(g.count ? g.count : 1);
        for (; k < stop; ++k)
        {
            if (k != stop - size_t(g.count ? g.count : 1))
                entry[k] = words;
            own[k] = words;
            words += 1 + ins[k].nops;
        }
    }
    entry[ins.size()] = words;
    ++words; // the closing header

    uint32_t* out = new uint32_t[size_t(words)];
    auto header = [](int xop, int off) { return uint32_t(off) << XOP_BITS | uint32_t(xop); };
    auto entryOf = [&](int offset) { return entry[size_t(indexAt[size_t(offset)])]; };
    for (size_t k = 0; k < ins.size(); ++k)
    {
        const Ins& i = ins[k];
        const Group& g = groups[k];
        if (g.count)
        {
            int family = familyOf(g.xop);
            uint32_t* r = out + entry[k];
            r[0] = header(g.xop, i.off);
            int nv = fusedWords(family) - 1;
            // In a branching group the last of these words is only a placeholder, which the
            // distance below replaces.
            for (int w = 0; w < nv; ++w)
                r[1 + w] = g.v[w];
            if (g.branch >= 0)
            {
                // The branch counts from behind the records the group stands for.
                int after = own[size_t(g.branch)] + 2;
                r[nv] = uint32_t(entryOf(ins[size_t(g.branch)].target) - after);
            }
        }
        uint32_t* r = out + own[k];
        r[0] = header(i.op, i.off);
        for (int w = 0; w < i.nops; ++w)
            r[1 + w] = i.v[w];
        // Replaces the byte distance just copied. A one-operand jump at word 20 to word 29 stores
        // 29 - 22 = 7; a bk to word 9 stores 22 - 9 = 13, since its opcode carries the direction.
        if (isJump(i.op))
        {
            int next = own[k] + 1 + i.nops;
            int to = entryOf(i.target);
            r[1] = uint32_t(i.op == E_OP_BK ? next - to : to - next);
        }
    }
    out[words - 1] = header(E_OP_BAD, n);

    // Must come before the new fields are set: it deletes the array of an earlier translation and
    // resets the same four fields.
    freeTranslation(fn);
    fn->xcode = out;
    fn->xlength = words;
    fn->xArgCells = short(fn->computeNumArgsCells());
    fn->xFrameCounted = false;
    for (const eArray<ExtType*>* types : {&fn->args, &fn->locals})
        for (ExtType* t : *types)
        {
            int code = t ? t->_type : T_VOID;
            if (isRefableType(code) || (code >= T_GADGET && code <= T_OBJECT) || isStrableType(code))
                fn->xFrameCounted = true;
        }

    // The form must hold together: known records, whole, in offset order,
    // ending on the closing header, every jump landing on a record.
    std::vector<char> isHeader(size_t(words), 0);
    int last = 0;
    for (int w = 0; w < words;)
    {
        uint32_t h = out[w];
        int len = recordWords(h);
        int off = int(h >> XOP_BITS);
        bool closing = w == words - 1;
        // Equal offsets are allowed, because a fused record and the plain record of its first
        // instruction share one. Each record must end at or before the closing header, so that the
        // walk arrives exactly on it.
        if ((closing ? (h & XOP_MASK) != E_OP_BAD || off != n : len <= 0 || w + len > words - 1) || off < last ||
            off > n)
            badForm(fn, w);
        isHeader[size_t(w)] = 1;
        last = off;
        w += closing ? 1 : len;
    }
    // A second walk, because a forward jump can be judged only once isHeader is complete.
    for (int w = 0; w < words - 1;)
    {
        uint32_t h = out[w];
        int xop = int(h & XOP_MASK);
        int len = recordWords(h);
        long to = -1;
        if (xop == E_OP_BF || xop == E_OP_BT || xop == E_OP_B || xop == E_OP_AFTER)
            to = long(w) + 2 + long(out[w + 1]);
        else if (xop == E_OP_BK)
            to = long(w) + 2 - long(out[w + 1]);
        else if (xop >= 256 && xop < X_ME_GETF)
        {
            // Takes the fused number apart: 325 is 69 past 256, which gives family 2 and binop 5.
            int family = (xop - 256) / 32;
            int b = (xop - 256) % 32;
            const bool branches = family >= XF_LK_BF && family <= XF_OP_BF;
            if (b >= XB_COUNT || (branches && b < XB_FIRST_CMP))
                badForm(fn, w);
            // A fused branch counts from behind its plain records: at word 10, 4 words long, with
            // 7 source words and a last word of 3, it leads to 24.
            if (branches)
                to = long(w) + len + fusedSourceWords(family) + long(int32_t(out[w + len - 1]));
        }
        if (to != -1 && (to < 0 || to >= words || !isHeader[size_t(to)]))
            badForm(fn, w);
        w += len;
    }
}

// May be called on a function without a translation, as delete[] accepts null. xFrameCounted goes
// back to true, so a frame passes for counted until translateFnct has looked at the types.
void freeTranslation(Fnct* fn)
{
    delete[] fn->xcode;
    fn->xcode = nullptr;
    fn->xlength = 0;
    fn->xArgCells = 0;
    fn->xFrameCounted = true;
}

const uint32_t* translatedCode(const Fnct* fn)
{
    if (fn->xcode)
        return fn->xcode;
    if (fn->length > 0)
        errorf("%s: code that was never checked cannot run.", fn->name.c_str());
    return kEmptyForm;
}

// Points at the closing header, not behind it. For kEmptyForm the start and the end are the same
// word, so a walk takes no step.
const uint32_t* translatedEnd(const Fnct* fn)
{
    return fn->xcode ? fn->xcode + fn->xlength - 1 : translatedCode(fn);
}

// Searches from the start, since records vary in length. For the first instruction of a group it
// finds the fused record, which comes before the plain one with the same offset. The function's
// length gives the closing header.
const uint32_t* translatedAt(const Fnct* fn, int offset)
{
    const uint32_t* p = translatedCode(fn);
    const uint32_t* end = translatedEnd(fn);
    for (; p < end; p += recordWords(*p))
        if (int(*p >> XOP_BITS) == offset)
            return p;
    if (offset == fn->length)
        return end;
    errorf("%s: code offset %i is not an instruction.", fn->name.c_str(), offset);
}

size_t translatedBytes(const Fnct* fn)
{
    return size_t(fn->xlength) * sizeof(uint32_t);
}
