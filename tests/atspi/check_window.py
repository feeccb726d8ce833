#!/usr/bin/python3
"""Reads the window as a screen reader does, through AT-SPI, and checks what it finds.

Run by tests/atspi/run_check under a private X server and session bus, with the program already
started on two listed pictures. Checks, for every control that can take the focus, the role and
name a reader announces; that the window is a frame and the output folder's frame is announced
once; the tab order with pictures listed, by pressing Tab as a user does, and what a reader
announces at each stop (the focus events, in their order); the menus' names; the entry's menu by
Shift+F10; the preview.

Nothing here waits a fixed time: each step waits for what it needs (an event, a state of the
tree) with a deadline, so a busy machine only makes it slower.
"""
import ctypes
import sys
import time

import pyatspi
from gi.repository import GLib

SIZE_GROUP = [
    "Leave image dimensions alone and convert to ASCII",
    "Reduce image dimensions in half and convert to ASCII",
    "Reduce image dimensions to a quarter of original and convert",
]
OUTPUT_GROUP = ["Save results to this folder:", "Save results in folder of original file"]

# Worked out from the window's design: each focusable control, in the design's tab order, with
# the role and name a reader must announce. An option group is one stop: its chosen button
# (a group's list of names stands for whichever of them is chosen).
TAB_ORDER = [
    ("table", "Pictures to convert"),
    ("radio button", SIZE_GROUP),
    ("combo box", "Characters, lightest first"),
    ("push button", "Load Sample/Example Files"),
    ("push button", "Start Converting"),
    ("push button", "Add Image File(s)"),
    ("push button", "Add All File(s) In Folder"),
    ("push button", "Clear List"),
    ("radio button", OUTPUT_GROUP),
    ("text", "Output folder"),
    ("push button", "Choose the output folder"),
    ("table", "Pictures to convert"),
]
# The ramp box's field takes the focus inside the box; readers announce the box.
OTHER_FOCUSABLE = [("text", "Characters, lightest first")] + [
    ("radio button", name) for name in SIZE_GROUP + OUTPUT_GROUP]
TAB_KEYSYM = 0xFF09  # the X key symbols of Tab, Space, Escape, F10 and Shift
SPACE_KEYSYM = 0x0020
ESCAPE_KEYSYM = 0xFF1B
F10_KEYSYM = 0xFFC7
SHIFT_KEYSYM = 0xFFE1
DEADLINE = 60  # seconds for any one step, however busy the machine

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def pump():
    """Takes the events that came meanwhile."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(find, seconds=DEADLINE):
    end = time.time() + seconds
    while time.time() < end:
        pump()
        found = find()
        if found is not None:
            return found
        time.sleep(0.05)
    return None


class FocusEvents:
    """What a reader announces: each control that gains the focus, in order."""

    def __init__(self):
        self.gained = []
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed:focused")

    def on_event(self, event):
        if event.detail1 == 1 and event.source is not None:
            try:
                self.gained.append((event.source.getRoleName(), event.source.name))
            except Exception:  # a control gone meanwhile
                pass

    def since(self, mark):
        pump()
        return self.gained[mark:]


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == name.lower():
            return app
    return None


def windows(app):
    """The application's windows as they are now (a popup or a window opened since counts)."""
    app.clearCache()
    return [w for w in app if w is not None]


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def states(node):
    return node.getState()


def focused(app):
    """The control with the focus; the list when it is one of its cells (a cell may keep the
    state a moment after the focus left it, so any other control comes first)."""
    holders = [n for n in descendants(app) if states(n).contains(pyatspi.STATE_FOCUSED)]
    others = [n for n in holders if n.getRoleName() != "table cell"]
    if others:
        return others[0]
    return holders[0].parent if holders else None


