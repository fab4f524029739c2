#!/usr/bin/env bash
# Renders the application icon from its scalable source, data/org.example.Tabletten.svg, into the
# PNGs that are committed beside it: the 48 x 48 and 128 x 128 icons for the hicolor theme and
# data/tabletten.png, the 48 x 48 icon built into the program. Desktops pick the size they need
# from the theme; the program's own copy stays a PNG so that it needs no SVG loader at run time.
# Needs rsvg-convert (Debian package librsvg2-bin); run this only after changing the SVG.
set -euo pipefail
data=${1:-"$(dirname "$0")/../data"}
svg="$data/org.example.Tabletten.svg"
for size in 48 128; do
  mkdir -p "$data/icons/${size}x${size}"
  # rsvg-convert writes 8-bit RGBA, which the hicolor theme and GdkPixbuf both expect.
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$data/icons/${size}x${size}/org.example.Tabletten.png" "$svg"
done
cp "$data/icons/48x48/org.example.Tabletten.png" "$data/tabletten.png"
