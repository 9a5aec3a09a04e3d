#!/usr/bin/python3
"""Walks the keys that must land where they were meant around sending and the settings: the real
executable on Xvfb reaches the test gateway over HTTPS (tests/gateway/tls_road.py), as in
server_walk.py.

- Scans during "Enviar" never go into the document that leaves: 5 codes scanned while the upload
  waits on a server 1.5 s away, and 5 scanned 0.2 s after "Sí" to a near one, are each refused
  with its code; the server's document holds exactly its lines. The send tells its outcome and
  every refused code, whole, in one box (and the log names them); once it is answered the main
  window is back, with nothing after it.
- A scan into the settings' server field is refused, and the stored address stays (the
  connection test still reaches the server).
- With the on-screen keyboard open, a tap on "Aceptar" and a tap on "Cancelar" are taken at once.

X's key auto-repeat stays off for the whole walk (kiosk_walk.Kiosk).

    tls_road.py run STATE_DIR --own-display -- send_walk.py EXECUTABLE ARTEFACT_FOLDER

Each step leaves a screenshot in the artefact folder; every wait is polled with a limit.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from kiosk_walk import WalkFailed, card_count, expect, run  # noqa: E402
from server_walk import (walk_the_road, CONTRACT, SEND_BUTTON_Y, USER_ID, article_code, barcode,  # noqa: E402
                         check_lines, first_start, requests_so_far, settings)

ARTICLES = 60
FAR_SERVER_MS = 1500  # each request's way to the server and back while the upload waits
SCANNED_CODE = "8410000008371"  # a code scanned into the settings' server field
KEYBOARD_TITLE = "Form2"  # the docked on-screen keyboard
DOCUMENT_LIMIT = 60  # seconds an opening or a send may take on a slow machine


def fill_catalogue(server):
    server.execute("DELETE FROM MvxArticulos WHERE IdUser = %s", USER_ID)
    with server.connection.cursor() as cursor:
        cursor.executemany("INSERT INTO MvxArticulos (IdUser, Codigo, CBarras, Nombre, Precio1) VALUES (%s, %s, %s, %s, %s)",
                           [(USER_ID, article_code(n), barcode(n), "Artículo %d" % n, 1 + n % 50) for n in range(ARTICLES)])


def refused_in_log(kiosk):
    """The codes the program's log names as refused."""
    path = os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "murvex.log")
    if not os.path.exists(path):
        return set()
    with open(path, encoding="cp1252", errors="replace") as log:
        return {code for line in log if "no anotados:" in line for code in line.split("no anotados:", 1)[1].split()}


def server_codes(server):
    return {row[0] for row in server.rows("SELECT CBarras FROM MvxLineas WHERE IdUser = %s", USER_ID)}


def keyboard_open(kiosk):
    return bool(kiosk.titled(KEYBOARD_TITLE))


def sent_box_texts(kiosk):
    """What the boxes of a sent document said, in order (their debug output): the outcome, then
    the codes refused while it went, each a word of its own."""
    return re.findall(r"Documento enviado al servidor\.\n[^\n]*(?:\n\nNo se ha(?:n)? anotado [^\n]*)?", kiosk.debug_output())


def refusal_box_texts(kiosk):
    """What the boxes about refused scans said, in order (their debug output)."""
    return re.findall(r"No se ha(?:n)? anotado [^\n]*", kiosk.debug_output())


def answer_the_send(kiosk, what, codes):
    """The send's one box, which names every code scanned from 'Sí' on, whole, answered by its
    Enter; the main window is back on its own at once, and no box comes after it."""
    def names_every_code():
        texts = sent_box_texts(kiosk)
        return texts and set(codes) <= set(texts[-1].split())

    kiosk.wait(names_every_code, f"{what}: the send's box naming every code scanned from 'Sí' on", DOCUMENT_LIMIT)
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and kiosk.focused() == kiosk.top()[0],
               f"{what}: the send's box with the keyboard", DOCUMENT_LIMIT)
    box = kiosk.top()[0]
    kiosk.shot(what + "-box")
    kiosk.keys("Return")
    kiosk.wait(lambda: box not in [w[0] for w in kiosk.windows()], f"{what}: the send's box answered")
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "Murvex") and not kiosk.titled("Entrada"),
               f"{what}: the main window back", DOCUMENT_LIMIT)
    expect(not kiosk.titled("TMetroMsg"), f"{what}: a box after the send's: {kiosk.windows()[:3]}")
    kiosk.shot(what + "-main-window")


