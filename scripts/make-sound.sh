#!/usr/bin/env bash
# Makes resources/Merge2.wav, the soft chord that loops while a sweep runs.
#
# An A major chord in just intonation (220, 275, 330, 440, 550 and 660 Hz: all multiples of 55 Hz)
# that swells and fades once per loop. The loop lasts 1.6 s, which is 88 periods of 55 Hz and exactly
# 70560 samples at 44100 Hz, so every partial and every swell completes whole cycles: the sound
# starts at zero and the end joins the start with no click when it repeats.
# 16-bit stereo, peak at -6 dBFS, no dither (dither noise would break the exact loop).
set -euo pipefail

cd "$(dirname "$0")/.."
out=resources/Merge2.wav
rate=44100
seconds=1.6
swell=0.625 # Hz: one swell per loop (1 / 1.6 s)

command -v sox >/dev/null || { echo "sox is needed (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p resources
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One partial per channel.
sox -D -r "$rate" -c 6 -n -b 32 -e floating-point "$tmp/partials.wav" \
  synth "$seconds" sine 220 sine 275 sine 330 sine 440 sine 550 sine 660

# Each partial swells on its own: amod OFFSET% is the level at the quietest point, the phase puts
# that point at the loop joint (75%) or a little before it, so the upper notes bloom after the root.
sox -D "$tmp/partials.wav" "$tmp/swelled.wav" \
  synth sine amod "$swell" 35 75 \
        sine amod "$swell" 15 72 \
        sine amod "$swell" 15 70 \
        sine amod "$swell" 5 68 \
        sine amod "$swell" 0 66 \
        sine amod "$swell" 0 64

# Mix to stereo with the upper notes spread a little apart, then bring the peak to -6 dBFS.
sox -D "$tmp/swelled.wav" -b 16 -e signed-integer "$out" \
  remix 1v0.20,2v0.15,3v0.11,4v0.07,5v0.035,6v0.02 \
        1v0.20,2v0.11,3v0.15,4v0.05,5v0.05,6v0.015 \
  norm -6

# Check the result: its format, its peak, and that it loops without a click.
/usr/bin/python3 - "$out" "$rate" "$seconds" <<'EOF'
import array, sys, wave

path, rate, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
with wave.open(path) as w:
    assert w.getframerate() == rate, w.getframerate()
    assert w.getsampwidth() == 2, w.getsampwidth()
    channels = w.getnchannels()
    frames = w.getnframes()
    data = array.array("h", w.readframes(frames))
if sys.byteorder != "little":
    data.byteswap()
assert frames == round(rate * seconds), f"{frames} frames, expected {round(rate * seconds)}"

peak = max(abs(s) for s in data) / 32768
assert 0.45 <= peak <= 0.52, f"peak {peak:.3f}, expected about 0.5"

for c in range(channels):
    x = data[c::channels]
    assert abs(x[0]) <= 1, f"channel {c}: first sample {x[0]} is not a zero crossing"
    # Seen as a loop, the step from the last sample to the first and the bend around the joint must
    # look like any other place in the sound.
    loop = list(x[-3:]) + list(x[:3])
    steps = [abs(x[i + 1] - x[i]) for i in range(len(x) - 1)]
    bends = [abs(x[i + 1] - 2 * x[i] + x[i - 1]) for i in range(1, len(x) - 1)]
    joint_step = abs(x[0] - x[-1])
    joint_bend = max(abs(loop[i + 1] - 2 * loop[i] + loop[i - 1]) for i in range(1, len(loop) - 1))
    assert joint_step <= max(steps), f"channel {c}: jump of {joint_step} at the loop joint"
    assert joint_bend <= max(bends) + 2, f"channel {c}: bend of {joint_bend} at the loop joint"
    print(f"channel {c}: first {x[0]}, last {x[-1]}, joint step {joint_step} "
          f"(largest {max(steps)}), joint bend {joint_bend} (largest {max(bends)})")
print(f"{path}: {frames / rate:.3f} s, {channels} channels, peak {peak:.3f}")
EOF
