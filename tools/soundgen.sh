#!/usr/bin/env bash
# Writes the program's base sounds as MP3 files under res/sound/ (or the folder
# given as the first argument):
#   ClickNormal.mp3   a soft, short click (every button)
#   SubjectRight.mp3  a bright rising chime (right answer)
#   SubjectWrong.mp3  a gentle falling "uh-oh" (wrong answer)
#   LoginBg.mp3       an 8 s music loop of plucked arpeggios over a soft pad
#
# Needs sox with MP3 output and bc (Debian: sox libsox-fmt-mp3 bc). The results are
# committed; run this again only to change the sounds. sox runs in repeatable
# mode without dither, so a run gives the same files every time.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../res/sound}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if ! command -v bc >/dev/null; then
  echo "soundgen: bc is missing (apt-get install bc)" >&2
  exit 1
fi
if ! command -v sox >/dev/null; then
  echo "soundgen: sox is missing (apt-get install sox libsox-fmt-mp3)" >&2
  exit 1
fi
if ! sox -h 2>&1 | grep ' mp3 ' >/dev/null; then
  echo "soundgen: sox cannot write MP3 (apt-get install libsox-fmt-mp3)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Every intermediate file: mono, 44.1 kHz, 16 bit.
SOX=(sox -R -D -V1)
FMT=(-r 44100 -c 1 -b 16)

# note FILE START LENGTH VOLUME SYNTH...: a note of the synth starting at START
# seconds (silence before it), LENGTH seconds long, faded out over its length.
note() {
  local file=$1 start=$2 length=$3 volume=$4
  shift 4
  "${SOX[@]}" -n "${FMT[@]}" "$file" synth "$length" "$@" fade l 0.005 "$length" "$length" \
    vol "$volume" pad "$start" 0
}

# mix OUT IN...: the inputs played together, without the automatic scaling.
mix() {
  local target=$1
  shift
  if [ "$#" -eq 1 ]; then
    cp "$1" "$target"
    return
  fi
  local inputs=()
  for f in "$@"; do inputs+=(-v 1 "$f"); done
  "${SOX[@]}" -m "${inputs[@]}" "${FMT[@]}" "$target"
}

# mp3 IN NAME BITRATE: encodes into the output folder.
mp3() {
  "${SOX[@]}" "$1" -C "$3" "$out/$2"
}

# ---- click: a short tuned tick with a breath of noise --------------------------------
note c1.wav 0 0.07 0.5 sine 1320
note c2.wav 0 0.035 0.25 sine 2640
"${SOX[@]}" -n "${FMT[@]}" c3.wav synth 0.012 pinknoise fade l 0 0.012 0.011 vol 0.25
mix click.wav c1.wav c2.wav c3.wav
"${SOX[@]}" click.wav "${FMT[@]}" click2.wav highpass 300 norm -4 pad 0 0.02
mp3 click2.wav ClickNormal.mp3 96

# ---- right: C6 E6 G6 then C7 rings on -------------------------------------------------
right=()
i=0
for step in "C6 0 0.45" "E6 0.09 0.45" "G6 0.18 0.45" "C7 0.27 0.7"; do
  set -- $step
  note "rp$i.wav" "$2" "$3" 0.6 pluck "$1"
  note "rs$i.wav" "$2" "$3" 0.3 sine "$1"
  right+=("rp$i.wav" "rs$i.wav")
  i=$((i + 1))
done
mix right.wav "${right[@]}"
"${SOX[@]}" right.wav "${FMT[@]}" right2.wav lowpass 7000 reverb 35 50 60 norm -3 fade t 0 1.2 0.3 trim 0 1.2
mp3 right2.wav SubjectRight.mp3 96

# ---- wrong: a soft falling pair, E4 then C4 --------------------------------------------
note w1.wav 0 0.22 0.7 triangle E4
note w2.wav 0.2 0.42 0.7 triangle C4
note w3.wav 0.2 0.42 0.25 sine C3
mix wrong.wav w1.wav w2.wav w3.wav
"${SOX[@]}" wrong.wav "${FMT[@]}" wrong2.wav lowpass 1800 reverb 20 50 40 norm -4 trim 0 0.75
mp3 wrong2.wav SubjectWrong.mp3 96

# ---- music: C - Am - F - G, one bar of 2 s each ----------------------------------------
# The loop is played twice and its second pass kept, so the reverb that rings over
# the end of a pass is already in the beginning of the kept one: it loops without
# a seam.
bar=2
eighth=0.25
chords=("C4 E4 G4 C5 A2" "A3 C4 E4 A4 A2" "F3 A3 C4 F4 F2" "G3 B3 D4 G4 G2")
# The arpeggio's order inside a bar: chord tones 1..4.
order=(1 2 3 4 3 2 3 2)
parts=()
for pass in 0 1; do
  for b in 0 1 2 3; do
    set -- ${chords[$b]}
    tones=("$1" "$2" "$3" "$4")
    bass=$5
    t0=$(echo "($pass * 4 + $b) * $bar" | bc -l)
    for k in "${!order[@]}"; do
      tone=${tones[$((order[k] - 1))]}
      start=$(echo "$t0 + $k * $eighth" | bc -l)
      f="arp_${pass}_${b}_${k}.wav"
      note "$f" "$start" 0.6 0.35 pluck "$tone"
      parts+=("$f")
    done
    # A soft pad of the chord under the bar, and the bass on beats 1 and 3.
    for p in 0 1 2; do
      f="pad_${pass}_${b}_${p}.wav"
      "${SOX[@]}" -n "${FMT[@]}" "$f" synth "$bar" sine "${tones[$p]}" fade q 0.4 "$bar" 0.6 vol 0.07 pad "$t0" 0
      parts+=("$f")
    done
    for beat in 0 2; do
      f="bass_${pass}_${b}_${beat}.wav"
      note "$f" "$(echo "$t0 + $beat * 0.5" | bc -l)" 0.9 0.3 sine "$bass"
      parts+=("$f")
    done
  done
