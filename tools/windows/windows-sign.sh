#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Signs Windows programs and installer packages in place with Debian's osslsigncode (SHA-256
# Authenticode), with the school's or the publisher's code-signing certificate:
#   KURSTEST_SIGN_PFX       the certificate and its key, a PKCS#12 (.pfx) file
#   KURSTEST_SIGN_PASSWORD  its password, if any; read from the environment, never put on a
#                           command line where other users could see it
#   KURSTEST_SIGN_TIMESTAMP a time-stamping server's address (optional): the signature then
#                           stays valid after the certificate expires
# Usage: tools/windows/windows-sign.sh FILE...
#        (tools/windows-package calls it when KURSTEST_SIGN_PFX is set)
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
[ -n "${KURSTEST_SIGN_PFX:-}" ] || { echo "windows-sign: KURSTEST_SIGN_PFX is not set" >&2; exit 2; }
[ -r "$KURSTEST_SIGN_PFX" ] || { echo "windows-sign: cannot read $KURSTEST_SIGN_PFX" >&2; exit 2; }
command -v osslsigncode >/dev/null || "$top/tools/deps" osslsigncode

work=$(mktemp -d "${TMPDIR:-/tmp}/kurstest-sign.XXXXXX")
signing=
trap 'rm -rf "$work" ${signing:+"$signing"}' EXIT
# The password goes through a file only the current user can read.
(umask 077 && printf '%s' "${KURSTEST_SIGN_PASSWORD:-}" >"$work/password")
timestamp=()
[ -z "${KURSTEST_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$KURSTEST_SIGN_TIMESTAMP")
for file in "$@"; do
    # Signed beside the file and renamed over it: a failed or interrupted signing leaves the
    # file as it was.
    signing=$(dirname "$file")/.$(basename "$file").signing
    osslsigncode sign -pkcs12 "$KURSTEST_SIGN_PFX" -readpass "$work/password" -h sha256 \
        -n kurstest "${timestamp[@]}" -in "$file" -out "$signing" >"$work/log" 2>&1 ||
        { cat "$work/log" >&2; fail "$file was not signed"; }
    mv "$signing" "$file"
    signing=
    echo "signed: $file"
done
