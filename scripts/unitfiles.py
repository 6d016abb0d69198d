"""The files of a unit that CMake generates for a batch of a target's files
(<target>.dir/Unity/unity_N_cxx.cxx): the unit holds only their includes,
so the scripts that read a build's sources read these instead. And the
objects a build compiled, with the module each belongs to and the sources
it was compiled from, as its compile_commands.json names them.

    python3 scripts/unitfiles.py --objects BUILD MODULE...

prints one line an object: its module (or "root" for the composition root,
compiled into the engine library beside the modules), its path and its
sources separated by ";", tab-separated; objects of other targets (tests,
programs) are left out."""
import json
import os
import re
import shlex
import sys

UNIT = re.compile(r"/Unity/unity_\d+_cxx\.cxx$")


def unit_files(path, text):
    """The files that the unit at path (its text given) includes, in order;
    None when path is no such unit."""
    if not UNIT.search(path):
        return None
    return [f for f in re.findall(r'^#include "([^"]+)"', text, re.M) if os.path.exists(f)]


def build_objects(build, modules=None):
    """(module, object, [source...]) for every object of the modules and of
    the composition root that the build's compile_commands.json names and
    that exists: a module's object lies under <module>/CMakeFiles/ of the
    build, generated sources (the script parser) among them. Without a list
    of modules, every folder of engine/, game/ and platform that holds a
    target's objects is one. Raises
    OSError or ValueError when there is no readable compile_commands.json."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    out = []
    for e in entries:
        words = shlex.split(e["command"]) if "command" in e else e.get("arguments", [])
        if "-o" not in words:
            continue
        obj = os.path.normpath(os.path.join(e["directory"], words[words.index("-o") + 1]))
        if not os.path.exists(obj):
            continue
        rel = os.path.relpath(obj, build)
        owner = rel.split("/CMakeFiles/", 1)[0] if "/CMakeFiles/" in rel else ""
        known = owner in modules if modules is not None else owner.split("/")[0] in ("engine", "game", "platform")
        if not known:
            if "/root/" not in "/" + rel:
                continue
            owner = "root"
        src = e["file"]
        try:
            text = open(src, encoding="utf-8", errors="replace").read() if UNIT.search(src) else ""
        except OSError:
            text = ""
        out.append((owner, obj, unit_files(src, text) or [src]))
    return out


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] != "--objects":
        sys.exit(__doc__)
    try:
        objects = build_objects(sys.argv[2], set(sys.argv[3:]))
    except (OSError, ValueError) as e:
        sys.exit("%s: no compile_commands.json to read the objects from (%s)" % (sys.argv[2], e))
    for module, obj, files in objects:
        print("%s\t%s\t%s" % (module, obj, ";".join(files)))
