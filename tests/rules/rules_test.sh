#!/usr/bin/env bash
# Each of the house's rules refusing a probe that breaks it, with the file
# and line that breaks it, and passing the probe's sound twin:
# scripts/house-rules.py (functions, output, msgnumber, initialisers,
# globals), scripts/module-table.py and scripts/wiring-figures.sh.
set -u
source_root=$(cd "$(dirname "$0")/../.." && pwd)
rules="$source_root/scripts/house-rules.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
CXX=${CXX:-c++}

# expect pass|fail DESCRIPTION WANTED-OUTPUT COMMAND...
expect() {
    local want=$1 desc=$2 text=$3
    shift 3
    local out status
    out=$("$@" 2>&1)
    status=$?
    if [ "$want" = pass ] && [ $status -eq 0 ]; then
        echo "ok: $desc"
    elif [ "$want" = fail ] && [ $status -eq 1 ] && grep -qF -- "$text" <<<"$out"; then
        echo "ok: $desc"
    else
        echo "FAILED: $desc (status $status, expected $want${text:+ with \"$text\"})"
        printf '%s\n' "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

# A function of `n` body lines named `name`.
function_of() {
    printf 'int %s(int x)\n{\n' "$1"
    for _ in $(seq 1 "$2"); do printf '    x += 1;\n'; done
    printf '    return x;\n}\n'
}

# --- functions -------------------------------------------------------------
mkdir -p "$work/f/game/probe" "$work/f/engine/script/vm"
{ echo '// a probe'; function_of shortOne 150; function_of longOne 205; } >"$work/f/game/probe/Long.cpp"
function_of execCode 400 >"$work/f/engine/script/vm/Fnct_exec.cpp"
expect fail "a function over 200 lines" "game/probe/Long.cpp:156: longOne is 209 lines long" \
    python3 "$rules" functions "$work/f"
rm "$work/f/game/probe/Long.cpp"
expect pass "the interpreter's dispatch alone over 200 lines" "" python3 "$rules" functions "$work/f"
# Long functions in the layouts a count of braces in column 0 missed: each is
# found, with the line that names it.
body() { for _ in $(seq 1 205); do printf '        x += 1;\n'; done; }
{ printf '// a probe\nint braced(int x) {\n'; body; printf '    return x;\n}\n'; } >"$work/f/game/probe/Braced.cpp"
{ printf 'class eProbe\n{\npublic:\n    int member(int x)\n    {\n'; body; printf '        return x;\n    }\n};\n'; } \
    >"$work/f/game/probe/Member.h"
{ printf 'namespace probe\n{\n    int indented(int x)\n    {\n'; body; printf '        return x;\n    }\n}\n'; } \
    >"$work/f/game/probe/Indented.cpp"
{ printf 'int closed(int x)\n{\n    struct Step\n    {\n        int by;\n};\n'; body; printf '    return x;\n}\n'; } \
    >"$work/f/game/probe/Closed.cpp"
for probe in "Braced.cpp:2: braced is 208" "Member.h:4: eProbe::member is 209" \
    "Indented.cpp:3: probe::indented is 209" "Closed.cpp:1: closed is 213"; do
    expect fail "a long function: ${probe%% is*}" "game/probe/$probe lines long" python3 "$rules" functions "$work/f"
done

# --- output ----------------------------------------------------------------
mkdir -p "$work/o/game/probe" "$work/o/engine/core"
printf '#include <cstdio>\nvoid f()\n{\n    std::printf("hi\\n");\n}\n' >"$work/o/game/probe/Print.cpp"
expect fail "printf past the log" "game/probe/Print.cpp:4: prints past the log" python3 "$rules" output "$work/o"
printf '#include <iostream>\nvoid f() { std::cout << 1; }\n' >"$work/o/game/probe/Print.cpp"
expect fail "std::cout past the log" "game/probe/Print.cpp:2: prints past the log" python3 "$rules" output "$work/o"
printf 'void f() { dprintf("\\x1b[31mred\\x1b[0m\\n"); }\n' >"$work/o/game/probe/Print.cpp"
expect fail "an ANSI escape in a report" "game/probe/Print.cpp:1: an ANSI escape sequence" python3 "$rules" output "$work/o"
printf 'void f(eString& s) { s.printf("%%d", 1); // std::printf("no")\n  dprintf("%%s", "\\\\x1b"); }\n' >"$work/o/game/probe/Print.cpp"
printf 'void f() { std::fwrite("x", 1, 1, stdout); }\n' >"$work/o/engine/core/Log.cpp"
expect pass "a string's printf, a comment and the log's own output" "" python3 "$rules" output "$work/o"

# --- msgnumber -------------------------------------------------------------
# A number box's value is private to the one reader: the compiler refuses a
# read in every spelling of the cast (a pattern over the source once let the
# C cast, the reference cast and the cast kept in a variable through), and a
# conversion of a box to a number; the reader, a sender's setValue and a
# reply through eSetMessageInt compile.
mkdir -p "$work/m"
compile_probe() {
    printf '#include "engine/core/Msg.h"\n\n%s\n' "$1" >"$work/m/Probe.cpp"
    "$CXX" -std=c++20 -fsyntax-only -I "$source_root" "$work/m/Probe.cpp"
}
while IFS='|' read -r desc want code; do
    expect fail "the compiler refuses $desc" "Probe.cpp:3:" compile_probe "$code"
    expect fail "the compiler names $desc's error" "$want" compile_probe "$code"
done <<'PROBES'
a read through a static_cast|private|float a(eObject* v) { return static_cast<eFloat*>(v)->value; }
a read through a C cast|private|float b(eObject* v) { return ((eFloat*)v)->value; }
a read through a reference cast|private|int c(eObject& v) { return static_cast<eInt&>(v).value; }
a cast kept in a variable|private|float d(eObject* v) { const eFloat* f = static_cast<const eFloat*>(v); return f->value; }
a read through a dynamic_cast|private|float e(eMsg* m) { return dynamic_cast<eFloatMsg*>(m)->value; }
a reference kept in a variable|private|int f(eMsg* m) { eIntMsg& i = *static_cast<eIntMsg*>(m); return i.value; }
a box converted to a number|eFloat|float g(eFloat* box) { return *box; }
PROBES
expect pass "the readers, a sender's own value and a reply" "" compile_probe \
    'float ok(eMsg* m) { float v = 0; eGetMessageNumber(m, v); static_cast<eFloatMsg*>(m)->setValue(2); eSetMessageInt(m, 4); return v; }'
# The rule on a copy of the core: the header must keep the value private and
# no conversion, and no source tests a value for one form of number.
mkdir -p "$work/m/tree/game/probe"
cp -r "$source_root/engine" "$source_root/platform" "$work/m/tree/"
rm -rf "$work/m/tree/engine/"{anim,app,collision,compiler,render,scene,script,ui}
expect pass "the core as it is" "" python3 "$rules" msgnumber "$work/m/tree"
while IFS='|' read -r desc box code; do
    printf 'int f(eObject* v, eMsg* msg)\n{\n    int x = 0;\n    %s\n}\n' "$code" >"$work/m/tree/game/probe/Read.cpp"
    expect fail "$desc" "game/probe/Read.cpp:4: tests a message's number for one form ($box) only" \
        python3 "$rules" msgnumber "$work/m/tree"
done <<'PROBES'
an int test before the int reader|eInt|return v && v->instanceOf(&eInt::_TypeInfo) && eGetMessageInt(msg, x) ? x : -1;
a float test before the number reader|eFloat|float n; return v->instanceOf(&eFloat::_TypeInfo) && eGetNumber(v, n);
a comparison of the message's type|eIntMsg|return msg->getType() == &eIntMsg::_TypeInfo ? 1 : 0;
a comparison the other way round|eFloatMsg|return &eFloatMsg::_TypeInfo != msg->getType();
PROBES
rm "$work/m/tree/game/probe/Read.cpp"
msg_h="$work/m/tree/engine/core/Msg.h"
sed -i 's|^    float value; // read through eGetNumber or eGetMessageNumber|public:\n&|' "$msg_h"
expect fail "a box whose value is public again" "engine/core/Msg.h: eFloat::value is readable outside eGetMessageNumber" \
    python3 "$rules" msgnumber "$work/m/tree"
cp "$source_root/engine/core/Msg.h" "$msg_h"
sed -i 's|^    void setValue(int v) { value = v; }|&\n    operator int() const { return value; }|' "$msg_h"
expect fail "a box that converts to a number" "engine/core/Msg.h: eIntMsg converts to a number" \
    python3 "$rules" msgnumber "$work/m/tree"

# --- initialisers (on objects) ---------------------------------------------
mkdir -p "$work/i"
printf '__attribute__((constructor(101))) static void early() {}\n' >"$work/i/a.cpp"
printf 'struct S { S(); };\nS::S() {}\nS s __attribute__((init_priority(200)));\n' >"$work/i/b.cpp"
printf 'struct S { S(); };\nS::S() {}\nS s;\n__attribute__((constructor)) static void plain() {}\n' >"$work/i/c.cpp"
for f in a b c; do "$CXX" -c -o "$work/i/$f.o" "$work/i/$f.cpp"; done
expect fail "constructor(101)" "a.o: early() in a prioritised initialiser section .init_array.00101" \
    python3 "$rules" initialisers "$work/i" "$work/i/a.o"
expect fail "init_priority(200)" "in a prioritised initialiser section .init_array.00200" \
    python3 "$rules" initialisers "$work/i" "$work/i/b.o"
expect pass "an initialiser without a priority" "" python3 "$rules" initialisers "$work/i" "$work/i/c.o"
# Code that runs before every initialiser: a resolver of an ifunc symbol (run
# while the program is relocated) and a pre-initialiser entry.
printf 'static int impl() { return 1; }\nextern "C" void* resolveProbe() { return (void*)&impl; }\nint probe() __attribute__((ifunc("resolveProbe")));\n' \
    >"$work/i/d.cpp"
printf 'static void early() {}\n__attribute__((section(".preinit_array"), used)) static void (*const entry)() = &early;\n' \
    >"$work/i/e.cpp"
for f in d e; do "$CXX" -c -o "$work/i/$f.o" "$work/i/$f.cpp"; done
expect fail "an ifunc resolver" "d.o: the ifunc probe() (its resolver runs while the program is loaded)" \
    python3 "$rules" initialisers "$work/i" "$work/i/d.o"
expect fail "a pre-initialiser entry" "e.o: a .preinit_array section" python3 "$rules" initialisers "$work/i" "$work/i/e.o"

# --- slots (on objects) -----------------------------------------------------
# The census's slots as a build's objects hold them: two modules, engine/low
# declaring the slots and game/top installing them. A slot's variable is defined,
# empty, where it is declared; one with a default of its own may hold it.
mkdir -p "$work/s/src/engine/low" "$work/s/src/game/top" "$work/s/b/engine/low/CMakeFiles/low.dir" \
    "$work/s/b/game/top/CMakeFiles/top.dir"
cat >"$work/s/src/engine/low/Hooks.cpp" <<'CPP'
struct LowHooks
{
    int (*count)();
};
int lowDefault() { return 0; }
LowHooks theLowHooks;
int (*_LowDefaulted)() = &lowDefault;
LowHooks theLowSet = {&lowDefault};
CPP
cat >"$work/s/src/game/top/Install.cpp" <<'CPP'
struct LowHooks
{
    int (*count)();
};
int topCount() { return 3; }
LowHooks theLowWired = {&topCount};
void installTop() { extern LowHooks theLowHooks; theLowHooks.count = &topCount; }
CPP
entries=""
for m in engine/low game/top; do
    f=$(ls "$work/s/src/$m/"*.cpp) lib=${m#*/}
    "$CXX" -c -o "$work/s/b/$m/CMakeFiles/$lib.dir/$(basename "$f").o" "$f"
    entries+="${entries:+,}{\"directory\": \"$work/s/b/$m\", \"command\": \"c++ -c -o CMakeFiles/$lib.dir/$(basename "$f").o $f\", \"file\": \"$f\"}"
done
echo "[$entries]" >"$work/s/b/compile_commands.json"
slots() { printf '%b' "$1" >"$work/s/listing"; python3 "$rules" slots "$work/s/b" "$work/s/listing"; }
expect pass "an empty slot and a slot with its own default" "" \
    slots 'engine/low\ttheLowHooks\t0\ttheLowHooks.count\nengine/low\t_LowDefaulted\t1\t_LowDefaulted\n'
expect fail "a slot defined with its value in the module that installs it" \
    "theLowWired (slot theLowWired.count) is defined in game/top (" slots 'engine/low\ttheLowWired\t0\ttheLowWired.count\n'
expect fail "a slot given a constant where it is declared" \
    "theLowSet (slot theLowSet.count) has a value in its object, in engine/low (" slots 'engine/low\ttheLowSet\t0\ttheLowSet.count\n'

# --- globals (on objects) --------------------------------------------------
mkdir -p "$work/g/src/game/probe" "$work/g/b/game/probe/CMakeFiles/probe.dir"
cat >"$work/g/src/game/probe/State.cpp" <<'CPP'
struct ProbeState
{
    int frames = 0;
};
ProbeState g_probe;
int g_loose = 1;
int bump() { return ++g_probe.frames + ++g_loose; }
CPP
obj="$work/g/b/game/probe/CMakeFiles/probe.dir/State.cpp.o"
"$CXX" -DENGINE_BUILD -c -o "$obj" "$work/g/src/game/probe/State.cpp"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$work/g/src" >"$work/g/b/CMakeCache.txt"
printf '[{"directory": "%s", "command": "c++ -DENGINE_BUILD -c -o %s %s", "file": "%s"}]\n' \
    "$work/g/b" "game/probe/CMakeFiles/probe.dir/State.cpp.o" "$work/g/src/game/probe/State.cpp" \
    "$work/g/src/game/probe/State.cpp" >"$work/g/b/compile_commands.json"
expect fail "a loose global over the limit" "game/probe/State.cpp:6: g_loose" \
    python3 "$rules" globals "$work/g/b" --max 0 --root "$work/g/src"
expect pass "a loose global within the limit, the state struct not counted" "" \
    python3 "$rules" globals "$work/g/b" --max 1 --root "$work/g/src"
# A module's files compiled as one unit: the variable is named with the file
# and line that define it, not the unit's.
mkdir -p "$work/u/src/game/probe" "$work/u/b/game/probe/CMakeFiles/probe.dir/Unity"
printf 'int countUp();\nint g_unitLoose = 2;\nint countUp() { return ++g_unitLoose; }\n' >"$work/u/src/game/probe/Counter.cpp"
printf 'struct SeenState\n{\n    int seen = 0;\n};\nSeenState g_seen;\n' >"$work/u/src/game/probe/Seen.cpp"
unit="$work/u/b/game/probe/CMakeFiles/probe.dir/Unity/unity_0_cxx.cxx"
printf '#include "%s"\n\n#include "%s"\n' "$work/u/src/game/probe/Counter.cpp" "$work/u/src/game/probe/Seen.cpp" >"$unit"
"$CXX" -DENGINE_BUILD -c -o "$unit.o" "$unit"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$work/u/src" >"$work/u/b/CMakeCache.txt"
printf '[{"directory": "%s", "command": "c++ -DENGINE_BUILD -c -o %s %s", "file": "%s"}]\n' \
    "$work/u/b" "game/probe/CMakeFiles/probe.dir/Unity/unity_0_cxx.cxx.o" "$unit" "$unit" >"$work/u/b/compile_commands.json"
expect fail "a loose global in a unit of several files" "game/probe/Counter.cpp:2: g_unitLoose" \
    python3 "$rules" globals "$work/u/b" --max 0 --root "$work/u/src"

# --- the module table -------------------------------------------------------
# A copy of the tree; each probe breaks one cell.
mkdir -p "$work/t"
(cd "$source_root" && git ls-files | tar -cf - -T -) | tar -xf - -C "$work/t"
cp "$work/t/ARCHITECTURE.md" "$work/t/ARCHITECTURE.md.orig"
table() { python3 "$source_root/scripts/module-table.py" "$work/t"; }
expect pass "the engine's own table" "" table
row() { grep -n "^| \`$1\` |" "$work/t/ARCHITECTURE.md" | tail -1 | cut -d: -f1; }
# probe_table DESCRIPTION WANTED-OUTPUT SED-SCRIPT: the probe is the table
# as the script edits it.
probe_table() {
    cp "$work/t/ARCHITECTURE.md.orig" "$work/t/ARCHITECTURE.md"
    sed -i "$3" "$work/t/ARCHITECTURE.md"
    expect fail "$1" "$2" table
}
line=$(row engine/anim)
probe_table "a row that names a module its USES list does not" "ARCHITECTURE.md:$line: \`engine/anim\` may use \`engine/core\`" \
    "${line}s/| \`engine\/core\` |\$/| \`engine\/core\`, \`engine\/render\` |/"
line=$(row platform)
probe_table "a holds cell naming a path of another module" \
    "ARCHITECTURE.md:$line: the row of \`platform\` names \`game/net\`, which matches no file or folder of platform" \
    "${line}s/(\`net\`)/(\`game\/net\`)/"
line=$(row game/fx)
probe_table "a holds cell naming another module's file" \
    "ARCHITECTURE.md:$line: the row of \`game/fx\` names \`LevelLoadPasses\`, which is a file of game/tools, not of game/fx" \
    "${line}s/ water and the rings/ water (\`LevelLoadPasses\`) and the rings/"
probe_table "a holds cell naming what is nowhere" "the row of \`game/fx\` names \`eNoSuchEffect\`, which is nowhere in the tree" \
    "${line}s/ water and the rings/ water (\`eNoSuchEffect\`) and the rings/"
line=$(row game/tools)
probe_table "a row leaving out one of its larger files" \
    "ARCHITECTURE.md:$line: the row of \`game/tools\` does not name \`LevelLoadPasses\` (game/tools/LevelLoadPasses.cpp" \
    "${line}s/ (\`LevelLoadPasses\`)//"
line=$(grep -n 'engine/render/Shader\*\.cpp' "$work/t/ARCHITECTURE.md" | head -1 | cut -d: -f1)
probe_table "a path in the text that names nothing" "ARCHITECTURE.md:$line: \`render/Shader*.cpp\` names no file or folder" \
    "${line}s/\`engine\/render\/Shader/\`render\/Shader/"
cp "$work/t/ARCHITECTURE.md.orig" "$work/t/ARCHITECTURE.md"
# A new file large enough to be one of its module's larger ones.
for _ in $(seq 1 1200); do echo '// a probe'; done >"$work/t/game/tools/ProbeBake.cpp"
expect fail "a new large file its row does not name" \
    "the row of \`game/tools\` does not name \`ProbeBake\` (game/tools/ProbeBake.cpp: 1200 lines)" table
rm "$work/t/game/tools/ProbeBake.cpp"

# --- the wiring figures -----------------------------------------------------
mkdir -p "$work/w/scripts" "$work/w/root"
cp "$source_root/scripts/wiring-figures.sh" "$source_root/scripts/check-modules.sh" "$work/w/scripts/"
(cd "$source_root" && git ls-files CMakeLists.txt root engine game platform | tar -cf - -T -) | tar -xf - -C "$work/w"
expect pass "the census as it is" "" bash "$work/w/scripts/wiring-figures.sh" --no-globals
sed -i 's|^    {SLOT(|    {SLOTTED(|' "$work/w/root/Census.cpp"
expect fail "a census line the figures cannot read" "wiring-figures: a census line it cannot read: {SLOTTED(" \
    bash "$work/w/scripts/wiring-figures.sh" --no-globals

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
