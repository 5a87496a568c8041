"""What a screen reader reads of the running program over AT-SPI, at one moment of a game.

    screen_reader.py window       the main window as it opens
    screen_reader.py prompt       the name prompt open after a game
    screen_reader.py list NAME    the list shown after NAME was entered
    screen_reader.py rank         Left pressed in that list until the rank column

Prints every fault it finds and exits 1 if there was one.
"""

import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

faults = []


def fault(text):
    faults.append(text)
    print("fault: " + text, file=sys.stderr)


def find_program():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "zanto3d":
                return app
        time.sleep(0.1)
    sys.exit("zanto3d is not on the accessibility bus")


def tree(node):
    """Every object below node, the cells of tables left out."""
    yield node
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for child in node:
        if child is not None:
            yield from tree(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def targets(node, relation):
    found = []
    for rel in node.getRelationSet():
        if rel.getRelationType() == relation:
            found += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return found


def main_window(app):
    for window in app:
        if window is not None and window.name == "3d-Zanto win":
            return window
    sys.exit("no main window in the tree")


def the_list(app):
    tables = [node for node in tree(main_window(app)) if node.getRole() == pyatspi.ROLE_TABLE]
    if len(tables) != 1:
        sys.exit("expected one table, found %d" % len(tables))
    return tables[0]


def check_panels_and_labels(app):
    window = main_window(app)
    for node in tree(window):
        if node is window or not showing(node):
            continue
        role = node.getRole()
        if role == pyatspi.ROLE_FRAME:
            fault("a frame inside the window: %r" % node.name)
        if role == pyatspi.ROLE_PANEL and not node.name:
            fault("a nameless panel")
        # Whatever is read as text lies wholly inside everything that holds it.
        if role == pyatspi.ROLE_LABEL and node.name:
            holder = node.parent
            while holder is not None and holder.getRole() != pyatspi.ROLE_APPLICATION:
                if not inside(extents(node), extents(holder)):
                    fault("label %r is read but cut off by %r" % (node.name, holder.name))
                holder = holder.parent


CAPTIONS = ("Punkte", "Zeit", "Level")


def check_captions(app, game_played):
    """Each caption is read once, with its value, as one item: "Punkte 12"."""
    labels = [node for node in tree(main_window(app)) if node.getRole() == pyatspi.ROLE_LABEL and showing(node)]
    for caption in CAPTIONS:
        items = [node for node in labels if node.name == caption or node.name.startswith(caption + " ")]
        if len(items) != 1:
            fault("caption %r is read by %d labels: %r" % (caption, len(items), [node.name for node in items]))
            continue
        value = items[0].name[len(caption):].strip()
        if game_played and not value:
            fault("value of %r is empty after a game" % caption)
        if targets(items[0], pyatspi.RELATION_LABELLED_BY):
            fault("%r is labelled again by %r" % (items[0].name,
                  [node.name for node in targets(items[0], pyatspi.RELATION_LABELLED_BY)]))


def read_aloud(node):
    """What Orca reads of an item: its labels, then its name."""
    return " ".join([label.name for label in targets(node, pyatspi.RELATION_LABELLED_BY)] + [node.name]).strip()


def check_read_once(app):
    """No name is read by two items of the window, and in the control panel no caption by more
    than one: not by its panel, itself and its value's label."""
    window = main_window(app)
    seen = {}
    for node in tree(window):
        if node is not window and showing(node) and node.name:
            seen.setdefault(node.name, []).append(node.getRoleName())
    for name, roles in seen.items():
        if len(roles) > 1:
            fault("%r is read by %d items: %s" % (name, len(roles), ", ".join(roles)))
    panels = [node for node in tree(window) if node.getRole() == pyatspi.ROLE_PANEL and node.name == "Steuerung"]
    if len(panels) != 1:
        fault("expected one control panel, found %d" % len(panels))
        return
    for caption in CAPTIONS:
        readers = [read_aloud(node) for node in tree(panels[0])
                   if showing(node) and caption in read_aloud(node).split(" ")]
        if len(readers) != 1:
            fault("caption %r is read by %d items: %r" % (caption, len(readers), readers))


# The window's named items in reading order, as the default window lies: the menu bar, the
# control panel's buttons row by row, the values with their captions, then the play area,
# with the pit while the list is closed and the list while it is open.
READING_ORDER = [
    ("always", "3d-Zanto win"), ("always", "Spiel"), ("always", "Einstellungen"),
    ("always", "Steuerung"),
    ("always", "Bewegen"), ("always", "Nach oben"), ("always", "Nach links"), ("always", "Nach rechts"),
    ("always", "Nach unten"),
    ("always", "Drehen und Fallen lassen"), ("always", "Im Uhrzeigersinn drehen"),
    ("always", "Gegen den Uhrzeigersinn drehen"), ("always", "Fallen lassen"),
    ("always", r"Punkte \d+"), ("always", r"Zeit( \d\d:\d\d:\d\d)?"), ("always", r"Level \d+"),
    ("always", "Spielfläche"),
    ("pit", "Grube, .*"),
    ("list", "Bestenliste"), ("list", "Liste der Besten"), ("list", "Befehle zur Liste"), ("list", "Liste löschen"),
]


def check_reading_order(app, list_open):
    """The window's shown, named items in the order Orca walks them."""
    window = main_window(app)
    # The pit's items hold the news told; they are read with the pit.
    names = [node.name for node in tree(window)
             if showing(node) and node.name and not (node.parent is not None and node.parent.name.startswith("Grube"))]
    wanted = [pattern for when, pattern in READING_ORDER
              if when == "always" or when == ("list" if list_open else "pit")]
    if len(names) != len(wanted) or not all(re.fullmatch(p, n) for p, n in zip(wanted, names)):
        fault("the window is read as %r" % names)


def check_focus(app):
    """At start one item, the pit, holds the focus."""
    focused = [node for window in app if window is not None for node in tree(window)
               if node.getState().contains(pyatspi.STATE_FOCUSED)]
    if len(focused) != 1:
        fault("%d items are focused: %r" % (len(focused), [(n.getRoleName(), n.name) for n in focused]))


def the_pit(app):
    pits = [node for node in tree(main_window(app)) if node.getRole() == pyatspi.ROLE_FILLER
            and node.name.startswith("Grube")]
    if len(pits) != 1:
        sys.exit("expected one pit, found %d" % len(pits))
    return pits[0]


def check_pit_covered(app):
    """The open list lies over the whole pit: neither the pit nor its items are showing."""
    pit = the_pit(app)
    for node in [pit] + [child for child in pit if child is not None]:
        if showing(node):
            fault("the pit's %s %r is showing under the list" % (node.getRoleName(), node.name))


def check_rows_in_view(app):
    """A cell shows while it lies in the list's view; rows out of it do not, and the window's
    list has more rows than its view."""
    table = the_list(app)
    box = extents(table)
    grid = table.queryTable()
    out_of_view = set()
    for row in range(-1, grid.nRows):
        for col in range(grid.nColumns):
            cell = grid.getColumnHeader(col) if row < 0 else grid.getAccessibleAt(row, col)
            x, y, w, h = extents(cell)
            outside = w <= 0 or h <= 0 or y >= box[1] + box[3] or y + h <= box[1]
            if outside:
                out_of_view.add(row + 1)
                if showing(cell):
                    fault("row %d, column %d lies out of the list's view and is showing" % (row + 1, col))
            elif inside((x, y, w, h), box) and not showing(cell):
                fault("row %d, column %d lies in the list's view and is not showing" % (row + 1, col))
    if not out_of_view:
        fault("every row lies in the list's view: nothing out of it was looked at")


def check_list(app, entered_name):
    table = the_list(app)
    grid = table.queryTable()
    if (grid.nRows, grid.nColumns) != (20, 5):
        fault("list is %d x %d" % (grid.nRows, grid.nColumns))
    for row in range(grid.nRows):
        header = grid.getRowHeader(row)
        if header is None or header.name != str(row + 1):
            fault("row %d has the header %r" % (row, header.name if header is not None else None))
    names = [grid.getColumnHeader(col).name for col in range(grid.nColumns)]
    if names != ["Platz", "Punkte", "Name", "Zeit", "Level"]:
        fault("column headers %r" % names)
    if entered_name is not None:
        if not showing(table):
            fault("the list is not shown after the entry")
        if grid.getAccessibleAt(0, 2).name != entered_name:
            fault("rank 1 holds %r" % grid.getAccessibleAt(0, 2).name)


def check_prompt(app):
    dialogs = [window for window in app if window is not None and window.getRole() == pyatspi.ROLE_DIALOG
               and showing(window)]
    if len(dialogs) != 1:
        sys.exit("expected one dialog, found %d" % len(dialogs))
    if dialogs[0].name != "Name eingeben":
        fault("the name prompt is announced as %r" % dialogs[0].name)


def check_rank_told():
    """Left walks the new row's cells to its rank, the row's header, which is told as focused
    as every cell entered is. Left is pressed until the rank is told, for at most 15 s: at the
    rank each further Left tells it again, so a listener the program learns of late misses
    nothing that matters."""
    told = []
    deadline = time.monotonic() + 15

    def focused(event):
        if event.detail1 == 1:
            told.append((event.source.getRole(), event.source.getRoleName(), event.source.name))

    def at_rank():
        return bool(told) and (told[-1][0], told[-1][2]) == (pyatspi.ROLE_TABLE_ROW_HEADER, "1")

    def step():
        if at_rank() or time.monotonic() > deadline:
            pyatspi.Registry.stop()
            return False
        subprocess.run(["xdotool", "key", "Left"], check=True)
        return True

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    GLib.timeout_add(300, step)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(focused, "object:state-changed:focused")
    if not at_rank():
        fault("Left to the rank column is told as %r" % [(role_name, name) for _, role_name, name in told])


def main():
    moment = sys.argv[1]
    app = find_program()
    if moment == "window":
        check_panels_and_labels(app)
        check_captions(app, game_played=False)
        check_read_once(app)
        check_reading_order(app, list_open=False)
        check_focus(app)
        check_list(app, None)
    elif moment == "prompt":
        check_prompt(app)
    elif moment == "list":
        check_panels_and_labels(app)
        check_captions(app, game_played=True)
        check_read_once(app)
        check_reading_order(app, list_open=True)
        check_list(app, sys.argv[2])
        check_pit_covered(app)
        check_rows_in_view(app)
    elif moment == "rank":
        check_rank_told()
    else:
        sys.exit("unknown moment " + moment)
    sys.exit(1 if faults else 0)


main()
