#!/usr/bin/python3
"""scripts/run without a graphical session says so in Spanish, with the two ways to give it one
(DISPLAY, or xvfb-run for a try), and ends with an error code of its own: no abort, no core
dump, and nothing installed or built first.

    run_without_display.py SCRIPTS_RUN
"""
import os
import subprocess
import sys
import tempfile

CASES = [
    ({}, "no hay ninguna (la variable DISPLAY está vacía)"),
    ({"DISPLAY": ":64999"}, "no se puede abrir la pantalla :64999"),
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
            try:
                ended = subprocess.run([script], env=environment, capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                failures.append("%s: scripts/run did not end at once (it went on to the build?)" % extra)
                continue
            said = ended.stderr.decode("utf-8", "replace")
            if ended.returncode <= 0 or ended.returncode >= 128:
                failures.append("%s: exit %d, wanted an error code of its own, not a signal" % (extra, ended.returncode))
            for words in ("Murvex necesita una sesión gráfica", cause, "DISPLAY=:0 scripts/run",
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
