#!/usr/bin/python3
"""Plays a sequence of keys the way a scanner's hardware times them: every press and release has
its moment planned from the steps, relative to the sequence's start, and goes to the X server
at that moment (XTEST), whatever happened to the keys before it.

    steady_keys.py STEP...        (the X display from DISPLAY)

The steps are the part of xdotool's chained commands that types, with xdotool's meaning:

    key [--delay MS] NAME...      each NAME a keystroke (keysym names, "ctrl+a" chords): pressed,
                                  released MS/2 later, the next one pressed MS after it
    keydown [--delay MS] NAME     pressed only; the next step MS/2 later
    keyup [--delay MS] NAME       released only; the next step MS/2 later
    type [--delay MS] TEXT...     each character a keystroke, as key does; the rest of the line
    sleep SECONDS                 the next step that much later

--delay is 12 ms where it is not given, as in xdotool. A character or keysym that sits on the
shifted level of its key is pressed with Shift, which is released after it.

xdotool times each key from the one before as it actually went, after its own start-up: its
first key could reach the X server tens of milliseconds ahead of the rest, which to the
program is a person's key before a scan. Here the plan is made, and every key looked up, before
the clock starts.
"""
import ctypes
import ctypes.util
import sys
import time

KEY_COMMANDS = ("key", "keydown", "keyup", "type", "sleep")
# xdotool's other commands: where a chained sequence leaves the keys for the mouse or a window.
OTHER_COMMANDS = (
    "behave", "behave_screen_edge", "click", "exec", "get_desktop", "get_desktop_for_window",
    "get_desktop_viewport", "get_num_desktops", "getactivewindow", "getmouselocation", "getwindowfocus",
    "getwindowgeometry", "getwindowname", "getwindowpid", "mousedown", "mousemove", "mousemove_relative",
    "mouseup", "search", "selectwindow", "set_desktop", "set_desktop_for_window", "set_desktop_viewport",
    "set_num_desktops", "set_window", "windowactivate", "windowclose", "windowfocus", "windowkill", "windowmap",
    "windowminimize", "windowmove", "windowraise", "windowreparent", "windowsize", "windowunmap")
DEFAULT_DELAY_MS = 12
MODIFIER_ALIASES = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L", "meta": "Meta_L"}
SHIFT = "Shift_L"
XK_RETURN, XK_TAB = 0xFF0D, 0xFF09


class StepError(ValueError):
    pass


def commands(words):
    """The chained words as (command, its words), in order. type takes the rest of the line."""
    found = []
    for word in words:
        if found and found[-1][0] == "type":
            found[-1][1].append(word)
        elif word in KEY_COMMANDS or word in OTHER_COMMANDS:
            found.append((word, []))
        elif found:
            found[-1][1].append(word)
        else:
            raise StepError(f"a sequence starts with a command, not {word!r}")
    return found


def runs(words):
    """The chained words cut where they pass between keys and anything else: (keys, words) in
    order, keys true where every command of the run types (a sleep stays in the run it is in)."""
    cut = []
    for command, arguments in commands(words):
        keys = command in KEY_COMMANDS if command != "sleep" or not cut else cut[-1][0]
        if not cut or cut[-1][0] != keys:
            cut.append((keys, []))
        cut[-1][1].extend([command, *arguments])
    return cut


def character_keysym(character):
    """The keysym xdotool's type sends for a character."""
    code = ord(character)
    if character == "\n":
        return XK_RETURN
    if character == "\t":
        return XK_TAB
    if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF:
        return code  # Latin-1 keysyms are the characters' own codes
    return 0x01000000 + code


