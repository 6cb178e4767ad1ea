#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_merge into fuzz/corpus/fuzz_merge/ (input layout: see the
comment at the top of fuzz_merge.cpp). Run it again after changing that layout."""
import os
import struct

OPS = ["Open", "Read", "Write", "Close", "Copy", "Rename", "Delete", "Fsync", "Mkdir", "Lock"]
AIMED_AT = ["", "Ziel", "Quelle1", "Quelle2", "SCHL", "ARB", "FLUR", "Verpaech", ".tmp-",
            "journal", ".lock", ".bak", "/Log", ".INI", "2009.DAT", "real-"]
MISSING, REGULAR, FOLDER, FIFO = 0, 1, 5, 6
ONE = bytes([0x81, 0, 0, 0, 0, 0])  # the Real 1.0


def text(s, n):
    return bytes([len(s)]) + s.encode("cp1252").ljust(n, b" ")


def schlag(index, name, betr, teil=0):
    r = bytearray((i * 7 + index) % 251 for i in range(509))
    r[0:5] = struct.pack("<hBH", index, teil, 2009)
    r[5:21] = text(name, 15)
    r[21:27] = ONE
    r[499:501] = struct.pack("<H", betr)
    return bytes(r)


def arbeit(index, seed, teil=0):
    r = bytearray((i * 5 + seed) % 251 for i in range(512))
    r[2:6] = struct.pack("<HBB", index, 1, teil)
    r[8] = 0
    r[15] = 0
    r[56:72] = text("Pflug", 15)
    r[72:83] = text("PF", 10)
    r[83:95] = bytes(12)  # item values 0
    r[105] = 0
    return bytes(r)


def flur(index, seed, teil=0):
    r = bytearray((i * 3 + seed) % 251 for i in range(256))
    r[0:4] = struct.pack("<hh", index, teil)
    r[12:55] = text("Flur1", 15) + text("12", 10) + text("3/4", 15)
    r[55:67] = ONE + ONE
    r[118:139] = text("", 20)
    r[139] = 0
    r[140:146] = bytes(6)
    return bytes(r)


def lease(n, seed):
    return bytes((i * 11 + seed) % 251 for i in range(175 * n))


def seed(files, answers=0xFFFF, options=0, kinds=0, fault=None, room=0):
    """files: {(folder, slot): (kind, bytes)}, folder 0 source 1, 1 source 2, 2 target."""
    head = struct.pack("<HBB", answers, options, kinds)
    if fault:
        op, nth, persistent, aimed = fault
        kind = 0 if op is None else OPS.index(op) + 1
        flags = int(persistent) | AIMED_AT.index(aimed) << 4
        head += struct.pack("<BHB", kind, nth - 1, flags)
    else:
        head += bytes(4)
    head += struct.pack("<HBB", room, 0, 0)
    data = b""
    for folder, slots in ((0, 4), (1, 4), (2, 8)):
        for slot in range(slots):
            kind, content = files.get((folder, slot), (MISSING, b""))
            head += struct.pack("<BH", kind, len(content))
            data += content
    return head + data


def sources():
    return {
        (0, 0): (REGULAR, schlag(1, "Nord", 1) + schlag(2, "Sued", 2)),
        (0, 1): (REGULAR, arbeit(1, 1) + arbeit(2, 2)),
        (0, 2): (REGULAR, flur(1, 3)),
        (0, 3): (REGULAR, lease(2, 4)),
        (1, 0): (REGULAR, schlag(1, "West", 7)),
        (1, 1): (REGULAR, arbeit(1, 9)),
        (1, 2): (REGULAR, flur(1, 8)),
        (1, 3): (REGULAR, lease(1, 5)),
    }


def earlier_merge():
    files = sources()
    files.update({
        (2, 0): (REGULAR, schlag(9, "Alt", 9)),
        (2, 1): (REGULAR, arbeit(9, 51)),
        (2, 2): (REGULAR, flur(9, 52)),
        (2, 3): (REGULAR, lease(1, 53)),
        (2, 4): (REGULAR, schlag(8, "Aelter", 8)),
    })
    return files


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_merge")
    os.makedirs(out, exist_ok=True)
    duplicates = sources()
    duplicates[(0, 0)] = (REGULAR, schlag(1, "Nord", 1) * 2 + schlag(2, "Sued", 2))
    folder_in_target = earlier_merge()
    folder_in_target[(2, 1)] = (FOLDER, b"")
    fifo_in_source = sources()
    fifo_in_source[(1, 2)] = (FIFO, b"")
    stale_work_file = earlier_merge()  # no work records merged: the target's work file is emptied
    del stale_work_file[(0, 1)], stale_work_file[(1, 1)]
    seeds = {
        "plain_merge": seed(sources()),
        "earlier_merge": seed(earlier_merge()),
        "overwrite_declined": seed(earlier_merge(), answers=0),
        "disk_full": seed(earlier_merge(), options=2, room=2000),
        "rename_fails_in_target": seed(earlier_merge(), options=1, fault=("Rename", 3, False, "Ziel")),
        "target_operations_fail_from_5": seed(earlier_merge(), options=1,
                                              fault=(None, 5, True, "Ziel")),
        "corrections_saved": seed(duplicates),
        "corrections_save_interrupted": seed(duplicates, options=1,
                                             fault=("Rename", 2, False, "Quelle1")),
        "folder_in_place_of_target_file": seed(folder_in_target),
        "fifo_in_place_of_source_file": seed(fifo_in_source),
        "stale_work_file_emptied": seed(stale_work_file),
        "linked_folders_relative_names": seed(earlier_merge(), options=16 | 8, kinds=1 | 1 << 4),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
