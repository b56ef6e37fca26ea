#!/usr/bin/env bash
# Makes the page's compressed copy of a looping sound:
#   make-web-sound.sh IN.wav OUT.mp3 LEAD_SECONDS
#
# MP3, the one compressed format that every browser's decodeAudioData takes (Safari's does not
# take Ogg). An MP3 encoder starts and ends on a frame of its own, which the browsers drop (LAME's
# header says how many samples), but the first and last frames of a cut-off sound are coded without
# what comes before and after them, and would click at the loop's joint. So the loop is coded with
# LEAD_SECONDS of its own end before it and of its own start after it: the page plays the loop from
# LEAD_SECONDS on, for the file's length less twice that, and both joints have been coded as the
# middle of the sound.
set -euo pipefail

in=$1
out=$2
lead=$3

command -v sox >/dev/null || { echo "sox is needed (scripts/install-deps.sh)" >&2; exit 1; }
command -v lame >/dev/null || { echo "lame is needed (scripts/install-deps.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sox "$in" "$tmp/end.wav" reverse trim 0 "$lead" reverse
sox "$in" "$tmp/start.wav" trim 0 "$lead"
sox "$tmp/end.wav" "$in" "$tmp/start.wav" "$tmp/rolled.wav"
# Variable bit rate, quality 2: about 47 dB above the coding's noise for this chord.
lame --quiet --noreplaygain -V 2 "$tmp/rolled.wav" "$out.part"
mv "$out.part" "$out"
