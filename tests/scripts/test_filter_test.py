#!/usr/bin/python3
"""scripts/test -R with a name that no test has fails at once and says so, before it builds
anything; scripts/test-targets tells such a name from one it cannot judge before a build.

Both run over a build folder of their own (a Ninja file, and CTest files that list what a
build folder lists) and the repository's real test sources."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TARGETS = os.path.join(SOURCE, "scripts", "test-targets")
NO_MATCH, UNREADABLE = 3, 4

NINJA = """rule CXX_EXECUTABLE_LINKER__scanner_tests_Release
  command = true
rule CXX_EXECUTABLE_LINKER__serverlink_tests_Release
  command = true
rule CXX_EXECUTABLE_LINKER__murvex_Release
  command = true
build tests/scanner/scanner_tests: CXX_EXECUTABLE_LINKER__scanner_tests_Release
build tests/serverlink/serverlink_tests: CXX_EXECUTABLE_LINKER__serverlink_tests_Release
build app/murvex: CXX_EXECUTABLE_LINKER__murvex_Release
"""

# A test program's CTest file as gtest_discover_tests writes it: its tests once it is built
# (here one, named by its parameter as the built program names it), a stand-in before.
PROGRAM = """if(EXISTS "{build}/tests/{folder}/{program}")
  # TEST_EXECUTABLE [==[{build}/tests/{folder}/{program}]==]
  add_test([=[{listed}]=] "{build}/tests/{folder}/{program}" "--gtest_filter={listed}")
else()
  add_test({program}_NOT_BUILT {program}_NOT_BUILT)
