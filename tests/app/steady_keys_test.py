#!/usr/bin/python3
"""The key player's plan: the moments its steps give each press and release, with xdotool's
meaning of them (a keystroke's --delay split between the press and the release, Shift around a
key on its shifted level), the play that keeps a late key's lateness to itself, and the cut of a
chained sequence between keys and the mouse."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import steady_keys  # noqa: E402

NAMED = {"Return": 0xFF0D, "BackSpace": 0xFF08, "Escape": 0xFF1B, "Shift_L": 0xFFE1, "Control_L": 0xFFE3,
         "period": 0x2E, "colon": 0x3A, "minus": 0x2D}
# A US keyboard's keys for the keysyms above and letters and digits: (its key, with Shift).
KEYS = {0xFF0D: ("Return", False), 0xFF08: ("BackSpace", False), 0xFF1B: ("Escape", False),
        0xFFE1: ("Shift_L", False), 0xFFE3: ("Control_L", False), 0x2E: ("period", False),
        0x3A: ("semicolon", True), 0x2D: ("minus", False)}
KEYS.update({ord(c): (c, False) for c in "abcdefghijklmnopqrstuvwxyz0123456789"})
KEYS.update({ord(c.upper()): (c, True) for c in "abcdefghijklmnopqrstuvwxyz"})


class UsKeyboard:
    @staticmethod
    def keysym(name):
        if name in NAMED:
            return NAMED[name]
        if len(name) == 1:
            return ord(name)
        raise steady_keys.StepError(f"no keysym is named {name!r}")

    @staticmethod
    def key(keysym):
        if keysym not in KEYS:
            raise steady_keys.StepError(f"no key gives 0x{keysym:x}")
        return KEYS[keysym]


def said(words):
    """The plan as text: key+ms for a press, key-ms for a release; then the end in ms."""
    events, end = steady_keys.plan(words, UsKeyboard())
    return " ".join(f"{key}{'+' if pressed else '-'}{at * 1000:g}" for at, key, pressed in events), round(end * 1000, 6)


class Plan(unittest.TestCase):
    def test_each_step_has_the_moments_xdotool_gives_it(self):
        cases = [
            # a scanner: a keystroke every --delay, released halfway, the delay after the last too
            ("key --delay 30 8 4 Return", "8+0 8-15 4+30 4-45 Return+60 Return-75", 90),
            ("key --delay 5 1 2", "1+0 1-2.5 2+5 2-7.5", 10),
            # xdotool's own delay where none is given
            ("key n", "n+0 n-6", 12),
            # a pause planned from the steps: the third key 30 + 150 ms after the second
            ("key --delay 30 8 key --delay 150 4 key --delay 30 1", "8+0 8-15 4+30 4-105 1+180 1-195", 210),
            ("key --delay 5 1 sleep 0.15 key --delay 5 2", "1+0 1-2.5 2+155 2-157.5", 160),
            # a person's press: held, released, the next press gap ms after
            ("keydown --delay 0 5 sleep 0.060 keyup --delay 0 5 sleep 0.090 keydown --delay 0 n",
             "5+0 5-60 n+150", 150),
            # a roll-over: the second key down before the first is up
            ("keydown --delay 0 a sleep 0.021 keydown --delay 0 b sleep 0.015 keyup --delay 0 a",
             "a+0 b+21 a-36", 36),
            ("keydown --delay 20 a keyup --delay 20 a", "a+0 a-10", 20),
            # a capital: Shift pressed first and released after the key
            ("key --delay 10 A b", "Shift_L+0 a+0 a-5 Shift_L-5 b+10 b-15", 20),
            ("key --delay 10 colon", "Shift_L+0 semicolon+0 semicolon-5 Shift_L-5", 10),
            ("keydown --delay 0 Q keyup --delay 0 Q", "Shift_L+0 q+0 q-0 Shift_L-0", 0),
            # chords
            ("key --delay 60 ctrl+a BackSpace", "Control_L+0 a+0 a-30 Control_L-30 BackSpace+60 BackSpace-90", 120),
            ("key --delay 0 shift+A", "Shift_L+0 a+0 a-0 Shift_L-0", 0),
            # typed text: each character a keystroke, by its character
            ("type --delay 150 Ab.-:", "Shift_L+0 a+0 a-75 Shift_L-75 b+150 b-225 period+300 period-375 "
                                       "minus+450 minus-525 Shift_L+600 semicolon+600 semicolon-675 Shift_L-675", 750),
            ("type --delay 10 key 1", "k+0 k-5 e+10 e-15 y+20 y-25 1+30 1-35", 40),
        ]
        for steps, events, end in cases:
            with self.subTest(steps=steps):
                self.assertEqual(said(steps.split()), (events, end))

    def test_steps_it_cannot_play_as_xdotool_would_are_refused(self):
        cases = ["key --clearmodifiers a", "key", "key --delay", "key --delay fast a", "keydown a b", "sleep",
                 "sleep soon", "sleep -1", "a b", "key mousemove 1 2", "key Nonsense", "key ctrl+"]
        for steps in cases:
            with self.subTest(steps=steps), self.assertRaises(steady_keys.StepError):
                said(steps.split())


class Play(unittest.TestCase):
    def test_a_late_key_leaves_the_keys_after_it_at_their_planned_moments(self):
        class Clock:
            """Wakes each sleep on time but the third, which wakes 40 ms late."""

            def __init__(self):
                self.now, self.sleeps = 1_000_000_000, 0

            def now_ns(self):
                return self.now

            def sleep_until(self, deadline_ns):
                self.sleeps += 1
                self.now = max(self.now, deadline_ns + (40_000_000 if self.sleeps == 3 else 0))

        class Keyboard:
            def __init__(self, clock):
                self.clock, self.sent = clock, []

            def send(self, keycode, pressed):
                self.sent.append(f"{keycode}{'+' if pressed else '-'}{(self.clock.now - 1_000_000_000) / 1e6:g}")

        clock = Clock()
        keyboard = Keyboard(clock)
        steady_keys.play(*steady_keys.plan("key --delay 100 1 2 3".split(), UsKeyboard()), keyboard, clock)
        self.assertEqual(" ".join(keyboard.sent), "1+0 1-50 2+140 2-150 3+200 3-250")
        self.assertEqual(clock.now, 1_000_000_000 + 300_000_000)


class Runs(unittest.TestCase):
    def test_a_sequence_is_cut_where_it_passes_between_keys_and_the_mouse(self):
        cases = [
            ("key --delay 5 1 Return", [(True, "key --delay 5 1 Return")]),
            ("mousemove 10 20 click 1", [(False, "mousemove 10 20 click 1")]),
            ("getwindowfocus", [(False, "getwindowfocus")]),
            ("sleep 0.1 key a", [(True, "sleep 0.1 key a")]),
            ("key --delay 3 1 Return mousemove 960 100 click 1 sleep 0.05 key --delay 2 2 Return",
             [(True, "key --delay 3 1 Return"), (False, "mousemove 960 100 click 1 sleep 0.05"),
              (True, "key --delay 2 2 Return")]),
            ("type --delay 150 click here", [(True, "type --delay 150 click here")]),
        ]
        for steps, cut in cases:
            with self.subTest(steps=steps):
                self.assertEqual([(keys, " ".join(words)) for keys, words in steady_keys.runs(steps.split())], cut)


if __name__ == "__main__":
    unittest.main()
