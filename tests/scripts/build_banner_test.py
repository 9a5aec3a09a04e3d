#!/usr/bin/python3
"""The first line of a build from nothing gives the time of a build that compiles everything only
when the compiler cache cannot make it shorter: no cache in use, or one that holds fewer results
than the build has steps. A small CMake project built with scripts/build-steps, its compiler run
through a stand-in for ccache that says how many files the cache holds."""
import os
import stat
import subprocess
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(Banner CXX)
add_executable(murvex main.cpp)
"""
# A stand-in for ccache: its statistics, or the compile it launches (slowed a little, so that the
# build lasts beyond the build's first look at its log). Without the cache the same stand-in,
# under another name, launches the compiler.
CCACHE = """#!/bin/sh
if [ "$1" = --print-stats ]; then
  printf 'cache_size_kibibyte\\t100\\nfiles_in_cache\\t%s\\n' "$FILES_IN_CACHE"
  exit 0
fi
sleep 1
exec "$@"
"""
PROMISE = "takes about 12 minutes"

# (the compiler launched through ccache, the files its cache holds, whether the figure is given)
CASES = [
    (False, None, True),
    (True, "0", True),
    (True, "1", True),
    (True, "5000", False),
]


class BuildBanner(unittest.TestCase):
    def test_the_whole_build_s_time_only_when_the_cache_cannot_help(self):
        for launched, files, promised in CASES:
            with self.subTest(ccache=launched, files=files), tempfile.TemporaryDirectory() as project:
                tools = os.path.join(project, "tools")
                os.mkdir(tools)
                ccache = os.path.join(tools, "ccache" if launched else "slow-compiler")
                with open(ccache, "w") as stream:
                    stream.write(CCACHE)
                os.chmod(ccache, os.stat(ccache).st_mode | stat.S_IEXEC)
                with open(os.path.join(project, "CMakeLists.txt"), "w") as stream:
                    stream.write(PROJECT)
                with open(os.path.join(project, "main.cpp"), "w") as stream:
                    stream.write("int main() { return 0; }\n")
                build = os.path.join(project, "build")
                launcher = ["-DCMAKE_CXX_COMPILER_LAUNCHER=" + ccache]
                environment = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"], BUILD_DIR=build,
                                   FILES_IN_CACHE=files or "0")
                subprocess.run(["cmake", "-S", project, "-B", build, "-G", "Ninja", *launcher], check=True,
                               capture_output=True, env=environment)
                run = subprocess.run(["bash", "-c", "source scripts/build-steps && murvex_build"], cwd=SOURCE,
                                     env=environment, capture_output=True, text=True, check=True)
                self.assertIn("Building Murvex with", run.stderr)
                self.assertEqual(PROMISE in run.stderr, promised, run.stderr)


if __name__ == "__main__":
    unittest.main()
