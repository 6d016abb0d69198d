#!/usr/bin/env bash
# Prints the figures of the engine's wiring, for a maintainer comparing trees:
#
#   scripts/wiring-figures.sh [--build DIR] [--no-globals] [--sites]
#
#  - boundary slots, from the census (root/Census.cpp), by kind: hook
#    tables (their function-pointer fields counted too), single function
#    pointers and setters, and whether product code installs them (by the
#    registration or at start-up) or they wait for a subsystem;
#  - install sites: the functions that install slots (install...(),
#    register<Module>Services(), the start-up installers) and their files,
#    found in the installing files the census names (--sites lists them);
#  - installs by a static initialiser, as scripts/check-modules.sh finds them;
#  - mutable namespace-scope variables (scripts/count-globals.py, which
#    compiles every engine source once more; it needs a configured build,
#    DIR, default build-asan; --no-globals leaves it out, it takes minutes
#    the first time);
#  - .cpp and .h files per module (ENGINE_MODULES of CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-asan
globals=1
sites=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --build=*) build=${1#--build=}; shift ;;
        --no-globals) globals=0; shift ;;
        --sites) sites=1; shift ;;
        -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "wiring-figures: unknown argument $1" >&2; exit 2 ;;
    esac
done

echo "== boundary slots and install sites (root/Census.cpp)"
SITES=$sites python3 - <<'EOF'
import collections, os, re, sys

text = open("root/Census.cpp", encoding="utf-8").read()
body = text[text.index("theBoundaryCensus[] = {"):]
body = body[:body.index("\n};")]
# A line is {MACRO("header", slot...), REG|START|WAITS("...")}, or a
# record written out: {"header", "slot", reader, value, REG|START|WAITS(...)}
# for a slot that only a function can reach. SWAPPED is a setter that
# returns the slot's old value.
entry = re.compile(r'\{(?:(SLOT|SETTER|SWAPPED|DEFAULTED|READER)\("([^"]+)",\s*([^,)]+)(?:,.*?)?\)'
                   r'|"([^"]+)",\s*"([^"]+)",.*),\s*(REG|START|WAITS)\("((?:[^"\\]|\\.)*)"\)\},?\s*$')
lines = [l for l in body.splitlines() if re.match(r'\s*\{("|[A-Za-z]+\()', l)]
slots = []
for l in lines:
    m = entry.search(l)
    if not m:
        sys.exit("wiring-figures: a census line it cannot read: " + l.strip())
    macro, header, slot, rawHeader, rawSlot, how, where = m.groups()
    if macro is None:
        macro, header, slot = "SLOT", rawHeader, rawSlot
    slots.append((macro, header, slot.strip(), how, where))

# A boundary is a table (its slots are "table.field"), a setter (a function
# the installer calls) or a single function pointer.
def kind_of(macro, slot):
    if "." in slot:
        return "table"
    return "setter" if macro in ("SETTER", "SWAPPED", "READER") else "pointer"

points = collections.OrderedDict()
for macro, _, slot, how, _ in slots:
    kind = kind_of(macro, slot)
    name = slot.rsplit(".", 1)[0] if kind == "table" else slot
    points.setdefault(name, {"kind": kind, "how": collections.Counter()})["how"][how] += 1

def state(p):
    waits, total = p["how"]["WAITS"], sum(p["how"].values())
    return "waiting" if waits == total else ("partly waiting" if waits else "installed")

print("%d boundaries (%d slots: %d installed by the registration, %d at start-up, %d waiting)" % (
    len(points), len(slots), sum(s[3] == "REG" for s in slots), sum(s[3] == "START" for s in slots),
    sum(s[3] == "WAITS" for s in slots)))
for kind, label in (("table", "hook tables"), ("pointer", "single function pointers"), ("setter", "setters")):
    ps = [p for p in points.values() if p["kind"] == kind]
    states = collections.Counter(state(p) for p in ps)
    how = collections.Counter()
    for p in ps:
        how.update(p["how"])
    detail = ", ".join("%d %s" % (states[s], s) for s in ("installed", "partly waiting", "waiting") if states[s])
    fields = ""
    if kind == "table":
        fields = "; %d fields: %d registration, %d start-up, %d waiting" % (
            sum(how.values()), how["REG"], how["START"], how["WAITS"])
    print("  %-26s %3d (%s%s)" % (label, len(ps), detail, fields))

# Install sites: in each installing file, the function around each install
# of a slot (an assignment, or a call of a setter). Functions start at
# column 0 (STYLE.md); a match at column 0 is a definition, not an install.
def strip_comments(t):
    t = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), t, flags=re.S)
    return re.sub(r"//[^\n]*", "", t)

