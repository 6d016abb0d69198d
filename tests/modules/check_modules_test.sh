#!/usr/bin/env bash
# The module-order check on small trees of its own and on a copy of the
# engine's tree with one wrong include: what it must let pass and what it
# must refuse, with the file and the modules named. With a build folder
# (tests/modules/check_modules_test.sh [BUILD]), the link check on that
# build's objects as well.
set -uo pipefail

check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-modules.sh
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree of three modules, low < mid < top; mid builds on low, top on mid.
make_tree() {
    rm -rf "$work/t"
    mkdir -p "$work/t/low" "$work/t/mid" "$work/t/top"
    cat >"$work/t/CMakeLists.txt" <<'CM'
set(ENGINE_MODULES
  low # the bottom
  mid
  top
)
set(ENGINE_MODULE_PAIRS ${PAIRS})
CM
    echo 'engine_module(low)' >"$work/t/low/CMakeLists.txt"
    printf 'engine_module(mid\n  USES low)\n' >"$work/t/mid/CMakeLists.txt"
    echo 'engine_module(top USES mid)' >"$work/t/top/CMakeLists.txt"
    echo '#pragma once' >"$work/t/low/a.h"
    printf '#include "low/a.h"\n#include <vector>\n#include "local.h"\n' >"$work/t/mid/b.h"
    # Through mid, top may use low too.
    printf '#include "mid/b.h"\n  #  include <low/a.h>\n' >"$work/t/top/c.cpp"
}

# expect <pass|fail> <name> [text the output must hold]; the check's options
# are in $options.
options=()
expect() {
    local want=$1 name=$2 text=${3:-} out rc
    out=$("$check" "${options[@]}" "$work/t" 2>&1)
    rc=$?
    if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -ne 1 ]; }; then
        echo "FAILED: $name: exit status $rc"
        echo "$out"
        failures=$((failures + 1))
    elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
        echo "FAILED: $name: the output does not say \"$text\""
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

make_tree
sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
expect pass "includes down the order, directly and through a used module"

make_tree
sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
echo '#include "mid/b.h"' >"$work/t/low/a.cpp"
expect fail "an include up the order" 'low/a.cpp:1 includes mid/b.h, but low may not use mid'

make_tree
sed -i 's/${PAIRS}/mid:low/' "$work/t/CMakeLists.txt"
echo '#include "mid/b.h"' >"$work/t/low/a.cpp"
expect pass "an include up the order within a listed pair"

make_tree
sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
echo 'engine_module(mid)' >"$work/t/mid/CMakeLists.txt"
expect fail "an include of a lower module the includer does not name" 'mid may not use low'

# The grammar's prologue is compiled into its module like any source.
make_tree
sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
printf '%%{\n#include "low/a.h"\n#include "top/c.h"\n%%}\n%%%%\nstart: ;\n' >"$work/t/mid/parse.y"
expect fail "a grammar including a higher module" 'mid/parse.y:3 includes top/c.h, but mid may not use top'

make_tree
sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
echo 'engine_module(low USES top)' >"$work/t/low/CMakeLists.txt"
expect fail "a module naming a higher one" 'USES names top, which is not below low'

make_tree
sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
echo 'engine_module(mid USES low gone)' >"$work/t/mid/CMakeLists.txt"
expect fail "a module naming an unknown one" 'USES names gone, which is not a module'

# A class lives in one module: its declaration in a header and its
# out-of-line members in the same module's sources.
make_split_tree() {
    make_tree
    sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
    cat >"$work/t/low/a.h" <<'H'
#pragma once
class eShape
{
public:
    static bool (*_Hook)();
    int area() const;
    static int count;
};
struct eShapeList final : public eShape {
    void add(eShape* s);
};
H
    # Members defined in the declaring module, with a return type, a static
    # member, a hook and a destructor-free class: fine.
    printf '#include "low/a.h"\nint eShape::area() const\n{\n    return 0;\n}\nint eShape::count = 0;\nbool (*eShape::_Hook)() = nullptr;\nvoid eShapeList::add(eShape*) {}\n' >"$work/t/low/a.cpp"
    # A higher module that calls members and installs a hook is no definition.
    printf '#include "low/a.h"\nnamespace {\nbool ok() { return eShape::count == 0; }\n}\nvoid registerTop() { eShape::_Hook = &ok; }\nint total(const eShape& s)\n{\n    return s.area() + eShape::count;\n}\n' >"$work/t/top/use.cpp"
}

make_split_tree
expect pass "members defined in the declaring module, used from another"

make_split_tree
printf '#include "low/a.h"\n\nvoid eShapeList::add(eShape* s)\n{\n    (void)s;\n}\n' >"$work/t/mid/list.cpp"
sed -i '/eShapeList::add/d' "$work/t/low/a.cpp"
expect fail "a member function defined in another module" \
    'mid/list.cpp:3 defines eShapeList::add, but eShapeList is declared in low/a.h (low); a class lives in one module'

