#!/usr/bin/python3
"""Walks what the program's windows do with keys they do not type as they come, through the real
executable on Xvfb, which reaches the test gateway as a shop reaches its server
(tests/gateway/tls_road.py):

- waiting: a scan after a tap on "Cant." waits for the quantity; the form shows it at once. The
  same code read again ("nothing happened") is refused aloud by name; once the quantity is
  confirmed the code is one line of quantity 1 on the server, never 2.
- search: two codes scanned into the article search are refused aloud by name, never run into
  its text; the keyboard's Esc closes the search, and its Enter takes a code typed there by hand,
  which becomes the document's line.
- send: codes scanned on the question of a slow "Enviar", refused at its "Sí": the box that
  refuses them stays above the send's wait box from the moment it opens, read at 10 s, until the
  send tells its outcome.

Each code is checked on the server (MariaDB) after the document is sent, refusals in the
program's debug output (the box's text). Each step leaves a screenshot in the artefact folder;
every wait is polled.

    tls_road.py run STATE_DIR --own-display -- window_keys_walk.py EXECUTABLE ARTEFACT_FOLDER

MURVEX_WINDOW_KEYS_WALK names the parts to walk (all by default), to look at one alone.
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from kiosk_walk import card_count, expect  # noqa: E402
from keys_walk import document_numbers, open_new_inventory, xdotool  # noqa: E402
from refusal_walk import Watch, top_box  # noqa: E402
from send_walk import answer_the_send, fill_catalogue  # noqa: E402
from server_walk import (walk_the_road, CONTRACT, SEND_BUTTON_Y, barcode, first_start, send_document,  # noqa: E402
                         settings)
from typing_walk import check_sent, locate_quantity_key, person_typing, wait_still_but_a_caret  # noqa: E402

PARTS = ("waiting", "search", "send")
SEARCH_KEY_PANE = (82, 92, 105)
FAR_SERVER_MS = 1500  # each request's way while the document leaves
READ_AT = 10.0  # seconds after "Sí" at which the refusal box is read
SEND_LIMIT = 120  # seconds a slow send may take on a slow machine


def program_output(kiosk):
    with open(os.path.join(kiosk.artefacts, "program.log"), encoding="utf-8", errors="replace") as log:
        return log.read()


def waiting_shown(kiosk, code):
    """The form has shown the code as a scan waiting for its input (its debug output)."""
    return re.search(rf"en espera; se anotar\w+ al confirmar(?:\. El último)?: {re.escape(code)}\b", program_output(kiosk))


def sends_told(kiosk):
    """How many sent documents the program has told (its debug output)."""
    return program_output(kiosk).count("Documento enviado")


def refusals(kiosk):
    """The texts the box about refused scans showed, in order."""
    return re.findall(r"No se ha(?:n)? (?:anotado|usado) [^\n]*", program_output(kiosk))


def refusal_naming(kiosk, codes, words):
    return any(all(code in text for code in codes) and words in text for text in refusals(kiosk))


def answer_the_refusal(kiosk, name, over):
    """The refusal box on top with the keyboard, read and answered with Enter."""
    kiosk.wait(lambda: top_box(kiosk) and kiosk.focused() == top_box(kiosk), f"{name}: the refusal box on top")
    box = top_box(kiosk)
    wait_still_but_a_caret(kiosk, name + ": the refusal box still")
    kiosk.shot(name + "-refusal")
    kiosk.keys("Return")
    kiosk.wait(lambda: box not in [w[0] for w in kiosk.windows()], f"{name}: the refusal box answered")
    kiosk.wait_top(over)


def locate_by_colour(kiosk, pane, what):
    """A key of the capture form's keypad found on the screen by its colour."""
    png = kiosk.shot("capture-form-keypad")
    _, _, x, y, width, height = kiosk.titled("Entrada")[0]
    for fraction_y in [i / 40 for i in range(4, 38)]:
        for fraction_x in [0.55, 0.6, 0.65, 0.7]:
            point = (x + int(width * fraction_x), y + int(height * fraction_y))
            colour = kiosk.pixel(png, *point)
            if colour and all(abs(c - w) <= 6 for c, w in zip(colour, pane)):
                return point
    expect(False, f"{what} on the capture form ({png})")


