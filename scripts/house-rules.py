#!/usr/bin/env python3
"""The house's rules that no compiler checks, each as a check that names the
file and line that breaks it (STYLE.md, ARCHITECTURE.md).

    scripts/house-rules.py functions [ROOT]
    scripts/house-rules.py output [ROOT]
    scripts/house-rules.py msgnumber [ROOT]
    scripts/house-rules.py initialisers BUILD [OBJECT...]
    scripts/house-rules.py slots BUILD LISTING
    scripts/house-rules.py globals BUILD --max N [--root ROOT]

  functions     no function of the engine, the game, the host layer, the
                composition root or the game executable is longer than 200
                lines, but the interpreter's dispatch (execCode), whose one
                switch over the instruction set is the interpreter; the
                functions and their ends are universal-ctags' (members in
                their class, lambdas and all)
  output        nothing prints past the log: no printf, puts, std::cout or
                std::cerr to the terminal and no ANSI escape sequence in a
                source but the log's own (engine/core/Log.cpp) and the host
                layer's sink under it (platform/os/os.cpp); a warning's colour
                is the log's to choose (warningf, cerrorf)
  msgnumber     a message's number is read only through eGetMessageNumber,
                eGetMessageInt and eGetNumber (engine/core/Msg.h), so that it
                reaches a receiver in whatever form the sender chose: the
                value of an eFloat, eInt, eFloatMsg or eIntMsg is private to
                them (the compiler refuses every other read, however it is
                cast; the rule checks that the header keeps it so), and no
                source but engine/core/Msg.cpp tests a value for one of those
                types (instanceOf or getType() against their type records)
  initialisers  no object of a module carries code that runs before the
                census reads the boundaries' slots (in a prioritised
                initialiser of its own, before registration), where an
                install goes unseen: a prioritised initialiser section
                (.init_array.NNNNN, .ctors.NNNNN: what constructor(N) and
                init_priority(N) compile to, however they are spelt), a
                .preinit_array or .init section, or an ifunc symbol (its
                resolver runs while the program is loaded); the objects are
                the build's own, or those named
  slots         every slot of the census's listing (the census test writes
                it: module, variable, whether it has a default of its own,
                slot) is defined where it is declared and, without a default,
                empty in the build's objects: zero bytes, no relocation; a
                constant initialiser wires a slot in every program, whether
                it calls the registration or not
  globals       at most N loose mutable variables at namespace scope in the
                build's own objects (scripts/count-globals.py --objects):
                module state belongs in a named state struct (STYLE.md)

Exit status 1 when a rule is broken, 2 on a usage error."""
import functools
import os
import re
import subprocess
import sys

from unitfiles import build_objects

HERE = os.path.dirname(os.path.abspath(__file__))
PRODUCT = ("engine", "game", "platform", "root", "main")
LIMIT = 200


def sources(root, exts=(".cpp", ".h", ".c", ".inl")):
    for top in PRODUCT:
        for d, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(exts):
                    p = os.path.join(d, f)
                    yield p, os.path.relpath(p, root)


