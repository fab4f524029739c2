#!/usr/bin/python3
"""Reads the window "tabletten" through the AT-SPI tree, as a screen reader does, from a process of
its own on the same session bus, and checks what a reader is told: a name for every field, list,
lamp and arrow button, the row of each days and date label, and the marked row, also after the
mark moves, the box for a new pack, and the planning dialog's table. The program shows
tests/fixtures/filled.ini on 14.12.2026.

    atspi_reader.py PROGRAM_PID
    atspi_reader.py PROGRAM_PID SUPPLY_FILE
    atspi_reader.py PROGRAM_PID --dose-kinds

The second form checks a program whose supply file is a directory at SUPPLY_FILE and which runs
in another language than German: its error box and the context menu of a name field, a text of
GTK's own, are told in German all the same; the lamps of its ten rows are told as empty rows.
The third form checks tests/fixtures/dose_kinds_window.txt on 14.12.2026, with a history that
tells the as-needed row's use: the weekly, paused and estimated rows' figures, lamps and
descriptions, and the weekly row's next intake day in the planning dialog.

Every check waits for its condition, up to a deadline, and then reports what it saw."""

import sys
import time

import pyatspi
from gi.repository import GLib

WINDOW_TITLE = "Wie lange komme ich mit meinen Tabletten aus ?"
MARKED = "markierte Zeile"
DEADLINE_SECONDS = 30.0

YELLOW = "gelb, Vorrat reicht 8 bis 30 Tage"
RED = "rot, Vorrat reicht 7 Tage oder weniger"
GREEN = "grün, Vorrat reicht mehr als 30 Tage"
NONE = "leere Zeile"

BOX_TEXT = "Tabletten.ini kann nicht gelesen werden:\n{path}: Ist ein Verzeichnis"
# The first items of GTK's context menu of a text field.
FIELD_MENU = ["Ausschneiden", "Kopieren", "Einfügen"]
MENU_KEY = 0xFF67  # the X key symbol of the context-menu key
ESCAPE_KEY = 0xFF1B
PACK_ITEM = "Packung hinzufügen …"
PACK_BOX = "Packung hinzufügen: Vitamin D"
PACK_QUESTION = "Wie viele Tabletten sind dazugekommen?"

# Per row of filled.ini on 14.12.2026, 13 days after it was saved: name, days, date, lamp.
ROWS = {
    1: ("Blutdruck 5 mg", "29", "12.01.2027", YELLOW),
    2: ("Vitamin D", "17", "31.12.2026", YELLOW),
    3: ("Schmerzmittel", "7", "21.12.2026", RED),
    4: ("", "???", "???", NONE),
    5: ("Magnesium", "27", "10.01.2027", YELLOW),
    6: ("Schilddrüse 50 µg", "87", "11.03.2027", GREEN),
    7: ("", "???", "???", NONE),
    8: ("", "???", "???", NONE),
    9: ("", "???", "???", NONE),
    10: ("", "???", "???", NONE),
}

# The planning dialog's table: its column heads, and per named row of filled.ini in the window's
# order the name, dose and run-out date; the lead time's field is named after the medication.
PLAN_BOX = "Planen"
PLAN_HEADINGS = ["Medikament", "Einnahme", "Vorrat heute", "Reicht bis", "Vorlauf (Tage)", "Bestellen bis",
                 "Reicht es?", "Fehlen", "nächste Einnahme", "Tag", "Packungsgröße", "Notiz", "bestellt"]
PLAN_ROWS = [
    ("Blutdruck 5 mg", "1 tgl.", "12.01.2027"),
    ("Vitamin D", "½ tgl.", "31.12.2026"),
    ("Schmerzmittel", "2 tgl.", "21.12.2026"),
    ("Magnesium", "¼ tgl.", "10.01.2027"),
    ("Schilddrüse 50 µg", "1 tgl.", "11.03.2027"),
]


