// The interpreter's speed on small programs written twice, in the script
// language and in Lua 5.4 (embedded, one state, when found at build time):
// time per bytecode instruction (step) and per pass of each program, the
// Lua twin's time and the ratio (engine / Lua: 1 or less means the engine is
// at least as fast; CPU time of the running thread), beside the plain decoder on the same code. Also the
// cost of translating code for the interpreter (per 1,000 bytes) and the
// memory a translated function takes.
#include "engine/core/Ref.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/gadgets/ScriptPackage.h"
#include "engine/script/vm/ExecObserver.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Translate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#ifdef ENGINE_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace
{

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// This thread's CPU time: what the machine's other work does not inflate.
double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

eRef<Script> compileText(const std::string& text)
{
    // Each program declares its own "Bench": the compiler forgets the last.
    Context::freeStaticData();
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
    return script;
}

struct Program
{
    const char* name;
    const char* members; // the actor's functions besides go()
    const char* body;    // the body of void go()
    const char* lua;     // the same work, returning its result
    int passes;          // loop passes (or calls) one run makes
};

const Program kPrograms[] = {
    {"int", "",
     "    int s = 0\n    int i = 0\n    while (i < 100000) {\n      s = s + i * 3 % 7\n      i++\n    }\n    _r = s\n",
     "local s = 0\nlocal i = 0\nwhile i < 100000 do\n  s = s + i * 3 % 7\n  i = i + 1\nend\nreturn s\n", 100000},
    {"float", "",
     "    float x = 0.0\n    int i = 0\n    while (i < 100000) {\n      x = x * 0.5 + 1.25\n      i++\n    }\n"
     "    _x = x\n",
     "local x = 0.0\nlocal i = 0\nwhile i < 100000 do\n  x = x * 0.5 + 1.25\n  i = i + 1\nend\nreturn x\n", 100000},
    {"calls", "  int fib(int n) {\n    if (n < 2) {\n      return n\n    }\n    return fib(n - 1) + fib(n - 2)\n  }\n",
     "    _r = fib(20)\n",
     "local function fib(n)\n  if n < 2 then return n end\n  return fib(n - 1) + fib(n - 2)\nend\nreturn fib(20)\n",
     21891},
    {"array", "",
     "    int[] a = {0, 0, 0, 0, 0, 0, 0, 0}\n    int i = 0\n    while (i < 100000) {\n"
     "      a[i & 7] = a[(i + 1) & 7] + i\n      i++\n    }\n    _r = a[3]\n",
     "local a = {0, 0, 0, 0, 0, 0, 0, 0}\nlocal i = 0\nwhile i < 100000 do\n"
     "  a[(i & 7) + 1] = a[((i + 1) & 7) + 1] + i\n  i = i + 1\nend\nreturn a[4]\n",
     100000},
    {"vector", "",
     "    vec3f v = _v\n    vec3f w = _v\n    int i = 0\n    while (i < 100000) {\n      v = v * 0.5 + w\n      i++\n"
     "    }\n    _v = v\n",
     "local x, y, z = 1.0, 2.0, 3.0\nlocal wx, wy, wz = 1.0, 2.0, 3.0\nlocal i = 0\nwhile i < 100000 do\n"
     "  x, y, z = x * 0.5 + wx, y * 0.5 + wy, z * 0.5 + wz\n  i = i + 1\nend\nreturn x + y + z\n",
     100000},
    // One actor calling a function of another (held in a field).
    {"actor call", "  Bench _o\n  int add(int n, int k) {\n    return n + k\n  }\n",
     "    int s = 0\n    int i = 0\n    while (i < 100000) {\n      s = _o.add(s, i & 7)\n      i++\n    }\n"
     "    _r = s\n",
     "local o = {}\nfunction o.add(self, n, k) return n + k end\nlocal s = 0\nlocal i = 0\n"
     "while i < 100000 do\n  s = o:add(s, i & 7)\n  i = i + 1\nend\nreturn s\n",
     100000},
    // Texts built and measured through the global "math" gadget.
    {"string", "",
     "    int n = 0\n    int i = 0\n    while (i < 20000) {\n"
     "      str t = math.addStr(\"item \", math.intToString(i))\n      n = n + math.strLen(t)\n      i++\n"
     "    }\n    _r = n\n",
     "local n = 0\nlocal i = 0\nwhile i < 20000 do\n  local t = \"item \" .. tostring(i)\n"
     "  n = n + #t\n  i = i + 1\nend\nreturn n\n",
     20000},
    // Texts built, measured, compared and joined through the "math" gadget,
    // against Lua's own "..", "#" and "==": no number formatting on either
    // side, so the string operations are what is timed.
    {"text", "",
     "    int n = 0\n    int i = 0\n    str name = \"item\"\n    str tail = \" one\"\n"
     "    str target = \"item two\"\n    str line = \"\"\n    while (i < 20000) {\n"
     "      if ((i & 1) == 0) {\n        tail = \" one\"\n      } else {\n        tail = \" two\"\n      }\n"
     "      str t = math.addStr(name, tail)\n      n = n + math.strLen(t)\n"
     "      if (math.cmpStr(t, target)) {\n        n = n + 1\n      }\n"
     "      line = math.addStr(line, t)\n      if (math.strLen(line) > 60) {\n        line = \"\"\n      }\n"
     "      i++\n    }\n    _r = n + math.strLen(line)\n",
     "local n = 0\nlocal i = 0\nlocal name = \"item\"\nlocal tail = \" one\"\nlocal target = \"item two\"\n"
     "local line = \"\"\nwhile i < 20000 do\n"
     "  if i & 1 == 0 then tail = \" one\" else tail = \" two\" end\n"
     "  local t = name .. tail\n  n = n + #t\n  if t == target then n = n + 1 end\n"
     "  line = line .. t\n  if #line > 60 then line = \"\" end\n  i = i + 1\nend\nreturn n + #line\n",
     20000},
};

class StepCounter : public ExecObserver
{
public:
    long long steps = 0;
    void step(Fnct*, int, ScriptInstance*, const Cell*, const Cell*) override { ++steps; }
};

struct Prepared
{
    eRef<Script> script;
    eRef<Actor> actor;
    Fnct* go = nullptr;
    explicit Prepared(const Program& p)
    {
        errmgrSetMasterFileName("bench.def");
        registerMathGadget(); // the string program reaches the global "math"
        std::string text = std::string("actor Bench {\n  int _r\n  float _x\n  vec3f _v\n") + p.members +
                           "  void go() {\n" + p.body + "  }\n}\n";
        script = compileText(text);
        for (Fnct* f : script->functions)
            if (f->name == "go")
                go = f;
        actor = new Actor();
        actor->setScript(script);
        actor->setupFields(true);
        actor->activeStates[0] = script.get();
        actor->activeStateCount = 1;
        // A second actor of the same script, for the programs that call one.
        const int o = script->findField("_o");
        if (o >= 0)
        {
            other = new Actor();
            other->setScript(script);
            other->setupFields(true);
            other->activeStates[0] = script.get();
            other->activeStateCount = 1;
            Cell& c = actor->fields[script->fields[o].firstCell];
            setPtr(c, other.get());
            other->addRef();
        }
    }
    ~Prepared()
    {
        actor->disposeFields();
        if (other)
            other->disposeFields();
    }
    eRef<Actor> other;
    long long count(bool translated)
    {
        StepCounter c;
        ShiftInfo2 shift;
        execObserved(c, translated, shift, go, actor, script, false, 0);
        return c.steps;
    }
};

// Arg 0: the program; arg 1: 0 the translated form, 1 the plain decoder.
void BM_Program(benchmark::State& state)
{
    const Program& p = kPrograms[state.range(0)];
    const bool plain = state.range(1) != 0;
    Prepared prep(p);
    if (!prep.go)
    {
        state.SkipWithError("the program did not compile");
        return;
    }
    const long long steps = prep.count(false);
    const long long records = prep.count(true);
    std::string label = std::string(p.name) + (plain ? " plain" : " translated");

#ifdef ENGINE_HAVE_LUA
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, p.lua) != LUA_OK)
    {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    static long long luaCount;
    luaCount = 0;
    lua_sethook(L, [](lua_State*, lua_Debug*) { ++luaCount; }, LUA_MASKCOUNT, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_call(L, 0, 1);
    lua_pop(L, 1);
    lua_sethook(L, nullptr, 0, 0);
#else
    label += " (Lua 5.4 not found at build time: no comparison)";
#endif

    // The engine and Lua run in alternation, so that both see the same load.
    double engine = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        ShiftInfo2 shift;
        if (plain)
            Fnct::execPlain(shift, prep.go, prep.actor, prep.script, false, 0);
        else
            Fnct::exec(shift, prep.go, prep.actor, prep.script, false, 0);
        const double t1 = threadSeconds();
        engine += t1 - t0;
#ifdef ENGINE_HAVE_LUA
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
        peer += threadSeconds() - t1;
#endif
    }
    const double runs = double(state.iterations());
    state.SetLabel(label);
    state.counters["steps_per_pass"] = double(steps) / p.passes;
    state.counters["records_per_pass"] = double(records) / p.passes;
    state.counters["ns_per_step"] = engine / runs * 1e9 / double(steps);
    state.counters["ns_per_pass"] = engine / runs * 1e9 / p.passes;
#ifdef ENGINE_HAVE_LUA
    state.counters["lua_ns_per_pass"] = peer / runs * 1e9 / p.passes;
    state.counters["lua_instr_per_pass"] = double(luaCount) / p.passes;
    state.counters["engine_over_lua"] = engine / peer;
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    lua_close(L);
#endif
}
BENCHMARK(BM_Program)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})->Unit(benchmark::kMillisecond);

