#!/usr/bin/env python3
"""ARCHITECTURE.md's module tables against the tree.

    scripts/module-table.py [--write] [ROOT]

- Every module of ENGINE_MODULES (the root CMakeLists.txt) has one row in
  the module table, in the order of that list, and the row's "may use"
  column names exactly the modules of its engine_module(... USES ...) call,
  in the call's order (--write rewrites that column, and nothing else, from
  the lists).
- Every name in backticks in a "holds" cell (the module table's and the
  script modules' table's) is found: a path or a file pattern among the
  module's own files; a file's name (its stem, the stem of a class named
  after it with its prefix, a folder) among the module's files and not
  another module's; or else a class, function or variable that
  universal-ctags finds in the module's sources, or (a name the cell speaks
  of) in another module's.
- Each module's larger files (its three largest files, a file with its
  `_part` files and its header counted as one, and any of 1000 lines or
  more) are named in its rows: by their name, a pattern or folder that
  holds them, or a class or variable they define.
- Every path in backticks anywhere in ARCHITECTURE.md names a file or a
  folder of the tree.

Each disagreement is printed with its file and line; the exit status is 1."""
import fnmatch
import os
import re
import subprocess
import sys

args = [a for a in sys.argv[1:] if a != '--write']
write = '--write' in sys.argv[1:]
root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
os.chdir(root)
DOC = 'ARCHITECTURE.md'
SOURCE = ('.cpp', '.h', '.c', '.inl', '.y')
LARGEST, LARGE_LINES = 3, 1000


def words(text, name):
    text = re.sub(r'#.*', '', text)
    m = re.search(r'set\(\s*%s\s+([^)]*)\)' % name, text)
    return m.group(1).split() if m else []


modules = words(open('CMakeLists.txt').read(), 'ENGINE_MODULES')
uses = {}
for m in modules:
    path = os.path.join(m, 'CMakeLists.txt')
    text = re.sub(r'#.*', '', open(path).read())
    call = re.search(r'engine_module\(([^)]*)\)', text)
    if not call:
        sys.exit('%s: no engine_module(...) call' % path)
    w = call.group(1).split()
    uses[m] = w[w.index('USES') + 1:] if 'USES' in w else []


def module_of(path):
    """The module a path lies in (its longest module prefix), or ''."""
    parts = path.split('/')
    for k in range(min(len(parts) - 1, 3), 0, -1):
        head = '/'.join(parts[:k])
        if head in module_set:
            return head
    return ''


module_set = set(modules)


def tree_paths():
    """Every file and folder of the tree (relative), builds and git's own left out."""
    out = set()
    for d, dirs, files in os.walk('.'):
        dirs[:] = sorted(x for x in dirs if not x.startswith(('.', 'build')))
        rel = os.path.relpath(d, '.')
        if rel != '.':
            out.add(rel)
        for f in files:
            out.add(os.path.normpath(os.path.join(rel, f)))
    return out


paths = tree_paths()
files_of = {m: [] for m in modules}
folders_of = {m: [] for m in modules}
for p in sorted(paths):
    if p.endswith(SOURCE) and module_of(p):
        files_of[module_of(p)].append(p)
    elif module_of(p + '/x') and os.path.isdir(p):
        folders_of[module_of(p + '/x')].append(p)


def group_of(path, stems):
    """A file's group: the file itself, or the file it is a part of
    (Actor_msg.cpp of Actor, ode_horse_course.cpp of ode_horse)."""
    folder, name = os.path.split(path)
    stem = os.path.splitext(name)[0]
    parts = stem.split('_')
    for k in range(len(parts) - 1, 0, -1):
        head = '_'.join(parts[:k])
        if (folder, head) in stems:
            return os.path.join(folder, head)
    return os.path.join(folder, stem)


groups = {}  # module -> {group path: [files]}
for m in modules:
    stems = {(os.path.dirname(p), os.path.splitext(os.path.basename(p))[0]) for p in files_of[m]}
    g = {}
    for p in files_of[m]:
        g.setdefault(group_of(p, stems), []).append(p)
    groups[m] = g


def line_count(path):
    with open(path, 'rb') as f:
        return f.read().count(b'\n')


def symbols():
    """name -> {(module, file)} for the classes, functions and variables of
    the modules' sources, as universal-ctags reads them; qualified member
    names are entered as Class::member as well."""
    listed = [p for m in modules for p in files_of[m] if not p.endswith('.y')]
    try:
        out = subprocess.run(['ctags', '--sort=no', '--language-force=C++', '--kinds-C++=cfgnstuv',
                              '--fields=+Z', '--excmd=number', '-f', '-', '-L', '-'],
                             input='\n'.join(listed), capture_output=True, text=True)
    except OSError:
        sys.exit('module-table: universal-ctags is needed to read the sources (scripts/setup.sh installs it)')
    table = {}
    for line in out.stdout.splitlines():
        w = line.split('\t')
        if len(w) < 4:
            continue
        name, path = w[0], w[1]
        where = (module_of(path), path)
        table.setdefault(name, set()).add(where)
        scope = next((f[6:] for f in w[3:] if f.startswith('scope:')), '')
        if scope.split(':', 1)[0] in ('class', 'struct', 'union'):
            table.setdefault(scope.split(':', 1)[1].split('::')[-1] + '::' + name, set()).add(where)
    return table


SYMBOLS = symbols()


def stem_forms(name):
    """The file stems a name may stand for: itself, a class's name without
    its one-letter prefix (eProxy: Proxy), a singleton's without `the`."""
    forms = {name}
    if re.match(r'^[a-z][A-Z]', name):
        forms.add(name[1:])
    if re.match(r'^the[A-Z]', name):
        forms.add(name[3:])
    return forms


