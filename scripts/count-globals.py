#!/usr/bin/env python3
"""Counts the mutable variables of the engine's modules that live at
namespace scope.

    scripts/count-globals.py [--build build-asan] [--jobs 3] [--list] [--objects]

Every engine source named in the build's compile_commands.json (configure the
build first) is compiled once more without optimisation, debug information or
sanitizers into a temporary folder, so that no variable is optimised away and
no instrumentation symbol is added. The writable data objects of each object
file (`objdump -t`: sections .data, .data.rel, .data.rel.local, .bss, .tdata,
.tbss; not .data.rel.ro) are the mutable variables. Compiler records (guard
variables, vtables, type_info, personality references) are left out, and so
are constants with a dynamic initialiser (a `const` object is written once by
its initialiser, so it lands in .bss), found from the definition in the
source. With --objects, the build's own objects are read instead (built
first): nothing is compiled, and a variable the optimiser removed is not
counted.

Each variable is sorted into one column:
  state    - namespace-scope variables that hold module state
  theX     - namespace-scope singletons named `theX`
  hook     - namespace-scope boundary hooks: a function pointer or a variable
             whose name or type says Hook(s), installed from elsewhere
  regist   - objects that only run a registration in their initialiser
             (`installX` objects, type records' `..._ClassID`)
  class    - static data members of classes (not namespace scope)
  local    - static variables inside functions (not namespace scope)
"mutable namespace-scope" is state + theX + hook + regist.

The state column is then split by how each variable is kept and named:
  struct     - one object of a module's state struct (its type is named
               ...State), the house form: `g_name` (STYLE.md)
  g_x, s_x, t_x, gX, _x, Word_word, UPPER, plain
             - a loose variable, by the style of its name
"""
import argparse
import atexit
import collections
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from unitfiles import unit_files

DATA_SECTION = re.compile(r"^\.(bss|data|tbss|tdata)(\.|$)")
RELRO = re.compile(r"^\.data\.rel\.ro")
SKIP_PREFIXES = ("guard variable", "DW.ref.", "vtable for", "typeinfo", "VTT for",
                 "construction vtable", ".L", "__")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    # String and character literals: keep their length, hide their content.
    text = re.sub(r'"(\\.|[^"\\\n])*"', lambda m: '"' + "x" * (len(m.group(0)) - 2) + '"', text)
    return text


def top_level_statements(text):
    """Statements at namespace scope: (start, end) offsets. Braces of
    namespaces and extern "C" blocks do not count as nesting."""
    out = []
    depth = 0
    start = 0
    i = 0
    n = len(text)
    opened = []  # True for a namespace-like brace
    while i < n:
        c = text[i]
        if c == "{":
            head = text[start:i]
            nsLike = depth == 0 and re.search(r'(^|\s)(namespace(\s+[\w:]+)?|extern\s+"x")\s*$', head) is not None
            # At namespace scope a brace opens a namespace, a class body or
            # an initialiser (the statement goes on to its ';'), or a
            # function body (the statement ends with it).
            continues = depth == 0 and (head.rstrip().endswith(("=", ",", "(", "{")) or
                                        re.search(r"\b(struct|class|union|enum)\b[^()]*$", head) is not None or
                                        re.search(r"\w\s*$", head) is not None and "(" not in head or
                                        head.count("(") > head.count(")") or
                                        re.search(r"=\s*\[[^\]]*\]\s*(\([^)]*\))?\s*(mutable\s*)?$", head) is not None)
            opened.append("ns" if nsLike else ("more" if continues or depth > 0 else "body"))
            if nsLike:
                start = i + 1
            else:
                depth += 1
        elif c == "}":
            kind = opened.pop() if opened else "ns"
            if kind == "ns":
                start = i + 1
            else:
                depth -= 1
                if depth == 0 and kind == "body":
                    start = i + 1
        elif c == ";" and depth == 0:
            out.append((start, i))
            start = i + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            j = text.find("\n", i)
            while j != -1 and text[j - 1] == "\\":
                j = text.find("\n", j + 1)
            i = n if j == -1 else j
            start = i
            continue
        i += 1
    return out


