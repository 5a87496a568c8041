"""What a screen reader reads of the running program over AT-SPI, at one moment of a game.

    screen_reader.py window       the main window as it opens
    screen_reader.py prompt       the name prompt open after a game
    screen_reader.py list NAME    the list shown after NAME was entered

Prints every fault it finds and exits 1 if there was one.
"""

import sys
import time

import pyatspi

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


def check_captions(app, game_played):
    labels = {node.name: node for node in tree(main_window(app))
              if node.getRole() == pyatspi.ROLE_LABEL and showing(node)}
    for caption in ("Punkte", "Zeit", "Level"):
        node = labels.get(caption)
        if node is None:
            fault("no caption %r" % caption)
            continue
        values = targets(node, pyatspi.RELATION_LABEL_FOR)
        if len(values) != 1:
            fault("caption %r labels %d objects" % (caption, len(values)))
            continue
        value = values[0]
        if value.getRole() != pyatspi.ROLE_LABEL:
            fault("caption %r labels a %s" % (caption, value.getRoleName()))
        back = [other.name for other in targets(value, pyatspi.RELATION_LABELLED_BY)]
        if back != [caption]:
            fault("value %r of %r is labelled by %r" % (value.name, caption, back))
        if game_played and not value.name:
            fault("value of %r is empty after a game" % caption)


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


def main():
    moment = sys.argv[1]
    app = find_program()
    if moment == "window":
        check_panels_and_labels(app)
        check_captions(app, game_played=False)
        check_list(app, None)
    elif moment == "prompt":
        check_prompt(app)
    elif moment == "list":
        check_panels_and_labels(app)
        check_captions(app, game_played=True)
        check_list(app, sys.argv[2])
    else:
        sys.exit("unknown moment " + moment)
    sys.exit(1 if faults else 0)


main()