def is_path(name):
    return '/' in name or '*' in name or re.search(r'\.(cpp|h|c|y|inl|md|txt|sh|py|cmake)$', name)


def groups_named(m, name):
    """The groups of module m that a name in its row names, and whether the
    name is one of m's files (a path, pattern, folder or file stem)."""
    found = set()
    if is_path(name):
        pattern = name.rstrip('/')
        for base in ('', m + '/'):
            for f in files_of[m]:
                if fnmatch.fnmatch(f, base + pattern) or fnmatch.fnmatch(os.path.basename(f), pattern) or \
                        fnmatch.fnmatch(os.path.splitext(os.path.basename(f))[0], pattern) or \
                        f.startswith(base + pattern + '/'):
                    found.add(group_of(f, {(os.path.dirname(g), os.path.basename(g)) for g in groups[m]}))
            if any(fnmatch.fnmatch(d, base + pattern) for d in folders_of[m]) and not found:
                found.add(base + pattern)
        return found, bool(found)
    forms = stem_forms(name)
    for g, members in groups[m].items():
        if any(os.path.splitext(os.path.basename(f))[0] in forms for f in members + [g]):
            found.add(g)
    for d in folders_of[m]:
        if os.path.basename(d) == name:
            found.update(g for g in groups[m] if g.startswith(d + '/'))
    is_file = bool(found)
    for mod, path in SYMBOLS.get(name, ()):
        if mod == m:
            found.update(g for g, members in groups[m].items() if path in members)
    return found, is_file


def elsewhere(m, name):
    """The other modules whose files a name is the name of."""
    out = []
    for other in modules:
        if other != m and groups_named(other, name)[1]:
            out.append(other)
    return out


lines = open(DOC).read().split('\n')
problems = []

# --- the module table's "may use" column ---------------------------------------
row = re.compile(r'^\| `([^`]+)` \|(.*)\| ([^|]*) \|$')
seen = []
holds = {}  # module -> [(line number, cell)]


def may_use(m):
    return ', '.join('`%s`' % u for u in uses[m]) if uses[m] else 'nothing of the engine'


for i, line in enumerate(lines):
    if not line.startswith('| `'):
        continue
    cells = [c.strip() for c in line.strip().strip('|').split('|')]
    name = cells[0].strip('`')
    if name not in uses or len(cells) < 2:
        continue
    holds.setdefault(name, []).append((i + 1, cells[1]))
    r = row.match(line)
    if not r or len(cells) != 3:
        continue
    m = r.group(1)
    seen.append(m)
    want = may_use(m)
    if r.group(3).strip() != want:
        if write:
            lines[i] = '| `%s` |%s| %s |' % (m, r.group(2), want)
        else:
            problems.append('%s:%d: `%s` may use %s, but the table says %s' % (DOC, i + 1, m, want, r.group(3).strip()))
for m in modules:
    if m not in seen:
        problems.append('%s: no row for module `%s` (ENGINE_MODULES)' % (DOC, m))
if [m for m in seen if m in modules] != [m for m in modules if m in seen]:
    problems.append('%s: the table\'s rows are not in the order of ENGINE_MODULES' % DOC)
if len(set(seen)) != len(seen):
    problems.append('%s: a module has more than one row' % DOC)

# --- the "holds" cells ------------------------------------------------------------
for m in modules:
    named = set()
    for n, cell in holds.get(m, []):
        for name in re.findall(r'`([^`]+)`', cell):
            name = re.sub(r'\(\)$', '', name)
            found, is_file = groups_named(m, name)
            named |= found
            if found:
                continue
            if is_path(name):
                problems.append('%s:%d: the row of `%s` names `%s`, which matches no file or folder of %s' %
                                (DOC, n, m, name, m))
            elif name in SYMBOLS:
                continue  # a class or function of another module the cell speaks of
            elif elsewhere(m, name):
                problems.append('%s:%d: the row of `%s` names `%s`, which is a file of %s, not of %s' %
                                (DOC, n, m, name, ', '.join(elsewhere(m, name)), m))
            else:
                problems.append('%s:%d: the row of `%s` names `%s`, which is nowhere in the tree' % (DOC, n, m, name))
    by_size = sorted(((sum(line_count(f) for f in members), g) for g, members in groups[m].items()), reverse=True)
    larger = [(size, g) for k, (size, g) in enumerate(by_size) if k < LARGEST or size >= LARGE_LINES]
    at = holds[m][-1][0] if holds.get(m) else 0
    for size, g in larger:
        if g not in named:
            members = ', '.join(sorted(groups[m][g]))
            problems.append('%s:%d: the row of `%s` does not name `%s` (%s: %d lines), one of its larger files: name '
                            'it in the holds cell, by its name or a class it defines' %
                            (DOC, at, m, os.path.basename(g), members, size))

# --- paths anywhere in the document -------------------------------------------------
for i, line in enumerate(lines):
    for name in re.findall(r'`([^`\s<>$~]+)`', line):
        if '/' not in name or not re.match(r'^[\w.*/-]+$', name) or name.startswith(('-', '/')):
            continue
        pattern = name.rstrip('/')
        if pattern not in paths and not ('*' in pattern and any(fnmatch.fnmatch(p, pattern) for p in paths)):
            problems.append('%s:%d: `%s` names no file or folder of the tree' % (DOC, i + 1, name))

if write:
    open(DOC, 'w').write('\n'.join(lines))
for p in problems:
    print('module-table: ' + p)
sys.exit(1 if problems else 0)
