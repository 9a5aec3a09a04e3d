#!/usr/bin/python3
"""Walks a send whose answer is lost, then a portable installation whose folder is renamed before
the document is sent again: the real executable on Xvfb reaches the test gateway over HTTPS
(tests/gateway/tls_road.py), as in server_walk.py.

- The program runs portable: its executable, the marker file "portable" and its data lie in one
  folder, app/.
- A new inventory of five scanned lines is sent; the server stores the whole document, and the
  answer to its last batch is lost on the way back. The program says the document was not sent
  and keeps it pending.
- The program is ended with "Salir", the folder renamed (mv app app-renombrada) and the program
  started from there. The document, reopened from "Abrir documento anterior", is sent again.
- The server's MariaDB then holds the document once, exactly its five lines and the closing one,
  and no header without its lines.

    tls_road.py run STATE_DIR --own-display -- renamed_folder_walk.py EXECUTABLE ARTEFACT_FOLDER

Each step leaves a screenshot in the artefact folder; every wait is polled with a limit.
"""
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from kiosk_walk import card_count, expect  # noqa: E402
from server_walk import (walk_the_road, CONTRACT, SEND_BUTTON_Y, USER_ID, barcode, check_lines,  # noqa: E402
                         first_start, settings)
from send_walk import fill_catalogue  # noqa: E402
from repair_walk import close_program  # noqa: E402
from keys_walk import NEW_INVENTORY, PENDING_DOCUMENTS  # noqa: E402

LIMIT = 60  # seconds an opening or a send may take on a slow machine
LINES = 5
# Batches of a first send: the header's, then the lines' (five lines travel in one).
LINES_BATCH = 2


def make_portable(kiosk, folder):
    """The executable, the marker "portable" and the installation's key file in folder, which
    then holds the program's data too."""
    os.makedirs(folder, mode=0o700)
    shutil.copy2(kiosk.executable, os.path.join(folder, "murvex"))
    open(os.path.join(folder, "portable"), "w").close()
    with open(os.open(os.path.join(folder, "Murvex.key"), os.O_WRONLY | os.O_CREAT, 0o600), "w") as keys:
        keys.write("".join(f"{name}={value}\n" for name, value in kiosk.keys_written.items()))
    kiosk.executable = os.path.join(folder, "murvex")


def portable_shop(kiosk, road, server, folder):
    """The portable program in folder started for the first time and set for the road, with its
    user and the catalogue on the server."""
    first_start(kiosk)
    expect(os.path.exists(os.path.join(folder, "Murvex.db")), "the portable program's database beside it")
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(folder, "Murvex.key"))
    fill_catalogue(server)


def box_texts(kiosk):
    """What the program's boxes said about sends, in order (their debug output)."""
    return re.findall(r"(?:Documento enviado al servidor\.|El documento no se ha podido enviar\.)\n[^\n]*",
                      kiosk.debug_output())


def send_from_the_form(kiosk, name):
    """"Enviar" from the capture form's side menu, "Sí", and the send's box answered; answers what
    the boxes said of sends since."""
    told = len(box_texts(kiosk))
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.tap(178, SEND_BUTTON_Y)  # "Enviar"
    question = kiosk.wait_top("TMetroMsg")
    kiosk.settle()
    kiosk.shot(name + "-send-question")
    kiosk.keys("Return")  # "Sí"
    # The send's one box tells its outcome (its text in the program's debug output).
    kiosk.wait(lambda: len(box_texts(kiosk)) > told, f"{name}: what became of the send", LIMIT)
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and kiosk.top()[0] != question[0]
               and kiosk.focused() == kiosk.top()[0], f"{name}: the send's box with the keyboard", LIMIT)
    box = kiosk.top()[0]
    kiosk.shot(name + "-box")
    kiosk.keys("Return")
    kiosk.wait(lambda: box not in [w[0] for w in kiosk.windows()], f"{name}: the send's box answered")
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "Murvex") and not kiosk.titled("Entrada"),
               f"{name}: the main window back", LIMIT)
    kiosk.wait_top("Murvex", limit=LIMIT)
    kiosk.shot(name + "-main-window")
    return box_texts(kiosk)[told:]


