#!/usr/bin/python3
"""Walks a person's typing beside a scanner's through the real executable on Xvfb, which reaches
the test gateway as a shop reaches its server (tests/gateway/tls_road.py): a person's keys keep
their meaning, and every scan is whole, as its own line or refused by name.

- quantity: a scan right after a tap on "Cant.", and a scan between the digits of a quantity
  typed by a person: the quantity is the person's digits, the scan its own line or refused.
- stray: a stray key on the capture form's question, then within a second the answer (n, Esc,
  Enter, s), then a code typed by hand: the question answered, no line holds the stray key.
- address: the server's address typed in the settings at 40-80 ms a key with one roll-over pair
  (21-25 ms): the whole address is stored, nothing refused.
- answer: n on the question, then a scan whose first key comes 25-35 ms later: the question
  answered, the scan whole.
- update: five scans during "Actualizar datos": one refusal box names every code whole and
  stays until it is answered.

Each code is checked on the server (MariaDB) after the document is sent, refused codes in the
program's log and in the refusal box's text (its debug output). Each step leaves a screenshot
in the artefact folder; every wait is polled.

    tls_road.py run STATE_DIR --own-display -- typing_walk.py EXECUTABLE ARTEFACT_FOLDER

MURVEX_TYPING_WALK names the parts to walk (all by default), to look at one alone.
"""
import os
import random
import re
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from contract import Contract  # noqa: E402
from kiosk_walk import STEP_LIMIT, WIDTH, card_count, expect  # noqa: E402
from keys_walk import (document_numbers, open_new_inventory, refused_in_log, scan_keys, xdotool)  # noqa: E402
from server_walk import (walk_the_road, ARTICLES, DOWNLOAD_LIMIT, SCANNER, USER_ID, answered_since,  # noqa: E402
                         SEND_BUTTON_Y, article_code, barcode, first_start, requests_so_far, send_document,
                         settings)

CONTRACT = Contract()
PARTS = ("quantity", "stray", "address", "answer", "update")
QUANTITY_KEY_PANE = (0, 64, 128)
CARET_WIDTH, CARET_HEIGHT = 4, 60  # at most what a text field's blinking caret changes, in pixels
ANSWER_BUTTON_BELOW = 47  # a box's "Aceptar": its centre this far above the box's bottom edge
UPDATE_DELAY_MS = 2500  # each request's way while the catalogue updates: it outlasts the scans
UPDATE_BUTTON_Y = 695  # "Actualizar datos", third from the bottom of the main window's side menu