# Per row of dose_kinds_window.txt on 14.12.2026: the days and the date as told, what the days'
# and the date's labels are described by after their row, the lamp's name and its description.
ESTIMATE = "geschätzt aus dem Verbrauch vom 14.11. bis 14.12.2026 (0,4 Tabletten am Tag)"
PAUSED = "pausiert: der Vorrat bleibt, wie er ist"
KIND_ROWS = {
    1: ("84", "08.03.2027", "", "; reicht bis 08.03.2027, bestellen bis 01.03.2027", "Ampel 1: " + GREEN,
        "grün: Vorrat reicht mehr als 30 Tage"),
    2: ("pausiert", "pausiert", "", "", "Ampel 2: pausiert, der Vorrat bleibt, wie er ist", PAUSED),
    3: ("≈20", "03.01.2027", "; " + ESTIMATE, "; reicht geschätzt bis 03.01.2027, bestellen bis 27.12.2026; " + ESTIMATE,
        f"Ampel 3: {YELLOW}; {ESTIMATE}", f"gelb: Vorrat reicht 8 bis 30 Tage; {ESTIMATE}"),
}
NEXT_INTAKE_FIELD = "nächste Einnahme: Vitamin D"


class Failure(Exception):
    pass


def role_name(role):
    return str(role).removeprefix("ROLE_").lower()


def log(message):
    print(f"atspi: {message}", flush=True)


def arguments():
    """The program's process id, and the supply file that is a directory, "--dose-kinds" or None."""
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    return int(sys.argv[1]), sys.argv[2] if len(sys.argv) == 3 else None


def program_alive(pid):
    # An ended program stays a zombie until the script that started it waits for it.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rpartition(")")[2].split()[0]
    except OSError:
        return False
    return state != "Z"


def report(problems, most=12):
    shown = problems[:most] + ([f"... and {len(problems) - most} more"] if len(problems) > most else [])
    return "\n  " + "\n  ".join(shown)


def wait_until(what, problems_now, pid):
    """Waits until problems_now() returns no problems; fails with the last ones at the deadline."""
    end = time.monotonic() + DEADLINE_SECONDS
    while True:
        try:
            problems = problems_now()
        except GLib.GError as error:  # an object went away while being read: the tree is changing
            problems = [f"an object went away while being read ({error.message})"]
        if not problems:
            log(f"ok: {what}")
            return
        if not program_alive(pid):
            raise Failure(f"{what}: the program ended while waiting; last seen:" + report(problems))
        if time.monotonic() > end:
            raise Failure(f"{what}: still wrong after {DEADLINE_SECONDS:.0f} s:" + report(problems))
        time.sleep(0.1)


def find_application(pid):
    found = []

    def problems():
        desktop = pyatspi.Registry.getDesktop(0)
        found[:] = [app for app in desktop if app is not None and app.name == "tabletten"]
        return [] if found else ["no application named 'tabletten' on the desktop"]

    wait_until("the application 'tabletten' is on the desktop", problems, pid)
    return found[0]


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


class Tree:
    """A snapshot of the application's objects, read fresh from the program each time."""

    def __init__(self, app):
        app.clear_cache()
        self.objects = []
        for node in descendants(app):
            try:
                self.objects.append((node, node.getRole(), node.name or "", node.description or ""))
            except Exception:  # an object that went away while being read
                continue

    def named(self, name):
        return [entry for entry in self.objects if entry[2] == name]

    def one(self, name, roles, problems):
        """The one object with this name and one of these roles, or None with a problem noted."""
        matches = [entry for entry in self.named(name) if entry[1] in roles]
        if len(matches) != 1:
            seen = [role_name(role) for _, role, _, _ in self.named(name)]
            problems.append(f"expected one {'/'.join(role_name(role) for role in roles)} named "
                            f"'{name}', found {len(matches)} (objects of that name: {seen or 'none'})")
            return None
        return matches[0]


def text_of(node):
    return node.queryText().getText(0, -1)