class Keyboard:
    """Keys pressed as a user presses them, through the X server's test extension, into the
    window under the pointer. Without a window manager the window must be given the keyboard
    explicitly: the toolkit ignores the focus an X server gives by pointer position."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.display = ctypes.c_void_p(self.x11.XOpenDisplay(None))

    def give_focus_to_window_under_pointer(self):
        root = ctypes.c_ulong(self.x11.XDefaultRootWindow(self.display))
        back, child = ctypes.c_ulong(), ctypes.c_ulong()
        number, mask = ctypes.c_int(), ctypes.c_uint()
        self.x11.XQueryPointer(self.display, root, ctypes.byref(back), ctypes.byref(child),
                               ctypes.byref(number), ctypes.byref(number), ctypes.byref(number),
                               ctypes.byref(number), ctypes.byref(mask))
        self.x11.XSetInputFocus(self.display, child, 2, ctypes.c_ulong(0))  # revert to parent
        self.x11.XFlush(self.display)

    def press(self, keysym, shift=False):
        code = self.x11.XKeysymToKeycode(self.display, ctypes.c_ulong(keysym))
        shift_code = self.x11.XKeysymToKeycode(self.display, ctypes.c_ulong(SHIFT_KEYSYM))
        if shift:
            self.xtst.XTestFakeKeyEvent(self.display, shift_code, 1, ctypes.c_ulong(0))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, ctypes.c_ulong(0))
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, ctypes.c_ulong(0))
        if shift:
            self.xtst.XTestFakeKeyEvent(self.display, shift_code, 0, ctypes.c_ulong(0))
        self.x11.XFlush(self.display)


def landed(app, gained):
    """The control a key moved the focus to: the last control announced since the key, once the
    tree shows it holding the focus (a cell of the list is announced for the list); None until
    then. A control the focus left may still show the state a moment: it is never taken."""
    announced = [e for e in gained if e[0] not in ("panel", "filler", "frame")]
    if not announced:
        return None
    role, name = announced[-1]
    for node in descendants(app):
        if not states(node).contains(pyatspi.STATE_FOCUSED):
            continue
        if role == "table cell" and node.getRoleName() == "table cell":
            return node.parent
        if (node.getRoleName(), node.name) == (role, name):
            return node
    return None


def chosen(window, group):
    """The checked button of an option group, by name."""
    for node in descendants(window):
        node.clearCache()
        if (node.getRoleName() == "radio button" and node.name in group
                and states(node).contains(pyatspi.STATE_CHECKED)):
            return node.name
    return None


def enabled(window, name):
    node = next((n for n in descendants(window) if n.name == name), None)
    if node is None:
        return True
    node.clearCache()
    return states(node).contains(pyatspi.STATE_SENSITIVE)


def resolved(window, order, skip_disabled=True):
    """The order as the window's state makes it: each group at its chosen button, and controls
    that are disabled left out (Tab passes them by)."""
    return [(role, chosen(window, name) if isinstance(name, list) else name)
            for role, name in order
            if isinstance(name, list) or not skip_disabled or enabled(window, name)]


def choose(window, name):
    """Picks an option as a reader's user does, through the button's own action."""
    node = next(n for n in descendants(window) if n.name == name)
    node.queryAction().doAction(0)
    wait_for(lambda: True if (node.clearCache() or True)
             and states(node).contains(pyatspi.STATE_CHECKED) else None)


def main():
    app = wait_for(lambda: application("Glyphcaster"))
    if app is None:
        print("the program never appeared on the accessibility bus")
        return 1
    window = wait_for(lambda: next((w for w in app if w is not None), None))
    if window.getRoleName() != "frame" or window.name != "Glyphcaster":
        fail("the window is a %s named %r, not the frame 'Glyphcaster'"
             % (window.getRoleName(), window.name))

    # Groups chosen elsewhere than at their first button: Tab must land on the chosen one,
    # announcing none it passes.
    choose(window, SIZE_GROUP[1])
    choose(window, OUTPUT_GROUP[1])
    tab_order = resolved(window, TAB_ORDER)
    every = set(resolved(window, TAB_ORDER, skip_disabled=False) + OTHER_FOCUSABLE)
    found = set()
    for node in descendants(window):
        state = states(node)
        if not (state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)):
            continue
        role = node.getRoleName()
        if role in ("table cell", "list item"):
            continue  # the list's pictures and the ramp box's choices, named by their text
        found.add((role, node.name))
        if not node.name:
            fail("a focusable %s has no name" % role)
    for expected in sorted(every - found):
        fail("no focusable %s named %r" % expected)
    for extra in sorted(found - every):
        fail("an unexpected focusable %s named %r" % extra)
    nested = [n.name for n in descendants(window) if n.getRoleName() == "frame"]
    if nested:
        fail("the window holds frames of its own: %r" % nested)
    frames = [n.name for n in descendants(window) if n.getRoleName() == "panel" and n.name]
    if frames.count("Save Option") != 1:
        fail("the output frame is announced %d times" % frames.count("Save Option"))

    check_menus(window)
    table = next(n for n in descendants(window) if n.getRoleName() == "table")
    if table.childCount < 3:
        fail("the list holds no pictures to tab out of")
    events = FocusEvents()
    # A click on the list, as a user's first click: without a window manager nothing else makes
    # the window the active one.
    cell = next(n for n in descendants(table) if n.getRoleName() == "table cell")
    x, y, width, height = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "b1c")
    keyboard = Keyboard()
    keyboard.give_focus_to_window_under_pointer()
    if wait_for(lambda: focused(app) if focused(app) and focused(app).name == tab_order[0][1]
                else None) is None:
        fail("the list never took the focus")
        return 1
    visited = []
    for expected in tab_order[1:]:
        mark = len(events.gained)
        keyboard.press(TAB_KEYSYM)
        # Where this Tab went is what it announced: the focus events since the press, not the
        # tree's states, which may still show the control left (or both) a moment on a busy
        # machine, so that the control left would be taken for the one reached.
        now = wait_for(lambda: landed(app, events.since(mark)))
        visited.append((now.getRoleName(), now.name) if now is not None else ("(none)", ""))
        announced = [e for e in events.since(mark) if e[0] not in ("panel", "filler", "frame")]
        # What a reader announces after Tab is where the focus lands, and nothing else: never a
        # button the focus passes on its way (a group's unchosen button); the list names its
        # current entry.
        if expected[0] == "table":
            if not any(e[0] == "table cell" and e[1].endswith(".png") for e in announced):
                fail("Tab into the list announces %r, no current entry" % (announced,))
        elif now is None or announced != [(now.getRoleName(), now.name)]:
            fail("Tab to %r announces %r" % (expected, announced))
    # Entering a group, the focus lands on its chosen button as it is chosen then.
    tab_order = resolved(window, TAB_ORDER)
    if visited != tab_order[1:]:
        fail("Tab visits %s, not %s" % (visited, tab_order[1:]))
    for role, name in [tab_order[0]] + visited:
        print("  %-13s %s" % (role, name))
    check_entry_menu(app, keyboard)
    check_preview(app, keyboard)
    check_adjust_picture(app, window)
    return 1 if failures else 0


# The Options menu's toggles, and its groups of exclusive choices (as the window starts: the first
# of each chosen), each item as a reader must find it: one that can be checked, checked or not.
TOGGLES = ["Keep Folders", "Collect Failures", "Shapes From the Ramp's Characters"]
CHOICE_GROUPS = {
    "Result Format": ["Text (.txt)", "HTML Page (.html)", "ANSI Colour Text (.ans)"],
    "Symbols": ["Ramp (one tone per character)", "Shapes (characters by their shape)",
                "Blocks (2 x 2 per character)", "Braille (2 x 4 dots per character)"],
    "Dithering": ["Automatic (as the symbols suit)", "None", "Ordered Pattern", "Error Diffusion"],
}
CHECK_ROLES = ("check box", "check menu item")
CHOICE_ROLES = ("radio button", "radio menu item")


def checkable(item, roles):
    """What tells a reader an item can be checked: its role, or the checkable state."""
    return item.getRoleName() in roles or states(item).contains(pyatspi.STATE_CHECKABLE)


def check_menus(window):
    """Menu items are named by their command alone (a key they answer to is their shortcut);
    toggles and exclusive choices read as such, checked or not, each at its place in its menu."""
    bar = next((n for n in descendants(window) if n.getRoleName() == "menu bar"), None)
    if bar is None:
        fail("the window has no menu bar")
        return
    items = {}
    for item in descendants(bar):
        if item.getRoleName() in ("menu item",) + CHECK_ROLES + CHOICE_ROLES:
            items[item.name] = item
            if "\t" in (item.name or ""):
                fail("the menu item %r names its key" % item.name)
            if item.parent is not None and item.parent[item.getIndexInParent()] != item:
                fail("the menu item %r is not found at its index in its menu" % item.name)
    for name in TOGGLES:
        item = items.get(name)
        if item is None or not checkable(item, CHECK_ROLES):
            fail("the toggle %r reads as a %s a reader cannot check"
                 % (name, item.getRoleName() if item else "missing item"))
    for group, names in CHOICE_GROUPS.items():
        found = [items.get(name) for name in names]
        for name, item in zip(names, found):
            if item is None or not checkable(item, CHOICE_ROLES):
                fail("the %s item %r reads as a %s, not one of exclusive choices"
                     % (group, name, item.getRoleName() if item else "missing item"))
        chosen = [n for n, item in zip(names, found)
                  if item is not None and states(item).contains(pyatspi.STATE_CHECKED)]
        if chosen != names[:1]:
            fail("the %s menu reads as chosen: %r, not %r" % (group, chosen, names[:1]))


def check_entry_menu(app, keyboard):
    """Shift+F10 on the list opens the entry's menu, as the Menu key does. (A popup is not among
    the application's windows in the tree: it is told by its showing.)"""
    shown, hidden = [], []

    def on_showing(event):
        try:
            if event.source.getRoleName() == "popup menu":
                if event.detail1 == 1:
                    shown.append([child.name for child in event.source])
                else:
                    hidden.append(True)
        except Exception:  # gone meanwhile
            hidden.append(True)

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    keyboard.press(F10_KEYSYM, shift=True)
    menu = wait_for(lambda: next((items for items in shown if "Preview" in items), None))
    if menu is None:
        fail("Shift+F10 on the list opened no menu of the entry (popups shown: %r)" % shown)
    else:
        keyboard.press(ESCAPE_KEYSYM)
        if wait_for(lambda: True if hidden else None) is None:
            fail("Escape left the entry's menu open")
    pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")