# -- keys at exact gaps, in xdotool's steps, one player a sequence (kiosk_walk.run)
def press(key, gap_ms, hold_ms=None):
    """One key pressed, held and released, the next press gap_ms after this one's."""
    hold = min(gap_ms // 2, 60) if hold_ms is None else hold_ms
    return ["keydown", "--delay", "0", key, "sleep", f"{hold / 1000:.3f}",
            "keyup", "--delay", "0", key, "sleep", f"{max(gap_ms - hold, 0) / 1000:.3f}"]


def person_typing(keys, gaps):
    """A person's keys, each press gaps[i] ms after the one before (the last gap is the pause
    after the last key)."""
    return [step for key, gap in zip(keys, gaps) for step in press(key, gap)]


def roll_over(first, second, gap_ms, then_ms):
    """Two keys rolled over: the second pressed gap_ms after the first, before the first is up."""
    return ["keydown", "--delay", "0", first, "sleep", f"{gap_ms / 1000:.3f}",
            "keydown", "--delay", "0", second, "sleep", "0.015",
            "keyup", "--delay", "0", first, "sleep", "0.030",
            "keyup", "--delay", "0", second, "sleep", f"{max(then_ms - 45, 0) / 1000:.3f}"]


def key_name(character):
    return {".": "period", "-": "minus", "/": "slash", ":": "colon"}.get(character, character)


def hand_typed_code(rng, code):
    """A code typed by hand: 90-250 ms a key, then Enter."""
    keys = [*code, "Return"]
    return person_typing(keys, [rng.randint(90, 250) for _ in keys])


def wait_still_but_a_caret(kiosk, what, looks=3):
    """As Kiosk.wait_still, where a text field's caret blinks: looks that differ only in a
    strip as narrow and short as a caret count as the same."""
    row = WIDTH * 3
    seen = {"last": None, "same": 0}

    def only_a_caret(before, now):
        if len(before) != len(now):
            return False
        lefts, rights, rows = [], [], 0
        for start in range(0, len(now), row):
            old, new = before[start:start + row], now[start:start + row]
            if old == new:
                continue
            rows += 1
            lefts.append(next(i for i in range(row) if old[i] != new[i]))
            rights.append(next(i for i in range(row - 1, -1, -1) if old[i] != new[i]))
        return rows <= CARET_HEIGHT and (not rows or (max(rights) - min(lefts)) // 3 <= CARET_WIDTH)

    def still():
        now = kiosk.screen()
        last = seen["last"]
        seen["same"] = seen["same"] + 1 if last is not None and only_a_caret(last, now) else 0
        seen["last"] = now
        return seen["same"] >= looks - 1

    kiosk.wait(still, what)


class KeyStamps:
    """The presses the window holding the keyboard gets, with the X server's stamps (xev beside
    the program), to tell the gaps a sequence really had on this run."""

    def __init__(self, kiosk, keys):
        self.kiosk, self.keys, self.output = kiosk, keys, []

    def __enter__(self):
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-id", self.kiosk.focused(), "-event", "keyboard"],
                                    env=self.kiosk.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=lambda: self.output.extend(self.xev.stdout), daemon=True).start()
        # Connected to the X server, xev chooses its events at once; a press before that would be
        # missed, and the record then says it is short.
        self.kiosk.wait(self.connected, "xev connected")
        return self

    def connected(self):
        """xev holds its socket to the X server; one that has ended (its window gone) counts too:
        its record then says it is short."""
        if self.xev.poll() is not None:
            return True
        try:
            return any(os.readlink(f"/proc/{self.xev.pid}/fd/{fd}").startswith("socket:")
                       for fd in os.listdir(f"/proc/{self.xev.pid}/fd"))
        except OSError:  # an fd closed while listed, or xev ending meanwhile
            return False

    def __exit__(self, *exc):
        deadline = time.monotonic() + 5
        while len(self.presses()) < self.keys and time.monotonic() < deadline:
            time.sleep(0.05)
        self.xev.terminate()
        self.xev.wait(10)
        return False

    def presses(self):
        """(X time in ms, key name) of each press, in order."""
        found = re.findall(r"KeyPress event.*?time (\d+),.*?keysym 0x[0-9a-f]+, ([^)]+)\)", "".join(self.output), re.S)
        return [(int(stamp), name) for stamp, name in found]

    def said(self):
        """The gaps between the presses as X stamped them, or why they are unknown."""
        presses = self.presses()[:self.keys]
        if len(presses) < self.keys:
            return f"{len(presses)} of {self.keys} presses recorded"
        return " ".join(f"{name}+{stamp - before}" for (before, _), (stamp, name) in zip(presses, presses[1:]))


# -- what the program shows and stores
def refusal_text_since(kiosk, earlier_notices):
    """The refusal boxes' texts shown since earlier_notices of them had been (debug output)."""
    return refusal_notices(kiosk.debug_output())[earlier_notices:]


def refusal_notices(text):
    """The texts of refusal boxes in the program's debug output, one a line."""
    return re.findall(r"No se ha(?:n)? [^\n]*", text)


def notice_count(kiosk):
    return len(refusal_notices(kiosk.debug_output()))


def names_whole(text, code):
    """The text names the code as it is, not as a piece of a longer one."""
    return re.search(rf"(?<![0-9A-Za-z]){re.escape(code)}(?![0-9A-Za-z])", text or "") is not None


def capture_lines(server, number):
    return server.rows("SELECT Articulo, CBarras, Cantidad FROM MvxLineas WHERE IdUser = %s AND IdScanner = %s"
                       " AND Numero = %s ORDER BY NLinea", USER_ID, SCANNER, number)


def sent_document(server, before, what):
    new = document_numbers(server, "IN") - before
    expect(len(new) == 1, f"{what}: one new inventory on the server: {sorted(new)}")
    lines = capture_lines(server, new.pop())
    expect(lines and lines[-1] == ("", "", 0), f"{what}: the document's closing line last: {lines[-1:]}")
    return lines[:-1]


def check_sent(server, before, what, quantities, refused=(), may_be_refused=()):
    """The inventory sent since before holds exactly a line of each code of quantities, with
    that quantity, and a line of quantity 1 of each code of may_be_refused that the program did
    not refuse (refused: the codes it refused); nothing else."""
    lines = sent_document(server, before, what)
    wanted = {code: float(quantity) for code, quantity in quantities.items()}
    wanted.update({code: 1.0 for code in may_be_refused if code not in refused})
    found = {(article_code(int(code[3:])), code, quantity) for code, quantity in wanted.items()}
    stored = {(article, code, float(quantity)) for article, code, quantity in lines}
    expect(len(lines) == len(stored) and stored == found,
           f"{what}: the server's lines are not what was typed and scanned; missing {sorted(found - stored)}, "
           f"not typed {sorted(stored - found)}; {len(lines)} lines")


class Mark:
    """Where the log's refusals and the refusal box's texts stood at a moment."""

    def __init__(self, kiosk):
        self.kiosk = kiosk
        self.refused = len(refused_in_log(kiosk))
        self.notices = notice_count(kiosk)

    def refused_since(self):
        return refused_in_log(self.kiosk)[self.refused:]

    def notices_since(self):
        return refusal_text_since(self.kiosk, self.notices)


def answer_refusal_if_shown(kiosk, what, since, codes, over="Entrada"):
    """Once the screen is still: a refusal box on top, if any, read and answered. Answers the
    codes refused since the Mark since; each must be one of codes, named whole in the log (once)
    and in the box. The box opens once the keyboard has been still for a second."""
    time.sleep(1.2)
    kiosk.wait_still(what + ": the screen still")
    if kiosk.is_titled(kiosk.top(), "TMetroMsg"):
        kiosk.shot(re.sub(r"\W+", "-", what)[:40] + "-refusal-box")
        expect(since.notices_since(), f"{what}: a box on top that tells no refused code; refused in the log: "
                                      f"{since.refused_since()}")
        kiosk.keys("Return")  # "Aceptar"
        kiosk.wait_top(over)
        kiosk.wait_still(what + ": the refusal answered")
    refused, notices = since.refused_since(), since.notices_since()
    expect(set(refused) <= set(codes) and len(set(refused)) == len(refused),
           f"{what}: refused {refused}, which are not the keys typed, or not once each: {codes}")
    for code in refused:
        expect(notices and names_whole(notices[-1], code), f"{what}: the box names the refused {code}: {notices[-1:]}")
    return refused


# -- the parts
def locate_quantity_key(kiosk):
    """"Cant." found on the screen by its colour, on the keypad's right column."""
    png = kiosk.shot("capture-form-keypad")
    # The shot's pixels read once: a look at each point on its own takes seconds.
    pixels = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], capture_output=True, timeout=20).stdout
    _, _, x, y, width, height = kiosk.titled("Entrada")[0]
    for fraction_y in [i / 40 for i in range(4, 36)]:
        for fraction_x in [0.84, 0.88, 0.92]:
            point = (x + int(width * fraction_x), y + int(height * fraction_y))
            at = (point[1] * WIDTH + point[0]) * 3
            colour = tuple(pixels[at:at + 3])
            if len(colour) == 3 and all(abs(c - w) <= 6 for c, w in zip(colour, QUANTITY_KEY_PANE)):
                return point
    expect(False, f"'Cant.' on the capture form ({png})")