def classify_definition(source_text, name):
    """('const'|'fnptr'|'hooktype'|'plain'|None, statement) for the
    namespace-scope definition of `name` in a source text."""
    for (s, e) in top_level_statements(source_text):
        stmt = source_text[s:e]
        if "extern" in stmt.split():
            continue
        m = None
        for m2 in re.finditer(r"\b" + re.escape(name) + r"\b", stmt):
            before = stmt[:m2.start()]
            if before.count("(") - before.count(")") > 1:
                continue
            if before.count("<") > before.count(">"):
                continue
            m = m2
            break
        if not m:
            continue
        prefix = stmt[:m.start()]
        if re.search(r"\(\s*\*\s*(\w+::)*$", prefix):
            return "fnptr", stmt
        depth = 0
        last_comma = -1
        for k, ch in enumerate(prefix):
            if ch in "(<[{":
                depth += 1
            elif ch in ")>]}":
                depth -= 1
            elif ch == "," and depth == 0:
                last_comma = k
        base = prefix if last_comma < 0 else prefix[:prefix.find(",")]
        decl = prefix[last_comma + 1:] if last_comma >= 0 else prefix
        if "*" in decl:
            is_const = "const" in decl[decl.rfind("*"):].split()
        else:
            first = base if last_comma >= 0 else decl
            is_const = re.search(r"\bconst(expr)?\b", first.split("*")[0]) is not None and "*" not in first
            if last_comma >= 0 and "*" in base:
                is_const = re.search(r"\bconst\b", base.split("*")[0]) is not None
        if is_const:
            return "const", stmt
        type_text = base if last_comma >= 0 else prefix
        if re.search(r"Hooks?\b", type_text):
            return "hooktype", stmt
        return "plain", stmt
    return None, ""


STATE_KINDS = ["struct", "g_x", "s_x", "t_x", "gX", "_x", "Word_word", "UPPER", "plain"]


def state_kind(bare, stmt):
    """How a state variable is kept: one object of a state struct, or a loose
    variable by the style of its name."""
    head = stmt[:stmt.find(bare)] if bare in stmt else stmt
    if re.search(r"\b\w*State\s*[*&]?\s*$", head.split("=")[0]):
        return "struct"
    for prefix in ("g_", "s_", "t_"):
        if bare.startswith(prefix):
            return prefix + "x"
    if re.match(r"g[A-Z]", bare):
        return "gX"
    if bare.startswith("_"):
        return "_x"
    if re.match(r"^[A-Z][A-Z0-9_]*$", bare):
        return "UPPER"
    if re.search(r"[A-Za-z0-9]_[A-Za-z]", bare):
        return "Word_word"
    return "plain"


