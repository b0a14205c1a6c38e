#!/usr/bin/env python3
"""A serial peer on a pseudo-terminal pair: links the terminal end to PATH, keeps it open, and either
echoes every byte (echo) or stays silent (silent) until killed."""
import os
import sys
import tty

mode, path = sys.argv[1], sys.argv[2]
controller, terminal = os.openpty()
tty.setraw(controller)
if os.path.lexists(path):
    os.unlink(path)
os.symlink(os.ttyname(terminal), path)
print("ready", flush=True)
try:
    while True:
        data = os.read(controller, 4096)
        if not data:
            break
        if mode == "echo":
            os.write(controller, data)
except OSError:
    pass
