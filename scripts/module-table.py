#!/usr/bin/env python3
"""ARCHITECTURE.md's module table against the build's own lists.

    scripts/module-table.py [--write] [ROOT]

Every module of ENGINE_MODULES (the root CMakeLists.txt) has one row, in the
order of that list, and the row's "may use" column names exactly the modules
of its engine_module(... USES ...) call, in the call's order. Without
--write, each row that disagrees is printed with its file and line and the
exit status is 1; --write rewrites the column (and nothing else) from the
lists."""
import os, re, sys

args = [a for a in sys.argv[1:] if a != '--write']
write = '--write' in sys.argv[1:]
root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
os.chdir(root)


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


def mayUse(m):
    return ', '.join('`%s`' % u for u in uses[m]) if uses[m] else 'nothing of the engine'


doc = 'ARCHITECTURE.md'
lines = open(doc).read().split('\n')
row = re.compile(r'^\| `([^`]+)` \|(.*)\| ([^|]*) \|$')
problems = []
seen = []
for i, line in enumerate(lines):
    if not line.startswith('| `'):
        continue
    r = row.match(line)
    if not r:
        continue
    m = r.group(1)
    if m not in uses:
        continue
    seen.append(m)
    want = mayUse(m)
    if r.group(3).strip() != want:
        if write:
            lines[i] = '| `%s` |%s| %s |' % (m, r.group(2), want)
        else:
            problems.append('%s:%d: `%s` may use %s, but the table says %s' % (doc, i + 1, m, want, r.group(3).strip()))
for m in modules:
    if m not in seen:
        problems.append('%s: no row for module `%s` (ENGINE_MODULES)' % (doc, m))
order = [m for m in seen if m in modules]
if order != [m for m in modules if m in seen]:
    problems.append('%s: the table\'s rows are not in the order of ENGINE_MODULES' % doc)
if len(set(seen)) != len(seen):
    problems.append('%s: a module has more than one row' % doc)
if write:
    open(doc, 'w').write('\n'.join(lines))
for p in problems:
    print('module-table: ' + p)
sys.exit(1 if problems else 0)
