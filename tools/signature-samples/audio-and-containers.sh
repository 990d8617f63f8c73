#!/usr/bin/env bash
# Writes the audio, video and container samples of the signature tests, each gzipped:
#
#   tools/signature-samples/audio-and-containers.sh OUTDIR
#
# Real files where a free writer exists: WAV and AIFF (sox), MP3 with no tag, an ID3v2 tag or an
# ID3v1 tag (lame), AVI, MP4, MOV and M4A (ffmpeg). The rest are built byte by byte: standard
# and RIFF MIDI, a CorelDraw RIFF, Macromedia RIFX/XFIR files of each form type, an After
# Effects RIFX, and Flash movies plain and compressed. Every sample is a fraction of a second at a
# low rate, and every run writes the same bytes.
#
# Needs: sox, lame, ffmpeg, python3, gzip.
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
export TZ=UTC SOURCE_DATE_EPOCH=1704067200

# sox: -R fixes the dither's seed; an empty comment keeps the dated AIFF comment chunk out.
sine() { sox -R -n --comment '' "$@" synth "$duration" sine 440; }
duration=0.1
sine -r 8000 -c 1 -b 8 sine.wav
sine -r 8000 -c 1 -b 8 sine.aiff

# MPEG-1 Layer III at 32 kbit/s and 32 kHz: thirteen frames of 144 bytes.
duration=0.4
sine -r 32000 -c 1 -b 16 lame-input.wav
lame_mp3() { lame --quiet -b 32 -m m --resample 32 --noreplaygain "$@"; }
lame_mp3 lame-input.wav sine.mp3
lame_mp3 --id3v2-only --tt Sine --ta Bravik lame-input.wav sine-id3v2.mp3
lame_mp3 --id3v1-only --tt Sine --ta Bravik lame-input.wav sine-id3v1.mp3

# ffmpeg: bit-exact output with no metadata, one thread; five 32x32 frames of MPEG-4 video.
bitexact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 -threads 1)
video=(-f lavfi -i testsrc=size=32x32:rate=5 -t 1)
ff() { ffmpeg -v error -y "$@"; }
ff "${video[@]}" "${bitexact[@]}" -c:v mpeg4 -q:v 10 testsrc.avi
ff "${video[@]}" "${bitexact[@]}" -c:v mpeg4 -q:v 10 -brand mp42 testsrc.mp4
ff "${video[@]}" "${bitexact[@]}" -c:v mpeg4 -q:v 10 -f mov testsrc.mov
ff -f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.5 "${bitexact[@]}" \
  -c:a aac -b:a 16k -ac 1 sine.m4a

python3 - <<'EOF'
import struct, zlib

def write(name, data):
    with open(name, "wb") as f:
        f.write(data)

def chunk(fourcc, body, big_endian=False, even=True):
    """A RIFF-style chunk, padded to an even length unless `even` is false (MIDI's are not)."""
    pad = b"\0" if even and len(body) % 2 else b""
    return fourcc + struct.pack(">I" if big_endian else "<I", len(body)) + body + pad

# Standard MIDI file, format 1: a tempo track and a track of two notes.
header = struct.pack(">HHH", 1, 2, 96)
tempo = b"\x00\xff\x51\x03\x07\xa1\x20" + b"\x00\xff\x2f\x00"
notes = (b"\x00\x90\x3c\x40" + b"\x60\x80\x3c\x40" + b"\x00\x90\x40\x40" + b"\x60\x80\x40\x40"
         + b"\x00\xff\x2f\x00")
smf = b"".join(chunk(fourcc, body, True, False)
              for fourcc, body in [(b"MThd", header), (b"MTrk", tempo), (b"MTrk", notes)])
write("two-tracks.mid", smf)
# The same song in a RIFF "RMID" form.
write("two-tracks.rmi", chunk(b"RIFF", b"RMID" + chunk(b"data", smf)))

# CorelDraw: a RIFF "CDR9" form with its version chunk and an empty page list.
write("drawing.cdr",
      chunk(b"RIFF", b"CDR9" + chunk(b"vrsn", struct.pack("<H", 900))
            + chunk(b"LIST", b"page")))

# Macromedia RIFX files: big-endian "RIFX", or "XFIR" with little-endian fields whose
# four-character codes read backwards. Each holds a memory-map chunk.
def rifx(form, big_endian):
    def code(fourcc):
        return fourcc if big_endian else fourcc[::-1]
    fmt = ">" if big_endian else "<"
    imap = struct.pack(fmt + "IIII", 1, 0x2C, 0x4C0, 0) + bytes(8)
    body = code(form) + code(b"imap") + struct.pack(fmt + "I", len(imap)) + imap
    return code(b"RIFX") + struct.pack(fmt + "I", len(body)) + body

write("movie-rifx.dir", rifx(b"MV93", True))
write("movie-xfir.dir", rifx(b"MV93", False))
write("movie.dcr", rifx(b"FGDM", False))
write("cast.cst", rifx(b"MC95", True))
write("cast.cct", rifx(b"FGDC", False))

# After Effects project: a big-endian RIFX "Egg!" form with a head chunk.
write("project.aep",
      chunk(b"RIFX", b"Egg!" + chunk(b"head", bytes(20), True)
            + chunk(b"LIST", b"Fold", True), True))

# Flash: a 32x32-pixel stage (640 twips, 11-bit fields), 5 frames a second, a white background
# and ten empty frames (enough for the compressed movie to be shorter than the plain one).
def bits(values, width):
    text = format(width, "05b") + "".join(format(v, "0%db" % width) for v in values)
    text += "0" * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))

def tag(code, body):
    return struct.pack("<H", (code << 6) | len(body)) + body

body = (bits([0, 640, 0, 640], 11) + struct.pack("<HH", 5 << 8, 10)
        + tag(9, b"\xff\xff\xff") + tag(1, b"") * 10 + tag(0, b""))
length = 8 + len(body)
write("movie.swf", b"FWS\x0a" + struct.pack("<I", length) + body)
# The compressed movie states its length uncompressed.
write("movie-compressed.swf", b"CWS\x0a" + struct.pack("<I", length) + zlib.compress(body, 9))
EOF

for f in sine.wav sine.aiff sine.mp3 sine-id3v2.mp3 sine-id3v1.mp3 testsrc.avi testsrc.mp4 \
    testsrc.mov sine.m4a two-tracks.mid two-tracks.rmi drawing.cdr movie-rifx.dir \
    movie-xfir.dir movie.dcr cast.cst cast.cct project.aep movie.swf movie-compressed.swf; do
  gzip -9n <"$f" >"$out/$f.gz"
done
