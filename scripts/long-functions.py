#!/usr/bin/env python3
# Lists the functions of the product sources longer than a number of lines
# (default 150), longest first, counted as the functions rule counts them
# (scripts/house-rules.py: universal-ctags' view of each function).
import importlib.util
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("house_rules", os.path.join(here, "house-rules.py"))
rules = importlib.util.module_from_spec(spec)
spec.loader.exec_module(rules)

limit = int(sys.argv[1]) if len(sys.argv) > 1 else 150
spans = rules.function_spans(os.path.dirname(here))
if spans is None:
    sys.exit("long-functions: universal-ctags is needed (scripts/setup.sh installs it)")
for n, rel, first, name in sorted(((last - first + 1, rel, first, name) for rel, first, last, name in spans),
                                  reverse=True):
    if n > limit:
        print(f"{n:5d}  {rel}:{first}  {name}")
