// The code generator and the code it makes: every compile phase (parse, both
// semantic passes, code generation) per 1,000 source lines with the code
// bytes made per line, the whole compile beside Lua 5.4's load of the same
// program written in Lua, and the interpreter's time per instruction on
// compiled loops, side by side with the same loops in Lua 5.4 (embedded,
// one state). Each loop run reports both times per iteration and their
// ratio (engine / Lua: 1 or less means the engine is at least as fast);
// without Lua 5.4 at build time the comparison is skipped with a message.
#include "engine/core/Ref.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#ifdef ENGINE_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// About 1,000 lines of code-heavy functions in nested states: loops,
// branches, arithmetic on ints, floats and vectors, arrays and texts.
std::string thousandLines(int& lines)
{
    std::string s = "actor Bench {\n";
    lines = 1;
    for (int i = 0; i < 40; ++i, ++lines)
        s += "  int _f" + std::to_string(i) + "\n";
    s += "  vec3f _v\n  str _s\n";
    lines += 2;
    for (int st = 0; lines < 980; ++st)
    {
        const std::string n = std::to_string(st);
        s += "  state S" + n + " {\n"
             "    float _g" + n + "\n"
             "    int sum" + n + "(int a, float b) {\n"
             "      int c = 0\n"
             "      for (int i = 0, i < a, i++) {\n"
             "        if (i % 3 == 0 && c < 100) { c = c + i * 2 } else { c = c - 1 }\n"
             "      }\n"
             "      return c\n"
             "    }\n"
             "    float mix" + n + "(float x, float y) {\n"
             "      vec3f w = _v * x\n"
             "      w.y = w.y + y\n"
             "      _v = _v + w\n"
             "      return _v % w + (float)$w\n"
             "    }\n"
             "    void fill" + n + "() {\n"
             "      int[] a = {1, 2, 3, 4}\n"
             "      a[2] = a[0] + a[3] << 2\n"
             "      _f1 = a[2] + $a\n"
             "      str t = \"s" + n + "\"\n"
             "      _s = t\n"
             "      _g" + n + "++\n"
             "      while (_f2 > 0) { _f2-- }\n"
             "    }\n"
             "    enter { _f1 = 2 }\n"
             "  }\n";
        lines += 25;
    }
    s += "}\n";
    ++lines;
    return s;
}

// Parses and compiles text through every phase; the script and its code
// bytes. The tree is freed.
eRef<Script> compileText(const std::string& text, int* codeBytes)
{
    Context ctx;
    scannerSetContext(&ctx);
    StxNode* tree = parserParseText(&ctx, "bench.def", text.c_str(), (long long)text.size());
    ctx.setSourceName("bench.def");
    StxNode* decl = tree;
    while (decl && decl->kind != K_ACTOR && decl->kind != K_CLASS)
        decl = decl->next;
    eRef<Script> script(check1Semantic(&ctx, tree, decl, nullptr));
    check2Semantic(&ctx, tree);
    compile(&ctx, tree);
    scannerSetContext(nullptr);
    delete tree;
    if (codeBytes)
    {
        *codeBytes = 0;
        for (Fnct* f : script->functions)
            *codeBytes += f->length;
    }
    return script;
}

void BM_CompileThousandLines(benchmark::State& state)
{
    int lines = 0;
    const std::string text = thousandLines(lines);
    errmgrSetMasterFileName("bench.def");
    int bytes = 0;
    double total = 0.0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compileText(text, &bytes).get());
        total += seconds(std::chrono::steady_clock::now() - t0);
    }
    state.counters["lines"] = lines;
    state.counters["code_bytes_per_line"] = double(bytes) / lines;
    state.counters["ms_per_1000_lines"] = total / double(state.iterations()) * 1e3 * 1000.0 / lines;
}
BENCHMARK(BM_CompileThousandLines)->Unit(benchmark::kMillisecond);

// --- The compiler beside Lua's load ---------------------------------------------