def server_documents(server):
    """Each header of the user on the server with the count of its lines."""
    return server.rows("SELECT Numero, (SELECT COUNT(*) FROM MvxLineas l WHERE l.IdUser = h.IdUser AND"
                       " l.IdScanner = h.IdScanner AND l.Numero = h.Numero) FROM MvxDocumentos h WHERE h.IdUser = %s"
                       " ORDER BY Numero", USER_ID)


def walk_portable(kiosk, road, server, walk_in, *renamed):
    """Walks the program made portable in kiosk.home/app (walk_in(kiosk, road, server, app)); the
    log of that folder, and of the folder under each name it is given (app + suffix in renamed),
    goes to the artefacts."""
    app = os.path.join(kiosk.home, "app")
    make_portable(kiosk, app)
    try:
        walk_in(kiosk, road, server, app)
    finally:
        for folder in [app] + [app + suffix for suffix in renamed]:
            log = os.path.join(folder, "murvex.log")
            if os.path.exists(log):
                shutil.copy(log, os.path.join(kiosk.artefacts, os.path.basename(folder) + "-murvex.log"))


def walk(kiosk, road, server):
    walk_portable(kiosk, road, server, walk_in, "-renombrada")


def walk_in(kiosk, road, server, app):
    portable_shop(kiosk, road, server, app)

    kiosk.say("a new inventory of five lines, sent; the server stores it whole and the answer is lost")
    kiosk.tap(958, NEW_INVENTORY)
    kiosk.wait_top("Entrada", limit=LIMIT)
    kiosk.wait_still("the new capture form zoomed in")
    codes = [barcode(n) for n in range(40, 40 + LINES)]
    for code in codes:
        kiosk.scan(code)
    kiosk.wait_shot("five-lines", lambda png: card_count(kiosk, png) == LINES, "the five scans as five lines")
    road.gateway_control(action="set", db=CONTRACT.database, fault="batch_error_after", value=LINES_BATCH)
    try:
        told = send_from_the_form(kiosk, "lost-answer")
    finally:
        road.gateway_control(action="set", db=CONTRACT.database, fault="batch_error_after", value=0)
    kiosk.say(f"  the program said: {told}")
    expect(told and told[-1].startswith("El documento no se ha podido enviar."),
           f"the lost answer: the program says the document was not sent: {told}")
    held = server_documents(server)
    expect(len(held) == 1 and held[0][1] == LINES + 1,
           f"the lost answer: the server holds the whole document (header and {LINES + 1} lines): {held}")

    kiosk.say("the program ended, its folder renamed (mv app app-renombrada), started from there")
    close_program(kiosk)
    renamed = app + "-renombrada"
    os.rename(app, renamed)
    kiosk.executable = os.path.join(renamed, "murvex")
    kiosk.start_program()
    kiosk.wait_top("Murvex", limit=LIMIT)
    kiosk.wait_still("the main window after the start from the renamed folder")
    kiosk.shot("started-from-the-renamed-folder")

    kiosk.say("the pending document reopened and sent again")
    kiosk.tap(958, PENDING_DOCUMENTS)
    kiosk.wait_top("Entradas", limit=LIMIT)
    kiosk.wait_still("the list of pending documents shown")
    kiosk.shot("pending-documents")
    kiosk.tap(800, 190)  # the only document's card
    kiosk.wait_still("the document chosen")
    kiosk.keys("Return")
    kiosk.wait_top("Entrada", limit=LIMIT)
    kiosk.wait_shot("reopened", lambda png: card_count(kiosk, png) == LINES, "the reopened document's five lines")
    told = send_from_the_form(kiosk, "sent-again")
    kiosk.say(f"  the program said: {told}")
    expect(told and told[-1].startswith("Documento enviado al servidor."), f"the document sent again: {told}")

    held = server_documents(server)
    kiosk.say(f"  the server holds (document, lines): {held}")
    expect(len(held) == 1 and held[0][1] == LINES + 1,
           f"the document once on the server, with no header without its lines: {held}")
    expect(f" {held[0][0]}, {LINES} líneas." in told[-1], f"the program named the number the server holds: {told}")
    check_lines(server, "IN", codes)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