def expect(problems, what, expected, actual):
    if expected != actual:
        problems.append(f"{what}: expected {expected!r}, got {actual!r}")


def window_problems(app):
    problems = []
    frames = [child for child in app if child is not None and child.getRole() == pyatspi.ROLE_FRAME]
    expect(problems, "window title", [WINDOW_TITLE], [frame.name for frame in frames])
    return problems


def rows_problems(app, rows):
    """What differs from the rows as given: {n: (name text, days, date, lamp meaning)}."""
    tree = Tree(app)
    problems = []
    for n, (medication, days, date, lamp) in rows.items():
        name_field = tree.one(f"Medikament {n}", [pyatspi.ROLE_TEXT], problems)
        if name_field is not None:
            expect(problems, f"text of 'Medikament {n}'", medication, text_of(name_field[0]))
        tree.one(f"Vorrat {n}", [pyatspi.ROLE_TEXT], problems)
        dose_list = tree.one(f"Einnahme {n}", [pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST],
                             problems)
        if dose_list is not None and not dose_list[0].getState().contains(pyatspi.STATE_FOCUSABLE):
            problems.append(f"'Einnahme {n}' is not the focusable list")
        for text, what in ((days, "Tage"), (date, "Datum")):
            # A date with a plan tells it after its row: "Datum, Zeile 1; reicht bis …".
            of_row = f"{what}, Zeile {n}"
            labels = [entry for entry in tree.objects if entry[1] == pyatspi.ROLE_LABEL and
                      (entry[3] == of_row or entry[3].startswith(of_row + "; "))]
            expect(problems, f"names of labels described '{of_row}'", [text], [e[2] for e in labels])
        tree.one(f"Ampel {n}: {lamp}", [pyatspi.ROLE_IMAGE], problems)
    return problems


def mark_problems(app, marked_row):
    tree = Tree(app)
    problems = []
    for n in range(1, 11):
        for field in (f"Medikament {n}", f"Vorrat {n}"):
            entry = tree.one(field, [pyatspi.ROLE_TEXT], problems)
            if entry is not None:
                expect(problems, f"description of '{field}'", MARKED if n == marked_row else "", entry[3])
    return problems


def controls_problems(app):
    tree = Tree(app)
    problems = []
    tree.one("Speicherampel: rot, heute ist nicht der optimale Zeitpunkt zum Speichern; "
             "eine Speicherung behält an jedem Tag die angebrochene Tablette", [pyatspi.ROLE_IMAGE], problems)
    for name, key in (("Zeile nach oben", "Alt+↑"), ("Zeile nach unten", "Alt+↓")):
        button = tree.one(name, [pyatspi.ROLE_PUSH_BUTTON], problems)
        if button is not None and key not in button[3]:
            problems.append(f"description of '{name}' does not mention {key}: '{button[3]}'")
    # Every control that takes the focus or shows a state says what it is.
    for node, role, name, _ in tree.objects:
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_TABLE, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_IMAGE) and \
                not name.strip():
            problems.append(f"an unnamed {role_name(role)} at {node.queryComponent().getPosition(0)}")
    unknown = [name for _, role, name, _ in tree.objects if role == pyatspi.ROLE_UNKNOWN]
    expect(problems, "objects of role 'unknown'", [], unknown)
    return problems


def object_named(within, name, role):
    """The one object with this name and role among the descendants of `within`."""
    problems = []
    entry = Tree(within).one(name, [role], problems)
    if entry is None:
        raise Failure(problems[0])
    return entry[0]


def click(within, name):
    button = object_named(within, name, pyatspi.ROLE_PUSH_BUTTON).queryAction()
    clicks = [i for i in range(button.nActions) if button.getName(i) == "click"]
    if not clicks:
        raise Failure(f"'{name}' offers no click action")
    button.doAction(clicks[0])


def boxes(app):
    """The program's boxes: its dialogs, and its error and question boxes, which are alerts."""
    app.clear_cache()
    return [child for child in app
            if child is not None and child.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)]