make_split_tree
printf '#include "low/a.h"\nint eShape::count = 0;\nint eShape::area() const { return 1; }\n' >"$work/t/top/more.cpp"
sed -i -e '/eShape::count = 0/d' -e '/eShape::area/,/^}/d' "$work/t/low/a.cpp"
expect fail "static data and a member defined in another module" \
    'top/more.cpp:2 defines eShape::count (and 1 more of its members there), but eShape is declared in low/a.h (low)'

make_split_tree
printf '#include "low/a.h"\nE_TYPE_IMPL(eShape, Gadget, 0x1, TYPE_CLASS, nullptr, nullptr, 0)\n' >"$work/t/mid/type.cpp"
expect fail "the type information defined in another module" \
    'mid/type.cpp:2 defines the type information of eShape (E_TYPE_IMPL)'
# Boundaries are installed from register<Module>Services(), never by a
# static initialiser: each of the three ways of writing one is refused, with
# the file and line; constants, class type records and calls at run time
# pass.
static_install() {
    make_tree
    sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
    printf '%s\n' "$1" >"$work/t/mid/install.cpp"
}
static_install '#include "low/a.h"
const int kWidth = (640 + 3) & ~3, kHeight = 480;
E_TYPE_IMPL(eThing, eObject, 0x10, TYPE_CLASS, nullptr, nullptr, 0)
eTypeRecord record("eThing", &makeThing);
void installThing()
{
    const bool done = (Low::_Hooks.make = &makeThing, true);
    static Low::Hooks kept = [] { return Low::_Hooks; }();
}'
expect pass "constants, type records and installs inside a function"
static_install 'namespace {
[[maybe_unused]] const bool installed = (Low::_Hooks.make = &makeThing,
                                         Low::_Hooks.drop = &dropThing, true);
}'
expect fail "an install by a comma expression" 'mid/install.cpp:2: "installed" is installed by a static initialiser'
static_install 'const bool g_installed = [] {
    Low::_Hooks.make = &makeThing;
    return true;
}();'
expect fail "an install by an immediately-invoked lambda" 'mid/install.cpp:1: "g_installed" is installed by a static initialiser'
static_install 'struct InstallThing
{
    InstallThing() { Low::_Hooks.make = &makeThing; }
} installThing;'
expect fail "an install by an installer struct" 'mid/install.cpp:1: struct InstallThing is installed by a static initialiser'
static_install 'static const bool readerSet = (Low::setReader(&readThing), true);
const bool viaFunction = (installThing(), true);'
expect fail "an install through a setter or an install function" 'mid/install.cpp:2: "viaFunction" is installed'
static_install 'struct NameIt
{
    NameIt() { theThing.setName("theThing"); }
} nameIt;'
expect pass "a struct whose constructor installs nothing"