def quantities_with_scans(kiosk, server, rng):
    """Scan A, a tap on "Cant.", then a person's digit, a scan B, a second digit and Enter (or
    B alone, right after the tap): A's quantity is the person's digits, B its own line or
    refused by name, no key of the person's a line of its own."""
    name = "quantity"
    kiosk.say("scans after a tap on 'Cant.' and between the digits of a typed quantity")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    where = locate_quantity_key(kiosk)
    # (first digit, its lead on the scan, the scanner's ms a key, the gap to the second digit, second digit)
    cases = [("2", 400, 5, 400, "5"), ("3", 250, 20, 300, "1"), ("1", 600, 2, 180, "2"), ("4", 180, 40, 500, "0"),
             (None, 0, 5, 0, None)]  # the scan right after the tap, nothing typed
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), 2 * len(cases))]
    quantities, into_quantity, refused = {}, [], []
    for number, (first, lead_ms, key_ms, to_second, second) in enumerate(cases):
        a, b = codes[2 * number], codes[2 * number + 1]
        what = f"{first} then {b} at {key_ms} ms a key, then {second}" if first else f"{b} right after the tap"
        kiosk.scan(a)
        kiosk.wait_still(f"the line of {a}")
        since = Mark(kiosk)
        kiosk.tap(*where)
        kiosk.wait_still("the tap on 'Cant.' taken")
        if first:
            steps = [*press(first, lead_ms), *scan_keys(b, key_ms), "sleep", f"{to_second / 1000:.3f}",
                     *person_typing([second, "Return"], [rng.randint(150, 300), 100])]
        else:
            steps = scan_keys(b, key_ms)
        with KeyStamps(kiosk, 3 if first else 2) as stamps:
            xdotool(kiosk, *steps)
        kiosk.say(f"  {what}; as X stamped the first presses: {stamps.said()}")
        kiosk.wait_still(what)
        kiosk.shot(f"{name}-{number + 1}-{first or 'none'}-scan-{key_ms}-ms-{second or 'none'}")
        quantities[a] = int(first + second) if first else 1
        into_quantity.append(b)
        refused += answer_refusal_if_shown(kiosk, f"{name}: {what}", since, [b])
    kiosk.say(f"  scans refused aloud: {len(refused)} of {len(into_quantity)}")
    since = Mark(kiosk)
    send_telling_late_refusals(kiosk, name)
    late = since.refused_since()
    check_sent(server, before, "quantities typed beside scans" + (f" (refused after the send: {late})" if late else ""),
               quantities, refused, into_quantity)


