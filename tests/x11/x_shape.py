#!/usr/bin/env python3
"""Reads what the X server holds for a window: its shape rectangles (bounding or input) and its
cardinal properties. Usage: x_shape.py bounding|input WINDOW  or  x_shape.py property WINDOW NAME.
Prints one line: rectangles as x,y,w,h separated by blanks ("none" when the window is not shaped,
"empty" for an empty shape), or the property's values separated by blanks ("missing")."""
import sys

from Xlib import X, display
from Xlib.ext import shape


def main():
    kind, window_id = sys.argv[1], int(sys.argv[2], 0)
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    if kind == "property":
        prop = window.get_full_property(d.intern_atom(sys.argv[3]), X.AnyPropertyType)
        print("missing" if prop is None else " ".join(str(v) for v in prop.value))
        return
    which = shape.SK.Bounding if kind == "bounding" else shape.SK.Input
    extents = window.shape_query_extents()
    shaped = extents.bounding_shaped if kind == "bounding" else True
    if not shaped:
        print("none")
        return
    rects = window.shape_get_rectangles(which).rectangles
    print(" ".join(f"{r.x},{r.y},{r.width},{r.height}" for r in rects) or "empty")


if __name__ == "__main__":
    main()