def boxes_problems(app, texts):
    """What differs from the error boxes as given: one text each, in the order they stand. A reader
    is told the labels that show; an alert keeps a label for a second text hidden."""
    shown = [(box.name, box.getRoleName(),
              [node.name for node in descendants(box) if node.getRole() == pyatspi.ROLE_LABEL and
               node.getState().contains(pyatspi.STATE_SHOWING)])
             for box in boxes(app)]
    problems = []
    expect(problems, "boxes (title, role, texts)", [("Fehler", "alert", [text]) for text in texts], shown)
    return problems


def field_menu_problems(app):
    items = [name for _, role, name, _ in Tree(app).objects if role == pyatspi.ROLE_MENU_ITEM]
    problems = []
    expect(problems, "the first items of the context menu", FIELD_MENU, items[:len(FIELD_MENU)])
    return problems


def focused_problems(app, name):
    entry = Tree(app).one(name, [pyatspi.ROLE_TEXT], [])
    return [] if entry is not None and entry[0].getState().contains(pyatspi.STATE_FOCUSED) else \
        [f"'{name}' does not hold the focus"]


def pack_item_problems(app):
    items = [node for node, role, name, _ in Tree(app).objects if role == pyatspi.ROLE_MENU_ITEM and name == PACK_ITEM]
    if len(items) != 1:
        return [f"expected one menu item '{PACK_ITEM}', found {len(items)}"]
    return [] if items[0].getState().contains(pyatspi.STATE_SENSITIVE) else [f"'{PACK_ITEM}' is greyed"]


def pack_box_problems(app):
    """The box a new pack opens: named by its title, its field by the question, described by the
    stock it gives."""
    problems = []
    shown = boxes(app)
    expect(problems, "boxes", [PACK_BOX], [box.name for box in shown])
    if len(shown) == 1:
        field = Tree(shown[0]).one(PACK_QUESTION, [pyatspi.ROLE_TEXT], problems)
        if field is not None:
            expect(problems, "description of the amount field", "Vorrat: 9", field[3])
            if not field[0].getState().contains(pyatspi.STATE_FOCUSED):
                problems.append("the amount field does not hold the focus")
    return problems


def check_pack_box(app, pid):
    """A new pack, at the keyboard alone: the context-menu key in a stock field, the item's
    mnemonic, Escape."""
    object_named(app, "Vorrat 2", pyatspi.ROLE_TEXT).queryComponent().grabFocus()
    wait_until("'Vorrat 2' holds the focus", lambda: focused_problems(app, "Vorrat 2"), pid)
    pyatspi.Registry.generateKeyboardEvent(MENU_KEY, None, pyatspi.KEY_SYM)
    wait_until(f"the context menu of 'Vorrat 2' offers '{PACK_ITEM}'", lambda: pack_item_problems(app), pid)
    pyatspi.Registry.generateKeyboardEvent(ord("p"), None, pyatspi.KEY_SYM)
    wait_until("the box for a new pack is named and holds the focus", lambda: pack_box_problems(app), pid)
    pyatspi.Registry.generateKeyboardEvent(ESCAPE_KEY, None, pyatspi.KEY_SYM)
    wait_until("Escape closes the box", lambda: boxes_problems(app, []), pid)


def empty_lamps_problems(app):
    """A window whose file could not be read shows ten rows without a name: each lamp is told as
    the lamp of an empty row, by name and by description."""
    tree = Tree(app)
    problems = []
    for n in range(1, 11):
        lamp = tree.one(f"Ampel {n}: {NONE}", [pyatspi.ROLE_IMAGE], problems)
        if lamp is not None:
            expect(problems, f"description of 'Ampel {n}'", NONE, lamp[3])
    return problems


