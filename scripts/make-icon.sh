#!/usr/bin/env bash
# Draws the application icon, a two-coloured capsule, as a 48 x 48 RGBA PNG (ImageMagick).
# The result is committed as data/tabletten.png; run this only to change the icon.
set -euo pipefail
out=${1:-"$(dirname "$0")/../data/tabletten.png"}
convert -size 48x48 xc:none \
  -fill '#2e7d32' -stroke '#1b3d1d' -strokewidth 1.5 -draw "roundrectangle 4,17 43,31 7,7" \
  -fill '#f5f5f5' -stroke none -draw "rectangle 24,18 42,30" \
  -fill '#f5f5f5' -draw "roundrectangle 20,18 42.5,30 6,6" \
  -fill none -stroke '#1b3d1d' -strokewidth 1.5 -draw "roundrectangle 4,17 43,31 7,7" \
  -stroke '#1b3d1d' -strokewidth 1 -draw "line 24,17.5 24,30.5" \
  -fill '#ffffff80' -stroke none -draw "roundrectangle 8,19 20,21 1,1" \
  -distort SRT -35 \
  -define png:color-type=6 PNG32:"$out"
