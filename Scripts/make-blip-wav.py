#!/usr/bin/env python3
"""Writes the dialogue's print blip: a short 16-bit mono tone with a quick attack and decay."""
import math
import struct
import sys
import wave

RATE = 22050
SECONDS = 0.035
FREQUENCY = 880.0

def main(path):
    frames = int(RATE * SECONDS)
    samples = []
    for n in range(frames):
        t = n / RATE
        envelope = min(1.0, n / 40.0) * (1.0 - n / frames) ** 2
        # A square-ish tone: the fundamental with a little of its third harmonic.
        value = math.sin(2 * math.pi * FREQUENCY * t) + 0.3 * math.sin(2 * math.pi * 3 * FREQUENCY * t)
        samples.append(int(max(-1.0, min(1.0, 0.45 * envelope * value)) * 32767))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Sounds/S_QuorvinBlip.wav")
