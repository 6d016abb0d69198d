#include "engine/script/vm/NativeMember.h"

#include "engine/core/Log.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/String.h"
#include "engine/compiler/TypeRegistry.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/classes/Script.h"

#include <cstring>
#include <new>
#include <tuple>
#include <utility>

NativeMemberState g_nativeMembers;

int NativeMemberFnct::typeCode(int i) const
{
    if (!eIsScriptTypeCode(types[i]))
        return T_REF;
    int code = int(reinterpret_cast<uintptr_t>(types[i]));
    return code == 0 ? T_VOID : code;
}

void NativeMemberFnct::extractRetAndArgExtTypes()
{
    for (int i = 0; i <= argCount; ++i)
        if (!extTypes[i])
            extTypes[i] = TypeRegistry::convertTypeDeclToExtType(types[i] ? types[i] : eScriptTypeCode(SCRIPT_TYPE_VOID));
}

namespace
{
// One argument or result in the form the thunks read and write. Only the
// member of the slot's type is ever made, so a call builds no string it does
// not pass; a str or wstr argument takes over the reference its cell held
// (the text is never copied), and a text result hands its reference to the
// result cell.
union Value
{
    bool b;
    int i;
    float f;
    eObject* r;
    ePoint2 p2;
    ePoint3 p;
    eQuat q;
    ePoint4 p4;
    eString s;
    eStringW w;
    Value() {}
    ~Value() {}
};

// Makes the member of v that code names from the cells at c; answers where the
// thunk reads it.
[[gnu::always_inline]] inline void* readValue(Value& v, int code, const Cell* c)
{
    switch (code)
    {
    case T_BOOL:
        v.b = c->i != 0;
        return &v.b;
    case T_FLOAT:
        v.f = c->f;
        return &v.f;
    case T_STR:
        if (c->p)
            new (&v.s) eString(eString::adopt(static_cast<eString::StringBuffer*>(c->p)));
        else
            new (&v.s) eString();
        return &v.s;
    case T_WSTR:
        if (c->p)
            new (&v.w) eStringW(eStringW::adopt(static_cast<eStringW::StringBuffer*>(c->p)));
        else
            new (&v.w) eStringW();
        return &v.w;
    case T_VEC2F:
    case T_PT2F:
        new (&v.p2) ePoint2(c[0].f, c[1].f);
        return &v.p2;
    case T_VEC3F:
    case T_PT3F:
        new (&v.p) ePoint3(c[0].f, c[1].f, c[2].f);
        return &v.p;
    case T_VEC4F:
        new (&v.p4) ePoint4(c[0].f, c[1].f, c[2].f, c[3].f);
        return &v.p4;
    case T_QUATF:
        new (&v.q) eQuat(c[0].f, c[1].f, c[2].f, c[3].f);
        return &v.q;
    case T_REF:
        v.r = static_cast<eObject*>(c->p);
        return &v.r;
    default:
        v.i = c->i;
        return &v.i;
    }
}

// Makes an empty member of v for the thunk to assign the result to.
[[gnu::always_inline]] inline void* resultSlot(Value& v, int code)
{
    switch (code)
    {
    case T_STR:
        return new (&v.s) eString();
    case T_WSTR:
        return new (&v.w) eStringW();
    case T_VEC2F:
    case T_PT2F:
        return new (&v.p2) ePoint2(0.0f, 0.0f);
    case T_VEC3F:
    case T_PT3F:
        return new (&v.p) ePoint3(0.0f);
    case T_VEC4F:
        return new (&v.p4) ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
    case T_QUATF:
        return new (&v.q) eQuat();
    default:
        v.r = nullptr; // every scalar member reads as zero
        return &v;
    }
}

[[gnu::always_inline]] inline Cell* writeValue(Value& v, int code, Cell* c)
{
    switch (code)
    {
    case T_VOID:
        return c;
    case T_BOOL:
        setInt(*c, v.b ? 1 : 0);
        return c + 1;
    case T_FLOAT:
        setFloat(*c, v.f);
        return c + 1;
    case T_STR:
        // The cell takes the string's reference; the string is not destroyed.
        setPtr(*c, v.s.buffer());
        return c + 1;
    case T_WSTR:
        setPtr(*c, v.w.buffer());
        return c + 1;
    case T_VEC2F:
    case T_PT2F:
        setFloat(c[0], v.p2.x);
        setFloat(c[1], v.p2.y);
        return c + 2;
    case T_VEC3F:
    case T_PT3F:
        setFloat(c[0], v.p.x);
        setFloat(c[1], v.p.y);
        setFloat(c[2], v.p.z);
        return c + 3;
    case T_VEC4F:
        setFloat(c[0], v.p4.x);
        setFloat(c[1], v.p4.y);
        setFloat(c[2], v.p4.z);
        setFloat(c[3], v.p4.w);
        return c + 4;
    case T_QUATF:
        setFloat(c[0], v.q.x);
        setFloat(c[1], v.q.y);
        setFloat(c[2], v.q.z);
        setFloat(c[3], v.q.w);
        return c + 4;
    case T_REF:
        setPtr(*c, v.r);
        if (v.r && v.r->instanceOf(&eRefCounter::_TypeInfo))
            mkRefObject(static_cast<eRefCounter*>(v.r));
        return c + 1;
    default:
        setInt(*c, v.i);
        return c + 1;
    }
}
} // namespace

