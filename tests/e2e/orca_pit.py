#!/usr/bin/env python3
"""What a player by ear keeps in mind of the pit, for the game played with Orca.

The pit is built from what Orca said alone: each landing puts the piece's cells, as told, into
the layer it fell to. From that the test knows what the program must say next: how far a piece
can fall, the landing layer's open or taken cells, the stack's height, a full layer. It also
chooses where a piece goes, as a player would, and which keys take it there.

Cells are named as the game names them, "C3": the column a letter from the left, the row a
number from the top. Layers count from the top, 1 to DEPTH. The pit is kept in a file, one
line a layer from the top, '#' for a cube, '.' for an open cell, in reading order.

  orca_pit.py new PIT
  orca_pit.py key CELLS KEY              the cells after the key, then what its news names
  orca_pit.py where PIT CELLS LAYER      landing layer, its text, the stack's height
  orca_pit.py fall PIT CELLS LAYER       how far the piece can fall from that layer
  orca_pit.py land PIT CELLS LAYER       lands it: the landing layer, 'voll' or '-', 'aus' or '-'
  orca_pit.py plan PIT CELLS LAYER       keys to the best place, one a line: KEY, cells, told
  orca_pit.py rest PIT CELLS LAYER       a key that moves the lying piece and keeps it lying
"""
import sys

SIDE = 5
DEPTH = 11
KEYS = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}


def parse(text):
    return sorted(((ord(c[0]) - ord("A"), int(c[1:]) - 1) for c in text.split()), key=lambda c: (c[1], c[0]))


def name(cells):
    return " ".join(f"{chr(ord('A') + x)}{y + 1}" for x, y in sorted(cells, key=lambda c: (c[1], c[0])))