def scan_waiting_behind_the_quantity(kiosk, server):
    """A line, a tap on "Cant.", a scan: shown at once as waiting. The same code again: refused
    aloud. Enter confirms the quantity: the code is one line of quantity 1."""
    name = "waiting"
    kiosk.say("a scan behind 'Cant.', then the same code again")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    first, waiting = barcode(1), barcode(2)
    kiosk.scan(first)
    kiosk.wait_still(f"the line of {first}")
    kiosk.tap(*locate_quantity_key(kiosk))
    kiosk.wait_still("the tap on 'Cant.' taken")
    kiosk.scan(waiting)
    kiosk.wait(lambda: waiting_shown(kiosk, waiting), f"{name}: {waiting} shown as waiting for the quantity")
    kiosk.wait_still(name + ": the waiting scan shown")
    kiosk.shot(name + "-scan-shown-waiting")
    kiosk.scan(waiting)  # the person reads it again
    # No box opens over the open quantity: it would take the person's next key.
    kiosk.settle(2.0)
    expect(kiosk.top() and kiosk.is_titled(kiosk.top(), "Entrada"), f"{name}: no box over the open quantity: {kiosk.windows()[:2]}")
    kiosk.keys("Return")  # the quantity confirmed as it was
    kiosk.wait(lambda: refusal_naming(kiosk, [waiting], "en espera"), f"{name}: the second reading of {waiting} refused")
    answer_the_refusal(kiosk, name, "Entrada")
    kiosk.wait_shot(name + "-scan-a-line", lambda png: card_count(kiosk, png) == 2, f"{name}: the waiting scan a line")
    send_document(kiosk, name)
    check_sent(server, before, "a scan behind 'Cant.' read twice", {first: 1, waiting: 1})


def scans_into_the_article_search(kiosk, server):
    """Two codes scanned into the article search: refused aloud by name. Esc closes the search;
    a code typed by hand there and Enter becomes the line."""
    name = "search"
    kiosk.say("scans into the article search; its Esc and Enter from the keyboard")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    search_key = locate_by_colour(kiosk, SEARCH_KEY_PANE, "the search key")
    scanned, typed = [barcode(11), barcode(12)], barcode(13)
    kiosk.tap(*search_key)
    kiosk.wait_top("InputArticulo")
    wait_still_but_a_caret(kiosk, name + ": the search open")
    for code in scanned:
        kiosk.scan(code)
        kiosk.settle(0.3)
    kiosk.wait(lambda: refusal_naming(kiosk, scanned, "búsqueda de artículos"),
               f"{name}: the codes scanned into the search refused by name")
    answer_the_refusal(kiosk, name, "InputArticulo")
    kiosk.shot(name + "-search-after-the-scans")
    kiosk.keys("Escape")
    kiosk.wait(lambda: not kiosk.titled("InputArticulo"), f"{name}: the search closed by the keyboard's Esc")
    kiosk.wait_top("Entrada")
    kiosk.tap(*search_key)
    kiosk.wait_top("InputArticulo")
    wait_still_but_a_caret(kiosk, name + ": the search open again")
    xdotool(kiosk, *person_typing([*typed, "Return"], [150] * (len(typed) + 1)))
    kiosk.wait(lambda: not kiosk.titled("InputArticulo"), f"{name}: the search closed by the keyboard's Enter")
    kiosk.wait_top("Entrada")
    kiosk.wait_still(name + ": the typed code a line")
    kiosk.shot(name + "-typed-code-a-line")
    send_document(kiosk, name)
    check_sent(server, before, "codes scanned into the article search", {typed: 1})


