#!/bin/bash
# Sample files of the ASF family and of MPEG program and video streams, for the signature
# library's tests: tools/signature-samples/video-streams.sh OUTDIR writes OUTDIR/<name>.gz.
# Debian packages: ffmpeg, python3, gzip.
#
# Every sample is a tiny ffmpeg test picture (32x32) and/or sine tone of one second, written
# bit-exact. ffmpeg names its WMV video codecs "wmv1"/"wmv2" in the Codec List Object, where
# Windows writers put "Windows Media Video 8"; the WMV sample gets that name written in (the
# header grows, so the header size, the object's size and the File Properties file size are
# raised by the same amount).
set -euo pipefail

out=${1:?usage: video-streams.sh OUTDIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC SOURCE_DATE_EPOCH=0

exact=(-fflags +bitexact -flags +bitexact -map_metadata -1)
video() { echo -f lavfi -i "testsrc=size=32x32:rate=$1" -t 1; }
audio() { echo -f lavfi -i "sine=frequency=440:sample_rate=$1" -t 1; }
run() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# ASF family: WMV video with WMA audio, audio alone, and codecs that are neither.
run $(video 5) $(audio 22050) "${exact[@]}" -c:v wmv2 -b:v 20k -c:a wmav2 -b:a 24k \
  -f asf "$work/asf-wmv2-wmav2.asf"
run $(audio 22050) "${exact[@]}" -c:a wmav2 -b:a 24k -f asf "$work/wma-wmav2.wma"
run $(video 5) $(audio 22050) "${exact[@]}" -c:v mpeg4 -b:v 20k -c:a libmp3lame -b:a 32k \
  -f asf "$work/asf-mpeg4-mp3.asf"
cp "$work/asf-wmv2-wmav2.asf" "$work/wmv-wmv2-wmav2.wmv"

python3 - "$work/wmv-wmv2-wmav2.wmv" <<'EOF'
import struct, sys, uuid
FILE_PROPERTIES = uuid.UUID('8CABDCA1-A947-11CF-8EE4-00C00C205365').bytes_le
CODEC_LIST = uuid.UUID('86D15240-311D-11D0-A3A4-00A0C90348F6').bytes_le
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
header_size, count = struct.unpack_from('<QI', data, 16)
at, codec_list, file_properties = 30, None, None
for _ in range(count):
    size = struct.unpack_from('<Q', data, at + 16)[0]
    if data[at:at + 16] == CODEC_LIST: codec_list = (at, size)
    if data[at:at + 16] == FILE_PROPERTIES: file_properties = at
    at += size
start, size = codec_list
entries, p = [], start + 44
for _ in range(struct.unpack_from('<I', data, start + 40)[0]):
    kind, name_length = struct.unpack_from('<HH', data, p)
    name = data[p + 4:p + 4 + 2 * name_length]
    p += 4 + 2 * name_length
    description_length = struct.unpack_from('<H', data, p)[0]
    rest_start = p
    p += 2 + 2 * description_length
    p += 2 + struct.unpack_from('<H', data, p)[0]
    if kind == 1:
        name = 'Windows Media Video 8\0'.encode('utf-16le')
    entries.append(struct.pack('<HH', kind, len(name) // 2) + name + data[rest_start:p])
body = data[start + 24:start + 44] + b''.join(entries)
grown = 24 + len(body) - size
new_object = data[start:start + 16] + struct.pack('<Q', 24 + len(body)) + body
data[start:start + size] = new_object
struct.pack_into('<Q', data, 16, header_size + grown)
file_size_at = file_properties + 40
struct.pack_into('<Q', data, file_size_at, struct.unpack_from('<Q', data, file_size_at)[0] + grown)
open(path, 'wb').write(data)
EOF

# MPEG: a system stream (MPEG-1 packs), a program stream (MPEG-2 packs) and elementary video
# streams; MPEG-1 knows no 5 fps, so these run at 25. The MPEG-2 video stream carries both
# quantiser matrices and a sequence display extension.
matrix=$(seq -s, 16 79)
run $(video 25) $(audio 44100) "${exact[@]}" -c:v mpeg1video -b:v 50k -c:a mp2 -b:a 32k \
  -f mpeg "$work/mpeg1-system.mpg"
run $(video 25) $(audio 48000) "${exact[@]}" -c:v mpeg2video -b:v 50k -c:a mp2 -b:a 64k \
  -f vob "$work/mpeg2-program.vob"
run $(video 25) "${exact[@]}" -c:v mpeg1video -b:v 50k -f mpeg1video "$work/mpeg1-video.m1v"
run $(video 25) "${exact[@]}" -c:v mpeg2video -b:v 50k -intra_matrix "$matrix" \
  -inter_matrix "$matrix" -seq_disp_ext always -color_primaries bt709 -color_trc bt709 \
  -colorspace bt709 -f mpeg2video "$work/mpeg2-video.m2v"

for f in "$work"/*; do
  gzip -9n -c "$f" > "$out/$(basename "$f").gz"
done