def send_with_scans(kiosk, road, server, kind, button, first, delay_ms, scans_after_yes):
    """A new document of kind with three scanned lines, sent; scans_after_yes(codes) scans the
    codes from "Sí" on. The server's document holds exactly the three lines; each later code is
    refused with its code and is nowhere on the server."""
    name = kind.lower()
    kiosk.tap(958, button)
    kiosk.wait_top("Entrada", limit=DOCUMENT_LIMIT)
    kiosk.settle(1.0)
    lines = [barcode(first + n) for n in range(3)]
    for code in lines:
        kiosk.scan(code)
    kiosk.wait_shot(name + "-three-lines", lambda png: card_count(kiosk, png) == 3, "the three scans as three lines")

    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=delay_ms)
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.tap(178, SEND_BUTTON_Y)  # "Enviar"
    kiosk.wait_top("TMetroMsg")
    kiosk.settle()
    kiosk.shot(name + "-send-question")
    later = [barcode(first + 3 + n) for n in range(5)]
    kiosk.keys("Return")  # "Sí"
    scans_after_yes(later)
    kiosk.shot(name + "-scanned-after-yes")
    kiosk.wait(lambda: server.rows("SELECT 1 FROM MvxDocumentos WHERE IdUser = %s AND Tipo = %s", USER_ID, kind),
               f"the {kind} document on the server", DOCUMENT_LIMIT)
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)

    try:
        answer_the_send(kiosk, name + "-sent", later)
    except WalkFailed as failure:
        told = sent_box_texts(kiosk)
        raise WalkFailed(f"{kind}: {failure}; told: {told[-1:]}, in the log: {sorted(refused_in_log(kiosk))}, "
                         f"scanned: {later}")
    expect(set(later) <= refused_in_log(kiosk), f"{kind}: the log names the codes refused: {sorted(refused_in_log(kiosk))}")
    check_lines(server, kind, lines)
    stored = server_codes(server)
    expect(not stored & set(later), f"{kind}: codes scanned from 'Sí' on are on the server: {sorted(stored & set(later))}")


def walk_send(kiosk, road, server):
    kiosk.say("scans while the upload waits on a server 1.5 s away: refused with their codes, none sent")

    def during_the_upload(codes):
        # The upload's first request is under way; each code 0.3 s after the one before.
        for code in codes:
            kiosk.settle(0.3)
            kiosk.scan(code)

    send_with_scans(kiosk, road, server, "IN", 244, 10, FAR_SERVER_MS, during_the_upload)

    kiosk.say("scans 0.2 s after 'Sí' to a near server: refused with their codes, none written into the sent document")

    def right_after_yes(codes):
        kiosk.settle(0.2)
        run("xdotool", "key", "--delay", "3", *[key for code in codes for key in [*code, "Return"]], env=kiosk.env)

    send_with_scans(kiosk, road, server, "EN", 464, 30, 0, right_after_yes)


def answer_button(kiosk, which):
    """Where "Aceptar" (-1) or "Cancelar" (+1) stands now: side by side, centred in the
    settings' bottom bar (72 high, the buttons 172 x 50 with 28 between them)."""
    _, _, x, y, width, height = kiosk.titled("Ajustes")[0]
    return x + width // 2 + which * 100, y + height - 36


def open_keyboard_on_server_field(kiosk):
    kiosk.tap_window("Ajustes", 687, 118)  # the server's edit
    kiosk.wait(lambda: keyboard_open(kiosk), "the on-screen keyboard")
    kiosk.settle(0.6)  # the slide in, and the form moving above it


def walk_settings(kiosk, road):
    kiosk.say("a scan into the settings' server field: refused, the form stays, the address with it")
    kiosk.open_server_settings()
    open_keyboard_on_server_field(kiosk)
    kiosk.shot("settings-keyboard-open")
    kiosk.scan(SCANNED_CODE)
    kiosk.wait(lambda: SCANNED_CODE in refused_in_log(kiosk), "the scan in the settings refused with its code")
    # The box that names it opens once the keyboard has been still; it is read and answered
    # before anything else is tapped.
    kiosk.wait(lambda: f'"{SCANNED_CODE}"' in refusal_box_texts(kiosk)[-1:][0] if refusal_box_texts(kiosk) else False,
               "the box naming the code scanned into the settings", DOCUMENT_LIMIT)
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and kiosk.focused() == kiosk.top()[0],
               "the refusal box with the keyboard", DOCUMENT_LIMIT)
    kiosk.shot("settings-after-a-scan")
    expect(kiosk.titled("Ajustes"), "the scan's Enter did not accept the settings")
    box = kiosk.top()[0]
    kiosk.keys("Return")  # the refusal read
    kiosk.wait(lambda: box not in [w[0] for w in kiosk.windows()], "the refusal box answered")
    kiosk.wait_top("Ajustes")

    kiosk.say("with the keyboard open, one tap on 'Aceptar' accepts; the connection test reaches the server")
    if not keyboard_open(kiosk):
        open_keyboard_on_server_field(kiosk)
    mark = requests_so_far(road)
    kiosk.tap(*answer_button(kiosk, -1))
    kiosk.wait(lambda: not kiosk.titled("Ajustes"), "the settings accepted by the first tap on 'Aceptar'")
    # The address stayed the server's: its connection test reaches the gateway.
    kiosk.wait(lambda: requests_so_far(road) > mark, "the connection test at the stored address", 30)
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and not kiosk.titled(KEYBOARD_TITLE),
               "the connection test's answer", 30)
    kiosk.settle()
    kiosk.shot("settings-accepted-connection-works")
    kiosk.keys("Return")
    kiosk.wait_top("Murvex")

    kiosk.say("with the keyboard open, one tap on 'Cancelar' closes the settings")
    kiosk.open_server_settings()
    open_keyboard_on_server_field(kiosk)
    kiosk.tap(*answer_button(kiosk, +1))
    kiosk.wait(lambda: not kiosk.titled("Ajustes"), "the settings closed by the first tap on 'Cancelar'")
    kiosk.wait_top("Murvex")
    kiosk.shot("settings-cancelled")


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    fill_catalogue(server)
    walk_settings(kiosk, road)
    walk_send(kiosk, road, server)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
