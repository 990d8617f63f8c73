#!/bin/bash
# Makes the signature library's samples of compound documents, Windows programs, mail stores and
# Jet databases: OUTDIR/<name>.gz.
#
# Needs: gcc-mingw-w64-x86-64 (the program and the library), python3, gzip.
# The compound documents, mail stores and databases have no free writer here; they are built byte
# by byte, as small as their layouts allow and valid for the walks that size them.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$(realpath -m "$1")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC SOURCE_DATE_EPOCH=0 LC_ALL=C

pack() {  # pack FILE NAME: OUTDIR/NAME.gz
  gzip -9n -c "$1" >"$out/$2.gz"
}

# --- Windows programs: a console program and a library with one export, stripped, with no
# time stamp and a fixed image base so that every build gives the same bytes.
cat >"$work/program.c" <<'C'
#include <stdio.h>
int main(void) {
  puts("sample program");
  return 0;
}
C
cat >"$work/library.c" <<'C'
__declspec(dllexport) int sampleAnswer(void) { return 42; }
C
x86_64-w64-mingw32-gcc -O2 -s -Wl,--no-insert-timestamp -o "$work/program.exe" "$work/program.c"
x86_64-w64-mingw32-gcc -O2 -s -shared -Wl,--no-insert-timestamp \
  -Wl,--image-base=0x180000000 -o "$work/library.dll" "$work/library.c"
pack "$work/program.exe" program.exe
pack "$work/library.dll" library.dll

# --- Byte-built files.
python3 - "$work" <<'PY'
import struct
import sys
import uuid

work = sys.argv[1]


