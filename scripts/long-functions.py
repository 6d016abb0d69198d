#!/usr/bin/env python3
# Lists the functions of the engine's sources longer than a number of lines
# (default 150), longest first: a definition opens with "{" alone at the
# start of a line and ends at the next "}" at the start of a line.
import os, sys
limit = int(sys.argv[1]) if len(sys.argv) > 1 else 150
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
skip = {'build', 'build-asan', 'tests', 'bench', 'fuzz', '.git'}
out = []
for d, dirs, files in os.walk(root):
    dirs[:] = [x for x in dirs if x not in skip and not x.startswith('build')]
    for f in files:
        if not f.endswith(('.cpp', '.h')):
            continue
        p = os.path.join(d, f)
        lines = open(p, errors='replace').read().split('\n')
        i = 0
        while i < len(lines):
            if lines[i].rstrip() == '{' and i > 0:
                j = i - 1
                while j > 0 and not lines[j].strip():
                    j -= 1
                head = lines[j].strip()
                k = i + 1
                while k < len(lines) and not lines[k].startswith('}'):
                    k += 1
                n = k - j + 1
                if n > limit and '(' in head + lines[j - 1]:
                    out.append((n, os.path.relpath(p, root), j + 1, head[:90]))
                i = k
            i += 1
for n, p, line, head in sorted(out, reverse=True):
    print(f'{n:5d}  {p}:{line}  {head}')