# The order on the link, from the objects of a build: what a module's objects
# leave undefined must be defined in a module it may use, however the source
# declared it. The build is a folder of objects named by its
# compile_commands.json, as CMake writes it; one source is generated into the
# build folder, as the script parser is.
CXX=${CXX:-c++}
# link_tree <mid's source> [generated source of mid]: low defines lowCount,
# top defines topCount and g_topLevel; mid's sources are compiled as given,
# the generated one from the build folder.
link_tree() {
    make_tree
    sed -i 's/${PAIRS}//' "$work/t/CMakeLists.txt"
    rm -rf "$work/b"
    mkdir -p "$work/b/low/CMakeFiles/low.dir" "$work/b/mid/CMakeFiles/mid.dir" "$work/b/top/CMakeFiles/top.dir"
    printf 'int lowCount() { return 1; }\n' >"$work/t/low/low.cpp"
    printf '%s\n' "$1" >"$work/t/mid/mid.cpp"
    printf 'int topCount() { return 3; }\nint g_topLevel = 4;\n' >"$work/t/top/top.cpp"
    # The composition root, compiled into the engine library's own folder.
    mkdir -p "$work/t/root" "$work/b/CMakeFiles/engine.dir/root"
    printf 'void registerAll() {}\n' >"$work/t/root/Services.cpp"
    local sources=("low $work/t/low/low.cpp" "mid $work/t/mid/mid.cpp" "top $work/t/top/top.cpp"
        ". $work/t/root/Services.cpp")
    if [ -n "${2:-}" ]; then
        printf '%s\n' "$2" >"$work/b/mid/parse.tab.cpp"
        sources+=("mid $work/b/mid/parse.tab.cpp")
    fi
    local entries="" m f obj
    for s in "${sources[@]}"; do
        m=${s%% *} f=${s#* }
        obj="CMakeFiles/$m.dir/$(basename "$f").o"
        [ "$m" = . ] && obj="CMakeFiles/engine.dir/root/$(basename "$f").o"
        "$CXX" -c -o "$work/b/$m/$obj" "$f" || return 1
        entries+="${entries:+,}{\"directory\": \"$work/b/$m\", \"command\": \"c++ -c -o $obj $f\", \"file\": \"$f\"}"
    done
    echo "[$entries]" >"$work/b/compile_commands.json"
}
options=(--objects "$work/b")

link_tree 'int lowCount();
#include <cstdlib>
int midCount() { return lowCount() + int(std::strtol("2", nullptr, 10)); }'
expect pass "a module calling its own, a lower module and the C library"

link_tree 'int topCount();
int midCount() { return topCount(); }'
expect fail "a function of a higher module declared locally" \
    'mid/mid.cpp refers to topCount(), defined in top/top.cpp, but mid may not use top'

link_tree 'extern int g_topLevel;
int midLevel() { return g_topLevel; }'
expect fail "a variable of a higher module declared locally" \
    'mid/mid.cpp refers to g_topLevel, defined in top/top.cpp, but mid may not use top'

link_tree 'void registerAll();
void midStart() { registerAll(); }'
expect fail "a module calling the composition root" \
    'mid/mid.cpp refers to registerAll(), defined in root/Services.cpp, the composition root'

# A source the build generates (the parser from its grammar) is part of its
# module: its undefined symbols are the module's.
link_tree 'int midCount() { return 2; }' 'int topCount();
int parse() { return topCount(); }'
expect fail "the generated parser's object calling a higher module" \
    '(generated) mid/parse.tab.cpp refers to topCount(), defined in top/top.cpp, but mid may not use top'
options=()

# The engine's own tree passes, and fails once a low module includes a high
# one's header.
rm -rf "$work/t"
mkdir -p "$work/t"
cp "$source_root/CMakeLists.txt" "$work/t/"
for m in $(sed 's/#.*//' "$source_root/CMakeLists.txt" | tr '\n' ' ' | grep -o 'set( *ENGINE_MODULES [^)]*)' |
    sed -e 's/^set( *ENGINE_MODULES//' -e 's/)$//'); do
    if [ -d "$source_root/$m" ]; then
        mkdir -p "$work/t/$(dirname "$m")"
        cp -r "$source_root/$m" "$work/t/$m"
    fi
done
expect pass "the engine's tree"
echo '#include "engine/app/Application.h"' >>"$work/t/engine/core/Log.cpp"
expect fail "the engine's tree with core including the application" 'engine/core may not use engine/app'
sed -i '$d' "$work/t/engine/core/Log.cpp"
# The collision gadgets' source back in the script runtime: the include
# check passes (the two modules are a pair), the class check does not.
mv "$work/t/engine/collision/CollisionGadgets.cpp" "$work/t/engine/script/actor/CollisionGadgets.cpp"
expect fail "the engine's tree with the collision gadgets defined in the actors' module" \
    'but eCollision is declared in engine/collision/CollisionGadgets.h (engine/collision); a class lives in one module'
mv "$work/t/engine/script/actor/CollisionGadgets.cpp" "$work/t/engine/collision/CollisionGadgets.cpp"
printf 'namespace {\nconst bool hostFatal = (osSetFatalHandler(nullptr), true);\n}\n' >>"$work/t/engine/core/Log.cpp"
expect fail "the engine's tree with a hook installed by a static initialiser" 'engine/core/Log.cpp:'
sed -i '$d' "$work/t/engine/core/Log.cpp"
sed -i '$d' "$work/t/engine/core/Log.cpp"
sed -i '$d' "$work/t/engine/core/Log.cpp"
# The script grammar is one of its module's sources.
echo '#include "game/shell/Gamelet.h"' >>"$work/t/engine/compiler/parse.y"
expect fail "the engine's tree with the script grammar including the game shell" \
    'engine/compiler/parse.y:'"$(wc -l <"$work/t/engine/compiler/parse.y")"' includes game/shell/Gamelet.h, but engine/compiler may not use game/shell'
sed -i '$d' "$work/t/engine/compiler/parse.y"

# With the build's objects (the folder given): the engine's link keeps the
# order, and the script package's sum of class records reaches the models'
# animation gadget only while its USES names the models.
if [ -n "${1:-}" ]; then
    options=(--objects "$1")
    expect pass "the engine's tree and objects"
    echo 'engine_module(script_gadgets USES engine/script/actor)' >"$work/t/engine/script/gadgets/CMakeLists.txt"
    expect fail "the engine's objects with the script package not naming the models" \
        'engine/script/gadgets/ScriptPackage.cpp refers to Anim_ClassID, defined in '
    options=()
fi

if [ $failures -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
