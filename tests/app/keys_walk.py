#!/usr/bin/python3
"""Walks the keys of a shop day through the real executable on Xvfb, which reaches the test
gateway as a shop reaches its server (tests/gateway/tls_road.py): every key must land where it
was meant.

- A slower scanner (30 ms a key) typing 20 codes during each of three catalogue downloads.
- A person answering the capture form's question with `n` and typing a code by hand 80-110 ms
  after it; and `n` followed by a scan 30-80 ms after it.
- Twelve scans with taps on the capture form's backdrop between them: the form closes, and every
  code is a line or refused whole in one message that counts them.

Each code is checked on the server (MariaDB) after the document is sent; refused codes in the
program's log. Each step leaves a screenshot in the artefact folder; every wait is polled.

    tls_road.py run STATE_DIR --own-display -- keys_walk.py EXECUTABLE ARTEFACT_FOLDER
"""
import os
import random
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from contract import Contract  # noqa: E402
from kiosk_walk import card_count, expect, run  # noqa: E402
from server_walk import (walk_the_road, ARTICLES, DOCUMENTS, DOWNLOAD_LIMIT, SCANNER, USER_ID, answered_since,  # noqa: E402
                         article_code, barcode, first_start, requests_so_far, send_document, settings)

CONTRACT = Contract()
SLOW_SCANNER_MS = 30  # a cheaper scanner's time a key
SLOW_SCANS = 20
# Each request's way: the download outlasts the slow scans (at 1.2 s it ended while they went
# on, and the keys then also met the capture form zooming in, which this walk is not about).
SERVER_DELAY_MS = 3000
BACKDROP = (960, 100)  # above the capture form, on its backdrop; no button of the main window there
NEW_INVENTORY = 244  # the main window's button "Nuevo inventario o exposición"
PENDING_DOCUMENTS = 916  # "Abrir documento anterior"


def document_numbers(server, kind):
    return {row[0] for row in server.rows("SELECT Numero FROM MvxDocumentos WHERE IdUser = %s AND IdScanner = %s"
                                          " AND Tipo = %s", USER_ID, SCANNER, kind)}


def check_new_document(server, kind, before, codes, what):
    """The one document of the kind sent since before holds each code as exactly one line of its
    article with its scans as the quantity, then the closing blank line, and nothing else."""
    new = document_numbers(server, kind) - before
    expect(len(new) == 1, f"{what}: one new {kind} document on the server: {sorted(new)}")
    lines = server.rows("SELECT Articulo, CBarras, Cantidad FROM MvxLineas WHERE IdUser = %s AND IdScanner = %s"
                        " AND Numero = %s ORDER BY NLinea", USER_ID, SCANNER, new.pop())
    expect(lines and lines[-1] == ("", "", 0), f"{what}: the document's closing line last: {lines[-1:]}")
    lines = lines[:-1]
    wanted = {}
    for code in codes:
        wanted[code] = wanted.get(code, 0) + 1
    found = {(article_code(int(code[3:])), code, count) for code, count in wanted.items()}
    stored = {(article, code, float(quantity)) for article, code, quantity in lines}
    expect(len(lines) == len(stored) and stored == found,
           f"{what}: the server's lines are not the codes; missing {sorted(found - stored)}, "
           f"not typed {sorted(stored - found)}, {len(lines)} lines for {len(wanted)} codes")


def xdotool(kiosk, *steps, timeout=60):
    """A whole sequence in xdotool's steps, played at once (kiosk_walk.run): its keys go at the
    moments its steps plan."""
    done = run("xdotool", *steps, env=kiosk.env, timeout=timeout)
    expect(done.returncode == 0, f"keys {' '.join(steps[:6])}...: {done.stderr}")


def scan_keys(code, delay_ms):
    return ["key", "--delay", str(delay_ms), *code, "Return"]


