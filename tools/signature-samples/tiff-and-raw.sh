#!/usr/bin/env bash
# Writes the TIFF and camera raw samples of the signature library's tests to OUTDIR/<name>.gz.
#   tools/signature-samples/tiff-and-raw.sh OUTDIR
# Needs the Debian packages imagemagick (TIFFs), libtiff-tools (tiffset, to name a camera maker),
# python3 (the raws, built byte by byte: no free program writes them) and gzip.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC SOURCE_DATE_EPOCH=0

# ImageMagick TIFFs without dates or comments, so that each run writes the same bytes.
magick_tiff() {
  local name=$1
  shift
  convert "$@" -strip +set date:create +set date:modify +set date:timestamp "$work/$name.tif"
}
save() {
  gzip -9nc "$work/$1.tif" >"$out/$1.gz"
}
magick_tiff tiff-le-lzw -size 64x48 gradient:red-blue -define tiff:endian=lsb -compress lzw
save tiff-le-lzw
magick_tiff tiff-be-plain -size 64x48 gradient:green-yellow -define tiff:endian=msb \
  -compress none
save tiff-be-plain
magick_tiff tiff-multipage -size 64x48 gradient:red-blue gradient:black-white \
  xc:orange -define tiff:endian=lsb -compress lzw
save tiff-multipage
# A TIFF that names a Nikon camera as its maker, as a Nikon camera's own TIFF does. tiffset
# writes the changed directory at the end and leaves the old one unused.
magick_tiff tiff-nikon-make -size 64x48 gradient:gray20-gray80 -define tiff:endian=msb \
  -compress none
tiffset -s 271 "NIKON CORPORATION" "$work/tiff-nikon-make.tif"
tiffset -s 272 "NIKON D70" "$work/tiff-nikon-make.tif"
save tiff-nikon-make

python3 - "$out" <<'PYTHON'
import collections
import gzip
import struct
import sys

out = sys.argv[1]


def save(name, data):
    with open(f"{out}/{name}.gz", "wb") as f:
        with gzip.GzipFile(fileobj=f, mode="wb", compresslevel=9, mtime=0, filename="") as z:
            z.write(bytes(data))


def pixels(n, seed):
    """Pseudo image data: deterministic and compressible."""
    return bytes(((i * seed) >> 3) & 0xFF for i in range(n))


# Field types: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7 UNDEFINED.
BYTE, ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 1, 2, 3, 4, 5, 7


def value_bytes(bo, typ, values):
    if typ == ASCII:
        return values.encode() + b"\0"
    if typ in (BYTE, UNDEFINED):
        return bytes(values)
    if typ == RATIONAL:
        return b"".join(struct.pack(bo + "II", n, d) for n, d in values)
    return b"".join(struct.pack(bo + ("H" if typ == SHORT else "I"), v) for v in values)


def ifd(bo, at, entries, next_ifd=0):
    """A directory at `at` with its out-of-line values right after it, as TIFF writers lay them."""
    entries = sorted(entries, key=lambda e: e[0])
    table = struct.pack(bo + "H", len(entries))
    extra = b""
    values_at = at + 2 + 12 * len(entries) + 4
    for tag, typ, values in entries:
        raw = value_bytes(bo, typ, values)
        count = len(raw) if typ in (ASCII, BYTE, UNDEFINED) else len(raw) // {SHORT: 2, LONG: 4, RATIONAL: 8}[typ]
        if len(raw) <= 4:
            field = raw.ljust(4, b"\0")
        else:
            field = struct.pack(bo + "I", values_at + len(extra))
            extra += raw + b"\0" * (len(raw) & 1)
        table += struct.pack(bo + "HHI", tag, typ, count) + field
    return table + struct.pack(bo + "I", next_ifd) + extra


def assemble(header, blocks):
    """Lays out `header(P)` and the blocks in order; each block is (name, build(P, at)). Built
    twice: the first pass finds every block's offset P[name], the second fills them in."""
    P = collections.defaultdict(int)
    for _ in range(2):
        data = bytearray(header(P))
        for name, build in blocks:
            data += b"\0" * (len(data) & 1)
            P[name] = len(data)
            data += build(P, P[name])
    return data


def strips(P, name, length):
    return [(273, LONG, [P[name]]), (279, LONG, [length])]


def image_tags(width, height, bits, compression, photometric, samples):
    return [(256, LONG, [width]), (257, LONG, [height]), (258, SHORT, [bits] * samples),
            (259, SHORT, [compression]), (262, SHORT, [photometric]),
            (277, SHORT, [samples]), (278, LONG, [height])]


def data(payload):
    return lambda P, at: payload


THUMB = pixels(16 * 12 * 3, 5)
RAW = pixels(32 * 24 * 2, 11)
PREVIEW = b"\xff\xd8\xff\xdb" + pixels(400, 3) + b"\xff\xd9"
EXIF = [(33434, RATIONAL, [(1, 125)]), (36867, ASCII, "2005:06:01 12:00:00")]