def plan(words, keyboard):
    """The key events of the steps: (seconds after the start, keycode, pressed), in the order
    they go, and the time the sequence ends (its last delay or sleep included). keyboard
    answers keysym(name) and key(keysym) -> (keycode, needs Shift)."""
    events, at = [], 0.0
    shift = None

    def chord(keysyms):
        """The keycodes a keystroke holds down, in the order pressed: modifiers, Shift where
        the key's symbol is on its shifted level, the key."""
        nonlocal shift
        held = [keyboard.key(keysym)[0] for keysym in keysyms[:-1]]
        keycode, shifted = keyboard.key(keysyms[-1])
        if shifted:
            if shift is None:
                shift = keyboard.key(keyboard.keysym(SHIFT))[0]
            if shift not in held:
                held.append(shift)
        return [*held, keycode]

    def named(name):
        parts = name.split("+") if name != "+" else [name]
        if not all(parts):
            raise StepError(f"no key in {name!r}")
        return chord([keyboard.keysym(MODIFIER_ALIASES.get(part.lower(), part) if index < len(parts) - 1 else part)
                      for index, part in enumerate(parts)])

    for command, arguments in commands(words):
        if command not in KEY_COMMANDS:
            raise StepError(f"{command} is not a key step")
        if command == "sleep":
            if len(arguments) != 1:
                raise StepError(f"sleep takes one number of seconds: {arguments}")
            try:
                seconds = float(arguments[0])
            except ValueError:
                raise StepError(f"sleep takes a number of seconds: {arguments[0]!r}") from None
            if not seconds >= 0:
                raise StepError(f"sleep takes a number of seconds: {arguments[0]!r}")
            at += seconds
            continue
        delay_ms = DEFAULT_DELAY_MS
        if arguments[:1] == ["--delay"]:
            try:
                delay_ms = float(arguments[1])
            except (IndexError, ValueError):
                raise StepError(f"{command} --delay takes milliseconds: {arguments[1:2]}") from None
            if not delay_ms >= 0:
                raise StepError(f"{command} --delay takes milliseconds: {arguments[1]!r}")
            arguments = arguments[2:]
        if any(argument.startswith("--") for argument in arguments[:1]) and command != "type":
            raise StepError(f"{command}: option {arguments[0]} is not played here")
        if not arguments:
            raise StepError(f"{command} with nothing to press")
        delay = delay_ms / 1000
        if command == "type":
            strokes = [chord([character_keysym(character)]) for text in arguments for character in text]
        else:
            strokes = [named(name) for name in arguments]
        if command in ("keydown", "keyup"):
            if len(strokes) != 1:
                raise StepError(f"{command} takes one key: {arguments}")
            held = strokes[0] if command == "keydown" else list(reversed(strokes[0]))
            events += [(at, keycode, command == "keydown") for keycode in held]
            at += delay / 2
            continue
        for held in strokes:
            events += [(at, keycode, True) for keycode in held]
            events += [(at + delay / 2, keycode, False) for keycode in reversed(held)]
            at += delay
    return events, at


class XKeyboard:
    """The X display's keyboard through libX11 and its XTEST extension."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11, xtest = self.x11, self.xtest
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtest.XTestQueryExtension.argtypes = [ctypes.c_void_p, *[ctypes.POINTER(ctypes.c_int)] * 4]
        xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            raise StepError("cannot open the X display (DISPLAY)")
        numbers = [ctypes.c_int() for _ in range(4)]
        if not xtest.XTestQueryExtension(self.display, *[ctypes.byref(number) for number in numbers]):
            raise StepError("the X server has no XTEST extension")
        self.down = []

    def keysym(self, name):
        keysym = self.x11.XStringToKeysym(name.encode())
        if not keysym and len(name) == 1:
            keysym = character_keysym(name)
        if not keysym:
            raise StepError(f"no keysym is named {name!r}")
        return keysym

    def key(self, keysym):
        keycode = self.x11.XKeysymToKeycode(self.display, keysym)
        if keycode:
            for level in (0, 1):
                if self.x11.XkbKeycodeToKeysym(self.display, keycode, 0, level) == keysym:
                    return keycode, level == 1
        raise StepError(f"no key of this keyboard gives keysym 0x{keysym:x}, plain or with Shift")

    def send(self, keycode, pressed):
        """One event, flushed at once: the X server stamps it as it reads it."""
        self.xtest.XTestFakeKeyEvent(self.display, keycode, pressed, 0)
        self.x11.XFlush(self.display)
        if pressed:
            self.down.append(keycode)
        elif keycode in self.down:
            self.down.remove(keycode)

    def close(self):
        """Keys still down (a sequence cut short) released, then the display closed."""
        for keycode in reversed(self.down):
            self.xtest.XTestFakeKeyEvent(self.display, keycode, False, 0)
        self.x11.XSync(self.display, 0)
        self.x11.XCloseDisplay(self.display)


class MonotonicClock:
    """Sleeps until absolute moments of time.monotonic_ns: each sleep is counted to its deadline, not
    from the last wake-up, so a late wake-up makes one key late, never the ones after it. (A signal
    does not cut a sleep short: Python sleeps again for what is left.)"""

    @staticmethod
    def now_ns():
        return time.monotonic_ns()

    @staticmethod
    def sleep_until(deadline_ns):
        left = deadline_ns - time.monotonic_ns()
        if left > 0:
            time.sleep(left / 1e9)


def play(events, end, keyboard, clock):
    """Each event at its planned moment after t0, taken now that everything is looked up; returns
    once the sequence's end has come, as xdotool does after its last delay."""
    start = clock.now_ns()
    for at, keycode, pressed in events:
        clock.sleep_until(start + round(at * 1e9))
        keyboard.send(keycode, pressed)
    clock.sleep_until(start + round(end * 1e9))


def main(words):
    try:
        keyboard = XKeyboard()
    except (OSError, StepError) as failure:
        print(f"steady_keys: {failure}", file=sys.stderr)
        return 1
    try:
        events, end = plan(words, keyboard)
        clock = MonotonicClock()
        play(events, end, keyboard, clock)
    except StepError as failure:
        print(f"steady_keys: {failure}", file=sys.stderr)
        return 1
    finally:
        keyboard.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
