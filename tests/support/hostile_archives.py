#!/usr/bin/env python3
"""Archives written header by header, with member names taken as raw bytes, so that the
tests can hand QUEN and the adapters names no archiver would write: switches, traversal,
wild cards, Shift-JIS with a 0x5C trail byte, zero dates, links.

    hostile_archives.py FORMAT ARCHIVE NAME=TEXT...

FORMAT is lzh0, lzh1, lzh2, lzh2u (level 2, a Unix host), arj, arc, zoo, zip (an MS-DOS
host, no UTF-8 flag), zipu (a Unix host), cab (names as their bytes, "\\" between a path's
parts) or cabu (a name that is not ASCII flagged as UTF-8). Each NAME is given in Python's escapes
("\\x95\\x5c\\x8e\\xa6.txt"); "NAME=TEXT" stores TEXT, "NAME@TARGET" a symbolic link (zipu,
lzh2u). Every member is stored unpacked with a zero date (MS-DOS 0, or the Unix epoch; in a
CAB 1980-01-01).
"""
import struct
import sys
import zlib


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh(members, level, unix=False):
    out = b""
    for name, data, link in members:
        crc = struct.pack("<H", crc16(data))
        if link is not None:
            name = name + b"|" + link
        if level == 0:
            body = (b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), 0, 0x20, 0) +
                    bytes([len(name)]) + name + crc)
            out += bytes([len(body), sum(body) & 0xFF]) + body + data
        elif level == 1:
            body = (b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), 0, 0x20, 1) +
                    bytes([len(name)]) + name + crc + b"M\x00\x00")
            out += bytes([len(body), sum(body) & 0xFF]) + body + data
        else:
            directory, _, file = name.rpartition(b"/")
            extended = struct.pack("<H", len(file) + 3) + b"\x01" + file
            if directory:
                extended += struct.pack("<H", len(directory) + 4) + b"\x02" + directory.replace(b"/", b"\xff") + b"\xff"
            if unix and link is not None:
                extended += struct.pack("<H", 5) + b"\x50" + struct.pack("<H", 0o120777)
            extended += b"\x00\x00"
            size = 26 + len(extended) - 2
            head = (struct.pack("<H", size) + b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), 0, 0x20, 2) +
                    crc + (b"U" if unix else b"M"))
            out += head + extended + data
    return out + b"\x00"


def arj_header(name, file_type, data=b"", crc=0):
    fixed = struct.pack("<BBBBBBBBIIIIHHH", 30, 11, 1, 0, 0, 0, file_type, 0, 0, len(data), len(data), crc, 0, 0, 0)
    basic = fixed + name + b"\x00" + b"\x00"
    return (b"\x60\xea" + struct.pack("<H", len(basic)) + basic + struct.pack("<I", zlib.crc32(basic)) +
            b"\x00\x00" + data)


def arj(members):
    out = arj_header(b"HOSTILE.ARJ", 2)
    for name, data, _ in members:
        out += arj_header(name, 0, data, zlib.crc32(data))
    return out + b"\x60\xea\x00\x00"


def arc(members):
    out = b""
    for name, data, _ in members:
        out += (b"\x1a\x02" + name[:12].ljust(13, b"\x00") +
                struct.pack("<IHHHI", len(data), 0, 0, crc16(data), len(data)) + data)
    return out + b"\x1a\x00"


def zoo(members):
    out = bytearray(b"ZOO 2.10 Archive.\x1a".ljust(20, b"\x00"))
    out += struct.pack("<IIiBBBIHB", 0xFDC4A7DC, 42, -42, 2, 0, 1, 0, 0, 0)
    position = len(out)
    for name, data, _ in members:
        directory, _, file = name.rpartition(b"/")
        short = file[:12]
        variable = bytes([len(file) + 1, len(directory) + 1 if directory else 0]) + file + b"\x00"
        if directory:
            variable += directory + b"\x00"
        variable += b"\x00\x00\xa4\x81\x00"
        entry_size = 56 + len(variable)
        data_at = position + entry_size + 5
        following = data_at + len(data)
        entry = bytearray(struct.pack("<IBBIIHHHIIBBBBIH", 0xFDC4A7DC, 2, 0, following, data_at, 0, 0,
                                      crc16(data), len(data), len(data), 1, 0, 0, 0, 0, 0))
        entry += short.ljust(13, b"\x00") + struct.pack("<HBH", len(variable), 127, 0) + variable
        struct.pack_into("<H", entry, 54, crc16(bytes(entry)))
        out += entry + b"@)#(\x00" + data
        position = following
    out += struct.pack("<IB", 0xFDC4A7DC, 2).ljust(56, b"\x00")
    return bytes(out)


def zip_archive(members, unix):
    local = b""
    central = b""
    host = 3 if unix else 0
    for name, data, link in members:
        if link is not None:
            data = link
        mode = (0o120777 if link is not None else 0o100644) << 16 if unix else 0x20
        crc = zlib.crc32(data)
        offset = len(local)
        fields = struct.pack("<HHHHIIIHH", 0, 0, 0, 0, crc, len(data), len(data), len(name), 0)
        local += b"PK\x03\x04" + struct.pack("<H", 10) + fields + name + data
        central += (b"PK\x01\x02" + struct.pack("<BBH", 30, host, 10) + fields +
                    struct.pack("<HHHII", 0, 0, 0, mode, offset) + name)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(members), len(members), len(central), len(local), 0)
    return local + central + end


def cab(members, utf8_flag):
    # One folder of stored data blocks (no checksum), the files one after another in it.
    names = [name + b"\x00" for name, _, _ in members]
    files_at = 36 + 8
    data_at = files_at + sum(16 + len(name) for name in names)
    data = b"".join(data for _, data, _ in members)
    blocks = [data[at:at + 32768] for at in range(0, len(data), 32768)] or [b""]
    total = data_at + sum(8 + len(block) for block in blocks)
    out = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_at, 0, 3, 1, 1, len(members), 0, 0, 0)
    out += struct.pack("<IHH", data_at, len(blocks), 0)
    offset = 0
    for (name, member, _), stored in zip(members, names):
        flags = 0x20 | (0x80 if utf8_flag and any(byte >= 0x80 for byte in name) else 0)
        out += struct.pack("<IIHHHH", len(member), offset, 0, 0x21, 0, flags) + stored
        offset += len(member)
    for block in blocks:
        out += struct.pack("<IHH", 0, len(block), len(block)) + block
    return out


# A name as given: UTF-8 text with Python's escapes for any other byte.
def raw_bytes(text):
    return text.encode("utf-8").decode("unicode_escape").encode("latin-1")


def main():
    form, path = sys.argv[1], sys.argv[2]
    members = []
    for argument in sys.argv[3:]:
        name, sign, rest = argument.partition("=")
        link = None
        if not sign:
            name, _, target = argument.partition("@")
            link = raw_bytes(target)
        raw = raw_bytes(name)
        members.append((raw, rest.encode(), link))
    writers = {
        "lzh0": lambda: lzh(members, 0), "lzh1": lambda: lzh(members, 1), "lzh2": lambda: lzh(members, 2),
        "lzh2u": lambda: lzh(members, 2, True), "arj": lambda: arj(members), "arc": lambda: arc(members),
        "zoo": lambda: zoo(members), "zip": lambda: zip_archive(members, False),
        "zipu": lambda: zip_archive(members, True), "cab": lambda: cab(members, False),
        "cabu": lambda: cab(members, True),
    }
    with open(path, "wb") as f:
        f.write(writers[form]())


main()
