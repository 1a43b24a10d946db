#!/usr/bin/env bash
# Draws the "{v}" application icons into ui/assets/icons/ and packaging/icons/ with ImageMagick.
# The glyph is drawn as strokes, not text, so the result does not depend on installed fonts.
# The outputs are committed: building the interface never needs ImageMagick.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/ui/assets/icons"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

brand='#e94560'
tile='#1a1a24'

# Glyph on a 512 canvas: left brace, a "v", right brace (the left brace mirrored at x = 256).
left_brace="M 178,136 C 136,136 132,156 132,196 L 132,224 C 132,248 122,256 96,256 C 122,256 132,264 132,288 L 132,316 C 132,356 136,376 178,376"
right_brace="M 334,136 C 376,136 380,156 380,196 L 380,224 C 380,248 390,256 416,256 C 390,256 380,264 380,288 L 380,316 C 380,356 376,376 334,376"
vee="M 206,206 L 256,318 L 306,206"

# Usage: glyph STROKE_WIDTH — the ImageMagick options that draw the glyph.
glyph() {
  local path
  printf '%s\n' -fill none -stroke "$brand" -strokewidth "$1"
  for path in "$left_brace" "$right_brace" "$vee"; do
    printf '%s\n' -draw "stroke-linecap round stroke-linejoin round path '$path'"
  done
}

# Reproducible PNGs: no timestamps or other metadata chunks.
png_opts=(-strip -define png:exclude-chunks=date,time -define png:color-type=6)

# Rounded tile with transparent corners: the window icon, favicons and the 512 icon.
# Usage: rounded STROKE_WIDTH OUTPUT
rounded() {
  local -a draw
  mapfile -t draw < <(glyph "$1")
  convert -size 512x512 xc:none -fill "$tile" -draw "roundrectangle 0,0 511,511 104,104" \
    "${draw[@]}" "${png_opts[@]}" "PNG32:$2"
}
rounded 34 "$work/rounded-512.png"
# Heavier strokes for the tiny sizes, which would otherwise blur into the tile.
rounded 56 "$work/bold-512.png"

# Full-bleed square for the touch icon: the home screen rounds it itself.
mapfile -t draw < <(glyph 34)
convert -size 512x512 "xc:$tile" "${draw[@]}" "${png_opts[@]}" "PNG32:$out/apple-touch-icon.png"

cp "$work/rounded-512.png" "$out/icon-512.png"
for size in 16 32; do
  convert "$work/bold-512.png" -filter Lanczos -resize "${size}x${size}" "${png_opts[@]}" "PNG32:$work/rounded-$size.png"
done
for size in 48 64 256; do
  convert "$work/rounded-512.png" -filter Lanczos -resize "${size}x${size}" "${png_opts[@]}" "PNG32:$work/rounded-$size.png"
done
# The hicolor theme sizes the Debian package installs; kept out of the interface's assets.
hicolor="$root/packaging/icons"
mkdir -p "$hicolor"
for size in 16 32 48 128 256 512; do
  [ -f "$work/rounded-$size.png" ] ||
    convert "$work/rounded-512.png" -filter Lanczos -resize "${size}x${size}" "${png_opts[@]}" "PNG32:$work/rounded-$size.png"
  cp "$work/rounded-$size.png" "$hicolor/icon-$size.png"
done
cp "$work/rounded-16.png" "$out/favicon-16x16.png"
cp "$work/rounded-32.png" "$out/favicon-32x32.png"

convert "$work/rounded-16.png" "$work/rounded-32.png" "$work/rounded-48.png" \
  "$work/rounded-64.png" "$work/rounded-256.png" "$out/favicon.ico"
