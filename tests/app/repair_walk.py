#!/usr/bin/python3
"""Walks the program's answers to a damaged company database and a key file it must not read,
as a shop assistant meets them on a kiosk (Xvfb without a window manager, keys in xdotool's steps):

- a start with a damaged page outside the document tables: one question offers the repair,
  "Sí", then one box says what was kept and that the damaged file is Murvex.bak, then the
  main window; the backup is the damaged file byte for byte;
- a start with the word REPARAR: the same one question and one outcome;
- a key file that is a link to /dev/zero: a box that stays, naming the file and what is
  wrong, and the same line in murvex.log;
- a database that another program holds: a box says it is busy, not damaged and unchanged, and
  asks to try again; "Sí" once the other program lets go opens it, with no error report;
- the word REPARAR on a sound file: the outcome says there was nothing to repair;
- a key file the program may not read (mode 000): a box says it cannot be read, not that it
  lacks a password, and the file stays as it was;
- a repair on a disk too full for it (a small tmpfs in a mount namespace of the program's
  own; root): the outcome says the disk is full and what to do, with no "Error SQL" box and no
  error report, the damaged file left as it was; with room again, the same repair goes through.

The words of every box are read in the program's debug output (program.log), where it writes
each box's text as it opens it.

    repair_walk.py EXECUTABLE ARTEFACT_FOLDER

Screenshots of every step stay in the artefact folder.
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from kiosk_walk import BOX_WORDS, ERROR_WORDS, WalkFailed, expect, walk_the_kiosk  # noqa: E402

PAGE_SCAN = os.path.join(HERE, "..", "data", "page_scan.py")
BOX = "TMetroMsg"
# The bytes of a database file that SQLite's readers lock shared: another program that holds
# them locked for writing keeps every reader out.
SQLITE_SHARED_FIRST, SQLITE_SHARED_SIZE = 0x40000002, 510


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
    # "Continuar", again while the window still builds (a busy machine builds slowly, and a tap
    # before the end finds the button not yet there)
    deadline = time.monotonic() + 60
    while kiosk.titled("Creando tablas...") and time.monotonic() < deadline:
        _, _, x, y, width, height = kiosk.titled("Creando tablas...")[0]
        kiosk.tap(x + width // 2, y + height - 18)
        kiosk.settle(1.0)
    kiosk.wait(lambda: not kiosk.titled("Creando tablas..."), "the build window to close")
    kiosk.wait_top("Murvex")
    close_program(kiosk)


def repaired_start(kiosk, name, *words):
    answer_the_repair(kiosk, name, zero_version_page(data_folder(kiosk)), *words)


def answer_the_repair(kiosk, name, damaged, *words):
    folder = data_folder(kiosk)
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


def said(kiosk, prefix):
    """The words of every box of the kind the program has shown, in order (its debug output)."""
    path = os.path.join(kiosk.artefacts, "program.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as log:
        return [line[len(prefix):].rstrip("\n") for line in log if line.startswith(prefix)]


def wait_for_box(kiosk, shown_before, words, what, prefix=BOX_WORDS, title=BOX):
    """Until a box that says `words` (any words but a wait's when empty) is on top with the
    keyboard, later than the shown_before first boxes of its kind; answers its words."""
    def told():
        return [text for text in said(kiosk, prefix)[shown_before:]
                if (words in text if words else "espere" not in text.lower())]

    kiosk.wait(lambda: told() and kiosk.is_titled(kiosk.top(), title) and kiosk.focused() == kiosk.top()[0],
               what, limit=60)
    kiosk.settle()
    return told()[-1]


def no_error_box_since(kiosk, errors_before, what):
    errors = said(kiosk, ERROR_WORDS)[errors_before:]
    expect(not errors, f"{what}: no error box, but {errors}")
    expect(not kiosk.titled("Error SQL") and not kiosk.titled("Error"), f"{what}: no error window: {kiosk.windows()}")


def held_database(kiosk):
    """Another program holds the database: said to be busy, and tried again once it lets go."""
    database = os.path.join(data_folder(kiosk), "Murvex.db")
    with open(database, "rb") as file:
        before = file.read()
    holder = os.open(database, os.O_RDWR)
    try:
        fcntl.lockf(holder, fcntl.LOCK_EX | fcntl.LOCK_NB, SQLITE_SHARED_SIZE, SQLITE_SHARED_FIRST)
        kiosk.say("a database another program holds: busy, not damaged; tried again once it lets go")
        boxes, errors = len(said(kiosk, BOX_WORDS)), len(said(kiosk, ERROR_WORDS))
        kiosk.start_program()
        text = wait_for_box(kiosk, boxes, "ocupada por otro programa", "the box that says the database is busy")
        expect("No está dañada y no se ha cambiado nada" in text, f"not damaged and unchanged: {text}")
        expect("¿Desea intentarlo de nuevo?" in text, f"a question to try again: {text}")
        expect("dañada y no se puede abrir" not in text and "último cambio" not in text, f"nothing else: {text}")
        kiosk.shot("busy-question")
        no_error_box_since(kiosk, errors, "busy")
        with open(database, "rb") as file:
            expect(file.read() == before, "the held database unchanged")
    finally:
        os.close(holder)  # the other program ends
    kiosk.keys("Return")  # "Sí": try again
    kiosk.wait_top("Murvex", limit=60)
    kiosk.settle(1.0)
    expect(not kiosk.titled(BOX), f"no box after trying again: {kiosk.windows()}")
    no_error_box_since(kiosk, errors, "busy, tried again")
    kiosk.shot("busy-opened")
    close_program(kiosk)


def sound_file_repair_word(kiosk):
    """The word REPARAR on a file without errors: said to have had nothing to repair."""
    kiosk.say("REPARAR on a sound file: nothing to repair")
    boxes, errors = len(said(kiosk, BOX_WORDS)), len(said(kiosk, ERROR_WORDS))
    kiosk.start_program("REPARAR")
    wait_for_box(kiosk, boxes, "¿Desea repararla ahora?", "the repair's question")
    asked = len(said(kiosk, BOX_WORDS))
    kiosk.keys("Return")  # "Sí"
    text = wait_for_box(kiosk, asked, "", "the repair's outcome")
    expect("no tenía errores: no había nada que reparar" in text, f"nothing to repair: {text}")
    expect("dañada" not in text, f"no word of damage: {text}")
    kiosk.shot("sound-file-outcome")
    kiosk.keys("Return")  # "Aceptar"
    kiosk.wait_top("Murvex", limit=60)
    no_error_box_since(kiosk, errors, "REPARAR on a sound file")
    close_program(kiosk)


def key_file_without_permission(kiosk):
    """A key file of mode 000: said to be unreadable, not to lack a password, and left as it
    is. Root reads any file, so as root the program runs without the capabilities that let it."""
    key_file = os.path.join(data_folder(kiosk), "Murvex.key")
    with open(key_file, "rb") as file:
        keys = file.read()
    launch = kiosk.launch
    if os.geteuid() == 0:
        without = ["setpriv", "--bounding-set=-dac_override,-dac_read_search",
                   "--inh-caps=-dac_override,-dac_read_search", "--"]
        kiosk.launch = lambda command: without + launch(command)
    os.chmod(key_file, 0)
    try:
        check = subprocess.run(kiosk.launch(["/bin/cat", key_file]), capture_output=True, timeout=10)
        expect(check.returncode != 0, "the program's user cannot read a key file of mode 000")
        kiosk.say("a key file of mode 000: said to be unreadable, and left as it is")
        errors = len(said(kiosk, ERROR_WORDS))
        log_file = os.path.join(data_folder(kiosk), "murvex.log")
        logged_before = os.path.getsize(log_file) if os.path.exists(log_file) else 0
        kiosk.start_program()
        text = wait_for_box(kiosk, errors, "archivo de claves", "the box about the key file",
                            prefix=ERROR_WORDS, title="Error")
        expect(f"No se puede leer el archivo de claves {key_file}. El archivo existe" in text, f"unreadable: {text}")
        expect("falta" not in text and "Restaure" not in text, f"not said to lack a password: {text}")
        expect("****" not in text, f"every word shown, none taken for a secret: {text}")
        kiosk.shot("key-file-mode-000")
        kiosk.keys("Return")
        wait_for_end(kiosk)
        # Every key the start reads meets the same file: its log says it once.
        with open(log_file, encoding="cp1252") as log:
            log.seek(logged_before)
            logged = log.read()
        times = logged.count("No se puede leer el archivo de claves")
        expect(times == 1, f"the unreadable key file logged once in the start, not {times} times: {logged[-600:]!r}")
        expect(os.stat(key_file).st_mode & 0o777 == 0, "the key file's mode left as it was")
    finally:
        kiosk.launch = launch
        os.chmod(key_file, 0o600)
    with open(key_file, "rb") as file:
        expect(file.read() == keys, "the key file left as it was")


def damage_first_page(folder):
    """Bytes of the first page written over: the schema does not read."""
    database = os.path.join(folder, "Murvex.db")
    expect(not os.path.exists(database + "-wal"), "the database closed whole")
    with open(database, "r+b") as file:
        file.seek(100)
        file.write(b"\x33" * 200)
    with open(database, "rb") as file:
        return file.read()


# Runs the program with a tmpfs over its data folder, in a mount namespace of its own: the
# folder's files are copied onto it, and once the program ends what it left is copied out.
ON_A_SMALL_DISK = """set -e
folder=$1 stage=$2 size=$3
shift 3
cp -a "$folder"/. "$stage"/before/
mount -t tmpfs -o "size=$size,mode=0700" tmpfs "$folder"
cp -a "$stage"/before/. "$folder"/
set +e
"$@"
status=$?
ls -A "$folder" >"$stage"/left
mkdir "$stage"/after
cp "$folder"/Murvex.db "$folder"/Murvex.bak "$stage"/after/
exit $status
"""


def full_disk(kiosk):
    """A repair on a disk too full for it: said as a full disk, nothing changed; with room
    again the same repair goes through."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        kiosk.say("  left out: a small disk of the program's own needs root (unshare -m); "
                  "CompanyRepair.AFullDiskDuringTheRepairIsSaidAsSuchAndChangesNothing tells it without a screen")
        return
    folder = data_folder(kiosk)
    damaged = damage_first_page(folder)
    expect(len(damaged) >= 128 * 1024, f"a database of some size: {len(damaged)} bytes")
    stage = tempfile.mkdtemp(prefix="disk-", dir=kiosk.home)
    os.mkdir(os.path.join(stage, "before"))
    pages = lambda size: -(-size // 4096) * 4096  # noqa: E731
    held = sum(pages(os.path.getsize(os.path.join(folder, name))) for name in os.listdir(folder))
    # Room for half the file: a repair writes it again whole, beside it.
    size = held + pages(len(damaged) // 2)
    launch = kiosk.launch
    kiosk.launch = lambda command: ["unshare", "-m", "sh", "-c", ON_A_SMALL_DISK, "sh", folder, stage, str(size),
                                    *launch(command)]
    kiosk.say("a repair on a disk too full for it: said as a full disk, nothing changed")
    boxes, errors = len(said(kiosk, BOX_WORDS)), len(said(kiosk, ERROR_WORDS))
    try:
        kiosk.start_program()
        wait_for_box(kiosk, boxes, "¿Desea repararla ahora?", "the repair's question")
        kiosk.shot("full-disk-question")
        asked = len(said(kiosk, BOX_WORDS))
        kiosk.keys("Return")  # "Sí"
        # The build stops at once and waits for "Continuar", its log on screen.
        kiosk.wait(lambda: kiosk.titled("Creando tablas...") and kiosk.focused() == kiosk.titled("Creando tablas...")[0][0],
                   "the build window done", limit=60)
        kiosk.settle()
        kiosk.shot("full-disk-build-window")
        no_error_box_since(kiosk, errors, "full disk, the build")
        _, _, x, y, width, height = kiosk.titled("Creando tablas...")[0]
        kiosk.tap(x + width // 2, y + height - 18)  # "Continuar"
        text = wait_for_box(kiosk, asked, "", "the repair's outcome")
        expect("porque el disco está lleno" in text, f"said as a full disk: {text}")
        expect("No se ha perdido ni cambiado nada" in text, f"nothing lost: {text}")
        expect("Libere espacio en el disco" in text, f"what to do: {text}")
        expect("Avise al servicio técnico." not in text and "dañada se ha guardado" not in text, f"nothing else: {text}")
        kiosk.shot("full-disk-outcome")
        no_error_box_since(kiosk, errors, "full disk, the outcome")
        kiosk.keys("Return")  # "Aceptar"
        wait_for_end(kiosk)
    finally:
        kiosk.launch = launch
    no_error_box_since(kiosk, errors, "full disk, the end")
    for name, bytes_before in (("Murvex.db", damaged), ("Murvex.bak", None)):
        if bytes_before is None:
            with open(os.path.join(stage, "before", name), "rb") as file:
                bytes_before = file.read()
        with open(os.path.join(stage, "after", name), "rb") as file:
            expect(file.read() == bytes_before, f"{name} on the full disk left as it was")
    with open(os.path.join(stage, "left")) as listing:
        after = set(listing.read().split()) - {"murvex.log"}
    before = set(os.listdir(os.path.join(stage, "before"))) - {"murvex.log"}
    expect(after == before, f"nothing of the repair left on the full disk, nothing gone: {sorted(after ^ before)}")
    shutil.rmtree(stage)
    # With room again (the program's real folder), the same repair goes through.
    answer_the_repair(kiosk, "full-disk-room-again", damaged)


def walk(kiosk):
    first_start(kiosk)
    repaired_start(kiosk, "start")
    repaired_start(kiosk, "repair-word", "REPARAR")
    unreadable_key_file(kiosk)
    held_database(kiosk)
    sound_file_repair_word(kiosk)
    key_file_without_permission(kiosk)
    full_disk(kiosk)


if __name__ == "__main__":
    sys.exit(walk_the_kiosk(__doc__, walk))