def text_bytes(seed, length):
    """Readable filler that differs per file."""
    line = (seed + " sample content 0123456789\n").encode()
    return (line * (length // len(line) + 1))[:length]


# Compound documents: 512-byte sectors. Sector 0 holds the allocation table, sectors 1-8 the
# first stream, sector 9 the directory and sectors 10-17 the second stream, so that the root
# entry lies past the first 4 KiB and the table names sectors beyond the directory.
FREE, END, FAT_SECTOR, NO_ENTRY = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
SECTOR = 512


def directory_entry(name, kind, color, left, right, child, clsid, start, size):
    encoded = (name + "\0").encode("utf-16-le") if name else b""
    entry = encoded.ljust(64, b"\0")
    entry += struct.pack("<HBBIII", len(encoded), kind, color, left, right, child)
    entry += clsid + struct.pack("<IQQIQ", 0, 0, 0, start, size)
    assert len(entry) == 128
    return entry


def compound(path, clsid, streams):
    (name_a, data_a), (name_b, data_b) = streams
    assert len(data_a) == 8 * SECTOR and len(data_b) == 8 * SECTOR
    header = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16)
    header += struct.pack("<HHHHH6xIIIIIIIII", 0x3E, 3, 0xFFFE, 9, 6, 0, 1, 9, 0, 4096,
                          END, 0, END, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", FREE) * 108
    assert len(header) == 512
    fat = [FREE] * 128
    fat[0] = FAT_SECTOR
    for first, last in ((1, 8), (10, 17)):
        for s in range(first, last):
            fat[s] = s + 1
        fat[last] = END
    fat[9] = END
    # The directory's red-black tree: the root's child is the lesser name (by length, then
    # upper case), the greater its red right sibling.
    ordered = sorted([(name_a, 1), (name_b, 10)], key=lambda e: (len(e[0]), e[0].upper()))
    names = {ordered[0][0]: 1, ordered[1][0]: 2}
    directory = directory_entry("Root Entry", 5, 1, NO_ENTRY, NO_ENTRY, names[ordered[0][0]],
                                clsid, END, 0)
    entries = {}
    for name, start in ordered:
        right = names[ordered[1][0]] if name == ordered[0][0] else NO_ENTRY
        color = 1 if name == ordered[0][0] else 0
        entries[names[name]] = directory_entry(name, 2, color, NO_ENTRY, right, NO_ENTRY,
                                               bytes(16), start, 8 * SECTOR)
    directory += entries[1] + entries[2]
    directory += directory_entry("", 0, 0, NO_ENTRY, NO_ENTRY, NO_ENTRY, bytes(16), 0, 0)
    body = struct.pack("<128I", *fat) + data_a + directory + data_b
    with open(path, "wb") as f:
        f.write(header + body)


def guid(text):
    return uuid.UUID(text).bytes_le


documents = {
    "word.doc": ("00020906-0000-0000-C000-000000000046", "WordDocument", "1Table"),
    "excel.xls": ("00020820-0000-0000-C000-000000000046", "Workbook", "\x05SummaryInformation"),
    "powerpoint.ppt": ("64818D10-4F9B-11CF-86EA-00AA00B929E8", "PowerPoint Document",
                       "Current User"),
    "project.mpp": ("74B78F3A-C8C8-11D1-BE11-00C04FB6FAF1", "Props", "Project"),
    "familytree.ftw": ("00025701-0000-0000-C000-000000000046", "Tree", "People"),
}
for name, (clsid, stream_a, stream_b) in documents.items():
    compound(f"{work}/{name}", guid(clsid),
             [(stream_a, text_bytes(name + " first", 8 * SECTOR)),
              (stream_b, text_bytes(name + " second", 8 * SECTOR))])


# Mail stores: the header's magic, client magic and version, and the file-size field where the
# version puts it (32-bit at 168 before version 16, 64-bit at 184 from it). The PST is the
# smallest size its walk accepts.
def mail_store(name, client, version, size):
    data = bytearray(text_bytes(name, size))
    data[0:512] = bytes(512)
    data[0:4] = b"!BDN"
    data[8:10] = client
    struct.pack_into("<HHBB", data, 10, version, 19, 1, 1)
    if version < 16:
        struct.pack_into("<I", data, 168, size)
        struct.pack_into("<Q", data, 184, 0x7777777777)  # the other layout's field: not read
    else:
        struct.pack_into("<Q", data, 184, size)
        struct.pack_into("<I", data, 168, 0x77777777)
    with open(f"{work}/{name}", "wb") as f:
        f.write(data)


mail_store("mail.pst", b"SM", 14, 0x4400)
mail_store("offline.ost", b"SO", 23, 0x5000)


# Jet databases: a header page and nine typed pages (the first word 0x101 to 0x105), the
# program's name in the catalogue page, 8-bit in the 2 KiB pages of the older format and 16-bit
# in the 4 KiB pages of the newer.
def database(path, magic, version, page_size, catalogue_text):
    pages = []
    header = bytearray(page_size)
    struct.pack_into("<I", header, 0, 0x100)
    header[4:20] = magic + b"\0"
    header[20] = version
    pages.append(bytes(header))
    kinds = [0x0105, 0x0102, 0x0101, 0x0104, 0x0103, 0x0101, 0x0102, 0x0101, 0x0101]
    for number, kind in enumerate(kinds, start=1):
        page = bytearray(page_size)
        struct.pack_into("<HH", page, 0, kind, 0x4C56)
        filler = text_bytes(f"page {number}", page_size // 2)
        page[page_size // 2:] = filler
        if number == 2:
            page[64:64 + len(catalogue_text)] = catalogue_text
        pages.append(bytes(page))
    with open(path, "wb") as f:
        f.write(b"".join(pages))


database(f"{work}/access.mdb", b"Standard Jet DB", 0, 2048, b"MSysAccessObjects")
database(f"{work}/money.mny", b"MSISAM Database", 1, 4096,
         "Money Data Store".encode("utf-16-le"))
PY

for name in word.doc excel.xls powerpoint.ppt project.mpp familytree.ftw mail.pst offline.ost \
    access.mdb money.mny; do
  pack "$work/$name" "$name"
done
