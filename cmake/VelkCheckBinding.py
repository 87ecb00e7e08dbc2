#!/usr/bin/env python3
"""Checks that a library binds its own functions, vtables and type information
when it is linked (cmake/VelkDynamicList.py): no dynamic relocation of it names
a function, vtable, VTT or type information that it defines itself, which the
loader would otherwise look up by name at every start.

Usage: VelkCheckBinding.py <readelf> <shared library>...
Prints the counts of relocations by name it found; exits 1 naming a few of the
symbols the loader would look up.
"""
import re
import subprocess
import sys

BOUND_PREFIXES = ("_ZTV", "_ZTT", "_ZTC", "_ZTI", "_ZTS")


def check(readelf, library):
    symbols = subprocess.run([readelf, "-W", "--dyn-syms", library], check=True, capture_output=True,
                             text=True).stdout
    defined = {}
    # "   Num:    Value          Size Type    Bind   Vis      Ndx Name"
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[0].endswith(":") and fields[6] != "UND":
            defined[fields[7].split("@")[0]] = fields[3]
    relocations = subprocess.run([readelf, "-W", "-r", library], check=True, capture_output=True,
                                 text=True).stdout
    counts = {"of symbols defined elsewhere": 0, "of its own data": 0}
    wrong = []
    entry = re.compile(r"^[0-9a-f]+\s+[0-9a-f]+\s+(R_X86_64_\w+)\s+[0-9a-f]+\s+(\S+)")
    for line in relocations.splitlines():
        match = entry.match(line)
        if not match:
            continue
        name = match.group(2).split("@")[0]
        kind = defined.get(name)
        if kind is None:
            counts["of symbols defined elsewhere"] += 1
        elif kind == "FUNC" or kind == "IFUNC" or name.startswith(BOUND_PREFIXES):
            wrong.append(name)
        else:
            counts["of its own data"] += 1
    print(f"{library}: relocations by name: " + ", ".join(f"{n} {k}" for k, n in counts.items()) +
          f", {len(wrong)} of its own code, vtables or type information")
    if wrong:
        shown = sorted(set(wrong))
        print(f"{library} looks up {len(shown)} of its own functions, vtables or type information by name at "
              f"load, e.g. " + " ".join(shown[:8]))
    return not wrong


def main():
    readelf = sys.argv[1]
    results = [check(readelf, library) for library in sys.argv[2:]]
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