by_file = collections.OrderedDict()
for macro, _, slot, how, where in slots:
    if how != "WAITS":
        by_file.setdefault(where, []).append((macro, slot, how))
sites = collections.OrderedDict()
in_definition = []
for f, installed in by_file.items():
    src = strip_comments(open(f, encoding="utf-8", errors="replace").read()).split("\n")
    for macro, slot, how in installed:
        member = re.split(r"\.|::", slot)[-1]
        tail = r"\s*\(" if kind_of(macro, slot) == "setter" else r"\s*=(?!=)"
        # The slot as declared, else through a reference to its table, else bare.
        pats = [re.compile(r"(?<![\w.:])" + re.escape(slot) + tail),
                re.compile(r"(?:\.|->)" + re.escape(member) + tail),
                re.compile(r"(?<![\w.:>])" + re.escape(member) + tail)]
        pat = next((p for p in pats if any(p.search(l) and l[:1].isspace() for l in src)), None)
        found = False
        for i, l in enumerate(src):
            if not pat or not l[:1].isspace() or not pat.search(l):
                continue
            for h in reversed(src[:i]):
                if re.match(r"[A-Za-z_~][^;]*\(", h) and not h.startswith(("namespace", "extern")):
                    fn = re.search(r"([\w:~]+)\s*\(", h).group(1)
                    sites.setdefault((f, fn), {"how": how, "slots": set()})["slots"].add(slot)
                    found = True
                    break
        if not found:
            in_definition.append((f, slot))

def files_of(h):
    return len({f for (f, _), s in sites.items() if s["how"] == h})

print("%d install sites in %d files (registration: %d sites in %d files; start-up: %d sites in %d files)" % (
    len(sites), len({f for f, _ in sites}), sum(s["how"] == "REG" for s in sites.values()), files_of("REG"),
    sum(s["how"] == "START" for s in sites.values()), files_of("START")))
for f, slot in in_definition:
    print("  %s: %s has its value in its definition (no install found)" % (f, slot))
if os.environ.get("SITES") == "1":
    for (f, fn), s in sites.items():
        print("  %-36s %-36s %2d slot(s)%s" % (f, fn, len(s["slots"]), " (start-up)" if s["how"] == "START" else ""))
EOF

echo
echo "== installs by a static initialiser (scripts/check-modules.sh)"
check=$(bash scripts/check-modules.sh . 2>&1) && status=0 || status=$?
count=$(printf '%s\n' "$check" | grep -c 'installed by a static initialiser' || true)
echo "$count (check-modules exit status $status)"
printf '%s\n' "$check" | grep 'installed by a static initialiser' | sed 's/^/  /' || true

echo
echo "== mutable namespace-scope variables (scripts/count-globals.py --build $build)"
if [ "$globals" = 1 ]; then
    if [ ! -f "$build/compile_commands.json" ]; then
        echo "no $build/compile_commands.json: configure that build first, or pass --build DIR"
    else
        python3 scripts/count-globals.py --build "$build" --jobs "${JOBS:-2}" |
            awk '{ print } $1 == "all" { total = $6; rest = $2 + $3 + $4 }
                 END { if (total != "") print "total (state + theX + hook + regist): " total \
                       "; without the registration objects (regist: class type records): " rest }'
    fi
else
    echo "left out (--no-globals)"
fi

echo
echo "== .cpp and .h files per module (ENGINE_MODULES)"
modules=$(sed 's/#.*//' CMakeLists.txt | tr '\n' ' ' | grep -o 'set( *ENGINE_MODULES [^)]*)' |
    sed -e 's/^set( *ENGINE_MODULES//' -e 's/)$//' | tr -s ' ' '\n' | grep -v '^$')
total=0
largest=
largestCount=0
for m in $modules; do
    if [ ! -d "$m" ]; then
        printf '  %-16s   - (no folder yet)\n' "$m"
        continue
    fi
    n=$(find "$m" -type f \( -name '*.cpp' -o -name '*.h' \) | wc -l)
    printf '  %-16s %4d\n' "$m" "$n"
    total=$((total + n))
    if [ "$n" -gt "$largestCount" ]; then largest=$m; largestCount=$n; fi
done
echo "  all modules      $total (largest: $largest, $largestCount)"
n=$(find root -type f \( -name '*.cpp' -o -name '*.h' \) | wc -l)
echo "  root/ (the composition root, no module) $n"
