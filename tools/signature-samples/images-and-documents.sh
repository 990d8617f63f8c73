#!/usr/bin/env bash
# Writes the samples of the raster image, PDF and text document signatures to OUTDIR as
# NAME.gz: images made by ImageMagick, a one-page PDF made by Ghostscript, and RTF, HTML, XML
# and mailbox texts written here.
# Debian packages: imagemagick, ghostscript, gzip.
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

store() {  # store FILE NAME
  gzip -9n -c "$1" > "$out/$2.gz"
}

# One 64x48 picture from a fixed seed; -strip leaves out dates and other metadata.
picture() {  # picture OUTPUT [OPTIONS...]
  local output=$1
  shift
  convert -seed 7 -size 64x48 plasma:red-blue -depth 8 -strip "$@" "$output"
}

picture baseline.jpg -quality 85
store baseline.jpg image-jpeg
picture progressive.jpg -quality 85 -interlace JPEG
store progressive.jpg image-jpeg-progressive
picture image.png -define png:exclude-chunks=date,time
store image.png image-png
picture image.bmp -type TrueColor -define bmp:format=bmp3
store image.bmp image-bmp
picture image.psd -compress None
store image.psd image-psd
picture image-rle.psd -compress RLE
store image-rle.psd image-psd-rle
convert -seed 3 -delay 10 -size 64x48 plasma:red-blue plasma:green-yellow plasma:white-black \
  -loop 0 -strip animated.gif
store animated.gif image-gif-animated

# Ghostscript derives the document id from the output's name: a fixed relative name keeps it.
cat > page.ps <<'PS'
%!PS
<< /PageSize [144 72] >> setpagedevice
/Helvetica findfont 12 scalefont setfont
10 30 moveto (Sample page) show
0 0 1 setrgbcolor 100 10 30 40 rectfill
showpage
PS
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o document.pdf page.ps
store document.pdf document-pdf

# An RTF document with a picture given as a binary run: its bytes include 0x00 and 0x01,
# which end a text scan that does not skip the run.
{
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\r\n'
  printf '{\\pard Recovered text with a picture \\par}\r\n'
  printf '{\\pict\\wmetafile8\\picw100\\pich100\\bin16 '
  printf '\x00\x01\x02\x03\xff\xfe\x00\x10\x1f\x7f\x80\x00\x00\x00\x01\x00'
  printf '}\r\n{\\pard The end.\\par}\r\n}\r\n'
} > document.rtf
store document.rtf document-rtf

cat > document.html <<'HTML'
<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Sample page</title></head>
<body>
<h1>Sample page</h1>
<p>A short page with a <a href="other.html">link</a> and a list:</p>
<ul><li>one</li><li>two</li><li>three</li></ul>
</body>
</html>
HTML
store document.html document-html

cat > document.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<catalog>
  <book id="b1"><title>First book</title><year>1999</year></book>
  <book id="b2"><title>Second book</title><year>2004</year></book>
</catalog>
XML
store document.xml document-xml

cat > mailbox.mbx <<'MBX'
From ???@??? Tue Nov 14 22:13:20 2023
From: Ann Sender <ann@example.org>
To: Bob Reader <bob@example.org>
Subject: First message
Date: Tue, 14 Nov 2023 22:13:20 +0000

Hello Bob, this is the first message.

From ???@??? Tue Nov 14 22:20:00 2023
From: Bob Reader <bob@example.org>
To: Ann Sender <ann@example.org>
Subject: Re: First message
Date: Tue, 14 Nov 2023 22:20:00 +0000

Hello Ann, this is the answer.

MBX
store mailbox.mbx document-mailbox
