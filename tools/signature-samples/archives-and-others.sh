#!/usr/bin/env bash
# Writes the samples of the archive, drawing, backup, font and disc image signatures to OUTDIR as
# NAME.gz: ZIP archives made by zip, a cabinet made by gcab, a disc image made by xorriso, a
# TrueType font cut down from a DejaVu font by the fontTools subsetter, and RAR, DWG, DXF,
# CADLink and tape-format backup files built byte by byte here.
# Debian packages: zip, gcab, xorriso, python3, python3-fonttools, fonts-dejavu-core, gzip.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

export TZ=UTC SOURCE_DATE_EPOCH=1700000000 LC_ALL=C
# Debian's interpreter, which has the fontTools module.
python=/usr/bin/python3

store() {  # store FILE NAME
  gzip -9n -c "$1" > "$out/$2.gz"
}

# The files that go into the archives and the disc image, with fixed contents and times.
mkdir files
for i in $(seq 1 40); do echo "line $i of the first file, repeated so that it compresses"; done \
  > files/first.txt
printf 'the second file\n' > files/second.txt
touch -d @"$SOURCE_DATE_EPOCH" files/* files

# ZIP: stored, deflated, and written to a pipe, which gives every entry a data descriptor
# (general-purpose flag bit 3); -fz- keeps those descriptors 16 bytes long. -X leaves out the
# extra fields that carry owner ids.
(cd files && zip -q -X -0 ../stored.zip first.txt second.txt)
(cd files && zip -q -X -9 ../deflated.zip first.txt second.txt)
(cd files && zip -q -X -fz- - first.txt second.txt | cat > ../descriptors.zip)
"$python" - descriptors.zip <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert struct.unpack_from('<H', data, 6)[0] & 8, 'no data descriptor flag'
EOF
store stored.zip archive-zip-stored
store deflated.zip archive-zip-deflated
store descriptors.zip archive-zip-descriptors

# Cabinet, MSZIP-compressed.
(cd files && gcab -c -z ../archive.cab first.txt second.txt)
store archive.cab archive-cab

# Disc image: ISO 9660 with Rock Ridge and Joliet, no padding after the volume.
xorriso -report_about WARNING -as mkisofs -o image.iso -V SIGSAMPLE -R -J -no-pad files \
  2> xorriso.log || { cat xorriso.log >&2; exit 1; }
store image.iso disc-iso

# TrueType: a few glyphs of DejaVu Sans.
"$python" -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text=Bravik \
  --output-file=font.ttf 2> subset.log || { cat subset.log >&2; exit 1; }
store font.ttf font-ttf

# The byte-built samples.
"$python" - <<'EOF'
import struct, zlib

def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)

first = open('files/first.txt', 'rb').read()
second = open('files/second.txt', 'rb').read()

# RAR: marker block, archive header, one stored file header per file with its data, end block.
# Header CRCs are the low 16 bits of the CRC-32 of the header from its type byte.
def rar_block(type_, flags, body):
    rest = struct.pack('<BHH', type_, flags, 7 + len(body)) + body
    return struct.pack('<H', zlib.crc32(rest) & 0xFFFF) + rest

def rar_file(name, data):
    dos_time = (2023 - 1980) << 25 | 11 << 21 | 14 << 16 | 22 << 11 | 13 << 5 | 10
    fields = struct.pack('<IIBIIBBHI', len(data), len(data), 3, zlib.crc32(data), dos_time,
                         20, 0x30, len(name), 0o100644)
    return rar_block(0x74, 0x8000, fields + name) + data

rar = (b'Rar!\x1a\x07\x00' + rar_block(0x73, 0, bytes(6)) + rar_file(b'first.txt', first)
       + rar_file(b'second.txt', second) + rar_block(0x7B, 0x4000, b''))
assert rar.endswith(b'\xc4\x3d\x7b\x00\x40\x07\x00')
write('archive.rar', rar)

# DWG from "AC1015" on: header with the preview image's offset and the section locator
# records, then the sections and the image, each framed by sentinels.
SECTION_START = bytes.fromhex('cf7b1f23fdde38a95f7c68b84e6d335f')
SECTION_END = bytes.fromhex('3084e0dc0221c756a0839747b192cca0')
IMAGE_START = bytes.fromhex('1f256d07d43628289d57ca3f9d44102b')
IMAGE_END = bytes.fromhex('e0da92f82bc9d7d762a835c062bbefd4')

def dwg_section(payload):
    body = struct.pack('<I', len(payload)) + payload + b'\x00\x00'
    return SECTION_START + body + SECTION_END

def dwg_image(picture):
    entry = struct.pack('<BII', 2, 0, len(picture))  # one BMP entry: code, start, size
    body = b'\x01' + entry + picture
    return IMAGE_START + struct.pack('<I', len(body)) + body + IMAGE_END

def dwg(preview_last):
    sections = [dwg_section(bytes(range(64))), dwg_section(b'AcDbClass' + bytes(23)),
                dwg_section(bytes(40))]
    image = dwg_image(bytes(i * 7 & 0xFF for i in range(120)))
    objects = bytes(i * 13 & 0xFF for i in range(200))
    header_size = 0x19 + 9 * len(sections) + 2 + 16
    layout = sections[:2] + ([objects, sections[2], image] if preview_last
                             else [image, objects, sections[2]])
    offsets, at = [], header_size
    for part in layout:
        offsets.append(at)
        at += len(part)
    image_at = offsets[layout.index(image)]
    located = [(offsets[layout.index(s)], len(s)) for s in sections]
    header = b'AC1015' + bytes(5) + b'\x06\x01' + struct.pack('<IHHI', image_at, 0, 30, 3)
    for number, (address, size) in enumerate(located):
        header += struct.pack('<BII', number, address, size)
    header += b'\x00\x00' + bytes.fromhex('95a04e2899821ae55e41e05f9d3a4d00')
    assert len(header) == header_size
    return header + b''.join(layout)

write('r2000.dwg', dwg(False))
write('r2000-preview-last.dwg', dwg(True))

# DWG before "AC1012": no section locator records.
write('r12.dwg', b'AC1009' + bytes(6) + bytes(i * 5 & 0xFF for i in range(500)))

# DXF, text: groups of a code line and a value line, CR LF throughout, closed by "EOF".
def dxf_text(groups):
    return b''.join(b'%3d\r\n%s\r\n' % (code, value) for code, value in groups)

entities = [(0, b'LINE'), (8, b'0'), (10, b'0.0'), (20, b'0.0'), (30, b'0.0'),
            (11, b'10.0'), (21, b'5.0'), (31, b'0.0'),
            (0, b'CIRCLE'), (8, b'0'), (10, b'5.0'), (20, b'5.0'), (30, b'0.0'), (40, b'2.5')]
write('text.dxf', dxf_text([(0, b'SECTION'), (2, b'HEADER'), (9, b'$ACADVER'), (1, b'AC1009'),
                            (0, b'ENDSEC'), (0, b'SECTION'), (2, b'ENTITIES')] + entities
                           + [(0, b'ENDSEC'), (0, b'EOF')]))

# DXF, binary: one-byte group codes, zero-terminated strings, doubles for coordinates; the
# closing "EOF" string is followed by a padding zero.
def dxf_binary(groups):
    out = b'AutoCAD Binary DXF\r\n\x1a\x00'
    for code, value in groups:
        out += bytes([code]) + (struct.pack('<d', value) if isinstance(value, float) else value + b'\x00')
    return out + b'\x00'

write('binary.dxf', dxf_binary([(0, b'SECTION'), (2, b'ENTITIES'), (0, b'LINE'), (8, b'0'),
                                (10, 0.0), (20, 0.0), (30, 0.0), (11, 10.0), (21, 5.0),
                                (31, 0.0), (0, b'ENDSEC'), (0, b'EOF')]))

# CADLink: two ids, at 14 an offset and at 18 an addition to it that together locate the
# "Cadlink" text, the drawing, and the end marker.
cadlink = struct.pack('<II6sII', 0x00010000, 0x20200001, bytes(6), 48, 16)
cadlink += bytes(64 - len(cadlink)) + b'Cadlink drawing\x00'
cadlink += bytes(i * 11 & 0xFF for i in range(300)) + bytes.fromhex('682431a5a5312468')
write('drawing.cdl', cadlink)

# Tape-format backup: descriptor blocks of 1024-byte multiples, each with its streams, closed
# by a padding stream ("SPAD") that reaches the next block boundary.
def xor16(data):
    value = 0
    for i in range(0, len(data), 2):
        value ^= struct.unpack_from('<H', data, i)[0]
    return value

def mtf_stream(id_, data):
    head = id_ + struct.pack('<HHQHH', 0, 0, len(data), 0, 0)
    head += struct.pack('<H', xor16(head))
    return head + data + bytes(-(len(head) + len(data)) % 4)

def mtf_block(id_, specific, streams, control_id):
    specific += bytes(-len(specific) % 4)
    first_stream = 52 + len(specific)
    common = id_ + struct.pack('<IHBBQQH6sI4sHHBB', 0, first_stream, 14, 0, 0, 0, 0,
                               bytes(6), control_id, bytes(4), 0, 0, 2, 0)
    common += struct.pack('<H', xor16(common))
    out = common + specific + b''.join(mtf_stream(i, d) for i, d in streams)
    padding = -(len(out) + 22) % 1024
    return out + mtf_stream(b'SPAD', bytes(padding))

backup = b''.join([
    mtf_block(b'TAPE', struct.pack('<IHHH', 0x1234, 0, 1, 1024) + bytes(28), [], 0),
    mtf_block(b'SSET', bytes(40), [], 1),
    mtf_block(b'VOLB', bytes(20) + 'C:'.encode('utf-16-le'), [], 2),
    mtf_block(b'DIRB', bytes(20), [(b'NACL', bytes(24))], 3),
    mtf_block(b'FILE', bytes(28) + 'first.txt'.encode('utf-16-le'),
              [(b'STAN', first), (b'CSUM', struct.pack('<I', zlib.crc32(first)))], 4),
    mtf_block(b'ESET', bytes(32), [], 5),
])
write('backup.bkf', backup)
EOF
store archive.rar archive-rar
store r2000.dwg cad-dwg-r2000
store r2000-preview-last.dwg cad-dwg-r2000-preview-last
store r12.dwg cad-dwg-r12
store text.dxf cad-dxf-text
store binary.dxf cad-dxf-binary
store drawing.cdl cad-cadlink
store backup.bkf backup-ntbackup