def check_preview(app, keyboard):
    """Space on the list opens the preview: on its art, every tool in sight, its exclusive choices
    radio buttons, its tools' descriptions saying more than their names, and its art text a reader
    can read."""
    events = FocusEvents()
    keyboard.press(SPACE_KEYSYM)
    preview = wait_for(lambda: next((w for w in windows(app) if w.name.startswith("Preview")),
                                    None))
    if preview is None:
        fail("Space on the list opened no preview")
        return
    if preview.getRoleName() != "frame":
        fail("the preview is a %s, not a frame" % preview.getRoleName())
    landed = wait_for(lambda: next((e for e in events.gained if e[1] == "Text art"), None)
                      or next((e for e in events.gained if e[0] != "frame"), None))
    if landed is None or landed[1] != "Text art":
        fail("the preview opens with the focus on %r, not its art" % (landed,))
    nodes = list(descendants(preview))
    by_name = {n.name: n for n in nodes}
    for choice in ("Fit", "Actual", "Coloured", "Monochrome"):
        node = by_name.get(choice)
        if node is None or node.getRoleName() != "radio button":
            fail("the preview's %r is a %s, not a radio button"
                 % (choice, node.getRoleName() if node else "missing control"))
    for tool in ("Fit", "Actual", "Coloured", "Monochrome", "Zoom In", "Zoom Out",
                 "Save as Text…", "Copy"):
        node = by_name.get(tool)
        if node is None or not node.description or node.description == node.name:
            fail("the preview's %r has no description of its own" % tool)
        elif not states(node).contains(pyatspi.STATE_SHOWING):
            fail("the preview's %r is folded away at its first size" % tool)
    if "width" in (by_name["Fit"].description if "Fit" in by_name else ""):
        fail("Fit's description speaks of the width: %r" % by_name["Fit"].description)
    # Actual is the result at whatever Text Width is chosen, not always one character per pixel.
    if "per pixel" in (by_name["Actual"].description if "Actual" in by_name else ""):
        fail("Actual's description promises one character per pixel: %r"
             % by_name["Actual"].description)
    # The Symbols choice reads as the choice it shows (a combo box's name, on this desktop) and
    # is labelled by its label, which a reader says first.
    symbols = next((n for n in nodes if n.getRoleName() == "combo box"), None)
    labels = [target.name for relation in (symbols.getRelationSet() if symbols else [])
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    if symbols is None or symbols.name != "Ramp (one tone per character)" or \
            [label.replace("&", "") for label in labels] != ["Symbols:"]:
        fail("the preview's Symbols choice reads as %r, labelled %r"
             % (symbols.name if symbols else None, labels))
    for node in nodes:
        if node.getRoleName() == "push button" and not node.name:
            fail("the preview has a push button without a name")
    art = by_name.get("Text art")
    if art is None:
        fail("the preview's art has no name a reader finds")
        return
    # The picture's columns grow darker to the left (grey 40, 120, 200, white): whatever size the
    # view fits it to, each row reads the same, from the ramp's dark end to its light end.
    text = wait_for(lambda: (lambda t: t if t.strip() else None)(
        art.queryText().getText(0, -1)))
    rows = [row for row in (text or "").split("\n") if row]
    ramp = "   ...:+H#W@"
    if (not rows or len(set(rows)) != 1 or any(c not in ramp for c in rows[0])
            or ramp.index(rows[0][0]) < ramp.index(rows[0].rstrip()[-1])):
        fail("the art reads as %r, not rows of the picture's grey steps" % text)


def check_adjust_picture(app, window):
    """Options > Adjust Picture, whose item says the adjustments are at their defaults: its Gamma
    slider tells the gamma itself (1, from 0.2 to 5), as its description says, not its step."""
    bar = next((n for n in descendants(window) if n.getRoleName() == "menu bar"), None)
    item = next((n for n in descendants(bar) if (n.name or "").startswith("Adjust Picture")),
                None) if bar is not None else None
    if item is None or item.name != "Adjust Picture\u2026 (none)":
        fail("Options names Adjust Picture %r, not with its adjustments: (none)"
             % (item.name if item else None))
        if item is None:
            return
    item.queryAction().doAction(0)
    dialog = wait_for(lambda: next((w for w in windows(app) if w.name == "Adjust Picture"), None))
    if dialog is None:
        fail("Adjust Picture opened no window")
        return
    slider = wait_for(lambda: next((n for n in descendants(dialog)
                                    if n.getRoleName() == "slider" and n.name == "Gamma"), None))
    if slider is None:
        fail("Adjust Picture has no slider named Gamma")
        return
    value = slider.queryValue()
    told = (value.currentValue, value.minimumValue, value.maximumValue)
    if told != (1.0, 0.2, 5.0):
        fail("the Gamma slider tells %r, not the gamma 1 from 0.2 to 5" % (told,))


if __name__ == "__main__":
    sys.exit(main())
