#!/usr/bin/env python3
"""RAR archives of stored (unpacked) members, written header by header, as no free tool
writes RAR: the files and directories of a tree with their times and modes, and members
named by raw bytes as hostile_archives.py names them.

    rar_archives.py FORMAT ARCHIVE [DIR] [NAME=TEXT | NAME@TARGET]...

FORMAT is rar5 (names in UTF-8), rar4 (a name that is not ASCII stored with its Unicode
form beside it, under the Unicode flag) or rar4a (names as their bytes, no Unicode flag); in
RAR 4 names "/" is stored as "\\", as RAR 4 separates a path's parts.
DIR's directories and files come first, sorted, by their paths under DIR; then each NAME in
Python's escapes ("\\x93\\xfa.txt"): "NAME=TEXT" stores TEXT, "NAME@TARGET" a symbolic link.
A Shift-JIS name in rar4 is stored as its bytes, with no Unicode form.
Members of a Unix host; the given ones are dated 2000-01-01.
"""
import os
import struct
import sys
import time
import zlib

FILE, DIRECTORY, LINK = "file", "directory", "link"
GIVEN_TIME = 946684800   # 2000-01-01 00:00 UTC


def vint(number):
    out = b""
    while number >= 0x80:
        out += bytes([number & 0x7F | 0x80])
        number >>= 7
    return out + bytes([number])


# A RAR5 block: CRC32 of the header, its size, type, flags, the sizes of its extra and data
# areas where it has them (a file header always has a data area, empty or not), its own
# fields and extra area; the data follows the header.
def block5(kind, fields, extra=b"", data=None):
    flags = (0x0001 if extra else 0) | (0x0002 if data is not None else 0)
    body = vint(kind) + vint(flags)
    if extra:
        body += vint(len(extra))
    if data is not None:
        body += vint(len(data))
    body += fields + extra
    header = vint(len(body)) + body
    return struct.pack("<I", zlib.crc32(header)) + header + (data or b"")


def rar5(members):
    out = b"Rar!\x1a\x07\x01\x00" + block5(1, vint(0))
    for name, data, mtime, mode, kind, target in members:
        extra = b""
        if kind == LINK:
            # File system redirection: a Unix symbolic link to `target`.
            record = vint(0x05) + vint(1) + vint(0) + vint(len(target)) + target
            extra = vint(len(record)) + record
            data = b""
        flags = 0x0002 | (0x0001 if kind == DIRECTORY else 0x0004)
        fields = vint(flags) + vint(len(data)) + vint(mode) + struct.pack("<I", mtime)
        if kind != DIRECTORY:
            fields += struct.pack("<I", zlib.crc32(data))
        fields += vint(0) + vint(1) + vint(len(name)) + name
        out += block5(2, fields, extra, data)
    return out + block5(5, vint(0))


def block4(kind, flags, fields, data=b""):
    header = struct.pack("<BHH", kind, flags, 7 + len(fields)) + fields
    return struct.pack("<H", zlib.crc32(header) & 0xFFFF) + header + data


def dos_time(mtime):
    t = time.localtime(mtime)
    if t.tm_year < 1980:
        return 0
    return ((t.tm_year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 | t.tm_hour << 11 | t.tm_min << 5 |
            t.tm_sec // 2)


# A name under the Unicode flag: its bytes with "_" for what is not ASCII, a NUL, then the
# UTF-16 form: no high byte shared, every character as two bytes (code 2 of each pair of bits).
def unicode_name(name):
    text = name.decode("utf-8")
    native = "".join(c if ord(c) < 0x80 else "_" for c in text).encode()
    encoded = b"\x00"
    for at in range(0, len(text), 4):
        group = text[at:at + 4]
        encoded += bytes([0xAA]) + b"".join(struct.pack("<H", ord(c)) for c in group)
    return native + b"\x00" + encoded


def is_utf8(name):
    try:
        name.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def rar4(members, with_unicode):
    out = b"Rar!\x1a\x07\x00" + block4(0x73, 0, bytes(6))
    for name, data, mtime, mode, kind, target in members:
        flags = 0x8000   # the data's size follows the header
        if kind == DIRECTORY:
            flags |= 0x00E0
        if kind == LINK:
            data = target
        name = name.replace(b"/", b"\\")
        stored = name
        if with_unicode and any(byte >= 0x80 for byte in name) and is_utf8(name):
            flags |= 0x0200
            stored = unicode_name(name)
        fields = struct.pack("<IIBIIBBHI", len(data), len(data), 3, zlib.crc32(data), dos_time(mtime), 20, 0x30,
                             len(stored), mode) + stored
        out += block4(0x74, flags, fields, data)
    return out + block4(0x7B, 0x4000, b"")


# A name as given: UTF-8 text with Python's escapes for any other byte.
def raw_bytes(text):
    return text.encode("utf-8").decode("unicode_escape").encode("latin-1")


def tree(root):
    members = []
    for directory, directories, files in os.walk(root):
        directories.sort()
        for entry in sorted(directories) + sorted(files):
            path = os.path.join(directory, entry)
            name = os.path.relpath(path, root).encode()
            status = os.lstat(path)
            if os.path.isdir(path):
                members.append((name, b"", int(status.st_mtime), status.st_mode, DIRECTORY, b""))
            else:
                with open(path, "rb") as f:
                    members.append((name, f.read(), int(status.st_mtime), status.st_mode, FILE, b""))
    return members


def main():
    form, path = sys.argv[1], sys.argv[2]
    arguments = sys.argv[3:]
    members = []
    if arguments and os.path.isdir(arguments[0]):
        members = tree(arguments.pop(0))
    for argument in arguments:
        name, sign, rest = argument.partition("=")
        if sign:
            members.append((raw_bytes(name), rest.encode(), GIVEN_TIME, 0o100644, FILE, b""))
        else:
            name, _, target = argument.partition("@")
            members.append((raw_bytes(name), b"", GIVEN_TIME, 0o120777, LINK, raw_bytes(target)))
    writers = {"rar5": lambda: rar5(members), "rar4": lambda: rar4(members, True),
               "rar4a": lambda: rar4(members, False)}
    with open(path, "wb") as f:
        f.write(writers[form]())


main()
