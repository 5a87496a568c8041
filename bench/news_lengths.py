#!/usr/bin/env python3
"""How long the pit's news last when Orca's default German voice speaks them: espeak-ng, voice
"de", 175 words a minute (the rate Orca's default maps to), from the first sound to the last
(the silence espeak-ng writes after the last word is no speech: the next news cuts it).

Prints a table of the old and the new forms for pieces of one to four cubes (Level 2 makes
no more) on the 5 x 5 board with 11 layers, and how often each size comes at Level 2.
   news_lengths.py [RATE]
"""
import struct
import subprocess
import sys
import tempfile
import wave

RATE = int(sys.argv[1]) if len(sys.argv) > 1 else 175
# Staircases from the centre, as the pieces grow; a move shifts one column.
PIECES = {1: ["C3"], 2: ["C3", "D3"], 3: ["C3", "D3", "D4"], 4: ["C3", "D3", "D4", "E4"]}
# At Level 2 three trials each add a cube with a chance of 1 in 3 (a third step the same way
# adds nothing, which only 4 cubes can meet).
SHARE = {1: 8 / 27, 2: 12 / 27, 3: 6 / 27, 4: 1 / 27}


def seconds(text):
    with tempfile.NamedTemporaryFile(suffix=".wav") as out:
        subprocess.run(["espeak-ng", "-v", "de", "-s", str(RATE), "-w", out.name, text], check=True)
        with wave.open(out.name) as w:
            frames = w.getnframes()
            samples = struct.unpack("<%dh" % frames, w.readframes(frames))
            rate = w.getframerate()
    last = next((i for i in range(frames - 1, -1, -1) if abs(samples[i]) > 300), frames - 1)
    return (last + 1) / rate


def forms(cells):
    moved = [chr(ord(c[0]) - 1) + c[1:] for c in cells]
    old_piece = lambda cs, layer, fall: "Klotz %s, Schicht %d von 11, fällt noch %d" % (" ".join(cs), layer, fall)
    return [
        ("move", old_piece(moved, 4, 7), "%s noch 7." % moved[0]),
        ("turn", old_piece(cells, 4, 7), "%s noch 7." % " ".join(cells)),
        ("landing", "Gelandet in Schicht 11. " + old_piece(cells, 1, 10), "Neu %s noch 10." % " ".join(cells)),
        ("landing, full layer",
         "Gelandet in Schicht 11. Schicht 11 voll, 25 Punkte. " + old_piece(cells, 1, 10),
         "Neu %s noch 10. Voll." % " ".join(cells)),
        ("landing, full layer, level",
         "Gelandet in Schicht 11. Schicht 11 voll, 25 Punkte. Level 3. " + old_piece(cells, 1, 10),
         "Neu %s noch 10. Voll. Level 3." % " ".join(cells)),
    ]


print("espeak-ng de, %d words a minute, seconds from the start to the last sound" % RATE)
print("| news | cubes (share at Level 2) | before | after | after, example |")
print("|---|---|---|---|---|")
for name in ["move", "turn", "landing", "landing, full layer", "landing, full layer, level"]:
    for size, cells in PIECES.items():
        for form, old, new in forms(cells):
            if form == name:
                print("| %s | %d (%.0f %%) | %.2f | %.2f | %s |" % (name, size, 100 * SHARE[size], seconds(old), seconds(new), new))