def send_telling_late_refusals(kiosk, name):
    """As send_document, and boxes that come after the send's own (a refusal of keys kept until
    the form went) read and answered, for the check to tell which codes they refused."""
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.tap(178, SEND_BUTTON_Y)  # "Enviar"
    kiosk.wait_top("TMetroMsg")
    kiosk.wait_still("the send's question")
    kiosk.shot(name + "-send-question")
    question = kiosk.top()[0]
    kiosk.keys("Return")  # "Sí"
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and kiosk.top()[0] != question,
               "the confirmation of the send", 30)
    deadline = time.monotonic() + STEP_LIMIT
    while not (kiosk.is_titled(kiosk.top(), "Murvex") and not kiosk.titled("TMetroMsg")):
        expect(time.monotonic() < deadline, f"{name}: the boxes after the send answered: {kiosk.windows()}")
        kiosk.wait_still(name + ": a box after the send")
        top = kiosk.top()
        if kiosk.is_titled(top, "TMetroMsg") and kiosk.focused() == top[0]:
            kiosk.shot(name + "-after-the-send")
            kiosk.keys("Return")
            kiosk.wait(lambda: not [window for window in kiosk.windows() if window[0] == top[0]], "the box answered")


def stray_key_on_the_question(kiosk, server, rng):
    """A line, BackSpace ("¿Desea eliminar esta entrada?"), a stray 5, then within a second an
    answer, then a code typed by hand: the question answered as the person meant, the code one
    line, no line holding the 5 (which may be refused aloud)."""
    name = "stray"
    kiosk.say("a stray key on the question, then the answer within a second, then a code by hand")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    # (answer, its gap after the stray key, the gap to the code typed by hand, whether it deletes)
    cases = [("n", 150, 400, False), ("Escape", 450, 300, False), ("Return", 800, 500, True), ("s", 950, 350, True),
             ("n", 600, 250, False)]
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), 2 * len(cases))]
    quantities, refused = {}, []
    for number, (answer, to_answer, to_code, deletes) in enumerate(cases):
        line, typed = codes[2 * number], codes[2 * number + 1]
        what = f"a stray 5, {answer} {to_answer} ms later, then {typed} by hand"
        kiosk.scan(line)
        kiosk.wait_still(f"the line of {line}")
        since = Mark(kiosk)
        kiosk.keys("BackSpace")  # "¿Desea eliminar esta entrada?"
        question = kiosk.wait_top("TMetroMsg")
        kiosk.wait_still("the question shown")
        with KeyStamps(kiosk, 2) as stamps:
            xdotool(kiosk, *press("5", to_answer), *press(answer, to_code), *hand_typed_code(rng, typed))
        kiosk.say(f"  {what}; as X stamped the first presses: {stamps.said()}")
        kiosk.wait(lambda: not [window for window in kiosk.windows() if window[0] == question[0]],
                   f"the question answered by {answer} {to_answer} ms after a stray 5")
        kiosk.wait_still(what)
        kiosk.shot(f"{name}-{number + 1}-5-then-{answer}-{to_answer}-ms-then-a-code")
        refused += answer_refusal_if_shown(kiosk, f"{name}: {what}", since, ["5"])
        if not deletes:
            quantities[line] = 1
        quantities[typed] = 1
    kiosk.say(f"  stray keys refused aloud: {len(refused)} of {len(cases)}")
    send_document(kiosk, name)
    check_sent(server, before, "codes typed after a stray key on the question", quantities)


