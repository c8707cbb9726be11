#!/usr/bin/python3
"""Gives an MSI built by wixl a fixed package code and fixed times, in place.

wixl writes a random package code (the summary's revision number) and the time of the
build (created, last saved) into the summary information stream; everything else it writes
follows from its input. Usage: msi_summary.py FILE.msi PACKAGE_CODE EPOCH_SECONDS
The new values have the lengths of the old ones, so the stream keeps its size.
"""
import struct
import sys

import olefile

STREAM = "\x05SummaryInformation"
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 0x1E, 0x40
FILETIME_EPOCH_OFFSET = 11644473600  # seconds from 1601-01-01 to 1970-01-01


def properties(data):
    """(pid, type, value offset) of each property of the first section."""
    section = struct.unpack_from("<I", data, 44)[0]
    count = struct.unpack_from("<I", data, section + 4)[0]
    for i in range(count):
        pid, offset = struct.unpack_from("<II", data, section + 8 + 8 * i)
        vtype = struct.unpack_from("<I", data, section + offset)[0] & 0xFFFF
        yield pid, vtype, section + offset + 4


def fixed(data, package_code, epoch):
    data = bytearray(data)
    code = package_code.upper().encode("ascii")
    filetime = struct.pack("<Q", (epoch + FILETIME_EPOCH_OFFSET) * 10_000_000)
    seen = set()
    for pid, vtype, at in properties(data):
        if pid == PID_REVNUMBER and vtype == VT_LPSTR:
            size = struct.unpack_from("<I", data, at)[0]
            if size != len(code) + 1:
                sys.exit(f"msi_summary: a package code of {size - 1} characters, not {len(code)}")
            data[at + 4:at + 4 + len(code)] = code
        elif pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM) and vtype == VT_FILETIME:
            data[at:at + 8] = filetime
        else:
            continue
        seen.add(pid)
    if seen != {PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM}:
        sys.exit(f"msi_summary: the summary lacks some of properties 9, 12, 13 (found {sorted(seen)})")
    return bytes(data)


def main():
    path, package_code, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if len(package_code) != 38 or not package_code.startswith("{"):
        sys.exit("msi_summary: the package code must be a GUID in braces")
    with olefile.OleFileIO(path, write_mode=True) as ole:
        ole.write_stream(STREAM, fixed(ole.openstream(STREAM).read(), package_code, epoch))


if __name__ == "__main__":
    main()
