#!/usr/bin/env python3
"""Writes the page's later packs: files the first frame does not need, fetched behind it.

    pack.py OUT.data --awaited AWAITED.txt [--list FILE] [--folder ROOT]...

A pack is a little-endian 32-bit length, that many bytes of JSON ([[path, start, size], ...],
`start` counted from the end of the JSON) and then the files one after the other; each path is
where the program reads the file from. --list names a file of "source<TAB>path" lines; --folder
packs every file under ROOT at its own path. The resource-relative names of the packed files
("Enemy/boss.svg", "Audio/coin.wav") are appended to AWAITED.txt, which the first pack holds so
that the program knows what is still to come.
"""
import json
import os
import struct
import sys


def write_pack(out, files):
    """Writes [(path, bytes), ...] as a pack at `out`, whole or not at all."""
    index, start = [], 0
    for path, data in files:
        index.append([path, start, len(data)])
        start += len(data)
    head = json.dumps(index, separators=(',', ':')).encode()
    temporary = out + '.part'
    with open(temporary, 'wb') as f:
        f.write(struct.pack('<I', len(head)))
        f.write(head)
        for _, data in files:
            f.write(data)
    os.replace(temporary, out)


def main(argv):
    out, awaited, entries = argv[0], None, []
    i = 1
    while i < len(argv):
        option, value = argv[i], argv[i + 1]
        i += 2
        if option == '--awaited':
            awaited = value
        elif option == '--list':
            with open(value, encoding='utf-8') as listed:
                for line in listed:
                    if line.strip():
                        source, path, relative = line.rstrip('\n').split('\t')
                        entries.append((source, path, relative))
        elif option == '--folder':
            root = os.path.abspath(value)
            for folder, _, names in sorted(os.walk(root)):
                for name in sorted(names):
                    source = os.path.join(folder, name)
                    entries.append((source, source, os.path.relpath(source, root)))
        else:
            sys.exit(f'pack.py: unknown option {option}')
    if awaited is None:
        sys.exit('pack.py needs --awaited')
    files = []
    for source, path, _ in entries:
        with open(source, 'rb') as f:
            files.append((path, f.read()))
    write_pack(out, files)
    with open(awaited, 'a', encoding='utf-8') as f:
        for _, _, relative in entries:
            f.write(relative.replace(os.sep, '/') + '\n')


if __name__ == '__main__':
    main(sys.argv[1:])