def address_with_a_roll_over(kiosk, road, rng):
    """The server's address typed at 40-80 ms a key with one roll-over pair, then "Aceptar":
    the connection test reaches the server at that address; nothing refused."""
    name = "address"
    kiosk.say("the server's address typed at 40-80 ms a key with one roll-over pair")
    address = road.server
    keys = [key_name(character) for character in address]
    for rolled_at, rolled_ms in [(5, 21), (9, 23), (14, 25)]:
        what = f"{address} with {keys[rolled_at]}, {keys[rolled_at + 1]} rolled over {rolled_ms} ms"
        since = Mark(kiosk)
        kiosk.open_server_settings()
        kiosk.tap_window("Ajustes", 687, 118)  # the server's edit
        wait_still_but_a_caret(kiosk, "the server's edit chosen")
        kiosk.keys("ctrl+a", "BackSpace")
        wait_still_but_a_caret(kiosk, "the server's edit emptied")
        head, tail = keys[:rolled_at], keys[rolled_at + 2:]
        steps = person_typing(head, [rng.randint(40, 80) for _ in head])
        steps += roll_over(keys[rolled_at], keys[rolled_at + 1], rolled_ms, rng.randint(40, 80))
        steps += person_typing(tail, [rng.randint(40, 80) for _ in tail])
        with KeyStamps(kiosk, len(keys)) as stamps:
            xdotool(kiosk, *steps)
        kiosk.say(f"  {what}; as X stamped the presses: {stamps.said()}")
        wait_still_but_a_caret(kiosk, what)
        kiosk.shot(f"{name}-typed-{keys[rolled_at]}-{keys[rolled_at + 1]}-rolled-over-{rolled_ms}-ms")
        expect(not kiosk.is_titled(kiosk.top(), "TMetroMsg"),
               f"{what}: a box over the settings: {since.notices_since()}")
        requests = requests_so_far(road)
        kiosk.keys("Return")  # "Aceptar": the connection test
        kiosk.wait(lambda: not kiosk.titled("Ajustes"), "the settings accepted")
        kiosk.wait(lambda: requests_so_far(road) > requests, f"the connection test at the typed address: {what}", 30)
        kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg"), "the connection test's answer", 30)
        kiosk.wait_still("the connection test's answer shown")
        kiosk.shot(f"{name}-accepted-rolled-over-{rolled_ms}-ms")
        expect(not since.refused_since() and not since.notices_since(),
               f"{what}: keys refused: {since.refused_since()}, {since.notices_since()}")
        kiosk.keys("Return")
        kiosk.wait_top("Murvex")


