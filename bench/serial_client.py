#!/usr/bin/env python3
"""The peer's side of the comparison: COUNT one-byte round trips through the line at PATH, as a
plain python3 program does them (raw line, one write and one blocking read per byte). Prints ms."""
import os
import sys
import termios
import time
import tty

path, count = sys.argv[1], int(sys.argv[2])
fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
start = time.perf_counter()
for _ in range(count):
    os.write(fd, b"A")
    os.read(fd, 1)
print(round((time.perf_counter() - start) * 1000))
