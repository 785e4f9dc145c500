#!/usr/bin/env python3
"""Rewrites a zip so that the same files always give the same bytes: the
entries in name order, each dated SOURCE_DATE_EPOCH (UTC), with its
permission bits and nothing else of the machine that packed it (no access
or change times, no owner), compressed alike.

    ReproducibleZip.py ZIP EPOCH
"""
import os
import sys
import time
import zipfile


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    # A zip holds local times from 1980 on, two-second steps.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    temporary = path + ".tmp"
    with zipfile.ZipFile(temporary, "w") as target:
        for info, data in sorted(entries, key=lambda entry: entry[0].filename):
            mode = (info.external_attr >> 16) & 0o777
            if not mode:
                mode = 0o755 if info.is_dir() else 0o644
            fixed = zipfile.ZipInfo(info.filename, date_time)
            fixed.create_system = 3  # Unix: the permission bits below apply
            fixed.external_attr = ((0o040000 if info.is_dir() else 0o100000) | mode) << 16
            if info.is_dir():
                fixed.external_attr |= 0x10  # MS-DOS directory flag
                target.writestr(fixed, b"")
            else:
                fixed.compress_type = zipfile.ZIP_DEFLATED
                target.writestr(fixed, data, compresslevel=9)
    os.replace(temporary, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