def scans_right_after_the_answer(kiosk, server, rng):
    """n on the question, then a scan whose first key comes 25-35 ms later: the question
    answered, the scan one line, whole."""
    name = "answer"
    kiosk.say("n on the question, then a scan 25-35 ms after it")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    # The n's lead on the scan and the scanner's ms a key; leads under 25 ms too, as a loaded
    # machine stretches them (the X server's stamps of each case are said).
    cases = [(25, 2), (28, 20), (31, 5), (35, 45), (33, 1), (18, 3), (22, 10)]
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), len(cases) + 1)]
    since = Mark(kiosk)
    kiosk.scan(codes[0])
    kiosk.wait_shot(name + "-first-line", lambda png: card_count(kiosk, png) == 1, "the first code's line")
    for (lead_ms, key_ms), code in zip(cases, codes[1:]):
        kiosk.keys("BackSpace")  # "¿Desea eliminar esta entrada?"
        question = kiosk.wait_top("TMetroMsg")
        kiosk.wait_still("the question shown")
        with KeyStamps(kiosk, 3) as stamps:
            xdotool(kiosk, *press("n", lead_ms, hold_ms=min(lead_ms - 5, 15)), *scan_keys(code, key_ms))
        kiosk.say(f"  n {lead_ms} ms before a scan at {key_ms} ms a key; as X stamped the presses: {stamps.said()}")
        kiosk.wait(lambda: not [window for window in kiosk.windows() if window[0] == question[0]],
                   f"the question answered by the n {lead_ms} ms before a scan at {key_ms} ms a key")
        kiosk.wait_top("Entrada")
        kiosk.wait_still(f"the scan {lead_ms} ms after the n")
        kiosk.shot(f"{name}-n-then-a-scan-{lead_ms}-ms-after-{key_ms}-ms-a-key")
        expect(not since.refused_since(), f"{name}: codes refused: {since.refused_since()}")
    send_document(kiosk, name)
    check_sent(server, before, "scans right after the n", {code: 1 for code in codes})


def downloads_ended(kiosk):
    """Catalogue downloads the program has said were over (its debug output)."""
    return kiosk.debug_output().count("descarga terminada")


def wait_for_the_server_to_rest(kiosk, road, what, rest=2.0):
    """Until the program has sent the server no request for rest seconds and the screen is still."""
    seen = {"requests": None, "since": time.monotonic()}

    def resting():
        now = requests_so_far(road)
        if now != seen["requests"]:
            seen["requests"], seen["since"] = now, time.monotonic()
        return time.monotonic() - seen["since"] >= rest

    kiosk.wait(resting, what, DOWNLOAD_LIMIT)
    kiosk.wait_still(what + ": the screen still")


