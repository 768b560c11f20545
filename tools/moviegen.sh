#!/usr/bin/env bash
# Writes the login movie res/movie/Login.mp4 (or the file given as the second
# argument): 4 s, 1280 x 720, 25 frames per second, H.264 with an AAC sound track.
#
#   tools/moviegen.sh [ARTGEN] [OUT.mp4]
#
# ARTGEN is the built art generator (default: the first build/*/tools/artgen). It
# draws 48 pictures of a sunrise over the school hill with the greeting
# "Welcome to class!" (tools/artgen/Login.cpp, movieFrame); ffmpeg shows them at
# 12 per second and adds a three-note chime it synthesises itself. Needs ffmpeg
# with libx264 (Debian: ffmpeg), only at development time: the movie is committed.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
out="${2:-$repo/res/movie/Login.mp4}"

source "$here/findartgen.sh"
find_artgen moviegen "${1:-}"
if ! command -v ffmpeg >/dev/null; then
  echo "moviegen: ffmpeg is missing (apt-get install ffmpeg)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$artgen" --out "$work" --movie-frames 48 >/dev/null

# (The comma inside gte is escaped for the filter graph.)
# C5, E5, G5 and a high C, each a soft sine bell starting a second after the last.
bell() { # start frequency
  echo "0.22*sin(2*PI*$2*t)*exp(-2.2*(t-$1))*gte(t\\,$1)"
}
chime="$(bell 0 523.25)+$(bell 1 659.25)+$(bell 2 783.99)+$(bell 3 1046.5)"

mkdir -p "$(dirname "$out")"
ffmpeg -v error -y \
  -framerate 12 -i "$work/frame%03d.png" \
  -f lavfi -i "aevalsrc=${chime}:s=44100:c=mono:d=4" \
  -map 0:v -map 1:a -t 4 -r 25 \
  -c:v libx264 -preset slow -crf 26 -pix_fmt yuv420p -profile:v main -threads 1 \
  -c:a aac -b:a 64k -ac 1 \
  -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
  -movflags +faststart "$out"
echo "moviegen: wrote $out ($(stat -c %s "$out") bytes)"