def open_new_inventory(kiosk):
    kiosk.tap(958, NEW_INVENTORY)
    kiosk.wait_top("Entrada", limit=DOWNLOAD_LIMIT)
    kiosk.wait_still("the new capture form zoomed in")


def slow_scanner_during_downloads(kiosk, road, server, rng):
    kiosk.say(f"a scanner at {SLOW_SCANNER_MS} ms a key during three catalogue downloads")
    for round_number, (kind, button) in enumerate(DOCUMENTS):
        name = "slow-" + kind.lower()
        if round_number:
            server.change_catalogue(round_number)
        before = document_numbers(server, kind)
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=SERVER_DELAY_MS)
        opened, mark = time.monotonic(), requests_so_far(road)
        kiosk.tap(958, button)
        kiosk.wait(lambda: answered_since(road, mark) > ARTICLES * 50 // 20, "the catalogue's first articles",
                   DOWNLOAD_LIMIT)
        codes = [barcode(rng.randrange(ARTICLES)) for _ in range(SLOW_SCANS)]
        half = SLOW_SCANS // 2
        started = time.monotonic()
        xdotool(kiosk, "key", "--delay", str(SLOW_SCANNER_MS), *[key for code in codes[:half] for key in [*code, "Return"]])
        expect(not kiosk.is_titled(kiosk.top(), "Entrada"),
               f"{kind}: the download was still running when the first {half} codes had been scanned")
        xdotool(kiosk, "key", "--delay", str(SLOW_SCANNER_MS), *[key for code in codes[half:] for key in [*code, "Return"]])
        during = not kiosk.is_titled(kiosk.top(), "Entrada")
        scanned = time.monotonic() - started
        expect(during, f"{kind}: the download was over before the last of the {SLOW_SCANS} codes had been scanned "
                       f"({scanned:.1f} s)")
        kiosk.shot(name + "-scanned-during-the-download")
        kiosk.wait_top("Entrada", limit=DOWNLOAD_LIMIT)
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
        kiosk.say(f"  {kind}: {SLOW_SCANS} codes scanned in {scanned:.1f} s during the download; "
                  f"opened in {time.monotonic() - opened:.1f} s")
        # The scans held back during the download are entered once the form is up.
        kiosk.wait_still(f"{kind}: the capture form still with the scans entered")
        kiosk.shot(name + "-capture-with-the-scans")
        send_document(kiosk, name)
        check_new_document(server, kind, before, codes, f"{kind} with a slow scanner")


def keys_after_a_question(kiosk, server, rng, how, cases):
    """The form's question answered with n, then a code typed by a person or scanned gap_ms
    after it, key_ms a key: the question answered, the code one line, whole."""
    kiosk.say(f"a person answers the form's question with n; a code {how} right after it")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), len(cases) + 1)]
    kiosk.scan(codes[0])
    kiosk.wait_shot("question-first-line", lambda png: card_count(kiosk, png) == 1, "the first code's line")
    for lines, ((gap_ms, key_ms), code) in enumerate(zip(cases, codes[1:]), 2):
        kiosk.keys("BackSpace")  # "¿Desea eliminar esta entrada?"
        question = kiosk.wait_top("TMetroMsg")
        kiosk.wait_still("the question shown")
        xdotool(kiosk, "key", "n", "sleep", f"{gap_ms / 1000:.3f}", *scan_keys(code, key_ms))
        kiosk.wait(lambda: not [window for window in kiosk.windows() if window[0] == question[0]],
                   f"the question answered by the n {gap_ms} ms before a code {how}")
        kiosk.wait_top("Entrada")
        kiosk.wait_shot(f"question-answered-code-{how}-{gap_ms}-ms-after", lambda png: card_count(kiosk, png) == lines,
                        f"the line of the code {how} {gap_ms} ms after the n")
    send_document(kiosk, "question-" + how)
    check_new_document(server, "IN", before, codes, f"codes {how} right after answering the question")


