#!/usr/bin/env bash
# Installs the build into a temporary folder as `cmake --install` does for a user and checks
# what a desktop needs: the programs linked from bin/ and finding the libraries they load by
# name beside themselves, run paths relative to the program ($ORIGIN, never the build folder),
# the desktop entry and the AppStream metainfo valid, the icon in every hicolor size.
# Usage: check-install.sh BUILD SOURCE
set -euo pipefail
build=$1
source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$root/usr" > "$root/install.log"
private="$root/usr/lib/bravik"
for program in bravik bravik-cli; do
  [ -L "$root/usr/bin/$program" ] || fail "bin/$program is not a link"
  [ "$(readlink -f "$root/usr/bin/$program")" = "$(readlink -f "$private/$program")" ] ||
    fail "bin/$program does not lead to lib/bravik/$program"
done
for library in liblangpack.so libsigprobe.so; do
  [ -f "$private/$library" ] || fail "$library is not beside the programs"
done
[ -f "$private/tips.txt" ] || fail "tips.txt is not beside the program"

for file in "$private"/*; do
  [ -x "$file" ] && [ ! -d "$file" ] || continue
  runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ -z "$runpath" ] || [ "$runpath" = '$ORIGIN' ] || fail "$file has the run path $runpath"
done

# The command line run through its link, away from the build folder, loads the resource
# library and the signature library from lib/bravik.
image="$root/fat.img"
gzip -dc "$source/tests/data/fat12-files.gz" > "$image"
(cd / && "$root/usr/bin/bravik-cli" analyse "$image" --deep > "$root/analyse.out" 2> "$root/analyse.err") ||
  fail "the installed bravik-cli failed: $(cat "$root/analyse.err")"
grep -q 'libsigprobe.so' "$root/analyse.err" && fail "the installed bravik-cli did not find libsigprobe.so"

desktop="$root/usr/share/applications/com.ternwick.Bravik.desktop"
metainfo="$root/usr/share/metainfo/com.ternwick.Bravik.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no metainfo"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
fi
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/com.ternwick.Bravik.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}px icon is ${width}x${height}"
done
echo "installed and checked in $root"