done
# A bell melody over the second half of each pass, one note per beat.
melody=("E5 G5 C6 G5" "E5 A5 C6 E5" "F5 A5 C6 A5" "D5 G5 B5 G5")
for pass in 0 1; do
  for b in 0 1 2 3; do
    set -- ${melody[$b]}
    for beat in 0 1 2 3; do
      [ $(( (b + beat) % 2 )) -eq 0 ] || continue
      tone=$(eval echo "\${$((beat + 1))}")
      f="mel_${pass}_${b}_${beat}.wav"
      note "$f" "$(echo "($pass * 4 + $b) * $bar + $beat * 0.5 + 0.02" | bc -l)" 0.8 0.16 sine "$tone"
      parts+=("$f")
    done
  done
done
# Mixed in groups (sox opens every input at once).
groups=()
g=0
for ((s = 0; s < ${#parts[@]}; s += 16)); do
  mix "group$g.wav" "${parts[@]:s:16}"
  # Every group runs to the end of both passes.
  "${SOX[@]}" "group$g.wav" "${FMT[@]}" "groupp$g.wav" pad 0 2 trim 0 17
  groups+=("groupp$g.wav")
  g=$((g + 1))
done
mix music.wav "${groups[@]}"
"${SOX[@]}" music.wav "${FMT[@]}" music2.wav lowpass 4000 reverb 40 50 70 trim 8 8 norm -3
mp3 music2.wav LoginBg.mp3 96

# ---- game right: a quick rising run G5 B5 D6 G6 with a sparkle on top ---------------
gr=()
i=0
for step in "G5 0 0.3" "B5 0.06 0.3" "D6 0.12 0.3" "G6 0.18 0.55"; do
  set -- $step
  note "gp$i.wav" "$2" "$3" 0.55 pluck "$1"
  note "gs$i.wav" "$2" "$3" 0.25 square "$1"
  gr+=("gp$i.wav" "gs$i.wav")
  i=$((i + 1))
done
note gsp.wav 0.2 0.4 0.2 sine G7
mix gright.wav "${gr[@]}" gsp.wav
"${SOX[@]}" gright.wav "${FMT[@]}" gright2.wav lowpass 6000 reverb 25 50 50 norm -3 trim 0 0.8
mp3 gright2.wav GameRight.mp3 96

# ---- game music: a bouncy loop of 4 s, C - F - G - C, a bass and a plucked tune ------
# Like the login music the loop is made twice and its second pass kept, so it
# loops without a seam.
gparts=()
gchords=("C3 C5" "F2 A4" "G2 B4" "C3 G4")
gtune=("E5 G5 E5 C5" "F5 A5 F5 C5" "D5 G5 B5 G5" "E5 C5 G4 C5")
for pass in 0 1; do
  for b in 0 1 2 3; do
    set -- ${gchords[$b]}
    bass=$1
    t0=$(echo "($pass * 4 + $b) * 1" | bc -l)
    for beat in 0 1; do
      f="gb_${pass}_${b}_${beat}.wav"
      note "$f" "$(echo "$t0 + $beat * 0.5" | bc -l)" 0.35 0.4 triangle "$bass"
      gparts+=("$f")
    done
    set -- ${gtune[$b]}
    for k in 0 1 2 3; do
      tone=$(eval echo "\${$((k + 1))}")
      f="gt_${pass}_${b}_${k}.wav"
      note "$f" "$(echo "$t0 + $k * 0.25" | bc -l)" 0.3 0.3 pluck "$tone"
      gparts+=("$f")
    done
  done
done
ggroups=()
g=0
for ((s = 0; s < ${#gparts[@]}; s += 16)); do
  mix "ggroup$g.wav" "${gparts[@]:s:16}"
  "${SOX[@]}" "ggroup$g.wav" "${FMT[@]}" "ggroupp$g.wav" pad 0 2 trim 0 9
  ggroups+=("ggroupp$g.wav")
  g=$((g + 1))
done
mix gmusic.wav "${ggroups[@]}"
"${SOX[@]}" gmusic.wav "${FMT[@]}" gmusic2.wav lowpass 5000 reverb 30 50 50 trim 4 4 norm -4
mp3 gmusic2.wav GameBg.mp3 96

ls -l "$out"
