#!/usr/bin/python3
"""Walks a data folder restored from a backup made before "Enviar": the real executable on Xvfb
reaches the test gateway over HTTPS (tests/gateway/tls_road.py), as in renamed_folder_walk.py.

- The program runs portable: its executable, the marker file "portable" and its data lie in one
  folder, app/.
- A new inventory of five scanned lines is captured and its form closed; the program is ended and
  the folder copied (a nightly backup). The program is started again and the document, reopened
  from "Abrir documento anterior", is sent; the answer to one of the send's batches is lost on its
  way back, so the server holds the whole document, or its header alone, under the send id that
  send drew. The program says the document was not sent.
- The program is ended, its folder replaced by the backup (which holds the send id from before
  the send), and the program started again. The document is reopened and sent again.
- The server's MariaDB then holds the document once, exactly its five lines and the closing one,
  and no header without its lines. Both rounds (whole document, header alone) run in turn.

    tls_road.py run STATE_DIR --own-display -- restored_backup_walk.py EXECUTABLE ARTEFACT_FOLDER

Each step leaves a screenshot in the artefact folder; every wait is polled with a limit.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from kiosk_walk import card_count, expect  # noqa: E402
from server_walk import walk_the_road, CONTRACT, USER_ID, barcode  # noqa: E402
from repair_walk import close_program  # noqa: E402
from keys_walk import BACKDROP, NEW_INVENTORY, PENDING_DOCUMENTS  # noqa: E402
from renamed_folder_walk import portable_shop, send_from_the_form, server_documents, walk_portable  # noqa: E402

LIMIT = 60  # seconds an opening or a send may take on a slow machine
LINES = 5
# The send's batch whose answer is lost: the header's (the header alone stored) or the lines'
# (the whole document stored; five lines travel in one batch).
ROUNDS = (("the whole document stored", 2), ("the header alone stored", 1))


def start(kiosk, app, name):
    kiosk.executable = os.path.join(app, "murvex")
    kiosk.start_program()
    kiosk.wait_top("Murvex", limit=LIMIT)
    kiosk.wait_still(f"{name}: the main window after the start")
    kiosk.shot(name + "-started")


def reopen_the_pending_document(kiosk, name):
    """"Abrir documento anterior", the only pending document's card, and its five lines shown."""
    kiosk.tap(958, PENDING_DOCUMENTS)
    kiosk.wait_top("Entradas", limit=LIMIT)
    kiosk.wait_still(f"{name}: the list of pending documents shown")
    kiosk.shot(name + "-pending-documents")
    kiosk.tap(800, 190)  # the only document's card
    kiosk.wait_still(f"{name}: the document chosen")
    kiosk.keys("Return")
    kiosk.wait_top("Entrada", limit=LIMIT)
    kiosk.wait_shot(name + "-reopened", lambda png: card_count(kiosk, png) == LINES,
                    f"{name}: the reopened document's five lines")


def document_lines(server, number):
    """(code, quantity) of each line of the user's document under the number, in order."""
    return [(code, float(quantity)) for code, quantity in server.rows(
        "SELECT CBarras, Cantidad FROM MvxLineas WHERE IdUser = %s AND Numero = %s ORDER BY NLinea",
        USER_ID, number)]


def walk(kiosk, road, server):
    walk_portable(kiosk, road, server, walk_in)


def walk_in(kiosk, road, server, app):
    portable_shop(kiosk, road, server, app)
    close_program(kiosk)

    for round_number, (what, lost_batch) in enumerate(ROUNDS, 1):
        name = f"round{round_number}"
        start(kiosk, app, name)
        kiosk.say(f"{what}: a new inventory of five lines, captured and its form closed")
        kiosk.tap(958, NEW_INVENTORY)
        kiosk.wait_top("Entrada", limit=LIMIT)
        kiosk.wait_still(f"{name}: the new capture form zoomed in")
        codes = [barcode(n) for n in range(10 * round_number, 10 * round_number + LINES)]
        for code in codes:
            kiosk.scan(code)
        kiosk.wait_shot(name + "-five-lines", lambda png: card_count(kiosk, png) == LINES,
                        f"{name}: the five scans as five lines")
        kiosk.tap(*BACKDROP)  # a tap beside the form closes it
        kiosk.wait(lambda: not kiosk.titled("Entrada"), f"{name}: the capture form closed", LIMIT)
        kiosk.wait_top("Murvex", limit=LIMIT)
        close_program(kiosk)
        backup = f"{app}-copia{round_number}"
        kiosk.say(f"  the folder copied to {os.path.basename(backup)} (the nightly backup)")
        shutil.copytree(app, backup, symlinks=True)

        start(kiosk, app, name + "-before-the-send")
        before = server_documents(server)
        reopen_the_pending_document(kiosk, name + "-first-send")
        road.gateway_control(action="set", db=CONTRACT.database, fault="batch_error_after", value=lost_batch)
        try:
            told = send_from_the_form(kiosk, name + "-lost-answer")
        finally:
            road.gateway_control(action="set", db=CONTRACT.database, fault="batch_error_after", value=0)
        kiosk.say(f"  the program said: {told}")
        expect(told and told[-1].startswith("El documento no se ha podido enviar."),
               f"{name}: the lost answer: the program says the document was not sent: {told}")
        held = [document for document in server_documents(server) if document not in before]
        stored = LINES + 1 if lost_batch == 2 else 0
        expect(len(held) == 1 and held[0][1] == stored,
               f"{name}: the lost answer: the server holds the header and {stored} lines: {held}")
        number = held[0][0]

        kiosk.say("  the program ended, its folder replaced by the backup, started again")
        close_program(kiosk)
        shutil.rmtree(app)
        shutil.copytree(backup, app, symlinks=True)
        start(kiosk, app, name + "-restored")
        reopen_the_pending_document(kiosk, name + "-restored")
        told = send_from_the_form(kiosk, name + "-sent-again")
        kiosk.say(f"  the program said: {told}")
        expect(told and told[-1].startswith("Documento enviado al servidor."),
               f"{name}: the document sent again: {told}")

        held = server_documents(server)
        kiosk.say(f"  the server holds (document, lines): {held}")
        expect(len(held) == round_number and all(lines == LINES + 1 for _, lines in held),
               f"{name}: each document once on the server, with no header without its lines: {held}")
        expect(any(document == number for document, _ in held) and f" {number}, {LINES} líneas." in told[-1],
               f"{name}: the document sent again under its number {number}: {told}, {held}")
        expect(document_lines(server, number) == [(code, 1.0) for code in codes] + [("", 0.0)],
               f"{name}: the server's lines are the five scans and the closing line: "
               f"{document_lines(server, number)}")
        close_program(kiosk)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