endif()
"""

TOP = """add_test(gateway_start "/usr/bin/python3" "gatewayctl.py" "start")
set_tests_properties(gateway_start PROPERTIES FIXTURES_SETUP "gateway")
add_test(kiosk_walk "/usr/bin/python3" "kiosk_walk.py" "{build}/app/murvex")
set_tests_properties(kiosk_walk PROPERTIES FIXTURES_REQUIRED "gateway")
add_test(BuildWarnings.KeptUntilTheirStepRunsAgain "/usr/bin/python3" "build_warnings_test.py")
subdirs("tests/scanner")
subdirs("tests/serverlink")
"""

# (filter, test programs built, exit wanted, targets wanted)
CASES = [
    # a name nobody has: no program could hold it once the parameterised suites are listed
    ("ExpresionTest", True, NO_MATCH, []),
    # before the build, the keypad's parameterised tests are named by their parameters only
    # in the program: it is built and CTest judges
    ("ExpresionTest", False, 0, ["scanner_tests"]),
    ("TransportCause", False, 0, ["serverlink_tests"]),
    ("TransportCause.AServer", True, 0, ["serverlink_tests"]),
    ("Keys/KeypadTable", False, 0, ["scanner_tests"]),
    # a parameter's name, which only the built program lists
    ("KeypadTable.*/ACodeOfTwenty", True, 0, ["scanner_tests"]),
    ("kiosk_walk", True, 0, ["murvex"]),
    ("BuildWarnings", False, 0, []),
    ("Build(Warnings", False, UNREADABLE, []),
]


def fake_build(folder, built):
    with open(os.path.join(folder, "build.ninja"), "w") as stream:
        stream.write(NINJA)
    with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as stream:
        stream.write(TOP.format(build=folder))
    programs = [("scanner", "scanner_tests", "Keys/KeypadTable.RunsTheKeysAndLeavesTheExpectedLines/"
                 "ACodeOfTwentyCharactersIsKept"),
                ("serverlink", "serverlink_tests", "TransportCause.AServerTypedAsAnAddress")]
    for subfolder, program, listed in programs:
        place = os.path.join(folder, "tests", subfolder)
        os.makedirs(place)
        include = os.path.join(place, program + "[1]_include.cmake")
        with open(include, "w") as stream:
            stream.write(PROGRAM.format(build=folder, folder=subfolder, program=program, listed=listed))
        with open(os.path.join(place, "CTestTestfile.cmake"), "w") as stream:
            stream.write('include("%s")\n' % include)
        if built:
            open(os.path.join(place, program), "w").close()


class TestTargets(unittest.TestCase):
    def test_each_filter_chooses_its_programs_or_none(self):
        for pattern, built, code, targets in CASES:
            with self.subTest(filter=pattern, built=built), tempfile.TemporaryDirectory() as folder:
                fake_build(folder, built)
                run = subprocess.run([sys.executable, TARGETS, folder, pattern], capture_output=True, text=True,
                                     timeout=120)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertEqual(run.stdout.split(), targets)


class MistypedFilter(unittest.TestCase):
    def test_scripts_test_fails_at_once_and_builds_nothing(self):
        with tempfile.TemporaryDirectory() as build:
            fake_build(build, True)
            self.scripts_test_fails_at_once(build)

    def scripts_test_fails_at_once(self, build):
        environment = dict(os.environ, BUILD_DIR=build)
        run = subprocess.Popen([os.path.join(SOURCE, "scripts", "test"), "-R", "ExpresionTest"], cwd=SOURCE,
                               env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
        try:
            out, err = run.communicate(timeout=300)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            run.communicate()
            self.fail("scripts/test -R ExpresionTest did not end at once (it went on to build?)")
        said = out.decode("utf-8", "replace") + err.decode("utf-8", "replace")
        self.assertNotEqual(run.returncode, 0, said)
        self.assertIn("No test matches -R 'ExpresionTest'", said)
        self.assertNotIn("No tests were found", said)
        self.assertFalse(os.path.exists(os.path.join(build, "build.log")), "a build was started")


def script_copy(folder, doctor):
    """The scripts folder copied into folder, with scripts/test changed by doctor(text)."""
    scripts = os.path.join(folder, "scripts")
    shutil.copytree(os.path.join(SOURCE, "scripts"), scripts, symlinks=True)
    path = os.path.join(scripts, "test")
    with open(path, encoding="utf-8") as stream:
        text = stream.read()
    with open(path, "w", encoding="utf-8") as stream:
        stream.write(doctor(text))
    return os.path.join(scripts, "test")


def without_no_tests_error(text):
    changed = text.replace(" --no-tests=error", "")
    assert changed != text, "scripts/test no longer passes --no-tests=error: update this test"
    return changed


def without_its_own_look(text):
    changed = re.sub(r"if grep -q '\^No tests were found' ctest\.log; then\n.*?\nfi\n", "", text, flags=re.S)
    assert changed != text, "scripts/test no longer looks for \"No tests were found\": update this test"
    return changed


class NoTestChosen(unittest.TestCase):
    """Arguments that choose no test fail the run even where the filter alone cannot tell:
    -R BuildWarnings -E BuildWarnings passes the early look at the filter (a test has the
    name), and CTest then chooses none. scripts/test has two guards, CTest's --no-tests=error
    and its own look for "No tests were found"; either one holds, and a script that lost both
    passes the run, which this test then sees."""

    ARGUMENTS = ["-R", "BuildWarnings", "-E", "BuildWarnings"]

    def run_script(self, script):
        with tempfile.TemporaryDirectory() as build:
            fake_build(build, True)
            environment = dict(os.environ, BUILD_DIR=build)
            run = subprocess.run([script] + self.ARGUMENTS, cwd=SOURCE, env=environment, capture_output=True,
                                 text=True, timeout=300)
            self.assertFalse(os.path.exists(os.path.join(build, "build.log")), "a build was started")
            return run.returncode, run.stdout + run.stderr

    def test_the_scripts_own_run_fails(self):
        code, said = self.run_script(os.path.join(SOURCE, "scripts", "test"))
        self.assertNotEqual(code, 0, said)
        self.assertIn("No tests were found", said)

    def test_either_guard_alone_fails_it(self):
        for doctor in (without_no_tests_error, without_its_own_look):
            with self.subTest(doctor.__name__), tempfile.TemporaryDirectory() as folder:
                code, said = self.run_script(script_copy(folder, doctor))
                self.assertNotEqual(code, 0, said)

    def test_a_script_without_both_guards_passes_the_run(self):
        # What the first test catches: without both guards the run says nothing and passes.
        with tempfile.TemporaryDirectory() as folder:
            code, said = self.run_script(
                script_copy(folder, lambda text: without_its_own_look(without_no_tests_error(text))))
            self.assertEqual(code, 0, said)


if __name__ == "__main__":
    unittest.main()