// The Lua twin of thousandLines, line for line: the actor a table of fields,
// each state a table of its functions; vectors go through a small helper
// table as a Lua program would write them.
std::string thousandLinesLua(int& lines)
{
    std::string s = "local V = {}\nlocal Bench = {\n";
    lines = 2;
    for (int i = 0; i < 40; ++i, ++lines)
        s += "  _f" + std::to_string(i) + " = 0,\n";
    s += "  _v = {x = 0, y = 0, z = 0},\n  _s = \"\",\n";
    lines += 2;
    s += "}\n";
    ++lines;
    for (int st = 0; lines < 980; ++st)
    {
        const std::string n = std::to_string(st);
        s += "Bench.S" + n + " = {\n"
             "    _g" + n + " = 0.0,\n"
             "    sum" + n + " = function(self, a, b)\n"
             "      local c = 0\n"
             "      for i = 0, a - 1 do\n"
             "        if i % 3 == 0 and c < 100 then c = c + i * 2 else c = c - 1 end\n"
             "      end\n"
             "      return c\n"
             "    end,\n"
             "    mix" + n + " = function(self, x, y)\n"
             "      local w = V.scale(self._v, x)\n"
             "      w.y = w.y + y\n"
             "      self._v = V.add(self._v, w)\n"
             "      return V.dot(self._v, w) + V.length(w)\n"
             "    end,\n"
             "    fill" + n + " = function(self)\n"
             "      local a = {1, 2, 3, 4}\n"
             "      a[3] = a[1] + a[4] << 2\n"
             "      self._f1 = a[3] + #a\n"
             "      local t = \"s" + n + "\"\n"
             "      self._s = t\n"
             "      self._g" + n + " = self._g" + n + " + 1\n"
             "      while self._f2 > 0 do self._f2 = self._f2 - 1 end\n"
             "    end,\n"
             "    enter = function(self) self._f1 = 2 end,\n"
             "}\n";
        lines += 25;
    }
    s += "return Bench\n";
    ++lines;
    return s;
}

// The two sides as functions of their own, so that an instruction count
// (bench/compile_instructions.sh, callgrind) can take each alone.
__attribute__((noinline)) void compileOnce(const std::string& text, int* bytes)
{
    benchmark::DoNotOptimize(compileText(text, bytes).get());
}

#ifdef ENGINE_HAVE_LUA
__attribute__((noinline)) void luaLoadOnce(lua_State* L, const std::string& text)
{
    if (luaL_loadbuffer(L, text.data(), text.size(), "bench") != LUA_OK)
        std::abort();
    lua_pop(L, 1);
}
#endif

