#!/usr/bin/python3
"""gatewayctl.py start, when MariaDB cannot start, must say why on its own output, exit non-zero
and leave nothing running. The reason here: a TMPDIR that the database account cannot enter
(only when the tests run as root, where MariaDB runs under an account of its own)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

if os.geteuid() != 0:
    print("skipped: MariaDB runs as the same user, who can write any TMPDIR it has")
    sys.exit(77)

with tempfile.TemporaryDirectory(prefix="murvex-gwctl-") as work:
    private = os.path.join(work, "private-tmp")
    os.mkdir(private, 0o700)
    state = os.path.join(work, "state")
    environment = dict(os.environ, TMPDIR=private)
    finished = subprocess.run([sys.executable, os.path.join(HERE, "gatewayctl.py"), "start", state],
                              env=environment, capture_output=True, text=True, timeout=180)
    said = finished.stdout + finished.stderr
    failures = []
    if finished.returncode == 0:
        failures.append("start succeeded")
        subprocess.run([sys.executable, os.path.join(HERE, "gatewayctl.py"), "stop", state], timeout=120)
    if "Permission denied" not in said:
        failures.append("the reason is not told:\n" + said)
    if os.path.exists(os.path.join(state, "gateway.ini")):
        failures.append("a state file was left behind")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("told: " + said.strip().splitlines()[0])