# NEF: big-endian; IFD0 with a thumbnail names the maker and points at the raw and Exif IFDs.
save("raw-nef", assemble(lambda P: b"MM\0*" + struct.pack(">I", 8), [
    ("ifd0", lambda P, at: ifd(">", at, [
        (254, LONG, [1]), (271, ASCII, "NIKON CORPORATION"), (272, ASCII, "NIKON D70"),
        (306, ASCII, "2005:06:01 12:00:00"), (330, LONG, [P["raw_ifd"]]),
        (34665, LONG, [P["exif"]])] + image_tags(16, 12, 8, 1, 2, 3)
        + strips(P, "thumb", len(THUMB)))),
    ("exif", lambda P, at: ifd(">", at, EXIF)),
    ("raw_ifd", lambda P, at: ifd(">", at, [(254, LONG, [0])]
        + image_tags(32, 24, 12, 1, 32803, 1) + strips(P, "raw", len(RAW)))),
    ("thumb", data(THUMB)),
    ("raw", data(RAW)),
]))

# CR2: "CR", a version and the raw IFD's offset after the header; four IFDs in a chain.
save("raw-cr2", assemble(lambda P: b"II*\0" + struct.pack("<I", 16) + b"CR\x02\0"
                     + struct.pack("<I", P["ifd3"]), [
    ("ifd0", lambda P, at: ifd("<", at, [
        (271, ASCII, "Canon"), (272, ASCII, "Canon EOS 350D DIGITAL"),
        (34665, LONG, [P["exif"]])] + image_tags(64, 48, 8, 6, 2, 3)
        + strips(P, "preview", len(PREVIEW)), P["ifd1"])),
    ("exif", lambda P, at: ifd("<", at, EXIF)),
    ("ifd1", lambda P, at: ifd("<", at, [
        (513, LONG, [P["jpeg"]]), (514, LONG, [len(PREVIEW)])], P["ifd2"])),
    ("ifd2", lambda P, at: ifd("<", at, image_tags(16, 12, 8, 1, 2, 3)
        + strips(P, "thumb", len(THUMB)), P["ifd3"])),
    ("ifd3", lambda P, at: ifd("<", at, [(50752, SHORT, [1, 16, 16])]
        + image_tags(32, 24, 16, 6, 32803, 1) + strips(P, "raw", len(RAW)))),
    ("preview", data(PREVIEW)),
    ("jpeg", data(PREVIEW)),
    ("thumb", data(THUMB)),
    ("raw", data(RAW)),
]))

# DNG of a Pentax camera: IFD0 holds the DNG tags and a thumbnail, a SubIFD the raw.
save("raw-dng", assemble(lambda P: b"II*\0" + struct.pack("<I", 8), [
    ("ifd0", lambda P, at: ifd("<", at, [
        (254, LONG, [1]), (271, ASCII, "PENTAX Corporation"), (272, ASCII, "PENTAX K10D"),
        (330, LONG, [P["raw_ifd"]]), (50706, BYTE, [1, 2, 0, 0]), (50707, BYTE, [1, 1, 0, 0]),
        (50708, ASCII, "PENTAX K10D")] + image_tags(16, 12, 8, 1, 2, 3)
        + strips(P, "thumb", len(THUMB)))),
    ("raw_ifd", lambda P, at: ifd("<", at, [
        (254, LONG, [0]), (33421, SHORT, [2, 2]), (33422, BYTE, [0, 1, 1, 2]),
        (50717, LONG, [4095])] + image_tags(32, 24, 16, 1, 32803, 1)
        + strips(P, "raw", len(RAW)))),
    ("thumb", data(THUMB)),
    ("raw", data(RAW)),
]))

# DCR: a directory of its own at offset 12 points at the thumbnail that ends the file; the
# main IFD names the maker and holds the raw.
save("raw-dcr", assemble(lambda P: b"II*\0" + struct.pack("<I", P["ifd0"]) + b"\0" * 4, [
    ("kodak_ifd", lambda P, at: ifd("<", at, [(254, LONG, [1])]
        + strips(P, "thumb", len(THUMB)))),
    ("ifd0", lambda P, at: ifd("<", at, [
        (271, ASCII, "Kodak"), (272, ASCII, "DCS Pro 14N")]
        + image_tags(32, 24, 16, 1, 32803, 1) + strips(P, "raw", len(RAW)))),
    ("raw", data(RAW)),
    ("thumb", data(THUMB)),
]))

# PEF: big-endian; IFD0 holds the raw, the next IFD a JPEG preview.
save("raw-pef", assemble(lambda P: b"MM\0*" + struct.pack(">I", 8), [
    ("ifd0", lambda P, at: ifd(">", at, [
        (271, ASCII, "PENTAX Corporation"), (272, ASCII, "PENTAX *ist DS"),
        (34665, LONG, [P["exif"]])] + image_tags(32, 24, 12, 65535, 32803, 1)
        + strips(P, "raw", len(RAW)), P["ifd1"])),
    ("exif", lambda P, at: ifd(">", at, EXIF)),
    ("ifd1", lambda P, at: ifd(">", at, [
        (513, LONG, [P["preview"]]), (514, LONG, [len(PREVIEW)])])),
    ("preview", data(PREVIEW)),
    ("raw", data(RAW)),
]))