def plan_table_problems(app):
    """The planning dialog's table as a reader walks it: row by row, the heads first, and each
    cell's column head and place told by the table interface."""
    shown = [box for box in boxes(app) if box.name == PLAN_BOX]
    if len(shown) != 1:
        return [f"expected one dialog '{PLAN_BOX}', found {[box.name for box in boxes(app)]}"]
    tables = [node for node in descendants(shown[0]) if node.getRole() == pyatspi.ROLE_TABLE]
    if len(tables) != 1:
        return [f"expected one table in '{PLAN_BOX}', found {len(tables)}"]
    problems = []
    table = tables[0]
    cells = [child for child in table]
    names = [cell.name for cell in cells]
    columns = len(PLAN_HEADINGS)
    expect(problems, "the first cells, the column heads", PLAN_HEADINGS, names[:columns])
    rows = [names[start:start + columns] for start in range(columns, len(names), columns)]
    expect(problems, "the rows after the heads (name, dose, run-out date, lead time field)",
           [(name, dose, date, f"Vorlauf in Tagen: {name}") for name, dose, date in PLAN_ROWS],
           [(row[0], row[1], row[3], row[4]) for row in rows])
    for index, cell in enumerate(cells):
        if cell.getIndexInParent() != index:
            problems.append(f"cell '{cell.name}' says it is child {cell.getIndexInParent()}, is child {index}")
    interface = table.queryTable()
    expect(problems, "rows and columns of the table", (len(PLAN_ROWS), columns),
           (interface.nRows, interface.nColumns))
    for column, heading in enumerate(PLAN_HEADINGS):
        head = interface.getColumnHeader(column)
        expect(problems, f"head of column {column}", heading, head.name if head is not None else None)
    for row in range(min(interface.nRows, len(rows))):
        for column in range(columns):
            index = (row + 1) * columns + column
            cell = interface.getAccessibleAt(row, column)
            expect(problems, f"cell ({row}, {column})", names[index], cell.name if cell is not None else None)
            expect(problems, f"index of cell ({row}, {column})", index, interface.getIndexAt(row, column))
            expect(problems, f"row and column of child {index}", (row, column),
                   (interface.getRowAtIndex(index), interface.getColumnAtIndex(index)))
    return problems


def check_plan_table(app, pid):
    click(app, "Planen")
    wait_until("the planning table is read row by row, heads first, each cell under its head",
               lambda: plan_table_problems(app), pid)
    pyatspi.Registry.generateKeyboardEvent(ESCAPE_KEY, None, pyatspi.KEY_SYM)
    wait_until("Escape closes the planning dialog", lambda: boxes_problems(app, []), pid)


def check_german_in_another_language(pid, supply_file):
    app = find_application(pid)
    wait_until("the error box names the reason in German",
               lambda: boxes_problems(app, [BOX_TEXT.format(path=supply_file)]), pid)
    click(boxes(app)[0], "OK")
    wait_until("the box is closed", lambda: boxes_problems(app, []), pid)
    wait_until("the lamps of the ten empty rows are told as empty", lambda: empty_lamps_problems(app), pid)
    object_named(app, "Medikament 1", pyatspi.ROLE_TEXT).queryComponent().grabFocus()
    wait_until("'Medikament 1' holds the focus", lambda: focused_problems(app, "Medikament 1"), pid)
    pyatspi.Registry.generateKeyboardEvent(MENU_KEY, None, pyatspi.KEY_SYM)
    wait_until("the context menu of 'Medikament 1' reads German", lambda: field_menu_problems(app), pid)


def kind_rows_problems(app):
    """The figures, lamps and descriptions of the weekly, paused and estimated rows."""
    tree = Tree(app)
    problems = []
    for n, (days, date, days_note, date_note, lamp_name, lamp_description) in KIND_ROWS.items():
        for text, what, note in ((days, "Tage", days_note), (date, "Datum", date_note)):
            described = f"{what}, Zeile {n}{note}"
            labels = [entry for entry in tree.objects if entry[1] == pyatspi.ROLE_LABEL and entry[3] == described]
            expect(problems, f"names of labels described '{described}'", [text], [e[2] for e in labels])
        lamp = tree.one(lamp_name, [pyatspi.ROLE_IMAGE], problems)
        if lamp is not None:
            expect(problems, f"description of '{lamp_name}'", lamp_description, lamp[3])
    return problems