def scans_during_the_update(kiosk, road, server, rng):
    """Five scans while "Actualizar datos" downloads a changed catalogue from a far server: once
    it is over, a refusal box names every code whole and stays until it is answered."""
    name = "update"
    kiosk.say("five scans during 'Actualizar datos'")
    server.change_catalogue(7)
    since = Mark(kiosk)
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), 5)]
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=UPDATE_DELAY_MS)
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.shot(name + "-side-menu")
    requests = requests_so_far(road)
    kiosk.tap(178, UPDATE_BUTTON_Y)  # "Actualizar datos"
    kiosk.wait(lambda: answered_since(road, requests) > ARTICLES * 50 // 20, "the catalogue's first articles",
               DOWNLOAD_LIMIT)
    steps = []
    for code in codes:
        steps += [*scan_keys(code, rng.randint(2, 30)), "sleep", f"{rng.uniform(0.2, 0.9):.3f}"]
    downloads = downloads_ended(kiosk)
    xdotool(kiosk, *steps)
    still_running = downloads_ended(kiosk) == downloads
    kiosk.shot(name + "-scanned-during-the-update")
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
    expect(still_running, f"{name}: the update was over before the last scan")
    wait_for_the_server_to_rest(kiosk, road, "the update's end")
    boxes = kiosk.titled("TMetroMsg")
    kiosk.say(f"  {answered_since(road, requests) / 1e6:.1f} MB downloaded; {len(boxes)} boxes at the end")
    # Every box answered as a person reads them, one at a time, until the main window is alone:
    # the update's own and the refusal, which must still be there.
    answered = 0
    deadline = time.monotonic() + DOWNLOAD_LIMIT
    while not (kiosk.is_titled(kiosk.top(), "Murvex") and not kiosk.titled("TMetroMsg")):
        expect(time.monotonic() < deadline, f"{name}: the boxes answered within {DOWNLOAD_LIMIT} s: {kiosk.windows()}")
        top = kiosk.top()
        if kiosk.is_titled(top, "TMetroMsg"):
            # The person reads the box on top and taps its "Aceptar", centred above its bottom edge.
            answered += 1
            kiosk.shot(f"{name}-box-{answered}")
            if kiosk.focused() != top[0]:
                kiosk.say(f"  the box on top ({top[0]}) does not hold the keyboard ({kiosk.focused()}): tapped")
            _, _, x, y, width, height = top
            kiosk.tap(x + width // 2, y + height - ANSWER_BUTTON_BELOW)
            kiosk.wait(lambda: not [window for window in kiosk.windows() if window[0] == top[0]], "the box answered")
        kiosk.wait_still(name + ": the screen still")
    kiosk.shot(name + "-boxes-answered")
    refused, notices = since.refused_since(), since.notices_since()
    expect(sorted(refused) == sorted(codes), f"{name}: the log names each code once, whole: {refused}, scanned {codes}")
    expect(notices and all(names_whole(notices[-1], code) for code in codes),
           f"{name}: the refusal box names every code whole: {notices[-1:]}, scanned {codes}")
    expect(len(boxes) == 2 and answered == 2,
           f"{name}: the update's own box and the refusal box, each answered: {len(boxes)} boxes, {answered} answered")


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    server.fill_catalogue()
    rng = random.Random(int(os.environ.get("MURVEX_WALK_SEED", "52")))
    parts = os.environ.get("MURVEX_TYPING_WALK", " ".join(PARTS)).split()
    if "quantity" in parts:
        quantities_with_scans(kiosk, server, rng)
    if "stray" in parts:
        stray_key_on_the_question(kiosk, server, rng)
    if "address" in parts:
        address_with_a_roll_over(kiosk, road, rng)
    if "answer" in parts:
        scans_right_after_the_answer(kiosk, server, rng)
    if "update" in parts:
        scans_during_the_update(kiosk, road, server, rng)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