double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The thousand lines compiled (every phase, as a level's scripts are) and
// their Lua twin loaded (lexer, parser and code generator in one pass), in
// alternation; CPU time per 1,000 lines of each and the ratio.
void BM_CompileBesideLuaLoad(benchmark::State& state)
{
    int lines = 0;
    const std::string text = thousandLines(lines);
    errmgrSetMasterFileName("bench.def");
    int bytes = 0;
#ifdef ENGINE_HAVE_LUA
    int luaLines = 0;
    const std::string lua = thousandLinesLua(luaLines);
    lua_State* L = luaL_newstate();
    if (luaL_loadbuffer(L, lua.data(), lua.size(), "bench") != LUA_OK)
    {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    lua_pop(L, 1);
#endif
    // Once before timing: what the first compile of a program sets up for
    // good (the type model, the symbol tables' keywords) is not per line.
    compileText(text, &bytes);
    double engine = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        compileOnce(text, &bytes);
        const double t1 = threadSeconds();
        engine += t1 - t0;
#ifdef ENGINE_HAVE_LUA
        luaLoadOnce(L, lua);
        peer += threadSeconds() - t1;
#endif
    }
    const double runs = double(state.iterations());
    state.counters["lines"] = lines;
    state.counters["engine_ms_per_1000_lines"] = engine / runs * 1e3 * 1000.0 / lines;
#ifdef ENGINE_HAVE_LUA
    state.counters["lua_lines"] = luaLines;
    state.counters["lua_ms_per_1000_lines"] = peer / runs * 1e3 * 1000.0 / luaLines;
    state.counters["engine_over_lua"] = (engine / lines) / (peer / luaLines);
    lua_close(L);
#else
    state.SetLabel("Lua 5.4 not found at build time: no comparison");
#endif
}
BENCHMARK(BM_CompileBesideLuaLoad)->Unit(benchmark::kMillisecond);

// --- The interpreter beside Lua ------------------------------------------------

constexpr int kIterations = 100000;

struct Loop
{
    const char* name;
    const char* script; // the body of a void function go() of an actor with int _r, float _x
    const char* lua;    // the same loop, returning its result
};

const Loop kLoops[] = {
    {"int",
     "    int s = 0\n    int i = 0\n    while (i < 100000) {\n      s = s + i * 3 % 7\n      i++\n    }\n    _r = s\n",
     "local s = 0\nlocal i = 0\nwhile i < 100000 do\n  s = s + i * 3 % 7\n  i = i + 1\nend\nreturn s\n"},
    {"float",
     "    float x = 0.0\n    int i = 0\n    while (i < 100000) {\n      x = x * 0.5 + 1.25\n      i++\n    }\n"
     "    _x = x\n",
     "local x = 0.0\nlocal i = 0\nwhile i < 100000 do\n  x = x * 0.5 + 1.25\n  i = i + 1\nend\nreturn x\n"},
};

// Instructions one pass of the loop runs: those from the loop head (the
// target of the function's back jump) to the back jump itself.
int loopInstructions(const Fnct* f)
{
    const unsigned char* p = f->code;
    const unsigned char* end = p + f->length;
    std::vector<const unsigned char*> starts;
    while (p < end)
    {
        int n = instructionLength(p, end);
        if (n <= 0)
            return 0;
        starts.push_back(p);
        if (*p == E_OP_BK)
        {
            int d = ((p[1] & 0x7F) << 8) | p[2];
            const unsigned char* head = p + 3 - d;
            int count = 0;
            for (const unsigned char* s : starts)
                count += s >= head ? 1 : 0;
            return count;
        }
        p += n;
    }
    return 0;
}

void BM_InterpreterLoop(benchmark::State& state)
{
    const Loop& loop = kLoops[state.range(0)];
    state.SetLabel(loop.name);
    errmgrSetMasterFileName("bench.def");
    std::string text = std::string("actor Bench {\n  int _r\n  float _x\n  void go() {\n") + loop.script + "  }\n}\n";
    eRef<Script> script = compileText(text, nullptr);
    Fnct* go = script->functions[0];
    for (Fnct* f : script->functions)
        if (f->name == "go")
            go = f;
    eRef<Actor> actor(new Actor());
    actor->setScript(script);
    actor->setupFields(true);
    actor->activeStates[0] = script;
    actor->activeStateCount = 1;
    const int perPass = loopInstructions(go);

#ifdef ENGINE_HAVE_LUA
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, loop.lua) != LUA_OK)
    {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    // Lua's own instruction count for the same loop, from a count hook on
    // one untimed run.
    static long long luaCount;
    luaCount = 0;
    lua_sethook(L, [](lua_State*, lua_Debug*) { ++luaCount; }, LUA_MASKCOUNT, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_call(L, 0, 1);
    lua_pop(L, 1);
    lua_sethook(L, nullptr, 0, 0);
#endif

    double engine = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        ShiftInfo2 shift;
        Fnct::exec(shift, go, actor, script, false, 0);
        auto t1 = std::chrono::steady_clock::now();
        engine += seconds(t1 - t0);
#ifdef ENGINE_HAVE_LUA
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
        peer += seconds(std::chrono::steady_clock::now() - t1);
#endif
    }
    const double runs = double(state.iterations());
    state.counters["engine_ns_per_instr"] = engine / runs * 1e9 / (double(perPass) * kIterations);
    state.counters["engine_instr_per_pass"] = perPass;
    state.counters["engine_ns_per_pass"] = engine / runs * 1e9 / kIterations;
#ifdef ENGINE_HAVE_LUA
    state.counters["lua_ns_per_instr"] = peer / runs * 1e9 / double(luaCount);
    state.counters["lua_instr_per_pass"] = double(luaCount) / kIterations;
    state.counters["lua_ns_per_pass"] = peer / runs * 1e9 / kIterations;
    state.counters["engine_over_lua"] = engine / peer;
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    lua_close(L);
#else
    state.SetLabel(std::string(loop.name) + " (Lua 5.4 not found at build time: no comparison)");
#endif
    actor->disposeFields();
}
BENCHMARK(BM_InterpreterLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