def next_intake_problems(app):
    """The weekly row's next intake day in the planning dialog: named after the medication, its
    weekday as its description, and its run-out date in the row."""
    shown = [box for box in boxes(app) if box.name == PLAN_BOX]
    if len(shown) != 1:
        return [f"expected one dialog '{PLAN_BOX}', found {[box.name for box in boxes(app)]}"]
    problems = []
    tree = Tree(shown[0])
    field = tree.one(NEXT_INTAKE_FIELD, [pyatspi.ROLE_TEXT], problems)
    if field is not None:
        expect(problems, f"text of '{NEXT_INTAKE_FIELD}'", "14.12.2026", text_of(field[0]))
        expect(problems, f"description of '{NEXT_INTAKE_FIELD}'", "Mo", field[3])
        if not field[0].getState().contains(pyatspi.STATE_FOCUSABLE):
            problems.append(f"'{NEXT_INTAKE_FIELD}' takes no focus")
    tables = [node for node in descendants(shown[0]) if node.getRole() == pyatspi.ROLE_TABLE]
    if len(tables) == 1:
        names = [cell.name for cell in tables[0]]
        first_row = names[len(PLAN_HEADINGS):2 * len(PLAN_HEADINGS)]
        expect(problems, "the weekly row (name, dose, run-out date, next intake field, weekday)",
               ["Vitamin D", "1 wöchentl.", "08.03.2027", NEXT_INTAKE_FIELD, "Mo"],
               [first_row[i] for i in (0, 1, 3, 8, 9)] if len(first_row) == len(PLAN_HEADINGS) else first_row)
    return problems


def check_dose_kinds(pid):
    app = find_application(pid)
    wait_until("the weekly, paused and estimated rows' figures, lamps and descriptions",
               lambda: kind_rows_problems(app), pid)
    click(app, "Planen")
    wait_until("the weekly row's next intake day in the planning dialog", lambda: next_intake_problems(app), pid)
    pyatspi.Registry.generateKeyboardEvent(ESCAPE_KEY, None, pyatspi.KEY_SYM)
    wait_until("Escape closes the planning dialog", lambda: boxes_problems(app, []), pid)


def main():
    pid, supply_file = arguments()
    if supply_file == "--dose-kinds":
        check_dose_kinds(pid)
        return
    if supply_file is not None:
        check_german_in_another_language(pid, supply_file)
        return
    app = find_application(pid)
    wait_until("the window's title", lambda: window_problems(app), pid)
    wait_until("names of fields, lists, labels and lamps of all ten rows", lambda: rows_problems(app, ROWS), pid)
    wait_until("the save-time lamp, the arrow buttons, no unnamed control", lambda: controls_problems(app), pid)
    # The window's first focus marked row 1.
    wait_until("row 1 is the marked row", lambda: mark_problems(app, 1), pid)

    object_named(app, "Vorrat 5", pyatspi.ROLE_TEXT).queryComponent().grabFocus()
    wait_until("focusing 'Vorrat 5' marks row 5, and only row 5", lambda: mark_problems(app, 5), pid)

    click(app, "Zeile nach oben")
    moved = dict(ROWS)
    moved[4], moved[5] = ROWS[5], ROWS[4]
    wait_until("'Zeile nach oben' moves row 5 to row 4 with its lamp", lambda: rows_problems(app, moved), pid)
    wait_until("the mark moves with the row to row 4", lambda: mark_problems(app, 4), pid)
    check_pack_box(app, pid)
    check_plan_table(app, pid)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        log(f"FAILED: {failure}")
        sys.exit(1)
    log("all checks passed")
