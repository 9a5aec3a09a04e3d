#!/usr/bin/python3
"""Walks the program's answers to a damaged company database and a key file it must not read,
as a shop assistant meets them on a kiosk (Xvfb without a window manager, keys by xdotool):

- a start with a damaged page outside the document tables: one question offers the repair,
  "Sí", then one box says what was kept and that the damaged file is Murvex.bak, then the
  main window; the backup is the damaged file byte for byte;
- a start with the word REPARAR: the same one question and one outcome;
- a key file that is a link to /dev/zero: a box that stays, naming the file and what is
  wrong, and the same line in murvex.log.

    repair_walk.py EXECUTABLE ARTEFACT_FOLDER

Screenshots of every step stay in the artefact folder.
"""
import json
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from kiosk_walk import WalkFailed, expect, walk_the_kiosk  # noqa: E402

PAGE_SCAN = os.path.join(HERE, "..", "data", "page_scan.py")
BOX = "TMetroMsg"


def data_folder(kiosk):
    return os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex")


def key_value(folder, name):
    with open(os.path.join(folder, "Murvex.key")) as keys:
        for line in keys:
            if line.startswith(name + "="):
                return line.strip().split("=", 1)[1]
    raise WalkFailed(f"no {name} in the key file")


def zero_version_page(folder):
    """Zeroes the page of the table VersionDB, found by an independent page reader."""
    database = os.path.join(folder, "Murvex.db")
    expect(not os.path.exists(database + "-wal"), "the database closed whole")
    environment = dict(os.environ, MVX_TEST_PASSWORD=key_value(folder, "CompanyPassword"))
    records = subprocess.run(["/usr/bin/python3", PAGE_SCAN, "records", database, "5"], env=environment,
                             capture_output=True, text=True, timeout=60).stdout
    pages = [json.loads(line)[3] for line in records.splitlines()
             if json.loads(line)[:2] == ["table", "VersionDB"]]
    expect(pages, "the page of VersionDB found")
    with open(database, "r+b") as file:
        file.seek((pages[0] - 1) * 4096)
        file.write(bytes(4096))
    with open(database, "rb") as file:
        return file.read()


def close_program(kiosk):
    """As a person ends it: the side menu, "Salir". The database is closed whole, with no
    write-ahead log beside it, so the file on the disk is all of the database."""
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.tap(178, 1031)  # "Salir"
    wait_for_end(kiosk)


def wait_for_end(kiosk):
    program, kiosk.program = kiosk.program, None
    kiosk.wait(lambda: program.poll() is not None, "the program to end", limit=30)


def first_start(kiosk):
    kiosk.start_program()
    kiosk.wait(lambda: kiosk.titled("Creando tablas..."), "the first database build")
    _, _, x, y, width, height = kiosk.titled("Creando tablas...")[0]
    kiosk.tap(x + width // 2, y + height - 18)  # "Continuar"
    kiosk.wait_top("Murvex")
    close_program(kiosk)


def repaired_start(kiosk, name, *words):
    folder = data_folder(kiosk)
    damaged = zero_version_page(folder)
    kiosk.say(f"{name}: one question, then what became of the repair")
    kiosk.start_program(*words)
    kiosk.wait_top(BOX, limit=60)
    kiosk.settle()
    kiosk.shot(f"{name}-question")
    kiosk.keys("Return")  # "Sí"
    # The next box is the outcome; the build window closes by itself after a repair.
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), BOX) and not kiosk.titled("Creando tablas..."),
               "the repair's outcome", limit=60)
    kiosk.settle()
    kiosk.shot(f"{name}-outcome")
    kiosk.keys("Return")  # "Aceptar"
    kiosk.wait_top("Murvex", limit=60)
    kiosk.settle(1.0)
    expect(not kiosk.titled(BOX), f"no third box: {kiosk.windows()}")
    kiosk.shot(f"{name}-main-window")
    with open(os.path.join(folder, "Murvex.bak"), "rb") as backup:
        expect(backup.read() == damaged, "Murvex.bak is the damaged file byte for byte")
    close_program(kiosk)
    # Each repair keeps its damaged file as an "original" too; one that is the database itself
    # under a second name would be a leftover.
    database = os.stat(os.path.join(folder, "Murvex.db"))
    left = sorted(name for name in os.listdir(folder) if name.endswith(("$$$", "db$", "sv$")) or
                  ".original" in name and os.path.samestat(os.stat(os.path.join(folder, name)), database))
    expect(not left, f"nothing of the repair left behind: {left}")


def unreadable_key_file(kiosk):
    folder = data_folder(kiosk)
    key_file = os.path.join(folder, "Murvex.key")
    os.replace(key_file, key_file + ".kept")
    os.symlink("/dev/zero", key_file)
    kiosk.say("a key file that is a link to /dev/zero: a box that stays and names it")
    kiosk.start_program()
    kiosk.wait(lambda: kiosk.titled("Error"), "the box about the key file", limit=60)
    shown = time.monotonic()
    # It stays until it is answered: still there a good while later, the program still running.
    while time.monotonic() - shown < 5:
        expect(kiosk.titled("Error") and kiosk.program.poll() is None, "the box stays")
        time.sleep(0.5)
    kiosk.shot("key-file-box-stays")
    with open(os.path.join(folder, "murvex.log"), encoding="cp1252") as log:
        said = log.read()
    expect(f'El archivo "{key_file}" no es un archivo normal' in said, f"the same line in murvex.log: {said[-400:]!r}")
    kiosk.keys("Return")
    wait_for_end(kiosk)
    os.remove(key_file)
    os.replace(key_file + ".kept", key_file)


def walk(kiosk):
    first_start(kiosk)
    repaired_start(kiosk, "start")
    repaired_start(kiosk, "repair-word", "REPARAR")
    unreadable_key_file(kiosk)


if __name__ == "__main__":
    sys.exit(walk_the_kiosk(__doc__, walk))