def code_lines(text):
    """The text's lines with comments blanked and string literals kept (the
    output rule looks into them); line numbers stay as they are."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    out = []
    for line in text.split("\n"):
        # A // outside a string literal ends the code of the line.
        i, inStr = 0, None
        while i < len(line):
            c = line[i]
            if inStr:
                if c == "\\":
                    i += 1
                elif c == inStr:
                    inStr = None
            elif c in "\"'":
                inStr = c
            elif line.startswith("//", i):
                line = line[:i]
                break
            i += 1
        out.append(line)
    return out


def function_spans(root):
    """(file, first line, last line, name) for every function body of the
    product sources as universal-ctags parses them: members defined inside
    their class, functions in indented namespaces, bodies that open on the
    signature's line and lambdas (named after the function they are in)
    alike. None when ctags is missing."""
    files = [rel for _, rel in sources(root, (".cpp", ".h", ".inl"))]
    if not files:
        return []
    try:
        out = subprocess.run(["ctags", "--sort=no", "--language-force=C++", "--kinds-C++=f", "--fields=+neZ",
                              "--excmd=number", "-f", "-", "-L", "-"], input="\n".join(files), cwd=root,
                             capture_output=True, text=True)
    except OSError:
        return None
    if out.returncode != 0 or "Universal Ctags" not in subprocess.run(["ctags", "--version"], capture_output=True,
                                                                       text=True).stdout:
        return None
    spans = []
    for line in out.stdout.splitlines():
        w = line.split("\t")
        if len(w) < 4:
            continue
        fields = dict(f.split(":", 1) for f in w[3:] if ":" in f)
        if "line" not in fields or "end" not in fields:
            continue
        name, scope = w[0], fields.get("scope", "")
        kind, _, owner = scope.partition(":")
        # Anonymous namespaces and lambdas have made-up names (__anon...).
        owner = "::".join(p for p in owner.split("::") if not p.startswith("__anon"))
        if name.startswith("__anon"):
            name = "a lambda in " + (owner.rsplit("::", 1)[-1] if kind == "function" and owner else "namespace scope")
        elif kind in ("class", "struct", "union", "namespace") and owner:
            name = owner + "::" + name
        spans.append((w[1], int(fields["line"]), int(fields["end"]), name))
    return spans


def functions(root):
    """No function is longer than LIMIT lines, from the line that names it
    to its closing brace, as ctags reads the sources (not by the layout of
    its braces). The interpreter's dispatch alone is exempt."""
    spans = function_spans(root)
    if spans is None:
        return ["universal-ctags is needed to read the functions (scripts/setup.sh installs it)"]
    bad = []
    for rel, first, last, name in spans:
        n = last - first + 1
        if n <= LIMIT:
            continue
        if rel == "engine/script/vm/Fnct_exec.cpp" and name.endswith("execCode"):
            continue
        bad.append("%s:%d: %s is %d lines long (at most %d): cut it into named steps" % (rel, first, name, n, LIMIT))
    return bad


OUTPUT_ALLOWED = {"engine/core/Log.cpp", "platform/os/os.cpp"}
OUTPUT_CALL = re.compile(r"(?<![\w.>:])(?<!void )(?:printf|vprintf|puts|putchar)\s*\(|\bstd::(?:printf|vprintf|puts|putchar)\s*\(|"
                         r"\bstd::(?:cout|cerr|clog)\b|"
                         r"(?<![\w.>:])(?:std::)?(?:fprintf|vfprintf|fputs|fputc|fwrite)\s*\([^;]*\b(?:stdout|stderr)\b")
ANSI = re.compile(r"\\x1[bB]\[|\\033\[|\\e\[|\\u001[bB]\[")


def output(root):
    bad = []
    for path, rel in sources(root):
        if rel in OUTPUT_ALLOWED:
            continue
        for n, line in enumerate(code_lines(open(path, encoding="utf-8", errors="replace").read()), 1):
            if OUTPUT_CALL.search(line):
                bad.append("%s:%d: prints past the log: %s (use dprintf, informationf, warningf or cerrorf)" %
                           (rel, n, line.strip()[:100]))
            elif ANSI.search(line):
                bad.append("%s:%d: an ANSI escape sequence outside the log: %s (the log colours its own lines)" %
                           (rel, n, line.strip()[:100]))
    return bad


NUMBER_BOXES = ("eFloat", "eInt", "eFloatMsg", "eIntMsg")
# A type test for one form of number: an instanceOf, or a comparison of an
# object's type, with the type record of one of the boxes.
BOX = r"&\s*(?:::\s*)?(%s)\s*::\s*_TypeInfo\b" % "|".join(NUMBER_BOXES)
NUMBER_TEST = re.compile(r"\binstanceOf\s*\(\s*" + BOX + r"|\bgetType\s*\(\s*\)\s*[!=]=\s*" + BOX +
                         r"|" + BOX + r"\s*[!=]=\s*[\w.>()-]*getType\s*\(")
NUMBER_HELPERS = {"engine/core/Msg.cpp"}
# What the compiler must refuse outside the readers: the boxes' value and a
# conversion of a box to a number, however a read is cast.
NUMBER_GUARD = """#include "engine/core/Msg.h"
#include <type_traits>
template <class T> concept ValueReadable = requires(T& t) { t.value; };
template <class T> concept Converts = std::is_convertible_v<T&, float> || std::is_convertible_v<T&, int> ||
                                      requires(T& t) { static_cast<float>(t); } || requires(T& t) { static_cast<int>(t); };
""" + "".join("static_assert(!ValueReadable<%s>, \"%s::value is readable\");\n"
              "static_assert(!Converts<%s>, \"%s converts to a number\");\n" % (b, b, b, b) for b in NUMBER_BOXES)


