#!/usr/bin/env python3
"""Writes the UI kit art (content/Sprites/UI, content/UI/Atlas) as SVG. Not run at build time."""
import os, sys
if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
    print(__doc__.strip()); print("usage: tools/make-ui-art/gen.py   (run from the repository root)"); sys.exit(0)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui, logo
ui.run(); logo.run()
import icons; icons.run()