# SRF: big-endian; a Make of five bytes with its zero, stored out of line.
save("raw-srf", assemble(lambda P: b"MM\0*" + struct.pack(">I", 8), [
    ("ifd0", lambda P, at: ifd(">", at, [(271, ASCII, "SONY"), (272, ASCII, "DSC-F828")]
        + image_tags(32, 24, 16, 1, 32803, 1) + strips(P, "raw", len(RAW)))),
    ("raw", data(RAW)),
]))

# ORF: Olympus' own header "IIRO" in place of TIFF's.
save("raw-orf", assemble(lambda P: b"IIRO" + struct.pack("<I", 8), [
    ("ifd0", lambda P, at: ifd("<", at, [
        (271, ASCII, "OLYMPUS IMAGING CORP.  "), (272, ASCII, "E-500"),
        (34665, LONG, [P["exif"]])] + image_tags(32, 24, 12, 1, 32803, 1)
        + strips(P, "raw", len(RAW)))),
    ("exif", lambda P, at: ifd("<", at, EXIF)),
    ("raw", data(RAW)),
]))


def ciff_heap(records):
    """A CRW heap: the records' data, then a directory (count, 10-byte entries: type, length,
    offset in the heap) and the directory's offset as the heap's last four bytes."""
    body = b""
    entries = b""
    for typ, payload in records:
        entries += struct.pack("<HII", typ, len(payload), len(body))
        body += payload
    directory = len(body)
    return body + struct.pack("<H", len(records)) + entries + struct.pack("<I", directory)


# CRW: the header, then a root heap with the raw, a JPEG and a sub-heap of camera texts.
camera = ciff_heap([(0x080A, b"Canon\0Canon EOS D60\0\0\0"), (0x0805, b"sample\0\0")])
save("raw-crw", b"II" + struct.pack("<I", 26) + b"HEAPCCDR" + struct.pack("<I", 0x00010002)
     + b"\0" * 8 + ciff_heap([(0x2005, RAW), (0x2007, PREVIEW), (0x300A, camera)]))


def mrw(blocks, width, height, depth):
    header = b"".join(tag + struct.pack(">I", len(body)) + body for tag, body in blocks)
    image = width * height * 2 if depth != 12 else width * height * 3 // 2
    return b"\0MRM" + struct.pack(">I", len(header)) + header + pixels(image, 7)


def prd(width, height, depth):
    return (b"\0PRD", b"21810002" + struct.pack(">HHHH", height, width, height, width)
            + bytes([depth, depth, 0x59 if depth == 12 else 0x52, 0]) + b"\0\x01\0\x01")


TTW = (b"\0TTW", b"MM\0*" + struct.pack(">I", 8) + b"\0\0" + b"\0" * 4)
WBG = (b"\0WBG", bytes([0, 0, 2, 0]) + struct.pack(">HHHH", 460, 256, 256, 390))
# MRW, packed 12-bit pixels, the PRD block first as the cameras write it.
save("raw-mrw-12bit", mrw([prd(32, 24, 12), TTW, WBG, (b"\0PAD", b"\0" * 20)], 32, 24, 12))
# MRW, 16-bit pixels, the PRD block after others: the block walk has to find it.
save("raw-mrw-16bit", mrw([TTW, WBG, prd(32, 24, 16), (b"\0PAD", b"\0" * 12)], 32, 24, 16))

# RAF: the header, a JPEG, the CFA header and the CFA, located by the table at 84.
raf_header = bytearray(b"FUJIFILMCCD-RAW 0201FF383501FinePixS2Pro".ljust(60, b"\0"))
raf_header += b"0100" + b"\0" * 20
cfa_header = pixels(64, 13)
jpeg_at = 160
parts = [(jpeg_at, len(PREVIEW)), (jpeg_at + len(PREVIEW), len(cfa_header)),
         (jpeg_at + len(PREVIEW) + len(cfa_header), len(RAW))]
raf_header += b"".join(struct.pack(">II", o, n) for o, n in parts)
save("raw-raf", raf_header.ljust(jpeg_at, b"\0") + PREVIEW + cfa_header + RAW)


def x3f(with_directory):
    header = (b"FOVb" + struct.pack("<I", 0x00020002) + bytes(range(16))
              + struct.pack("<IIII", 0, 32, 24, 0) + b"Auto".ljust(32, b"\0") + b"\0" * 160)
    props = b"SECp" + struct.pack("<IIIII", 0x00020000, 1, 0, 0, 16) + b"\0" * 16
    image = b"SECi" + struct.pack("<IIIIII", 0x00020000, 3, 11, 32, 24, 64) + RAW
    body = header + props + image
    if not with_directory:
        return body
    directory_at = len(body)
    entries = (struct.pack("<II", len(header), len(props)) + b"PROP"
               + struct.pack("<II", len(header) + len(props), len(image)) + b"IMA2")
    return (body + b"SECd" + struct.pack("<II", 0x00020000, 2) + entries
            + struct.pack("<I", directory_at))


# X3F with its section directory at the end, and one cut before it.
save("raw-x3f", x3f(True))
save("raw-x3f-no-directory", x3f(False))
PYTHON
