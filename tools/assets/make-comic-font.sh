#!/bin/bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds assets/ComicRelief-Regular.ttf, the stand-in for "Comic Sans MS":
# Comic Relief (SIL OFL 1.1) has the same metrics, so the test's layout
# keeps its look.  The font is only published as per-script .woff subsets
# (@fontsource/comic-relief), so the Latin and Cyrillic regular subsets are
# unpacked to TrueType and merged into one file that Qt can load.
#
# Needs: npm, /usr/bin/python3 with Debian's fonttools (apt-get install -y
# fonttools), fontconfig's fc-scan for the final check.
set -euo pipefail
cd "$(dirname "$0")/../.."

PKG=@fontsource/comic-relief
VERSION=5.3.0
# Pinned so that a republished tarball can't change the font silently.
SHA256=ef5a608d9d4750a798d9785bd8e75d509420af6e02e7f87e6260cf4ca49a5b0d

out_font=assets/ComicRelief-Regular.ttf
out_license=assets/ComicRelief-OFL.txt

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && npm pack --silent "$PKG@$VERSION" >/dev/null)
tarball=$(ls "$tmp"/*.tgz)
echo "$SHA256  $tarball" | sha256sum -c --quiet -
tar -xzf "$tarball" -C "$tmp"

mkdir -p assets

/usr/bin/python3 - "$tmp/package/files" "$tmp/merged.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.merge import Merger, Options

src, dst = sys.argv[1], sys.argv[2]
subsets = ["latin", "cyrillic"]  # Latin first: its glyphs win for shared code points

ttfs = []
for name in subsets:
    font = TTFont(f"{src}/comic-relief-{name}-400-normal.woff")
    font.flavor = None  # plain TrueType, not WOFF
    font.recalcTimestamp = False  # same input, same bytes
    ttfs.append(font)

# The merger needs one em size; the subsets are cut from the same font,
# but scale to the first one should a later release differ.
upem = ttfs[0]["head"].unitsPerEm
for font in ttfs[1:]:
    if font["head"].unitsPerEm != upem:
        from fontTools.ttLib.scaleUpem import scale_upem
        scale_upem(font, upem)

# Vertical metrics are of no use for Russian/Latin text and the merger
# can't combine them; drop them rather than fail.
for font in ttfs:
    for tag in ("vhea", "vmtx", "VORG"):
        if tag in font:
            del font[tag]

paths = []
for name, font in zip(subsets, ttfs):
    path = f"{dst}.{name}.ttf"
    font.save(path)
    paths.append(path)

# Duplicate glyph names (the Cyrillic subset repeats 'A', 'space', ...)
# are renamed by the merger ("A.1"); cmap keeps pointing at the Latin ones.
merged = Merger(options=Options(drop_tables=["vhea", "vmtx"])).merge(paths)
# The merger stamps the current time; keep the source's dates so that
# the same input gives the same bytes.
merged["head"].created = ttfs[0]["head"].created
merged["head"].modified = ttfs[0]["head"].modified
merged.recalcTimestamp = False
merged.save(dst)

# Check what the test's texts need: ASCII and the Russian alphabet.
cmap = TTFont(dst).getBestCmap()
need = list(range(0x20, 0x7F)) + list(range(0x410, 0x450)) + [0x401, 0x451]
missing = [f"U+{c:04X}" for c in need if c not in cmap]
if missing:
    sys.exit("merged font lacks: " + " ".join(missing))
PY

family=$(fc-scan --format '%{family}' "$tmp/merged.ttf")
if [ "$family" != "Comic Relief" ]; then
    echo "unexpected family name from fontconfig: '$family'" >&2
    exit 1
fi

cp "$tmp/merged.ttf" "$out_font"
cp "$tmp/package/LICENSE" "$out_license"
echo "wrote $out_font (family \"$family\") and $out_license"
