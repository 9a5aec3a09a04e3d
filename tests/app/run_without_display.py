#!/usr/bin/python3
"""scripts/run without a graphical session says so, with the two ways to give it one
(DISPLAY, or xvfb-run for a try), and ends with an error code of its own: no abort, no core
dump, and nothing installed or built first.

    run_without_display.py SCRIPTS_RUN
"""
import os
import signal
import subprocess
import sys
import tempfile

CASES = [
    ({}, "there is none (the variable DISPLAY is empty)"),
    ({"DISPLAY": ":64999"}, "the display :64999 cannot be opened"),
]


def main():
    script = sys.argv[1]
    failures = []
    for extra, cause in CASES:
        with tempfile.TemporaryDirectory(prefix="murvex-run-") as folder:
            build = os.path.join(folder, "build")
            environment = {key: value for key, value in os.environ.items()
                           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            environment.update(extra, BUILD_DIR=build, LANG="C.UTF-8")
            # In a session of its own, so that a build it should not have started goes with it.
            run = subprocess.Popen([script], env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
            try:
                said = run.communicate(timeout=60)[1].decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                # ninja, told to stop, stops the compilers it started (each in a group of its own)
                os.killpg(run.pid, signal.SIGTERM)
                try:
                    run.communicate(timeout=30)
                except subprocess.TimeoutExpired:
                    os.killpg(run.pid, signal.SIGKILL)
                    run.communicate()
                failures.append("%s: scripts/run did not end at once (it went on to the build?)" % extra)
                continue
            if run.returncode <= 0 or run.returncode >= 128:
                failures.append("%s: exit %d, wanted an error code of its own, not a signal" % (extra, run.returncode))
            for words in ("Murvex needs a graphical session", cause, "DISPLAY=:0 scripts/run",
                          "xvfb-run -a scripts/run"):
                if words not in said:
                    failures.append("%s: %r not said: %r" % (extra, words, said))
            if os.path.exists(build):
                failures.append("%s: the build folder was made before the display was checked" % extra)
    if failures:
        print("\n".join(failures))
        return 1
    print("scripts/run without a display: the explanation, exit 1, nothing built")
    return 0


if __name__ == "__main__":
    sys.exit(main())