def refused_in_log(kiosk):
    """The codes the program's log names as refused, in order."""
    path = os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "murvex.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="cp1252", errors="replace") as log:
        return [code for line in log if "no anotados:" in line for code in line.split("no anotados:", 1)[1].split()]


def last_refusal_message(kiosk):
    """The last text the message about refused codes showed (its debug output)."""
    notices = re.findall(r"No se ha(?:n)? anotado [^\n]*", kiosk.debug_output())
    return notices[-1] if notices else None


def reopen_and_send_last(kiosk, name):
    """The document left by the closed form, from the list of pending documents, sent."""
    kiosk.tap(958, PENDING_DOCUMENTS)
    kiosk.wait_top("Entradas")
    kiosk.wait_still("the list of pending documents shown")
    kiosk.tap(800, 190)  # the newest document's card
    kiosk.wait_still("the document chosen")
    kiosk.keys("Return")
    kiosk.wait_top("Entrada")
    kiosk.wait_still("the document reopened")
    kiosk.shot(name + "-reopened")
    send_document(kiosk, name)


def taps_between_scans(kiosk, server, rng):
    name = "taps"
    kiosk.say("twelve scans with four taps on the backdrop between them")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    earlier = len(refused_in_log(kiosk))
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), 12)]
    steps = []
    for number, code in enumerate(codes, 1):
        steps += scan_keys(code, rng.randint(1, 5))
        if number in (2, 5, 8, 11):
            steps += ["mousemove", str(BACKDROP[0]), str(BACKDROP[1]), "click", "1", "sleep", "0.05"]
    xdotool(kiosk, *steps)
    kiosk.wait(lambda: not kiosk.titled("Entrada"), "the capture form closed by a tap between scans")
    # The form closes at the fourth tap at the latest: the last code is refused.
    kiosk.wait(lambda: codes[-1] in refused_in_log(kiosk)[earlier:] and kiosk.is_titled(kiosk.top(), "TMetroMsg"),
               "the refusal of the last code")
    kiosk.wait_still("the refusal box still")
    kiosk.shot(name + "-refused")
    refused, notice = refused_in_log(kiosk)[earlier:], last_refusal_message(kiosk)
    boxes = kiosk.titled("TMetroMsg")
    expect(len(boxes) == 1, f"{name}: one refusal box: {boxes}")
    kept = [code for code in codes if code not in refused]
    expect(sorted(refused) == sorted(codes[len(kept):]) and kept == codes[:len(kept)],
           f"{name}: the codes after the closing tap are refused whole, each once: refused {refused}, scanned {codes}")
    wanted = (f'No se ha anotado el código leído "{codes[-1]}"' if len(refused) == 1 else
              f'No se han anotado {len(refused)} códigos leídos')
    expect(notice is not None and notice.startswith(wanted) and all(code in notice for code in refused),
           f"{name}: the message tells {wanted!r} and names every refused code: {notice!r}")
    kiosk.keys("Return")  # "Aceptar"
    kiosk.wait_top("Murvex")
    reopen_and_send_last(kiosk, name)
    check_new_document(server, "IN", before, kept, f"{name}: the scans before the closing tap")


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    server.fill_catalogue()
    rng = random.Random(int(os.environ.get("MURVEX_WALK_SEED", "46")))
    parts = os.environ.get("MURVEX_KEYS_WALK", "slow typed scanned taps").split()  # a part alone, to look at it
    if "slow" in parts:
        slow_scanner_during_downloads(kiosk, road, server, rng)
    if "typed" in parts:  # by a person, 80-110 ms after the n
        keys_after_a_question(kiosk, server, rng, "typed", [(80, 90), (90, 150), (100, 210), (110, 120)])
    if "scanned" in parts:  # 30-80 ms after the n
        keys_after_a_question(kiosk, server, rng, "scanned", [(30, 3), (45, 1), (60, 5), (80, 2)])
    if "taps" in parts:
        taps_between_scans(kiosk, server, rng)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