// 200 actors of one script, each a two-state machine whose update counts and
// shifts to the other state every fourth step, stepped as the game steps
// them; the Lua twin keeps each actor's state as a table of functions.
const char* const kMachine = R"(actor Bench {
  int _n
  int _r
  default state A {
    update {
      _n = _n + 1
      if (_n % 4 == 0) {
        shift B
      }
    }
  }
  state B {
    update {
      _n = _n + 1
      _r = _r + _n
      if (_n % 4 == 0) {
        shift A
      }
    }
  }
}
)";
const char* const kMachineLua = R"(
local A, B = {}, {}
function A.update(a)
  a.n = a.n + 1
  if a.n % 4 == 0 then a.st = B end
end
function B.update(a)
  a.n = a.n + 1
  a.r = a.r + a.n
  if a.n % 4 == 0 then a.st = A end
end
local actors = {}
for i = 1, 200 do actors[i] = {n = 0, r = 0, st = A} end
return function()
  for k = 1, 10 do
    for i = 1, 200 do
      local a = actors[i]
      a.st.update(a)
    end
  end
  return actors[1].r
end
)";

// A pass is one actor's update (through the translated form, as the game
// runs it); a run steps every actor ten times.
void BM_StateMachine(benchmark::State& state)
{
    errmgrSetMasterFileName("bench.def");
    eRef<Script> script = compileText(kMachine);
    std::vector<eRef<Actor>> actors;
    for (int i = 0; i < 200; ++i)
    {
        eRef<Actor> a(new Actor());
        a->setScript(script);
        a->begin();
        a->launch();
        actors.push_back(a);
    }
    const int passes = 200 * 10;
    std::string label = "state machine";

#ifdef ENGINE_HAVE_LUA
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kMachineLua) != LUA_OK)
    {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    const int step = luaL_ref(L, LUA_REGISTRYINDEX);
#else
    label += " (Lua 5.4 not found at build time: no comparison)";
#endif
    double engine = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 10; ++k)
            for (eRef<Actor>& a : actors)
                a->updatePivot(1.0f / 60.0f);
        auto t1 = std::chrono::steady_clock::now();
        engine += seconds(t1 - t0);
