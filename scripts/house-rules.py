#!/usr/bin/env python3
"""The house's rules that no compiler checks, each as a check that names the
file and line that breaks it (STYLE.md, ARCHITECTURE.md).

    scripts/house-rules.py functions [ROOT]
    scripts/house-rules.py output [ROOT]
    scripts/house-rules.py msgnumber [ROOT]
    scripts/house-rules.py initialisers BUILD [OBJECT...]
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
                reaches a receiver in whatever form the sender chose: no
                source but engine/core/Msg.cpp reads the value of an eFloat,
                eInt, eFloatMsg or eIntMsg through a cast (writing a reply
                into a message is not reading it)
  initialisers  no object of a module carries a prioritised initialiser
                section (.init_array.NNNNN, .ctors.NNNNN: what constructor(N)
                and init_priority(N) compile to, however they are spelt):
                the census reads the boundaries' slots in one such function
                before registration, and an install that runs before it goes
                unseen; the objects are the build's own, or those named
  globals       at most N loose mutable variables at namespace scope in the
                build's own objects (scripts/count-globals.py --objects):
                module state belongs in a named state struct (STYLE.md)

Exit status 1 when a rule is broken, 2 on a usage error."""
import os
import re
import subprocess
import sys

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


NUMBER_READ = re.compile(r"static_cast\s*<\s*(?:const\s+)?(eFloat|eInt|eFloatMsg|eIntMsg)\s*\*\s*>\s*\(([^()]|\([^()]*\))*\)\s*->\s*value"
                         r"|dynamic_cast\s*<\s*(?:const\s+)?(eFloat|eInt|eFloatMsg|eIntMsg)\s*\*\s*>")
NUMBER_HELPERS = {"engine/core/Msg.cpp"}


def msgnumber(root):
    bad = []
    for path, rel in sources(root):
        if rel in NUMBER_HELPERS:
            continue
        for n, line in enumerate(code_lines(open(path, encoding="utf-8", errors="replace").read()), 1):
            for m in NUMBER_READ.finditer(line):
                rest = line[m.end():]
                if re.match(r"\s*(=(?!=)|\+=|-=|\*=|/=|\+\+|--)", rest):
                    continue  # a reply written into the message
                bad.append("%s:%d: reads a message's number itself: %s (use eGetMessageNumber, eGetMessageInt "
                           "or eGetNumber)" % (rel, n, line.strip()[:100]))
    return bad


def module_objects(build):
    """The objects of the engine's modules and of the composition root, as
    the build compiled them."""
    out = []
    for d, dirs, files in os.walk(build):
        dirs.sort()
        here = d + "/"
        if "/CMakeFiles/" not in here:
            continue
        owner = here.split("/CMakeFiles/", 1)[1].split("/", 1)[0]
        rel = os.path.relpath(here.split("/CMakeFiles/", 1)[0], build)
        if not owner.endswith(".dir"):
            continue
        lib = owner[:-4]
        # The modules' objects; the composition root (root/, compiled into
        # the engine library) reads the census in a prioritised
        # initialiser of its own, by design.
        if rel.split("/")[0] not in ("engine", "game", "platform"):
            continue
        for f in sorted(files):
            if f.endswith(".o"):
                out.append(os.path.join(d, f))
    return out


PRIORITISED = re.compile(r"^\.(init_array|ctors|fini_array|dtors)\.\d+$")
# The sanitizers' own module constructors (gcc's and clang's names), which
# run at priority 99 in the sanitizer build and install nothing of ours.
SANITIZER_CTOR = re.compile(r"^(_sub_[ID]_00099_\d+|asan\.module_[cd]tor|ubsan\..*|tsan\..*)$")


def prioritised_entries(obj):
    """(section, function) for each entry of a prioritised initialiser or
    finaliser section of an object: the function is resolved from the
    entry's relocation (a section and an offset) through the symbol table."""
    out = subprocess.run(["readelf", "-S", "-s", "-r", "-W", "-C", obj], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    sections, functions, relocs = {}, {}, []
    block = None
    for line in out.stdout.splitlines():
        m = re.match(r"^\s*\[\s*(\d+)\]\s+(\S+)", line)
        if m and block is None:
            sections[int(m.group(1))] = m.group(2)
            continue
        m = re.match(r"^Relocation section '\.rela?(\S+)'", line)
        if m:
            block = m.group(1)
            continue
        if line.startswith("Symbol table"):
            block = "symbols"
            continue
        if block == "symbols":
            w = line.split()
            if len(w) >= 8 and w[3] in ("FUNC", "NOTYPE", "SECTION") and w[6].isdigit():
                functions.setdefault((int(w[6]), int(w[1], 16)), []).append((w[3], " ".join(w[7:])))
        elif block and PRIORITISED.match(block):
            m = re.search(r"\s(\S+) \+ ([0-9a-f]+)$", line)
            if m:
                relocs.append((block, m.group(1), int(m.group(2), 16)))
            elif re.search(r"R_X86_64_64\s", line):
                relocs.append((block, line.split()[-1], 0))
    if not relocs and any(PRIORITISED.match(n) for n in sections.values()):
        return [(n, "?") for n in sections.values() if PRIORITISED.match(n)]
    byName = {}
    for (idx, value), syms in functions.items():
        for kind, name in syms:
            byName.setdefault(name, (idx, value))
    entries = []
    for section, target, addend in relocs:
        name = target
        if target in sections.values():
            idx = next(i for i, n in sections.items() if n == target)
            named = [n for k, n in functions.get((idx, addend), []) if k == "FUNC"]
            name = named[0] if named else "%s+0x%x" % (target, addend)
        entries.append((section, name))
    return entries


def object_source(obj, build):
    if "/CMakeFiles/" in obj:
        # build/<module>/CMakeFiles/<lib>.dir/<file>.cpp.o -> <module>/<file>.cpp
        head, tail = obj.split("/CMakeFiles/", 1)
        return os.path.normpath(os.path.join(os.path.relpath(head, build), tail.split("/", 1)[1][:-2]))
    return obj


def initialisers(build, objects):
    objs = objects or module_objects(build)
    if not objs:
        return ["%s: no module objects found: build first" % build]
    bad = []
    for obj in objs:
        entries = prioritised_entries(obj)
        if entries is None:
            bad.append("%s: not an object file" % obj)
            continue
        for section, function in entries:
            if SANITIZER_CTOR.match(function):
                continue
            bad.append("%s: %s in a prioritised initialiser section %s (constructor(N) or init_priority(N)): "
                       "it runs before the census reads the slots; install from register...Services() instead" %
                       (object_source(obj, build), function, section))
    return sorted(set(bad))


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
