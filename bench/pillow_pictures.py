#!/usr/bin/python3
"""Pillow's side of the picture transfer figures: the same 1920 x 1080 pictures, each operation run
20 times between two clock reads, printed as NAME MILLISECONDS (for the 20)."""
import sys
import time

from PIL import Image

RUNS = 20


def pictures():
    # Two busy pictures, the same ones the engine's side draws: bytes from a fixed pattern.
    width, height = 1920, 1080
    first = bytes((x * 7 + (x >> 8)) & 0xFF for x in range(width * height * 3))
    second = bytes((x * 13 + 91) & 0xFF for x in range(width * height * 3))
    a = Image.frombytes("RGB", (width, height), first)
    b = Image.frombytes("RGB", (width, height), second)
    mask = a.getchannel("R")
    return a, b, mask


def timed(name, action):
    start = time.perf_counter()
    for _ in range(RUNS):
        action()
    print(f"{name} {(time.perf_counter() - start) * 1000:.1f}")


def main():
    a, b, mask = pictures()
    which = sys.argv[1:] or ["blend", "resize", "transpose", "composite"]
    if "blend" in which:
        timed("blend", lambda: Image.blend(a, b, 0.5))
    if "resize" in which:
        timed("resize", lambda: a.resize((3840, 2160), Image.NEAREST))
    if "transpose" in which:
        timed("transpose", lambda: a.transpose(Image.ROTATE_90))
    if "composite" in which:
        timed("composite", lambda: Image.composite(a, b, mask))


if __name__ == "__main__":
    main()
