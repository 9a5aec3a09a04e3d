#!/usr/bin/python3
"""scripts/test-progress over CTest's output: how many tests of how many are done, failures named
as they come (a skipped or disabled test is none), about how long is left; on a terminal one line
that keeps itself up to date, elsewhere a line every 30 seconds and never one a test; CTest's
output kept whole in its log."""
import importlib.machinery
import importlib.util
import json
import os
import pty
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "test-progress")
loader = importlib.machinery.SourceFileLoader("test_progress", SCRIPT)
spec = importlib.util.spec_from_loader("test_progress", loader)
progress_script = importlib.util.module_from_spec(spec)
loader.exec_module(progress_script)


def finished(number, total, name, status, seconds="0.10"):
    dots = "." * max(3, 50 - len(name))
    mark = "   " if status == "Passed" else "***"
    return "%3d/%d Test #%d: %s %s%s%s %s sec" % (number, total, number, name, dots, mark, status, seconds)


NAMES = ["Slow.Walk", "Common.A", "Common.B", "Common.C"]
COSTS = {"Slow.Walk": 60.0, "Common.A": 10.0, "Common.B": 10.0, "Common.C": 20.0}

# (CTest's line, the failure told, the progress line after it at 30 s)
LINES = [
    ("Test project /build", None, "0 of 4 tests done, 30 s so far"),
    ("    Start 1: Slow.Walk", None, "0 of 4 tests done, 30 s so far"),
    (finished(1, 4, "Slow.Walk", "Passed", "29.0"), None, "1 of 4 tests done, 30 s so far; about 20 s left"),
    (finished(2, 4, "Common.A", "Failed"), "Failed: Common.A (Failed)",
     "2 of 4 tests done, 1 failed, 30 s so far; about 13 s left"),
    (finished(3, 4, "Common.B", "Skipped"), None, "3 of 4 tests done, 1 failed, 30 s so far; about 8 s left"),
    (finished(4, 4, "Common.C", "Timeout", "240.01"), "Failed: Common.C (Timeout)",
     "4 of 4 tests done, 2 failed, 30 s so far"),
]

STATUSES = [
    ("Passed", False), ("Skipped", False), ("Not Run (Disabled)", False),
    ("Failed", True), ("Timeout", True), ("Exception: SegFault", True), ("Not Run", True),
]


class Clock:
    def __init__(self):
        self.now = 1000.0

    def __call__(self):
        return self.now


class Counting(unittest.TestCase):
    def test_each_line_counts_and_fails_as_ctest_does(self):
        clock = Clock()
        progress = progress_script.Progress(NAMES, COSTS, clock)
        clock.now += 30
        for line, told, shown in LINES:
            with self.subTest(line=line):
                self.assertEqual(progress.finished(line), told)
                self.assertEqual(progress.line(), shown)

    def test_statuses(self):
        # A parameterised test's name holds blanks and dots of its own.
        for name in ["X", "Lines/StockCases.Every/a_case (# GetParam() = a case of 1.5 units)",
                     "Keys/Table.Runs/Enter  # GetParam() = 432-byte object <01-C4 00-00 ... 78-33 00-00 0..."]:
            for status, failure in STATUSES:
                with self.subTest(status=status, name=name):
                    progress = progress_script.Progress([name], {}, Clock())
                    told = progress.finished(finished(1, 1, name, status))
                    self.assertEqual(told is not None, failure)
                    if failure:
                        self.assertEqual(told, "Failed: %s (%s)" % (name, status))

    def test_no_time_left_is_told_while_a_test_still_to_run_has_no_cost_of_its_own(self):
        # A fresh clone: no costs at all, or none listed. The walks still to come may be long.
        for chosen, costs in [([], {}), (NAMES, {}), (NAMES, dict(COSTS, **{"Slow.Walk": 0}))]:
            with self.subTest(chosen=chosen, costs=costs):
                clock = Clock()
                progress = progress_script.Progress(chosen, costs, clock)
                clock.now += 40
                progress.finished(finished(1, 4, "Common.A", "Passed"))
                progress.finished(finished(2, 4, "Common.B", "Passed"))
                self.assertEqual(progress.line(), "2 of 4 tests done, 40 s so far")
        # Once the test without a cost is behind, the others' costs tell the rest.
        progress = progress_script.Progress(NAMES, {"Common.A": 10.0, "Common.B": 10.0, "Common.C": 20.0}, clock)
        clock.now += 40
        progress.finished(finished(1, 4, "Common.A", "Passed", "10.0"))
        self.assertEqual(progress.line(), "1 of 4 tests done, 40 s so far")
        progress.finished(finished(2, 4, "Slow.Walk", "Passed", "30.0"))
        self.assertEqual(progress.line(), "2 of 4 tests done, 40 s so far; about 30 s left")

    def test_away_from_a_terminal_a_line_every_30_seconds(self):
        clock = Clock()
        progress = progress_script.Progress(NAMES, COSTS, clock)
        said = []
        for second in range(1, 100):
            clock.now += 1
            if second < len(NAMES):
                progress.finished(finished(second, 4, NAMES[second - 1], "Passed"))
            line = progress.due()
            if line:
                said.append((second, line))
        self.assertEqual([second for second, _ in said], [30, 60, 90])


class Piped(unittest.TestCase):
    def run_script(self, text, terminal):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "ctest.log")
            chosen = os.path.join(folder, "chosen.json")
            with open(chosen, "w") as stream:
                json.dump({"tests": [{"name": name} for name in NAMES]}, stream)
            if terminal:
                leader, follower = pty.openpty()
                run = subprocess.Popen([sys.executable, SCRIPT, log, chosen], stdin=subprocess.PIPE, stderr=follower)
                os.close(follower)
                run.stdin.write(text.encode())
                run.stdin.close()
                said = b""
                while True:
                    try:
                        chunk = os.read(leader, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    said += chunk
                run.wait(timeout=60)
                os.close(leader)
                said = said.decode()
            else:
                run = subprocess.run([sys.executable, SCRIPT, log, chosen], input=text, capture_output=True,
                                     text=True, timeout=60)
                said = run.stderr
            with open(log) as stream:
                return stream.read(), said

    def test_the_log_holds_ctest_s_output_and_only_failures_are_said(self):
        text = "\n".join(line for line, _, _ in LINES) + "\n100% tests passed\n"
        log, said = self.run_script(text, terminal=False)
        self.assertEqual(log, text)
        self.assertEqual(said.splitlines(), ["Failed: Common.A (Failed)", "Failed: Common.C (Timeout)"])

    def test_on_a_terminal_one_line_kept_up_to_date(self):
        text = "\n".join(line for line, _, _ in LINES) + "\n"
        log, said = self.run_script(text, terminal=True)
        self.assertEqual(log, text)
        self.assertIn("Failed: Common.A (Failed)\n", said.replace("\r\n", "\n"))
        self.assertIn("\r", said)
        self.assertIn("of 4 tests done", said)
        # the line is wiped at the end: CTest's summary follows on a clean line
        self.assertTrue(said.endswith("\r\033[K"), repr(said[-40:]))


if __name__ == "__main__":
    unittest.main()
