#!/usr/bin/env python3
"""Checks with clang what the fuzz build compiles with it, in a gcc build.

The fuzz build (README) is compiled with clang, which refuses some code that
gcc takes: most of all processor-specific code, such as an AVX vector passed
by value to a function whose declaration lacks the AVX target (the two sides
would pass it in different registers). A whole clang build costs as much as
the test build itself, so this check takes the gcc build's compile commands
and runs clang on two sets of them:

- the fuzz targets' own sources (fuzz/*_fuzz.cpp, FuzzSupport.cpp) and
  every header they reach, checked (-fsyntax-only);
- every source that holds processor-specific code (a target attribute or an
  intrinsics header), compiled without optimisation, since clang refuses
  such calls only while it generates code.

  scripts/check-clang.py CLANGXX COMPILE_COMMANDS_JSON

Prints each refusal with the file and ends with status 1 when there is one.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

from unitfiles import unit_files

SPECIFIC = re.compile(r'gnu::target\s*\(|__attribute__\s*\(\(\s*target|#\s*include\s*<(imm|x86|avx|emm|smm|pmm|tmm|nmm)intrin\.h>')


def clang_command(clang, entry, mode):
    args = shlex.split(entry['command']) if 'command' in entry else list(entry['arguments'])
    out = [clang]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        # The sanitizers, dependency files and optimisation do not change
        # what is refused; without them the check is quicker.
        if a in ('-c', '-MD', '-MMD', '-g', '-g1') or a.startswith(('-fsanitize', '-fno-sanitize', '-O')):
            continue
        # ccache as the launcher
        if a.endswith('ccache'):
            continue
        out.append(a)
    if out[1:2] and not out[1].startswith('-') and os.path.basename(out[1]).startswith(('c++', 'g++', 'clang')):
        del out[1]
    if mode == 'syntax':
        out += ['-fsyntax-only']
    else:
        out += ['-O0', '-c', '-o', os.devnull]
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    clang, database = sys.argv[1], sys.argv[2]
    with open(database) as f:
        entries = json.load(f)
    jobs = []
    seen = set()
    for e in entries:
        path = os.path.normpath(os.path.join(e['directory'], e['file']))
        if path in seen or not path.endswith(('.cpp', '.cxx')):
            continue
        seen.add(path)
        folder = os.path.basename(os.path.dirname(path))
        name = os.path.basename(path)
        if folder == 'fuzz' and (name.endswith('_fuzz.cpp') or name == 'FuzzSupport.cpp'):
            jobs.append((path, e, 'syntax'))
            continue
        if '/tests/' in path or '/bench/' in path:
            continue
        with open(path, errors='replace') as f:
            text = f.read()
        # A unit that CMake generates for a batch of a module's files holds
        # only their includes: it is compiled when one of them holds
        # processor-specific code.
        included = unit_files(path, text)
        if included is not None:
            text = ''.join(open(f, errors='replace').read() for f in included)
        if SPECIFIC.search(text):
            jobs.append((path, e, 'compile'))
    if not any(mode == 'syntax' for _, _, mode in jobs):
        print('no fuzz target sources in %s (configured without ENGINE_TESTS?)' % database)
        return 1

    def run(job):
        path, entry, mode = job
        r = subprocess.run(clang_command(clang, entry, mode), cwd=entry['directory'], capture_output=True, text=True)
        return path, mode, r.returncode, r.stderr

    failed = 0
    workers = max(1, min(4, os.cpu_count() or 1))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for path, mode, status, err in pool.map(run, jobs):
            if status != 0:
                failed += 1
                errors = [line for line in err.splitlines() if 'error:' in line]
                print('clang refuses %s (%s):' % (path, 'checked' if mode == 'syntax' else 'compiled'))
                print('\n'.join(errors[:20]) if errors else err[-2000:])
    checked = sum(1 for j in jobs if j[2] == 'syntax')
    print('%d fuzz target sources checked and %d processor-specific sources compiled with %s; %d refused'
          % (checked, len(jobs) - checked, clang, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