namespace
{
// The general call: the arguments' and the result's forms are read from the
// entry's codes.
Cell* callByCodes(const NativeMemberFnct& f, eObject* obj, Cell* sp)
{
    Value args[NativeMemberFnct::MAX_ARGS];
    void* ptrs[NativeMemberFnct::MAX_ARGS];
    Cell* first = sp - f.cells;
    const Cell* c = first;
    for (int i = 0; i < f.argCount; ++i)
    {
        const int code = f.codes[i + 1];
        ptrs[i] = readValue(args[i], code, c);
        c += typeWidth(code);
    }
    Value result;
    const int rcode = f.codes[0];
    f.wrapper(obj, f.method, ptrs, resultSlot(result, rcode));
    // The stack owned the argument references; they go now (a text's with
    // the string that took it over).
    c = first;
    for (int i = 0; i < f.argCount; ++i)
    {
        const int code = f.codes[i + 1];
        if (code == T_REF)
            cellUnrefObj(*c);
        else if (code == T_STR)
            args[i].s.~eString();
        else if (code == T_WSTR)
            args[i].w.~eStringW();
        c += typeWidth(code);
    }
    return writeValue(result, rcode, first);
}

// The same call for one signature known when it is compiled: each argument
// is one cell of the code Code, read, handed over and released exactly as
// callByCodes does it.
template <int Code>
struct ShapedArg
{
    Value v;
    void* read(const Cell* c) { return readValue(v, Code, c); }
    void release(const Cell* c)
    {
        if constexpr (Code == T_REF)
            cellUnrefObj(*c);
        else if constexpr (Code == T_STR)
            v.s.~eString();
        (void)c;
    }
};

template <int R, int... A, size_t... I>
Cell* callShapedAt(const NativeMemberFnct& f, eObject* obj, Cell* sp, std::index_sequence<I...>)
{
    Cell* first = sp - int(sizeof...(A));
    std::tuple<ShapedArg<A>...> args;
    void* ptrs[sizeof...(A) + 1] = {std::get<I>(args).read(first + I)..., nullptr};
    Value result;
    f.wrapper(obj, f.method, ptrs, resultSlot(result, R));
    (std::get<I>(args).release(first + I), ...);
    return writeValue(result, R, first);
}

template <int R, int... A>
Cell* callShaped(const NativeMemberFnct& f, eObject* obj, Cell* sp)
{
    return callShapedAt<R, A...>(f, obj, sp, std::make_index_sequence<sizeof...(A)>{});
}

using NativeCall = Cell* (*)(const NativeMemberFnct&, eObject*, Cell*);

// The shaped call for the entry's codes from argument `sizeof...(A)` on, or
// null when they are not among the shaped ones.
template <int R, int... A>
NativeCall shapedCallFor(const NativeMemberFnct& f)
{
    const int k = int(sizeof...(A));
    if (k == f.argCount)
        return &callShaped<R, A...>;
    if constexpr (sizeof...(A) < 2)
    {
        switch (f.codes[k + 1])
        {
        case T_BOOL:
            return shapedCallFor<R, A..., T_BOOL>(f);
        case T_INT:
            return shapedCallFor<R, A..., T_INT>(f);
        case T_FLOAT:
            return shapedCallFor<R, A..., T_FLOAT>(f);
        case T_STR:
            return shapedCallFor<R, A..., T_STR>(f);
        case T_REF:
            return shapedCallFor<R, A..., T_REF>(f);
        default:
            return nullptr;
        }
    }
    return nullptr;
}

NativeCall callFor(const NativeMemberFnct& f)
{
    NativeCall shaped = nullptr;
    switch (f.codes[0])
    {
    case T_VOID:
        shaped = shapedCallFor<T_VOID>(f);
        break;
    case T_BOOL:
        shaped = shapedCallFor<T_BOOL>(f);
        break;
    case T_INT:
        shaped = shapedCallFor<T_INT>(f);
        break;
    case T_FLOAT:
        shaped = shapedCallFor<T_FLOAT>(f);
        break;
    case T_STR:
        shaped = shapedCallFor<T_STR>(f);
        break;
    case T_REF:
        shaped = shapedCallFor<T_REF>(f);
        break;
    default:
        break;
    }
    return shaped ? shaped : &callByCodes;
}
} // namespace