#ifdef ENGINE_HAVE_LUA
        lua_rawgeti(L, LUA_REGISTRYINDEX, step);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
        peer += seconds(std::chrono::steady_clock::now() - t1);
#endif
    }
    for (eRef<Actor>& a : actors)
        a->end();
    const double runs = double(state.iterations());
    state.SetLabel(label);
    state.counters["ns_per_pass"] = engine / runs * 1e9 / passes;
#ifdef ENGINE_HAVE_LUA
    state.counters["lua_ns_per_pass"] = peer / runs * 1e9 / passes;
    state.counters["engine_over_lua"] = engine / peer;
    luaL_unref(L, LUA_REGISTRYINDEX, step);
    lua_close(L);
#endif
}
BENCHMARK(BM_StateMachine)->Unit(benchmark::kMillisecond);

// About 1,000 lines of mixed code, compiled once; then the translation of
// all its functions again and again.
std::string mixedCode()
{
    std::string s = "actor Bench {\n  int _f\n  vec3f _v\n";
    for (int st = 0; st < 40; ++st)
    {
        const std::string n = std::to_string(st);
        s += "  int sum" + n +
             "(int a, float b) {\n    int c = 0\n    for (int i = 0, i < a, i++) {\n"
             "      if (i % 3 == 0 && c < 100) { c = c + i * 2 } else { c = c - 1 }\n    }\n    return c\n  }\n"
             "  float mix" +
             n +
             "(float x) {\n    vec3f w = _v * x\n    _v = _v + w\n    return _v % w\n  }\n"
             "  void fill" +
             n +
             "() {\n    int[] a = {1, 2, 3, 4}\n    a[2] = a[0] + a[3] << 2\n"
             "    _f = a[2] + $a\n    while (_f > 0) { _f-- }\n  }\n";
    }
    return s + "}\n";
}

void BM_Translate(benchmark::State& state)
{
    errmgrSetMasterFileName("bench.def");
    eRef<Script> script = compileText(mixedCode());
    long long bytes = 0, words = 0;
    for (Fnct* f : script->functions)
    {
        bytes += f->length;
        words += f->xlength;
    }
    double total = 0.0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (Fnct* f : script->functions)
            translateFnct(f);
        total += seconds(std::chrono::steady_clock::now() - t0);
    }
    const double fns = double(script->functions.length());
    state.counters["code_bytes"] = double(bytes);
    state.counters["us_per_1000_bytes"] = total / double(state.iterations()) * 1e6 * 1000.0 / double(bytes);
    state.counters["bytes_per_function"] = double(bytes) / fns;
    state.counters["translated_bytes_per_function"] = double(words) * 4.0 / fns;
    state.counters["translated_per_code_byte"] = double(words) * 4.0 / double(bytes);
}
BENCHMARK(BM_Translate)->Unit(benchmark::kMicrosecond);

} // namespace
