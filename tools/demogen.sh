#!/usr/bin/env bash
# Writes the sounds and movies of the shipped demo lectures and of the demo course
# server's course-only lectures (tools/courseserver/lectures):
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
#   res/Demo/movie/<id>R.mp4 ... the other shipped lectures show the showcase's movies
#                              for now, copied (with their previews) under their own
#                              names, so that each lecture's package holds its movies
#   tools/courseserver/lectures/mp3/<id>_01.mp3 ...  the same for each course-only
#                              lecture 2101, 2201, 3101, 4101 and 5101
#   tools/courseserver/lectures/movie/<id>R.mp4      its one movie (review, flash
#                              and summary): its topic's cards, 12 s
#
#   tools/demogen.sh [ARTGEN]
#
# ARTGEN is the built art generator (default: the first build/*/tools/artgen); it
# draws the movie pictures (tools/artgen/Demo.cpp, CourseLectures.cpp), 12 a
# second, and the movies' preview pictures (res/Demo/movie/1101R.png ...) are part
# of its normal run. Each movie is 1280 x 720, H.264 with the narration as an AAC
# sound track. The course-only lectures' voice-overs and movies are coded finer,
# so that each of their packages weighs about 1 MB and its download can be
# watched (a movie stays under 512 KB).
#
# Needs espeak-ng, sox with MP3 output and ffmpeg with libx264 (Debian: espeak-ng
# sox libsox-fmt-mp3 ffmpeg), only at development time: the results are committed.
# A run gives the same files every time.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
demo="$repo/res/Demo"
lectures="$repo/tools/courseserver/lectures"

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

# ---- voice-overs: every (Dubbing, Stem) pair of a lesson file -----------------------
# voiceovers FOLDER ID KBPS: the topics are flat dictionaries of FOLDER/ID.plist; a
# topic's "Stem" and "Dubbing" pair up once both have been read, in either order.
# Each is written as an MP3 of KBPS kbit/s.
voiceovers() {
  local folder=$1 id=$2 kbps=$3 pairs="$work/pairs.tsv" count=0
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
  ' "$folder/$id.plist" > "$pairs"

  while IFS=$'\t' read -r dubbing stem; do
    # Where a package of the lecture may hold a sound: mp3/ under an "Mp3Name"
    # ending, or the lecture's own folder.
    case "$dubbing" in
      mp3/"$id"_0[1-9].mp3 | mp3/"$id"_1[0-2].mp3 | "$id"/snd/*.mp3) ;;
      *) echo "demogen: Dubbing $dubbing is neither mp3/${id}_01.mp3 ... _12.mp3 nor under $id/snd/" >&2; exit 1 ;;
    esac
    mkdir -p "$(dirname "$folder/$dubbing")"
    speak "$stem" "$work/voice.wav"
    "${SOX[@]}" "$work/voice.wav" -C "$kbps" "$folder/$dubbing"
    count=$((count + 1))
  done < "$pairs"
  echo "demogen: $count voice-overs of $id under $folder"
}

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
1101/snd/Apple.mp3	An apple!
1101/snd/Star.mp3	A star!
1101/snd/Ball.mp3	A ball!
1102/snd/1102_Apples.mp3	Tap the two apples.
1102/snd/1102_Balls.mp3	Tap the three balls.
1102/snd/1102_Stars.mp3	Tap the four stars.
1101/snd/1101_Route.mp3	One step to the right, then two steps down.
1101/snd/1101_QuizRight.mp3	Which arrow points to the right?
1101/snd/1101_QuizDown.mp3	Which arrow points down?
1101/snd/1101_QuizLeft.mp3	Which arrow points to the left?
1104/snd/1104_Route.mp3	Two steps down and to the right.
CLIPS
echo "demogen: $clips questions under $demo"

# ---- movies -----------------------------------------------------------------------------
fps=12
movie() { # FOLDER NAME SECONDS CRF SOUND_KBPS NARRATION
  local folder=$1 name=$2 seconds=$3 crf=$4 sound=$5 narration=$6
  local frames=$((seconds * fps))
  mkdir -p "$work/$name"
  "$artgen" --out "$work/$name" --movie-frames "$frames" --movie "$name" >/dev/null
  speak "$narration" "$work/$name.wav"
  "${SOX[@]}" "$work/$name.wav" "$work/$name-track.wav" pad 0.5 "$seconds" trim 0 "$seconds"
  mkdir -p "$folder/movie"
  ffmpeg -v error -y \
    -framerate "$fps" -i "$work/$name/frame%03d.png" -i "$work/$name-track.wav" \
    -map 0:v -map 1:a -t "$seconds" -r 25 \
    -c:v libx264 -preset slow -crf "$crf" -pix_fmt yuv420p -profile:v main -threads 1 \
    -c:a aac -b:a "${sound}k" -ac 1 \
    -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    -movflags +faststart "$folder/movie/$name.mp4"
  echo "demogen: wrote $folder/movie/$name.mp4 ($(stat -c %s "$folder/movie/$name.mp4") bytes)"
}

# The shipped demo lectures.
for lecture in "$demo"/*.plist; do voiceovers "$demo" "$(basename "$lecture" .plist)" 64; done
movie "$demo" 1101R 8 28 48 "Let's count together. One, two, three, four, five!"
movie "$demo" 1101F 8 28 48 "Circle. Square. Triangle. Rectangle. Shapes are all around us!"
movie "$demo" 1101S 8 28 48 "Today we counted, found shapes, and compared. Well done!"

# The other shipped lectures show the showcase's movies for now, under their own names.
for lecture in "$demo"/*.plist; do
  id="$(basename "$lecture" .plist)"
  [ "$id" = 1101 ] && continue
  for ending in R F S; do
    cp "$demo/movie/1101$ending.mp4" "$demo/movie/$id$ending.mp4"
    cp "$demo/movie/1101$ending.png" "$demo/movie/$id$ending.png"
  done
  echo "demogen: $id shows the showcase's movies"
done

# The course-only lectures of the demo course server.
# Coded finer than the shipped lecture: each package then weighs about 1 MB, a few
# seconds of download at the pace of scripts/run, so its progress can be watched.
for id in 2101 2201 3101 4101 5101; do voiceovers "$lectures" "$id" 128; done
movie "$lectures" 2101R 12 14 96 "Let's count to twenty. Ten, eleven, sixteen, twenty. Tens and ones make every number!"
movie "$lectures" 2201R 12 14 96 "Let's add and take away. Five plus three. Nine take away four. Ten plus seven. Six plus four."
movie "$lectures" 3101R 12 14 96 "Times tables are equal groups. Two times four. Three times four. Five times two. Six times three."
movie "$lectures" 4101R 12 14 96 "A fraction is a part of a whole. One half. One third. One quarter. Two quarters."
movie "$lectures" 5101R 12 14 96 "Decimals count tenths. Zero point one. Zero point six. One point five. Two point four."
