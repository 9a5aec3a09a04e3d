#!/usr/bin/python3
"""A warning fixed is gone from the next run, whatever built the fix: the road of a maintainer
who puts a warning in, builds, fixes it and builds again, over a small CMake project built with
the scripts' own build (scripts/build-steps) and warnings record (scripts/build-warnings).

A build of other targets (scripts/test -R) or a build by hand (cmake --build) between the fix
and the check used to leave the record naming the fixed line, in a file that no longer had it."""
import os
import subprocess
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(Road CXX)
add_compile_options(-Wall -Wextra)
add_library(helper STATIC help.cpp)
add_executable(program main.cpp)
target_link_libraries(program helper)
add_executable(other other.cpp)
"""
MAIN = "int help();\nint main() { return help(); }\n"
OTHER = "int main() { return 0; }\n"
# The help file with a warning on its line 6, and fixed: two lines shorter.
WARNED = "// help\n//\n//\n//\nint help() {\n    int unused;\n    return 0;\n}\n"
FIXED = "// help\n//\nint help() {\n    return 0;\n}\n"
# The warning moved to line 4 (edited, not fixed).
MOVED = "// help\n//\nint help() {\n    int unused;\n    return 0;\n}\n"

SCRIPTS = "scripts"
HAND = "hand"
# a build by hand over a record that an older version of the script left (warnings.log alone)
OLD_RECORD_HAND = "hand, old record"
# (the help file as it stands, who builds, the targets, the warnings shown afterwards: after a
# build by hand nothing is checked, as scripts/test checks only after a build of its own)
ROAD = [
    (WARNED, SCRIPTS, [], ["help.cpp:6:"]),
    # the fix, then a build of another target only (scripts/test -R of other tests)
    (FIXED, SCRIPTS, ["other"], []),
    (WARNED, SCRIPTS, [], ["help.cpp:6:"]),
    # the fix built by hand, then a build with nothing to do for its target
    (FIXED, HAND, [], None),
    (FIXED, SCRIPTS, ["other"], []),
    (WARNED, SCRIPTS, ["program"], ["help.cpp:6:"]),
    # a warning moved, not fixed, built by hand: told where it now is, never lost
    (MOVED, HAND, [], None),
    (MOVED, SCRIPTS, ["other"], ["help.cpp:4:"]),
    # and a fix that only another target's build followed
    (FIXED, SCRIPTS, ["other"], []),
    (WARNED, SCRIPTS, [], ["help.cpp:6:"]),
    (FIXED, OLD_RECORD_HAND, [], None),
    (FIXED, SCRIPTS, ["other"], []),
]


def write(path, text):
    """Writes the file when its text changes (a file written again would be built again anyway)."""
    if os.path.exists(path):
        with open(path) as stream:
            if stream.read() == text:
                return
    with open(path, "w") as stream:
        stream.write(text)


class WarningRoad(unittest.TestCase):
    def test_a_fixed_warning_is_gone_whatever_built_the_fix(self):
        with tempfile.TemporaryDirectory() as project:
            build = os.path.join(project, "build")
            write(os.path.join(project, "CMakeLists.txt"), PROJECT)
            write(os.path.join(project, "main.cpp"), MAIN)
            write(os.path.join(project, "other.cpp"), OTHER)
            write(os.path.join(project, "help.cpp"), WARNED)
            subprocess.run(["cmake", "-S", project, "-B", build, "-G", "Ninja"], check=True, capture_output=True)
            environment = {key: value for key, value in os.environ.items() if key != "CMAKE_BUILD_PARALLEL_LEVEL"}
            environment["BUILD_DIR"] = build
            for number, (text, builder, targets, shown) in enumerate(ROAD, 1):
                with self.subTest(step=number, builder=builder, targets=targets):
                    write(os.path.join(project, "help.cpp"), text)
                    if builder == OLD_RECORD_HAND:
                        os.remove(os.path.join(build, "warnings.json"))
                    if builder in (HAND, OLD_RECORD_HAND):
                        subprocess.run(["cmake", "--build", build], check=True, capture_output=True)
                        continue
                    subprocess.run(["bash", "-c", 'source scripts/build-steps && murvex_build "$@"', "build",
                                    *targets], cwd=SOURCE, env=environment, check=True, capture_output=True)
                    show = subprocess.run([os.path.join(SOURCE, "scripts", "build-warnings"), "--show", build],
                                          capture_output=True, text=True)
                    told = [line for line in show.stdout.splitlines() if "warning:" in line]
                    self.assertEqual(len(told), len(shown), show.stdout)
                    for line, place in zip(told, shown):
                        self.assertIn(place, line)
                    self.assertEqual(show.returncode, 1 if shown else 0, show.stdout)


if __name__ == "__main__":
    unittest.main()
