#!/usr/bin/env python3
"""Takes the relocations of a sanitizer build's UBSan check data (the
.velk_check_data section, cmake/VelkCheckData.ld) away from the dynamic loader.

The library is linked at a fixed address, which the loader takes as its hint and
maps it at when the range is free; there the check data's pointers are right as
linked and need no write, and its ~5,000 pages stay shared with the page cache
instead of being copied into every process at start. Where the library lands
elsewhere, platform/runtime/SanitizerCheckData.cpp relocates the data from a table
this script leaves in the file (packed as DT_RELR is) and names in
`velkCheckRelocations`. The table lies at .rela.dyn's former start, before the
entries the loader keeps, covered by no section header.

Relative relocations into the data leave .relr.dyn. Symbol relocations into it (the
type information of vptr checks) are bound to the library's own definitions, their
values written in place, and join the table; symbols the library does not define
stay with the loader. The table takes the space those entries leave in .rela.dyn,
whose remaining entries move to its end so that .rela.plt still follows them, or,
when the library binds its type information itself and the data's relocations are
all relative, the space they leave in .relr.dyn, after the entries the loader keeps.

Usage: VelkCheckRelocations.py <shared library>
"""
import os
import struct
import sys

R_X86_64_64 = 1
R_X86_64_RELATIVE = 8
DT_NULL, DT_RELA, DT_RELASZ = 0, 7, 8
DT_RELR, DT_RELRSZ = 36, 35
DT_RELACOUNT = 0x6ffffff9
PT_LOAD, PT_DYNAMIC = 1, 2
WORD = 8
BITS = 63


def fail(message):
    sys.exit(f"VelkCheckRelocations: {message}")


def decode_relr(data):
    addresses = []
    base = 0
    for (entry,) in struct.iter_unpack("<Q", data):
        if entry & 1 == 0:
            addresses.append(entry)
            base = entry + WORD
        else:
            bits = entry >> 1
            offset = 0
            while bits:
                if bits & 1:
                    addresses.append(base + offset * WORD)
                bits >>= 1
                offset += 1
            base += BITS * WORD
    return addresses


