#!/bin/bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds assets/background.jpg from tools/assets/make_background.c.
# Needs a C compiler and libjpeg (apt-get install -y libjpeg62-turbo-dev).
set -euo pipefail
cd "$(dirname "$0")/../.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cc -std=c99 -O2 -Wall -Wextra -o "$tmp/make_background" tools/assets/make_background.c -ljpeg
mkdir -p assets
"$tmp/make_background" assets/background.jpg
echo "wrote assets/background.jpg"