namespace
{
size_t hashOfEntry(const char* name, eNativeThunk wrapper, int argCount)
{
    size_t h = reinterpret_cast<uintptr_t>(wrapper) * 0x9E3779B97F4A7C15ull + size_t(argCount);
    for (const char* c = name; *c; ++c)
        h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001B3ull;
    return h ^ (h >> 31);
}

bool sameEntry(const NativeMemberFnct& f, const char* name, eNativeMethod method, eNativeThunk wrapper, int argCount,
               const eScriptTypeDesc* types)
{
    if (f.method != method || f.wrapper != wrapper || f.argCount != argCount || std::strcmp(f.name, name) != 0)
        return false;
    for (int k = 0; k <= argCount; ++k)
        if (f.types[k] != types[k])
            return false;
    return true;
}

void indexEntry(NativeMemberState& s, int i)
{
    const NativeMemberFnct& f = s.fncts[i];
    const size_t mask = s.index.size() - 1;
    for (size_t at = hashOfEntry(f.name, f.wrapper, f.argCount) & mask;; at = (at + 1) & mask)
        if (s.index[at] == 0)
        {
            s.index[at] = i + 1;
            return;
        }
}

// Brings the index up to the table: new entries are added, a table in other
// storage or shorter than what was indexed is indexed from the start, and the
// index is kept under half full.
void syncIndex(NativeMemberState& s)
{
    const int n = s.fncts.length();
    bool rebuild = s.indexedData != s.fncts.begin() || n < s.indexed;
    size_t want = s.index.empty() ? 64 : s.index.size();
    while (want < size_t(n + 1) * 2)
        want *= 2;
    if (want != s.index.size())
        rebuild = true;
    if (rebuild)
    {
        s.index.assign(want, 0);
        s.indexed = 0;
    }
    for (; s.indexed < n; ++s.indexed)
        indexEntry(s, s.indexed);
    s.indexedData = s.fncts.begin();
}
} // namespace

int indexOfNativeMemberFnct(const char* name, eNativeMethod method, eNativeThunk wrapper, int argCount,
                            const eScriptTypeDesc* types)
{
    if (argCount < 0 || argCount > NativeMemberFnct::MAX_ARGS)
        errorf("%s: %i arguments (max %i).", name, argCount, int(NativeMemberFnct::MAX_ARGS));
    NativeMemberState& s = g_nativeMembers;
    syncIndex(s);
    // The first equal entry in table order, as a scan from the start finds.
    int found = -1;
    const size_t mask = s.index.size() - 1;
    for (size_t at = hashOfEntry(name, wrapper, argCount) & mask; s.index[at] != 0; at = (at + 1) & mask)
    {
        const int i = s.index[at] - 1;
        if ((found < 0 || i < found) && sameEntry(s.fncts[i], name, method, wrapper, argCount, types))
            found = i;
    }
    if (found >= 0)
        return found;
    NativeMemberFnct f{};
    f.method = method;
    f.name = name;
    f.argCount = argCount;
    f.wrapper = wrapper;
    for (int k = 0; k <= argCount; ++k)
    {
        f.types[k] = types[k];
        f.codes[k] = (unsigned char)f.typeCode(k);
        if (k > 0)
            f.cells += typeWidth(f.codes[k]);
    }
    f.invoke = callFor(f);
    return s.fncts.add(f);
}

namespace
{
struct MethodCollector : eEnumMsg
{
    const char* wanted;
    int found = -1;
    void enumStackExProc(const char* name, eNativeMethod method, const eTypeInfo*, eNativeThunk thunk, int n,
                         const eScriptTypeDesc* types) override
    {
        int i = indexOfNativeMemberFnct(name, method, thunk, n, types);
        if (found < 0 && std::strcmp(name, wanted) == 0)
            found = i;
    }
};
} // namespace

int indexOfDeclaredMethod(const eTypeInfo* cls, const char* name)
{
    MethodCollector m;
    m.wanted = name;
    // Each class answers its own declarations and passes the message on to
    // its base class's handler.
    if (cls && cls->handler)
        cls->handler(nullptr, &m);
    return m.found;
}

void freeNativeMemberTable()
{
    if (!ScriptInstance::theActors.isEmpty())
    {
        dcolorRed();
        dprintf("///////////////////////////////////////////////////////////\n");
        dprintf("ERROR: Circular dependency found: %i actor(s):\n", ScriptInstance::theActors.length());
        for (Actor* actor : ScriptInstance::theActors)
            if (ScriptInstance* a = ScriptInstance::of(actor))
                dprintf("     script: %s\n", a->script ? a->script->sourceName.c_str() : "");
        dprintf("///////////////////////////////////////////////////////////\n");
        dcolorNormal();
    }
    g_nativeMembers.fncts = eArray<NativeMemberFnct>();
    Script::_stringPool = eArray<eString>();
}
