"""The files of a unit that CMake generates for a batch of a target's files
(<target>.dir/Unity/unity_N_cxx.cxx): the unit holds only their includes,
so the scripts that read a build's sources read these instead."""
import os
import re

UNIT = re.compile(r"/Unity/unity_\d+_cxx\.cxx$")


def unit_files(path, text):
    """The files that the unit at path (its text given) includes, in order;
    None when path is no such unit."""
    if not UNIT.search(path):
        return None
    return [f for f in re.findall(r'^#include "([^"]+)"', text, re.M) if os.path.exists(f)]