def namespaces_in(text):
    return set(re.findall(r"\bnamespace\s+(\w+)\s*\{", text))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-asan")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--list", action="store_true", help="print every variable with its column")
    ap.add_argument("--root", help="the source tree to count (default: this script's); the build's own "
                    "sources are swapped for it, so another commit can be counted with the same build")
    ap.add_argument("--objects", action="store_true", help="read the build's own objects instead of "
                    "compiling the sources again")
    ap.add_argument("--only", help="a file naming the sources to count, one path (relative to the root) "
                    "a line; the others are left out")
    args = ap.parse_args()

    here = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    root = os.path.abspath(args.root) if args.root else here
    build = os.path.abspath(os.path.join(here, args.build))
    configured = None
    for line in open(os.path.join(build, "CMakeCache.txt")):
        if line.startswith("CMAKE_HOME_DIRECTORY:"):
            configured = line.split("=", 1)[1].strip()
    db = json.load(open(os.path.join(build, "compile_commands.json")))
    entries = []
    for e in db:
        command = e["command"]
        if configured and configured != root:
            command = re.sub(re.escape(configured) + r"(?=[/\s\"]|$)", lambda m: root, command)
            command = command.replace(root + "/" + os.path.relpath(build, configured), build)
            e = dict(e, file=e["file"].replace(configured + "/", root + "/", 1)
                     if not e["file"].startswith(build) else e["file"])
        words = shlex.split(command)
        if "-DENGINE_BUILD" not in words:
            continue
        out = words[words.index("-o") + 1]
        m = re.match(r"(.*)/CMakeFiles/[^/]+\.dir/", out)
        if not m:
            continue
        module = m.group(1)
        entries.append((module, e["file"], words, e["directory"]))

    if args.only:
        wanted = {os.path.join(root, l.strip()) for l in open(args.only) if l.strip()}
        entries = [e for e in entries if os.path.normpath(e[1]) in wanted]

    tmp = tempfile.mkdtemp(prefix="count-globals-")
    # The objects are a whole second build: never leave them behind.
    atexit.register(shutil.rmtree, tmp, True)

    def own_object(idx):
        module, src, words, directory = entries[idx]
        obj = os.path.join(directory, words[words.index("-o") + 1])
        return obj if os.path.exists(obj) else None

    def compile_one(idx):
        module, src, words, directory = entries[idx]
        obj = os.path.join(tmp, "%d.o" % idx)
        cmd = []
        skip = False
        for w in words:
            if skip:
                skip = False
                continue
            if w == "-o":
                skip = True
                continue
            if w.startswith(("-O", "-g", "-fsanitize", "-fno-sanitize", "-W")) or w == "-fno-omit-frame-pointer":
                continue
            cmd.append(w)
        if not os.path.exists(src):
            return None
        cmd[1:1] = ["-O0", "-g0", "-w"]
        if "ccache" not in os.path.basename(cmd[0]) and shutil.which("ccache"):
            cmd.insert(0, "ccache")
        cmd += ["-o", obj]
        r = subprocess.run(cmd, cwd=directory, capture_output=True, text=True, env=dict(os.environ, CCACHE_BASEDIR=root))
        if r.returncode != 0:
            raise RuntimeError("compiling %s failed:\n%s" % (src, r.stderr[-2000:]))
        return obj

    if args.objects:
        objs = [own_object(i) for i in range(len(entries))]
    else:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            objs = list(pool.map(compile_one, range(len(entries))))

    for (module, src, _, _), obj in zip(entries, objs):
        if obj is None:
            print("warning: %s is not generated yet; build once first" % src, file=sys.stderr)
    entries = [e for e, o in zip(entries, objs) if o is not None]
    objs = [o for o in objs if o is not None]
    sources = {}
    # A unit that CMake generates for a batch of a module's files (Unity/
    # unity_N_cxx.cxx) holds only their includes: its variables are sought
    # in, and reported against, the files it includes.
    members = {}
    module_ns = collections.defaultdict(set)
    for module, src, _, _ in entries:
        text = open(src, encoding="utf-8", errors="replace").read()
        included = unit_files(src, text)
        if included is None:
            sources[src] = strip_comments(text)
            module_ns[module] |= namespaces_in(sources[src])
            continue
        members[src] = included
        for f in included:
            sources[f] = strip_comments(open(f, encoding="utf-8", errors="replace").read())
            module_ns[module] |= namespaces_in(sources[f])
        sources[src] = "\n".join(sources[f] for f in included)

    def defining_file(src, bare):
        for f in members.get(src, []):
            if classify_definition(sources[f], bare)[0] is not None:
                return f
        return src

    columns = ["state", "theX", "hook", "regist", "class", "local"]
    stateKinds = {}
    counts = collections.OrderedDict()
    listing = []
    for (module, unit, _, _), obj in zip(entries, objs):
        counts.setdefault(module, collections.OrderedDict((c, set()) for c in columns))
        dump = subprocess.run(["objdump", "-t", "-C", "-w", obj], capture_output=True, text=True).stdout
        for line in dump.splitlines():
            m = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.*)$", line)
            if not m:
                continue
            flags, section, name = m.groups()
            if "O" not in flags or not DATA_SECTION.match(section) or RELRO.match(section):
                continue
            name = name.replace(".hidden ", "").strip()
            if name.startswith(SKIP_PREFIXES):
                continue
            local = flags[0] == "l"
            bare = name.replace("(anonymous namespace)::", "")
            for ns in module_ns[module]:
                if bare.startswith(ns + "::"):
                    bare = bare[len(ns) + 2:]
            src = defining_file(unit, bare)
            key = (name, src if local else "")
            if re.search(r"\)( const)?::", bare):
                col = "local"
            elif "::" in bare:
                col = "class"
            else:
                kind, stmt = classify_definition(sources[src], bare)
                if kind == "const":
                    continue
                if bare.startswith("install") or "registerTypeInfo" in stmt or bare.endswith(("_ClassID", "_InterfaceID")):
                    col = "regist"
                elif kind in ("fnptr", "hooktype") or re.search(r"hook", bare, re.I):
                    col = "hook"
                elif re.match(r"the[A-Z]", bare):
                    col = "theX"
                else:
                    col = "state"
                    stateKinds[(name, src if local else "")] = state_kind(bare, stmt)
            if key not in counts[module][col]:
                counts[module][col].add(key)
                listing.append((module, col, name, os.path.relpath(src, root), stateKinds.get(key, "")))

    if args.list:
        for module, col, name, src, kind in sorted(listing):
            print("%-16s %-7s %-9s %-50s %s" % (module, col, kind, name, src))
        print()
    print("%-16s %6s %6s %6s %6s %6s | %6s %6s" % ("module", *columns[:4], "total", *columns[4:]))
    totals = collections.Counter()
    for module, cols in counts.items():
        row = [len(cols[c]) for c in columns]
        total = sum(row[:4])
        totals.update(dict(zip(columns, row)))
        totals["total"] += total
        print("%-16s %6d %6d %6d %6d %6d | %6d %6d" % (module, *row[:4], total, *row[4:]))
    print("%-16s %6d %6d %6d %6d %6d | %6d %6d" % ("all", *[totals[c] for c in columns[:4]], totals["total"],
                                                 *[totals[c] for c in columns[4:]]))
    kinds = collections.Counter(stateKinds[k] for cols in counts.values() for k in cols["state"])
    print()
    print("state, by how it is kept: " + ", ".join("%s %d" % (k, kinds[k]) for k in STATE_KINDS))


if __name__ == "__main__":
    main()
