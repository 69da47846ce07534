#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the two LHA fixtures from a YM5! file of our own (300 frames, the
# same formula as korvel_test_matrix in tests/player/ym_builders.h).
# Needs python3 and jlha (Debian jlha-utils).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/korvel-ym5.ym" <<'PY'
import struct, sys
N, R = 300, 16
m = [[0] * R for _ in range(N)]
for f in range(N):
    m[f][0] = (f * 7) & 0xFF; m[f][1] = (f // 50) & 0x0F
    m[f][2] = (f * 3) & 0xFF; m[f][3] = 1
    m[f][4] = 200; m[f][5] = 0
    m[f][6] = (f // 10) & 31
    m[f][7] = 0x38
    m[f][8] = 15 if f % 40 < 30 else 16
    m[f][9] = (f // 20) % 16
    m[f][10] = 8
    m[f][11] = (f * 5) & 0xFF; m[f][12] = 0
    m[f][13] = 255 if f % 8 else 10
data = bytes(m[f][r] for r in range(R) for f in range(N))
names = b"Korvel test tune\0Korvel\0made for the tests\0"
hdr = b"YM5!" + b"LeOnArD!" + struct.pack(">IIHIHIH", N, 1, 0, 2005311, 50, 100, 0)
open(sys.argv[1], "wb").write(hdr + names + data + b"End!")
PY
(cd "$tmp" && jlha a0o5 lh5.lzh korvel-ym5.ym && jlha a2o6 lh6.lzh korvel-ym5.ym) >/dev/null
cp "$tmp/lh5.lzh" korvel-ym5-lh5-level0.lzh
cp "$tmp/lh6.lzh" korvel-ym5-lh6-level2.lzh