def msgnumber(root):
    """A message's number is read only through the one reader. The compiler
    holds the field reads (the boxes keep their value private to the
    readers, so no cast of any form reaches it): here the header is
    checked to keep them so. The sources are read for type tests that
    take one form of a number only."""
    bad = []
    compiler = os.environ.get("CXX") or "c++"
    try:
        out = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-I", root, "-x", "c++", "-"],
                             input=NUMBER_GUARD, capture_output=True, text=True, cwd=root)
        failed = [m.group(1) for m in re.finditer(r"static assertion failed: (.*)", out.stdout + out.stderr)]
        if out.returncode != 0 and not failed:
            bad.append("engine/core/Msg.h: the guard of the number boxes does not compile:\n" + out.stderr[-2000:])
        for what in failed:
            bad.append("engine/core/Msg.h: %s outside eGetMessageNumber, eGetMessageInt and eGetNumber: keep it "
                       "private to them, so that no read of a message's number takes one form only" % what)
    except OSError as e:
        bad.append("%s: %s" % (compiler, e))
    for path, rel in sources(root):
        if rel in NUMBER_HELPERS:
            continue
        for n, line in enumerate(code_lines(open(path, encoding="utf-8", errors="replace").read()), 1):
            for m in NUMBER_TEST.finditer(line):
                box = next(g for g in m.groups() if g)
                bad.append("%s:%d: tests a message's number for one form (%s) only: %s (read it through "
                           "eGetMessageNumber, eGetMessageInt or eGetNumber, which take every form)" %
                           (rel, n, box, line.strip()[:100]))
    return bad


def module_objects(build):
    """The objects of the engine's modules, as the build compiled them (its
    compile_commands.json): (module, object, sources). The composition
    root (root/, compiled into the engine library) is left out: it reads
    the census in a prioritised initialiser of its own, by design."""
    try:
        return [o for o in build_objects(build) if o[0] != "root"]
    except (OSError, ValueError):
        return []