def encode_relr(addresses):
    out = []
    i = 0
    n = len(addresses)
    while i < n:
        base = addresses[i]
        out.append(base)
        base += WORD
        i += 1
        while True:
            bits = 0
            while i < n and addresses[i] - base < BITS * WORD:
                delta = addresses[i] - base
                if delta % WORD:
                    break
                bits |= 1 << (delta // WORD)
                i += 1
            if bits == 0:
                break
            out.append((bits << 1) | 1)
            base += BITS * WORD
    return struct.pack(f"<{len(out)}Q", *out)


def main(path):
    with open(path, "rb") as f:
        elf = bytearray(f.read())
    if elf[:4] != b"\x7fELF" or elf[4] != 2 or elf[5] != 1:
        fail(f"{path}: not a 64-bit little-endian ELF file")
    phoff, shoff = struct.unpack_from("<QQ", elf, 0x20)
    phentsize, phnum, shentsize, shnum, shstrndx = struct.unpack_from("<HHHHH", elf, 0x36)

    segments = []
    dynamic_offset = dynamic_size = None
    for i in range(phnum):
        p_type, _, p_offset, p_vaddr, _, p_filesz, _, _ = struct.unpack_from(
            "<IIQQQQQQ", elf, phoff + i * phentsize)
        if p_type == PT_LOAD:
            segments.append((p_vaddr, p_filesz, p_offset))
        elif p_type == PT_DYNAMIC:
            dynamic_offset, dynamic_size = p_offset, p_filesz

    def file_offset(vaddr, size=WORD):
        for start, filesz, offset in segments:
            if start <= vaddr and vaddr + size <= start + filesz:
                return offset + vaddr - start
        fail(f"address {vaddr:#x} is not in the file")

    sections = {}
    name_table = struct.unpack_from("<Q", elf, shoff + shstrndx * shentsize + 0x18)[0]
    for i in range(shnum):
        header = shoff + i * shentsize
        sh_name, sh_type, _, sh_addr, sh_offset, sh_size, sh_link, _, _, sh_entsize = struct.unpack_from(
            "<IIQQQQIIQQ", elf, header)
        end = elf.index(b"\0", name_table + sh_name)
        name = elf[name_table + sh_name:end].decode()
        sections[name] = dict(header=header, type=sh_type, addr=sh_addr, offset=sh_offset,
                              size=sh_size, link=sh_link)
    for needed in (".velk_check_data", ".rela.dyn", ".relr.dyn", ".dynsym", ".symtab", ".strtab"):
        if needed not in sections:
            fail(f"{path}: no {needed} section")
    check = sections[".velk_check_data"]
    check_begin, check_end = check["addr"], check["addr"] + check["size"]

    dynamic = {}
    for i in range(dynamic_size // 16):
        tag, value = struct.unpack_from("<qQ", elf, dynamic_offset + i * 16)
        if tag == DT_NULL:
            break
        dynamic[tag] = (value, dynamic_offset + i * 16 + 8)
    if DT_RELACOUNT in dynamic and dynamic[DT_RELACOUNT][0]:
        fail("DT_RELACOUNT is not handled")

    # The marker the library's initialiser reads: {table address, table size, data address}.
    marker = None
    symtab, strtab = sections[".symtab"], sections[".strtab"]
    for i in range(symtab["size"] // 24):
        st_name, _, _, _, st_value, st_size = struct.unpack_from("<IBBHQQ", elf, symtab["offset"] + i * 24)
        if st_size == 3 * WORD:
            start = strtab["offset"] + st_name
            if elf[start:elf.index(b"\0", start)] == b"velkCheckRelocations":
                marker = file_offset(st_value, 3 * WORD)
                break
    if marker is None:
        fail(f"{path}: no velkCheckRelocations")
    if struct.unpack_from("<3Q", elf, marker) != (0, 0, 0):
        return  # already done

    relr = sections[".relr.dyn"]
    if dynamic.get(DT_RELR, (None,))[0] != relr["addr"] or dynamic[DT_RELRSZ][0] != relr["size"]:
        fail(f"{path}: .relr.dyn is not what DT_RELR names")
    addresses = decode_relr(bytes(elf[relr["offset"]:relr["offset"] + relr["size"]]))
    ours = [a for a in addresses if check_begin <= a < check_end]
    kept = [a for a in addresses if not check_begin <= a < check_end]

    rela = sections[".rela.dyn"]
    if dynamic[DT_RELA][0] != rela["addr"] or dynamic[DT_RELASZ][0] != rela["size"]:
        fail(f"{path}: .rela.dyn is not what DT_RELA names")
    dynsym = sections[".dynsym"]
    kept_rela = []
    for i in range(rela["size"] // 24):
        r_offset, r_info, r_addend = struct.unpack_from("<QQq", elf, rela["offset"] + i * 24)
        r_type, r_sym = r_info & 0xFFFFFFFF, r_info >> 32
        if check_begin <= r_offset < check_end:
            value = None
            if r_type == R_X86_64_RELATIVE:
                value = r_addend
            elif r_type == R_X86_64_64:
                _, _, _, st_shndx, st_value, _ = struct.unpack_from("<IBBHQQ", elf, dynsym["offset"] + r_sym * 24)
                if st_shndx != 0:
                    value = st_value + r_addend
            if value is not None:
                struct.pack_into("<Q", elf, file_offset(r_offset), value & 0xFFFFFFFFFFFFFFFF)
                ours.append(r_offset)
                continue
        kept_rela.append(elf[rela["offset"] + i * 24:rela["offset"] + (i + 1) * 24])

    ours.sort()
    kept_relr = encode_relr(kept)
    table = encode_relr(ours)
    kept_rela = b"".join(kept_rela)
    if len(kept_relr) > relr["size"]:
        fail(f"{path}: the relative relocations left do not fit")
    # The table goes where the entries it takes leave room: in .rela.dyn when
    # the data's relocations were there by name, else after the relative
    # relocations left in .relr.dyn (a library that binds its type information
    # itself has them all there).
    in_rela = len(table) + len(kept_rela) <= rela["size"]
    if not in_rela and len(kept_relr) + len(table) > relr["size"]:
        fail(f"{path}: the table does not fit")

    # .rela.dyn: the table first, the kept entries at the end (before .rela.plt).
    start = rela["offset"]
    elf[start:start + rela["size"]] = ((table if in_rela else b"") +
                                       bytes(rela["size"] - (len(table) if in_rela else 0) - len(kept_rela)) +
                                       kept_rela)
    new_rela_addr = rela["addr"] + rela["size"] - len(kept_rela)
    struct.pack_into("<Q", elf, dynamic[DT_RELA][1], new_rela_addr)
    struct.pack_into("<Q", elf, dynamic[DT_RELASZ][1], len(kept_rela))
    struct.pack_into("<QQQ", elf, rela["header"] + 0x10, new_rela_addr, start + rela["size"] - len(kept_rela),
                     len(kept_rela))
    # .relr.dyn: the rest of the relative relocations.
    start = relr["offset"]
    after = b"" if in_rela else table
    elf[start:start + relr["size"]] = kept_relr + after + bytes(relr["size"] - len(kept_relr) - len(after))
    struct.pack_into("<Q", elf, dynamic[DT_RELRSZ][1], len(kept_relr))
    struct.pack_into("<Q", elf, relr["header"] + 0x20, len(kept_relr))

    table_addr = rela["addr"] if in_rela else relr["addr"] + len(kept_relr)
    struct.pack_into("<3Q", elf, marker, table_addr, len(table), check_begin)
    with open(path + ".tmp", "wb") as f:
        f.write(elf)
    os.chmod(path + ".tmp", os.stat(path).st_mode)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        fail("usage: VelkCheckRelocations.py <shared library>")
    main(sys.argv[1])
