# Writes the wave files the sound tests play: good ones of a given length, and damaged ones.
import math
import struct
import sys
import wave


def tone(path, milliseconds, rate=8000, channels=1):
    frames = rate * milliseconds // 1000
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        sample = lambda i: struct.pack("<h", int(3000 * math.sin(i / 10)))
        out.writeframes(b"".join(sample(i) * channels for i in range(frames)))


folder = sys.argv[1]
tone(f"{folder}/short.wav", 300)
tone(f"{folder}/ten-seconds.wav", 10000, rate=44100, channels=2)
good = open(f"{folder}/short.wav", "rb").read()
# Half of the data is missing.
open(f"{folder}/truncated.wav", "wb").write(good[: len(good) // 2])
# The format chunk is all zeros.
open(f"{folder}/broken-header.wav", "wb").write(good[:20] + bytes(16) + good[36:])
open(f"{folder}/not-sound.wav", "wb").write(b"these are words, not sound\n" * 20)
