#!/bin/sh
# Makes the small audio files the audio tests read. Needs ffmpeg, sox and
# python3 (not build dependencies); the files are committed.
set -eu
cd "$(dirname "$0")"
ff="ffmpeg -hide_banner -loglevel error -y -bitexact"

# One second of a 440 Hz tone in each format the import offers.
sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440 vol 0.5
$ff -i tone.wav -c:a aac -b:a 32k -f adts tone.aac
$ff -i tone.wav -c:a aac -b:a 32k -f ipod tone.m4a
$ff -i tone.wav -c:a libmp3lame -b:a 32k tone.mp3
$ff -i tone.wav -c:a wmav2 -b:a 32k tone.wma

# 31 seconds: over the length that asks before importing.
sox -n -r 8000 -c 1 -b 16 -t wav - synth 31 sine 300 vol 0.3 | $ff -i - -c:a libmp3lame -b:a 8k long.mp3

# A panel-format recording (half a second) with a LIST chunk of odd size
# before its samples, so a reader must skip the chunk's pad byte.
sox -n -r 16000 -c 1 -b 16 -e signed-integer panel.raw synth 0.5 sine 1000 vol 0.5
python3 - <<'PY'
import struct
pcm = open("panel.raw", "rb").read()
fmt = struct.pack("<HHIIHHH", 1, 1, 16000, 32000, 2, 16, 0)
info = b"INFOISFT" + struct.pack("<I", 5) + b"sox\x00\x00"  # 17 bytes: odd
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
body += b"LIST" + struct.pack("<I", len(info)) + info + b"\x00"
body += b"data" + struct.pack("<I", len(pcm)) + pcm
open("odd_list.wav", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
rm panel.raw

# Damaged inputs: an MP3 cut in the middle of a frame, text named .mp3.
head -c 2000 tone.mp3 > truncated.mp3
printf 'This is not audio at all.\n' > text.mp3
