#!/usr/bin/python3
"""scripts/build-warnings over a sequence of build logs: a warning stays recorded until its step
runs again, whatever other builds ran between, and --show fails while any is recorded."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "build-warnings")
ANSI = "[1/3] Building CXX object common/CMakeFiles/common.dir/Ansi.cpp.o"
DATES = "[2/3] Building CXX object common/CMakeFiles/common.dir/Dates.cpp.o"
LINK = "[3/3] Linking CXX static library common/libcommon.a"
WARNED = "common/Ansi.cpp:12:9: warning: unused variable 'x' [-Wunused-variable]"

# (the build's log, the warnings recorded afterwards)
BUILDS = [
    ("[0/2] Re-checking globbed directories...\nninja: no work to do.\n", []),
    ("\n".join([ANSI, WARNED, "   12 |     int x;", DATES, LINK]), [WARNED]),
    # a later build that does not compile the file keeps its warning
    ("\n".join(["[1/2] " + DATES[6:], "[2/2] " + LINK[6:]]), [WARNED]),
    ("[0/2] Re-checking globbed directories...\nninja: no work to do.\n", [WARNED]),
    # the file compiled again without a warning clears it
    ("\n".join(["[1/1] " + ANSI[6:]]), []),
    # a link step warns too
    ("\n".join(["[1/1] " + LINK[6:], "/usr/bin/ld: warning: x.o: missing .note.GNU-stack section"]),
     ["/usr/bin/ld: warning: x.o: missing .note.GNU-stack section"]),
]


class BuildWarnings(unittest.TestCase):
    def test_a_warning_is_kept_until_its_step_runs_again(self):
        with tempfile.TemporaryDirectory() as build:
            for log, recorded in BUILDS:
                with self.subTest(log=log):
                    with open(os.path.join(build, "build.log"), "w") as stream:
                        stream.write(log)
                    subprocess.run([sys.executable, SCRIPT, build], check=True)
                    shown = subprocess.run([sys.executable, SCRIPT, "--show", build], capture_output=True, text=True)
                    self.assertEqual([line for line in shown.stdout.splitlines() if "warning:" in line], recorded)
                    self.assertEqual(shown.returncode, 1 if recorded else 0)


if __name__ == "__main__":
    unittest.main()