def read_pit(path):
    with open(path, encoding="ascii") as f:
        rows = f.read().split()
    return [{(i % SIDE, i // SIDE) for i, c in enumerate(row) if c == "#"} for row in rows]


def write_pit(path, pit):
    with open(path, "w", encoding="ascii") as f:
        for layer in pit:
            f.write("".join("#" if (i % SIDE, i // SIDE) in layer else "." for i in range(SIDE * SIDE)) + "\n")


def clamp(cells):
    """Pushed back inside the four walls, as every move and turn ends."""
    xs = [x for x, _ in cells]
    ys = [y for _, y in cells]
    dx = -min(xs) if min(xs) < 0 else min(0, SIDE - 1 - max(xs))
    dy = -min(ys) if min(ys) < 0 else min(0, SIDE - 1 - max(ys))
    return sorted(((x + dx, y + dy) for x, y in cells), key=lambda c: (c[1], c[0]))


def turn(cells, clockwise):
    """A quarter turn in the piece's 3 x 3 box, whose corner is the piece's top left."""
    ox = min(x for x, _ in cells)
    oy = min(y for _, y in cells)
    box = [(x - ox, y - oy) for x, y in cells]
    box = [(2 - y, x) for x, y in box] if clockwise else [(y, 2 - x) for x, y in box]
    mx = min(x for x, _ in box)
    my = min(y for _, y in box)
    return clamp([(ox + x - mx, oy + y - my) for x, y in box])


def after(cells, key):
    if key in KEYS:
        dx, dy = KEYS[key]
        return clamp([(x + dx, y + dy) for x, y in cells])
    return turn(cells, key == "Next")


def told(before, now):
    """What the news of a key names: nothing where the cells stay, the first cell where the
    shape only moved over, else every cell."""
    if before == now:
        return ""
    step = (now[0][0] - before[0][0], now[0][1] - before[0][1])
    if all((b[0] + step[0], b[1] + step[1]) == n for b, n in zip(before, now)):
        return name(now[:1])
    return name(now)


def fall(pit, cells, layer):
    """Layers the piece sinks from the layer (1 at the top) until a cube lies under one of its
    cells, or the floor."""
    depth = 0
    while layer + depth < DEPTH and not any(c in pit[layer + depth] for c in cells):
        depth += 1
    return depth


def layer_text(layer):
    if not layer:
        return "leer"
    open_cells = [(i % SIDE, i // SIDE) for i in range(SIDE * SIDE) if (i % SIDE, i // SIDE) not in layer]
    if len(open_cells) <= len(layer):
        return "voll bis auf " + name(open_cells)
    return "frei bis auf " + name(layer)


def height(pit):
    for index, layer in enumerate(pit):
        if layer:
            return DEPTH - index
    return 0


def land(pit, cells, layer):
    """The piece comes to rest: its layer, whether that became full (and went), whether the game
    ended (at rest in the top layer without filling it)."""
    at = layer + fall(pit, cells, layer)
    pit[at - 1] |= set(cells)
    full = len(pit[at - 1]) == SIDE * SIDE
    if full:
        del pit[at - 1]
        pit.insert(0, set())
    return at, full, at == 1 and not full


def placements(cells):
    """Every place the piece can be taken to, with the keys: moves, then turns, so that a turn
    is told as a turn and not as the first key after a new piece. No key that changes nothing."""
    turns = [[], ["Next"], ["Next", "Next"], ["Prior"]]
    best = {}
    for dx in range(-(SIDE - 1), SIDE):
        for dy in range(-(SIDE - 1), SIDE):
            moves = ["Left" if dx < 0 else "Right"] * abs(dx) + ["Up" if dy < 0 else "Down"] * abs(dy)
            for extra in turns:
                keys = moves + extra
                place = cells
                for key in keys:
                    now = after(place, key)
                    if now == place:
                        break
                    place = now
                else:
                    found = best.get(tuple(place))
                    if found is None or len(keys) < len(found):
                        best[tuple(place)] = keys
    for place, keys in best.items():
        yield keys, list(place)


def contact(layer, place):
    """Sides of the piece's cubes against a wall or a cube of the layer: a piece laid close
    leaves the open cells together, where the pieces that come can fill them."""
    touching = 0
    for x, y in place:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nx, ny = x + dx, y + dy
            touching += not (0 <= nx < SIDE and 0 <= ny < SIDE) or (nx, ny) in layer
    return touching


def worth(pit, place, keys, layer):
    """A full layer first, then no cube left hanging over an open cell (which no piece could
    fill any more), then deep, then close to walls and cubes, then few keys."""
    at = layer + fall(pit, place, layer)
    filled = len(pit[at - 1] | set(place)) == SIDE * SIDE
    hanging = sum(1 for c in place if c not in pit[at]) if at < DEPTH else 0
    return (filled, -hanging, at, contact(pit[at - 1], place), -len(keys))


def plan(pit, cells, layer):
    keys, _ = max(placements(cells), key=lambda p: worth(pit, p[1], p[0], layer))
    lines = []
    for key in keys:
        now = after(cells, key)
        lines.append(f"{key}\t{name(now)}\t{told(cells, now)}")
        cells = now
    return lines


def rest(pit, cells, layer):
    """A move that leaves the lying piece lying where it lies, inside the walls and on cubes.
    Where the next piece, which always holds C3, would fall differently onto the piece moved
    and not moved, where am I tells afterwards which of the two landed: such a move first."""
    at = layer + fall(pit, cells, layer)
    centre = (2, 2)
    moves = []
    for key in ("Left", "Right", "Up", "Down"):
        now = after(cells, key)
        if now != cells and not any(c in pit[at - 1] for c in now) and fall(pit, now, at) == 0:
            moves.append(((centre in cells) != (centre in now), centre not in now, key, now))
    if not moves:
        return ""
    _, _, key, now = max(moves, key=lambda m: (m[0], m[1]))
    return f"{key}\t{name(now)}\t{told(cells, now)}"


def main(argv):
    command = argv[1]
    if command == "new":
        write_pit(argv[2], [set() for _ in range(DEPTH)])
        return
    if command == "key":
        cells = parse(argv[2])
        now = after(cells, argv[3])
        print(f"{name(now)}\t{told(cells, now)}")
        return
    pit = read_pit(argv[2])
    cells = parse(argv[3])
    layer = int(argv[4])
    if command == "where":
        at = layer + fall(pit, cells, layer)
        print(f"{at}\t{layer_text(pit[at - 1])}\t{height(pit)}")
    elif command == "fall":
        print(fall(pit, cells, layer))
    elif command == "land":
        at, full, over = land(pit, cells, layer)
        write_pit(argv[2], pit)
        print(f"{at}\t{'voll' if full else '-'}\t{'aus' if over else '-'}")
    elif command == "plan":
        print("\n".join(plan(pit, cells, layer)))
    elif command == "rest":
        print(rest(pit, cells, layer))
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