def refusal_boxes_opened(kiosk):
    """The windows of the boxes about refused scans opened so far, in order: the program says in
    its output which window each one is."""
    return re.findall(r"RefusalBox window (0x[0-9a-f]+)", program_output(kiosk))


def refusal_box_opened(kiosk, named, opened_before, what):
    """The window of the box that names the codes, the first opened after opened_before boxes
    (the send's wait box may be on top before it)."""
    kiosk.wait(lambda: named() and len(refusal_boxes_opened(kiosk)) > opened_before, what, SEND_LIMIT)
    return refusal_boxes_opened(kiosk)[opened_before]


def refusal_box_during_a_slow_send(kiosk, road, server):
    """Codes scanned on the send's question, refused as the document leaves for a far server:
    the box that refuses them is on top from its opening to the send's outcome, read at 10 s."""
    name = "send"
    kiosk.say("a refusal box during a slow 'Enviar', read at 10 s")
    open_new_inventory(kiosk)
    lines = [barcode(20 + n) for n in range(3)]
    for code in lines:
        kiosk.scan(code)
    kiosk.wait_still(name + ": the lines")
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=FAR_SERVER_MS)
    try:
        kiosk.keys("Escape")
        kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
        kiosk.settle(0.6)  # the slide in
        kiosk.tap(178, SEND_BUTTON_Y)  # "Enviar"
        kiosk.wait_top("TMetroMsg")
        kiosk.wait_still(name + ": the send's question")
        watch = Watch(kiosk)
        try:
            # Read while the question is up: kept for the document, and refused at its "Sí".
            later = [barcode(30 + n) for n in range(3)]
            for code in later:
                kiosk.scan(code)
                kiosk.settle(0.3)
            sent_before = sends_told(kiosk)
            boxes_before = len(refusal_boxes_opened(kiosk))
            kiosk.keys("Return")  # "Sí"
            yes = time.monotonic()
            refusal = refusal_box_opened(kiosk, lambda: refusal_naming(kiosk, later, "se estaba enviando"),
                                         boxes_before, f"{name}: the refusal box")
            kiosk.shot(name + "-refusal-opened")
            expect(time.monotonic() - yes < READ_AT, f"{name}: the refusal box opened after {READ_AT} s")
            time.sleep(max(0.0, READ_AT - (time.monotonic() - yes)))
            still_sending = sends_told(kiosk) == sent_before
            kiosk.shot(name + "-read-at-10-s")
            on_top = top_box(kiosk)
            expect(still_sending, f"{name}: the send was over before {READ_AT} s")
            expect(on_top == refusal, f"{name}: at {READ_AT} s the refusal box is under {kiosk.windows()[:3]}")
            kiosk.wait(lambda: sends_told(kiosk) > sent_before, f"{name}: the send's outcome", SEND_LIMIT)
        finally:
            watch.stop()
    finally:
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
    looks = watch.looks
    first = next(index for index, (_, windows, _) in enumerate(looks) if refusal in [w for w, _ in windows])
    buried = [(round(when, 1), top) for when, windows, top in looks[first:]
              if refusal in [w for w, _ in windows] and top != refusal]
    kiosk.say(f"  refusal box {refusal}: on top in {watch.on_top_share(refusal):.0%} of {len(looks) - first} looks")
    expect(not buried, f"{name}: the refusal box went under another window: {buried[:5]}")
    answer_the_send(kiosk, name + "-sent", later)


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    fill_catalogue(server)
    parts = os.environ.get("MURVEX_WINDOW_KEYS_WALK", " ".join(PARTS)).split()
    if "waiting" in parts:
        scan_waiting_behind_the_quantity(kiosk, server)
    if "search" in parts:
        scans_into_the_article_search(kiosk, server)
    if "send" in parts:
        refusal_box_during_a_slow_send(kiosk, road, server)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
