#!/usr/bin/env python3
"""Packs the pictures of the menu's first frame that the desktop program rasterised for a canvas
size, as the page's raster cache would have written them, so that a first visit on a screen of
that size draws its first frame without rasterising.

    pictures.py OUT.data --folder RASTER_CACHE --build NAME

RASTER_CACHE is the raster-cache folder of a data folder the program drew the menu into. An
entry's header holds its SVG's modification time, and in the page every file of a build has the
build's time (app/web/page.js: the first eight hex digits of NAME, in seconds); the program
wrote its own, so that field is rewritten. The pixels and their checksum are kept. The pack is
pack.py's format, each path the entry's file name in the cache's folder.
"""
import json
import os
import struct
import sys

from pack import write_pack  # beside this script

MAGIC = b'RRraste1'
TIME_AT = 16  # magic (8), the SVG's size (8), then its time (8): engine/render/raster_cache_sdl.cpp


def page_time(build):
    # The page stamps files in milliseconds; the program reads them back through a 32-bit time_t
    # in seconds, counted in nanoseconds.
    seconds = int(build[:8], 16)
    if seconds >= 1 << 31:
        seconds -= 1 << 32
    return seconds * 1_000_000_000


def main(argv):
    out, folder, build = argv[0], None, None
    i = 1
    while i + 1 < len(argv):
        option, value = argv[i], argv[i + 1]
        i += 2
        if option == '--folder':
            folder = value
        elif option == '--build':
            build = value
        else:
            sys.exit(f'pictures.py: unknown option {option}')
    if folder is None or build is None:
        sys.exit('pictures.py needs --folder and --build')
    stamp = struct.pack('<q', page_time(build))
    files = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.rgba'):
            continue
        with open(os.path.join(folder, name), 'rb') as f:
            data = bytearray(f.read())
        if data[:8] != MAGIC:
            sys.exit(f'pictures.py: {name} is not a raster cache entry')
        data[TIME_AT:TIME_AT + 8] = stamp
        files.append((name, bytes(data)))
    if not files:
        sys.exit(f'pictures.py: no pictures in {folder}')
    write_pack(out, files)
    print(json.dumps([name for name, _ in files]))

if __name__ == '__main__':
    main(sys.argv[1:])
