#!/usr/bin/env python3
"""Writes the dynamic list of a library: the global data its objects define,
less vtables and type information.

Linked with --dynamic-list, the library binds every reference of its own to its
own definitions when it is linked, except to what the list names: its functions,
vtables, VTTs and type information are no longer looked up by name at every
start. Data keeps default binding: an executable or module that copies a
global (copy relocations) or defines the same inline or template variable
shares one object with the library. A vtable or type information copied into
an executable stays as good as the library's: the contents are the same, and
libstdc++ compares type information by name (exceptions, dynamic_cast).

Usage: VelkDynamicList.py <nm> <output> <file listing the objects, one a line>
"""
import subprocess
import sys

# nm's kinds of defined data: initialised, zeroed, read-only, small, weak
# object, unique (static variables of inline functions, template variables).
DATA_KINDS = set("DBRGSVu")
# Vtables, VTTs, construction vtables, type information and its names.
BOUND_PREFIXES = ("_ZTV", "_ZTT", "_ZTC", "_ZTI", "_ZTS")


def main():
    nm, output, listing = sys.argv[1:4]
    with open(listing, encoding="utf-8") as f:
        objects = [line.strip() for line in f if line.strip()]
    names = set()
    # A few hundred objects per nm run keeps the command line short.
    for at in range(0, len(objects), 400):
        result = subprocess.run([nm, "-P", "-g", "--defined-only", *objects[at:at + 400]],
                                check=True, capture_output=True, text=True)
        for line in result.stdout.splitlines():
            fields = line.split()
            if len(fields) < 2:  # an object's name
                continue
            name, kind = fields[0], fields[1]
            if kind in DATA_KINDS and not name.startswith(BOUND_PREFIXES):
                names.add(name)
    text = "{\n" + "".join(f'  "{n}";\n' for n in sorted(names)) + "};\n"
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