@functools.lru_cache(maxsize=None)
def read_object(obj):
    """An object's sections ({index: (name, type, file offset)}) and symbols
    ([(section index, value, size, type, name)], names demangled), from
    readelf; None when it is no object file."""
    out = subprocess.run(["readelf", "-S", "-s", "-W", "-C", obj], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    sections, symbols, in_symbols = {}, [], False
    for line in out.stdout.splitlines():
        m = re.match(r"^\s*\[\s*(\d+)\]\s+(\S+)\s+(\S+)\s+[0-9a-f]+\s+([0-9a-f]+)\s", line)
        if m and not in_symbols:
            sections[int(m.group(1))] = (m.group(2), m.group(3), int(m.group(4), 16))
            continue
        if line.startswith("Symbol table"):
            in_symbols = True
            continue
        w = line.split()
        if in_symbols and len(w) >= 8 and w[6].isdigit():
            size = int(w[2], 16) if w[2].startswith("0x") else int(w[2])
            symbols.append((int(w[6]), int(w[1], 16), size, w[3], " ".join(w[7:])))
    return sections, symbols


@functools.lru_cache(maxsize=None)
def relocations(obj, section):
    """The offsets that relocations patch in one section of an object."""
    out = subprocess.run(["objdump", "-r", "-j", section, obj], capture_output=True, text=True)
    return [int(l.split()[0], 16) for l in out.stdout.splitlines() if re.match(r"^[0-9a-f]{8,}\s+R_", l)]


PRIORITISED = re.compile(r"^\.(init_array|ctors|fini_array|dtors)\.\d+$")
# Sections whose code runs before any initialiser the census can follow:
# the executable's pre-initialisers and the old .init code.
EARLIEST = re.compile(r"^\.(preinit_array|init)(\.\d+)?$")
# The sanitizers' own module constructors (gcc's and clang's names), which
# run at priority 99 in the sanitizer build and install nothing of ours.
SANITIZER_CTOR = re.compile(r"^(_sub_[ID]_00099_\d+|asan\.module_[cd]tor|ubsan\..*|tsan\..*)$")


def prioritised_entries(obj, read):
    """(section, function) for each entry of a prioritised initialiser or
    finaliser section of an object (as read_object read it): the function
    is resolved from the entry's relocation (a section and an offset, or a
    symbol) through the symbol table."""
    sections, symbols = read
    index = {name: idx for idx, (name, _, _) in sections.items()}
    functions = {}
    for idx, value, _, kind, name in symbols:
        if kind == "FUNC":
            functions.setdefault((idx, value), name)
    entries = []
    for name, _, _ in sections.values():
        if not PRIORITISED.match(name):
            continue
        out = subprocess.run(["objdump", "-r", "-C", "-j", name, obj], capture_output=True, text=True)
        targets = [l.split(None, 2)[2] for l in out.stdout.splitlines() if re.match(r"^[0-9a-f]{8,}\s+R_", l)]
        if not targets:
            entries.append((name, "?"))
        for target in targets:
            m = re.match(r"^(\S+?)(?:\+0x([0-9a-f]+))?$", target)
            base, addend = (m.group(1), int(m.group(2) or "0", 16)) if m else (target, 0)
            if base in index:
                target = functions.get((index[base], addend), "%s+0x%x" % (base, addend))
            entries.append((name, target))
    return entries


def object_source(obj, build):
    if "/CMakeFiles/" in obj:
        # build/<module>/CMakeFiles/<lib>.dir/<file>.cpp.o -> <module>/<file>.cpp
        head, tail = obj.split("/CMakeFiles/", 1)
        return os.path.normpath(os.path.join(os.path.relpath(head, build), tail.split("/", 1)[1][:-2]))
    return obj


def runs_before_main(read):
    """What of an object (as read_object read it) runs before main ahead of
    every initialiser the census can see: pre-initialiser and .init
    sections, and the resolvers of ifunc symbols (run while the program is
    relocated)."""
    sections, symbols = read
    found = ["a %s section" % name for name, _, _ in sections.values() if EARLIEST.match(name)]
    found += ["the ifunc %s (its resolver runs while the program is loaded)" % name
              for _, _, _, kind, name in symbols if kind == "IFUNC"]
    return found


def initialisers(build, objects):
    objs = objects or [o for _, o, _ in module_objects(build)]
    if not objs:
        return ["%s: no module objects found: build first" % build]
    bad = []
    for obj in objs:
        read = read_object(obj)
        if read is None:
            bad.append("%s: not an object file" % obj)
            continue
        entries = prioritised_entries(obj, read)
        early = runs_before_main(read)
        for section, function in entries:
            if SANITIZER_CTOR.match(function):
                continue
            bad.append("%s: %s in a prioritised initialiser section %s (constructor(N) or init_priority(N)): "
                       "it runs before the census reads the slots; install from register...Services() instead" %
                       (object_source(obj, build), function, section))
        for what in early:
            bad.append("%s: %s: it runs before the census reads the slots; install from register...Services() "
                       "instead" % (object_source(obj, build), what))
    return sorted(set(bad))


def defined_data(objs):
    """Demangled name -> [(object, type)] for the data symbols the objects
    define (nm)."""
    out = subprocess.run(["nm", "-C", "-A", "-P", "--defined-only"] + objs, capture_output=True, text=True)
    table = {}
    for line in out.stdout.splitlines():
        obj, _, rest = line.partition(": ")
        w = rest.rsplit(" ", 3)
        # name type value [size]: the name may hold spaces, the rest do not.
        while len(w) > 2 and not re.match(r"^[A-Za-z]$", w[1]):
            w = [w[0] + " " + w[1]] + w[2:]
        if len(w) >= 2 and w[1] in "BbDdRrVvuGgSs":
            table.setdefault(w[0], []).append((obj, w[1]))
    return table


def slots_rule(build, listing):
    """Every slot of the census (listing: one line a slot, "module variable
    defaulted slot", tab-separated) as the build's objects hold it before
    anything runs: its variable is defined in the module that declares it,
    and, unless the slot has a default of its own, its bytes are zero and
    no relocation fills them. A constant initialiser, in whatever module,
    would wire the slot in a program that never calls the registration."""
    objects = module_objects(build)
    if not objects:
        return ["%s: no module objects found: build first" % build]
    module_of = {o: m for m, o, _ in objects}
    sources = {o: s for _, o, s in objects}
    data = defined_data([o for _, o, _ in objects])
    bad = []
    try:
        wanted = [l.rstrip("\n").split("\t") for l in open(listing, encoding="utf-8") if l.strip()]
    except OSError as e:
        return ["%s: %s" % (listing, e)]
    for fields in wanted:
        if len(fields) != 4:
            bad.append("%s: a line it cannot read: %s" % (listing, "\t".join(fields)))
            continue
        module, variable, defaulted, slot = fields
        defs = [(o, t) for name, found in data.items() if name == variable or name.endswith("::" + variable)
                for o, t in found]
        if not defs:
            bad.append("%s (slot %s): no module object defines it" % (variable, slot))
            continue
        for obj, _ in defs:
            where = "%s (%s)" % (module_of[obj], shown_sources(sources[obj], variable))
            if module_of[obj] != module:
                bad.append("%s (slot %s) is defined in %s, not in %s, which declares it: a slot is defined empty "
                           "where it is declared and installed from register<Module>Services()" %
                           (variable, slot, where, module))
            elif defaulted != "1" and not empty_in(obj, variable):
                bad.append("%s (slot %s) has a value in its object, in %s: a constant initialiser wires it before "
                           "the registration runs (and in a program that never calls it); leave it empty and install "
                           "it from register<Module>Services()" % (variable, slot, where))
    return sorted(set(bad))


def empty_in(obj, variable):
    """Whether the variable's bytes in the object are zero and no
    relocation patches them."""
    sections, symbols = read_object(obj) or ({}, [])
    for idx, value, size, kind, name in symbols:
        if kind != "OBJECT" or not (name == variable or name.endswith("::" + variable)) or idx not in sections:
            continue
        sname, stype, offset = sections[idx]
        if stype == "NOBITS":
            return True
        with open(obj, "rb") as f:
            f.seek(offset + value)
            if any(f.read(size)):
                return False
        return not any(value <= r < value + size for r in relocations(obj, sname))
    return True


def shown_sources(files, word):
    """The file of an object's sources that names word, else all of them,
    from the source tree's root."""
    def shown(f):
        rel = os.path.relpath(f, os.path.join(HERE, ".."))
        return f if rel.startswith("..") else rel
    for f in files:
        try:
            if re.search(r"\b%s\b" % re.escape(word), open(f, encoding="utf-8", errors="replace").read()):
                return shown(f)
        except OSError:
            pass
    return ", ".join(shown(f) for f in files)


def globals_rule(build, most, root):
    cmd = [sys.executable, os.path.join(HERE, "count-globals.py"), "--build", build, "--objects", "--list"]
    if root:
        cmd += ["--root", root]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        return ["count-globals failed:\n" + r.stderr[-2000:]]
    loose = []
    for line in r.stdout.splitlines():
        w = line.split()
        # module column kind name... file
        if len(w) >= 5 and w[0] != "module" and w[1] == "state" and w[2] != "struct":
            loose.append((w[-1], " ".join(w[3:-1]), w[2]))
    if len(loose) <= most:
        return []
    bad = ["%d loose mutable variables at namespace scope, at most %d: fold them into their module's state "
           "struct (STYLE.md)" % (len(loose), most)]
    for src, name, kind in sorted(loose):
        line = 0
        try:
            text = open(os.path.join(root or os.path.join(HERE, ".."), src), encoding="utf-8", errors="replace").read()
            bare = re.sub(r".*::", "", name)
            for n, l in enumerate(text.split("\n"), 1):
                if re.search(r"\b%s\b" % re.escape(bare), l) and not l.lstrip().startswith("//"):
                    line = n
                    break
        except OSError:
            pass
        bad.append("%s:%d: %s (%s)" % (src, line, name, kind))
    return bad


def main(argv):
    if len(argv) < 1:
        print(__doc__, file=sys.stderr)
        return 2
    rule, rest = argv[0], argv[1:]
    root = os.path.abspath(os.path.join(HERE, ".."))
    if rule in ("functions", "output", "msgnumber"):
        if rest:
            root = os.path.abspath(rest[0])
        bad = {"functions": functions, "output": output, "msgnumber": msgnumber}[rule](root)
    elif rule == "initialisers" and rest:
        bad = initialisers(os.path.abspath(rest[0]), rest[1:])
    elif rule == "slots" and len(rest) == 2:
        bad = slots_rule(os.path.abspath(rest[0]), rest[1])
    elif rule == "globals" and rest and "--max" in rest:
        most = int(rest[rest.index("--max") + 1])
        other = rest[rest.index("--root") + 1] if "--root" in rest else None
        bad = globals_rule(os.path.abspath(rest[0]), most, other)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for b in bad:
        print("house-rules %s: %s" % (rule, b))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
