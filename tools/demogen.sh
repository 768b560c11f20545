#!/usr/bin/env bash
# Writes the sounds and movies of the shipped demo lectures:
#   res/Demo/mp3/<id>_01.mp3 ... every topic's "Dubbing" of every res/Demo/<id>.plist:
#                              the topic's "Stem" read out by a friendly synthetic
#                              voice (the topic voice-overs take the "Mp3Name" endings
#                              _01 ... _12; any further sound goes under <id>/snd/)
#   res/Demo/<id>/snd/...      the questions that pages play from "ContentDubbing",
#                              whose words the lesson file does not hold: the table
#                              of clips below
#   res/Demo/movie/1101R.mp4   review: counting to five
#   res/Demo/movie/1101F.mp4   flash: the four shapes
#   res/Demo/movie/1101S.mp4   summary: what the lesson did
#   res/Demo/movie/<id>R.mp4 ... the other lectures show the showcase's movies for
#                              now, copied (with their previews) under their own
#                              names, so that each lecture's package holds its movies
#
#   tools/demogen.sh [ARTGEN]
#
# ARTGEN is the built art generator (default: the first build/*/tools/artgen); it
# draws the movie pictures (tools/artgen/Demo.cpp), 12 a second, and the movies'
# preview pictures (res/Demo/movie/1101R.png ...) are part of its normal run.
# Each movie is 8 s, 1280 x 720, H.264 with the narration as an AAC sound track.
#
# Needs espeak-ng, sox with MP3 output and ffmpeg with libx264 (Debian: espeak-ng
# sox libsox-fmt-mp3 ffmpeg), only at development time: the results are committed.
# A run gives the same files every time.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
demo="$repo/res/Demo"

source "$here/findartgen.sh"
find_artgen demogen "${1:-}"
for tool in espeak-ng sox ffmpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "demogen: $tool is missing (apt-get install espeak-ng sox libsox-fmt-mp3 ffmpeg)" >&2
    exit 1
  fi
done
if ! sox -h 2>&1 | grep ' mp3 ' >/dev/null; then
  echo "demogen: sox cannot write MP3 (apt-get install libsox-fmt-mp3)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

SOX=(sox -R -D -V1)
# A clear, warm voice at a pace for young listeners.
VOICE=(espeak-ng -v en-us+f3 -s 135 -p 55)

# speak TEXT OUT.wav: the text spoken, 44.1 kHz mono, with a short breath before
# and after.
speak() {
  "${VOICE[@]}" -w "$work/raw.wav" "$1"
  "${SOX[@]}" "$work/raw.wav" -r 44100 -c 1 -b 16 "$2" highpass 90 norm -3 pad 0.15 0.3
}

# ---- voice-overs: every (Dubbing, Stem) pair of each lesson file ----------------------
# The topics are flat dictionaries of the lesson file; a topic's "Stem" and
# "Dubbing" pair up once both have been read, in either order.
pairs="$work/pairs.tsv"
count=0
for lecture in "$demo"/*.plist; do
id="$(basename "$lecture" .plist)"
awk '
  function text(line) {
    sub(/.*<string>/, "", line); sub(/<\/string>.*/, "", line)
    gsub(/&lt;/, "<", line); gsub(/&gt;/, ">", line); gsub(/&quot;/, "\"", line)
    gsub(/&apos;/, "\047", line); gsub(/&amp;/, "\\&", line)
    return line
  }
  /<key>Stem<\/key>/ { want = "stem"; next }
  /<key>Dubbing<\/key>/ { want = "dubbing"; next }
  want != "" && /<string>/ {
    if (want == "stem") stem = text($0); else dubbing = text($0)
    want = ""
    if (stem != "" && dubbing != "") { print dubbing "\t" stem; stem = ""; dubbing = "" }
    next
  }
  { want = "" }
' "$lecture" > "$pairs"

while IFS=$'\t' read -r dubbing stem; do
  # Where a package of the lecture may hold a sound: mp3/ under an "Mp3Name"
  # ending, or the lecture's own folder.
  case "$dubbing" in
    mp3/${id}_0[1-9].mp3 | mp3/${id}_1[0-2].mp3 | ${id}/snd/*.mp3) ;;
    *) echo "demogen: Dubbing $dubbing of $id is neither mp3/${id}_01.mp3 ... _12.mp3 nor under ${id}/snd/" >&2; exit 1 ;;
  esac
  mkdir -p "$(dirname "$demo/$dubbing")"
  speak "$stem" "$work/voice.wav"
  "${SOX[@]}" "$work/voice.wav" -C 64 "$demo/$dubbing"
  count=$((count + 1))
done < "$pairs"
done
echo "demogen: $count voice-overs under $demo"

# ---- questions: the clips of "ContentDubbing" and their words ------------------------------
clips=0
while IFS=$'\t' read -r clip words; do
  [ -n "$clip" ] || continue
  mkdir -p "$(dirname "$demo/$clip")"
  speak "$words" "$work/clip.wav"
  "${SOX[@]}" "$work/clip.wav" -C 64 "$demo/$clip"
  clips=$((clips + 1))
done <<'CLIPS'
1103/snd/1103_Balloons.mp3	Box one is red. Box three is blue. Box four is red.
1104/snd/1104_Holes.mp3	Put two into the red hole, three into the yellow hole, and one into the blue hole.
CLIPS
echo "demogen: $clips questions under $demo"

# ---- movies -----------------------------------------------------------------------------
seconds=8
fps=12
frames=$((seconds * fps))
movie() { # NAME NARRATION
  local name=$1 narration=$2
  mkdir -p "$work/$name"
  "$artgen" --out "$work/$name" --movie-frames "$frames" --movie "$name" >/dev/null
  speak "$narration" "$work/$name.wav"
  "${SOX[@]}" "$work/$name.wav" "$work/$name-track.wav" pad 0.5 "$seconds" trim 0 "$seconds"
  mkdir -p "$demo/movie"
  ffmpeg -v error -y \
    -framerate "$fps" -i "$work/$name/frame%03d.png" -i "$work/$name-track.wav" \
    -map 0:v -map 1:a -t "$seconds" -r 25 \
    -c:v libx264 -preset slow -crf 28 -pix_fmt yuv420p -profile:v main -threads 1 \
    -c:a aac -b:a 48k -ac 1 \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    -movflags +faststart "$demo/movie/$name.mp4"
  echo "demogen: wrote $demo/movie/$name.mp4 ($(stat -c %s "$demo/movie/$name.mp4") bytes)"
}
movie 1101R "Let's count together. One, two, three, four, five!"
movie 1101F "Circle. Square. Triangle. Rectangle. Shapes are all around us!"
movie 1101S "Today we counted, found shapes, and compared. Well done!"

# The other lectures show the showcase's movies for now, under their own names.
for lecture in "$demo"/*.plist; do
  id="$(basename "$lecture" .plist)"
  [ "$id" = 1101 ] && continue
  for ending in R F S; do
    cp "$demo/movie/1101$ending.mp4" "$demo/movie/$id$ending.mp4"
    cp "$demo/movie/1101$ending.png" "$demo/movie/$id$ending.png"
  done
  echo "demogen: $id shows the showcase's movies"
done
