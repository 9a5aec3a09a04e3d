#!/usr/bin/python3
"""Walks keys whose timing cannot tell a person from a scanner through the real executable on
Xvfb, which reaches the test gateway as a shop reaches its server (tests/gateway/tls_road.py).
Where the program cannot be sure, nothing may change by mistake: no line deleted, no question
answered, no quantity altered, no code glued, cut or split; every code is kept whole or
refused aloud whole, by its name.

- question: a line, BackSpace ("¿Desea eliminar esta entrada?"), then a code that starts with S
  or N scanned with its letter read 15-25 ms early: the letter never answers the question,
  the line stays, the code is a line or refused whole.
- quantity: "Cant." and a quantity typed by a person (8, 5, 0) with a scan 30-60 ms after the 5
  and the 0 30-60 ms after the scan's Enter: no digit glued to the code, no line of a person's
  digit, the quantity 850 or refused aloud.
- held: a 0 held down while the X server repeats it, then a scan: the repeats never join the
  code; they are refused aloud or typed where the screen shows them, never a line.
- pause: a scanner at 30-50 ms a key pausing 60-300 ms after its second key, with codes that
  are no articles, during the "Nuevo" catalogue download and on the open form: no head or tail
  of a code stored or refused alone.

The parts share one document, sent at the end: the server's lines (MariaDB) are checked,
refusals in the program's log and in the refusal box's text (its debug output). Each step leaves
a screenshot in the artefact folder; every wait is polled.

    tls_road.py run STATE_DIR --own-display -- uncertain_keys_walk.py EXECUTABLE ARTEFACT_FOLDER

MURVEX_UNCERTAIN_KEYS_WALK names the parts to walk (all by default), to look at one alone.
"""
import os
import random
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from kiosk_walk import BOX_WORDS, STEP_LIMIT, WIDTH, expect, run  # noqa: E402
from keys_walk import document_numbers, open_new_inventory, scan_keys, xdotool  # noqa: E402
from server_walk import (walk_the_road, ARTICLES, CONTRACT, DOWNLOAD_LIMIT, answered_since, barcode,  # noqa: E402
                         first_start, requests_so_far, settings)
from typing_walk import (KeyStamps, Mark, downloads_ended, key_name, locate_quantity_key, names_whole,  # noqa: E402
                         person_typing, press, send_telling_late_refusals, sent_document)

PARTS = ("pause", "question", "quantity", "held")
FAR_SERVER_MS = 1500  # each request's way while "Nuevo" downloads the catalogue: it outlasts the scans
HOLD_S = 1.0  # a key held down this long repeats
REPEAT_DELAY_MS, REPEAT_RATE = 250, 30  # the X server's auto-repeat while a key is held
# A scanner's longest pause inside a code and a little: the keys are judged by then. The bound of
# a wait for what the program tells of keys, where it tells nothing of them.
KEYS_DECIDED_S = 1.2


# -- keys
def scanner_keys(text, key_ms):
    """A scanner's keys for text, key_ms apart (no Enter)."""
    return ["key", "--delay", str(key_ms), *[key_name(character) for character in text]]


def paused_scan(code, key_ms, pause_after, pause_ms):
    """A scanner typing code at key_ms a key that stops pause_ms after its key pause_after."""
    return [*scanner_keys(code[:pause_after], key_ms), "sleep", f"{pause_ms / 1000:.3f}",
            *scan_keys([key_name(character) for character in code[pause_after:]], key_ms)]


def held_key(key, hold_s):
    """A key held down hold_s seconds: the X server repeats it."""
    return ["keydown", "--delay", "0", key, "sleep", f"{hold_s:.3f}", "keyup", "--delay", "0", key]


def checked_barcode(body):
    """body (7 or 12 digits) with its EAN check digit."""
    weights = [3, 1] if len(body) % 2 else [1, 3]
    total = sum(int(digit) * weights[place % 2] for place, digit in enumerate(body))
    return body + str((10 - total % 10) % 10)


def as_read(code):
    """A code as the program reads it from the keys: a scanner set up as English types "-" as "/"."""
    return code.replace("-", "/")


# -- what the program stores and refuses
class Expected:
    """What the document must hold once sent: codes that are each a line of quantity 1 or
    refused whole by name, lines with their quantity, and a person's keys that may be refused
    aloud as typed."""

    def __init__(self):
        self.codes = []     # (code, the part that scanned it, names a refusal may give it)
        self.lines = []     # (code, quantity, the person's keys, whether a refusal told them, the part)
        self.persons = []   # what a person typed, refused aloud as typed: a piece of it
        self.answered = []  # (code, part): questions a code's keys answered
        self.glued = {}     # code -> the line the README's stated limit allows instead (a key before it glued)

    def code(self, code, part, keys_before=()):
        """A code scanned; keys_before: a person's keys typed right before it (each a string of the
        last ones), which a refusal that cannot tell where the code began may name with it."""
        self.codes.append((code, part, [code] + [keys + code for keys in keys_before]))

    def typed(self, keys):
        """A person's keys that may be refused aloud, whole or in pieces, as typed."""
        self.persons.append(keys)

    def line(self, code, quantity, part, typed=None, told=False):
        """A line of quantity; with typed (a person's digits meant as its quantity), the line may
        instead keep quantity 1 if told (a refusal told those digits as typed)."""
        self.lines.append((code, float(quantity), typed, told, part))
        if typed:
            self.typed(typed)


def told_as_typed(refused, typed, code):
    """The refusals name the person's keys as typed: their refused pieces, in order, are typed,
    some perhaps told with the code they touched (with it, they cannot be told from its start)."""
    pieces = [name[:-len(code)] if name.endswith(code) else name for name in refused]
    return "".join(piece for piece in pieces if piece and piece in typed) == typed


def stored_lines(server, before, what):
    """The lines of the inventory sent since before: (code, quantity), the barcode read or, for
    a line without one, its article."""
    return [(code or article, float(quantity)) for article, code, quantity in sent_document(server, before, what)]


def check_document(expected, lines, refused, notices, boxes):
    """Every code scanned is a line of quantity 1 or refused whole by name (in the log and in a
    refusal box), every line made is there with a quantity allowed, and nothing else is stored or
    refused: no head or tail of a code, no code with a person's key glued, no line of a person's
    key. A code is stored as the program reads its keys, and refused as typed."""
    told = " ".join(notices)
    said = f"lines on the server {lines}; refused {refused}; told {notices}"
    faults = [f"{part}: the question answered by the keys of {code}" for code, part in expected.answered]
    for code, part, names in expected.codes:
        on_server = [line for line in lines if line[0] == as_read(code)]
        whole = on_server == [(as_read(code), 1.0)]
        if code in expected.glued and not on_server:
            whole = [line for line in lines if line[0] == as_read(expected.glued[code])] == [(as_read(expected.glued[code]), 1.0)]
        refused_whole = not on_server and any(name in refused and names_whole(told, name) for name in names)
        if not (whole or refused_whole):
            faults.append(f"{part}: {code} neither one line of quantity 1 nor refused whole by name"
                          + (f" ({' or '.join(names)})" if len(names) > 1 else ""))
    for code, quantity, typed, told, part in expected.lines:
        found = [stored for line, stored in lines if line == code]
        if found == [quantity] or (typed and told and found == [1.0]):
            continue
        faults.append(f"{part}: the line {code} with quantity {quantity:g}" + (f", or 1 with {typed} refused aloud as typed"
                      if typed else "") + f", not {found}")
    wanted = {as_read(code) for code, _, _ in expected.codes} | {code for code, _, _, _, _ in expected.lines} | \
        {as_read(glued) for glued in expected.glued.values()}
    strays = [line for line in lines if line[0] not in wanted]
    if strays:
        faults.append(f"lines that are no code typed or scanned whole (a cut, glued or stray key): {strays}")
    loose = [code for code in refused if code not in {name for _, _, names in expected.codes for name in names}
             and not any(code in typed for typed in expected.persons)]
    if loose:
        faults.append(f"refused pieces that are no whole code scanned: {loose}")
    expect(not faults, "; ".join(faults) + "; " + said + f"; boxes shown {boxes}")


def program_output(kiosk):
    with open(os.path.join(kiosk.artefacts, "program.log"), encoding="utf-8", errors="replace") as log:
        return log.read()


def boxes_shown(kiosk, since):
    """The texts of the touch boxes shown since the program's output was since characters long,
    but the walk's own questions and waits (their debug output)."""
    return [line[len(BOX_WORDS):] for line in program_output(kiosk)[since:].splitlines()
            if line.startswith(BOX_WORDS) and not re.search(r"eliminar esta entrada|Desea enviar|Espere|Esperando|Actualizando", line)]


class Told:
    """What the program tells of keys typed after this moment: the codes its log refuses, the
    codes the capture form shows waiting behind an input (its debug output)."""

    def __init__(self, kiosk):
        self.kiosk = kiosk
        self.mark = Mark(kiosk)
        self.output = len(program_output(kiosk))

    def refused(self):
        return self.mark.refused_since()

    def waiting(self):
        """The codes shown waiting: each is the last one named while it waits."""
        return re.findall(r"en espera[^\n]*?: (\S+)\n", program_output(self.kiosk)[self.output:])


def lines_shown(kiosk):
    """The lines the capture form's list shows (as kiosk_walk.card_count), from one look at the
    screen: none while a box dims it."""
    form = kiosk.titled("Entrada")
    if not form:
        return 0
    _, _, x, y, _, _ = form[0]
    pixels = kiosk.screen()
    count = 0
    for row in range(12):
        at = ((y + 90 + row * 68) * WIDTH + x + 30) * 3
        if len(pixels) < at + 3 or sum(pixels[at:at + 3]) < 3 * 160:
            break
        count += 1
    return count


def keys_told(kiosk, what, told, codes, gone=None, lines_before=None, keep=None):
    """Until the program has told what it made of the keys just typed (told: taken before them):
    each of codes refused in its log, or shown waiting behind an input, or with lines_before
    (the lines the form showed before) a line of its own on the screen; or gone() holds (an
    older keeper's fault: a question answered by the keys). Where it tells nothing of a code,
    until the keeper has judged the keys by its own rule (KEYS_DECIDED_S after the last). A
    refusal is told in a box once the keyboard is still: that box is waited for on top (over
    the box keep). The caller answers the boxes (answer_boxes_but)."""
    typed = time.monotonic()

    def accounted():
        refused, waiting = told.refused(), told.waiting()
        left = [code for code in codes
                if not any(as_read(code) in name or code in name for name in refused)
                and as_read(code) not in waiting and code not in waiting]
        if not left:
            return True
        if gone and gone():
            return True
        return lines_before is not None and lines_shown(kiosk) - lines_before >= len(left)

    while not accounted() and time.monotonic() - typed < KEYS_DECIDED_S:
        time.sleep(0.05)
    if told.refused():
        kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and kiosk.top()[0] != keep,
                   f"{what}: the box that tells the refused keys", STEP_LIMIT)


def answer_boxes_but(kiosk, what, keep=None):
    """Once the screen is still: every box on top answered with Enter (a refusal), until the
    capture form or the box keep (a question of the walk's) is on top. Answers how many it
    answered; each is in a screenshot."""
    deadline = time.monotonic() + 30
    answered = 0
    while True:
        settled(kiosk, what + ": the screen still")
        top = kiosk.top()
        if not kiosk.is_titled(top, "TMetroMsg") or top[0] == keep:
            return answered
        expect(time.monotonic() < deadline, f"{what}: the boxes answered: {kiosk.windows()}")
        kiosk.shot(re.sub(r"\W+", "-", what)[:40] + "-box")
        kiosk.wait(lambda: kiosk.focused() == top[0], f"{what}: the keyboard on the box")
        kiosk.keys("Return")
        kiosk.wait(lambda: not window_there(kiosk, top[0]), f"{what}: the box answered")
        answered += 1


def settled(kiosk, what):
    """The screen the same in two looks in a row: the program has done what it was given."""
    kiosk.wait_still(what, looks=2)


def window_there(kiosk, window):
    return window in [shown[0] for shown in kiosk.windows()]


def drop_open_input(kiosk, what):
    """Esc to the capture form's side menu and back, as a person leaves an input the keys left
    open: it is dropped aloud. A box on the way is answered."""
    def side_menu():
        return kiosk.top() and kiosk.top()[4] == 390

    deadline = time.monotonic() + 30
    while not side_menu():
        expect(time.monotonic() < deadline, f"{what}: the capture form's side menu: {kiosk.windows()}")
        kiosk.keys("Escape")
        soon = time.monotonic() + 5
        while time.monotonic() < soon and not (side_menu() or kiosk.is_titled(kiosk.top(), "TMetroMsg")):
            time.sleep(0.1)
        if kiosk.is_titled(kiosk.top(), "TMetroMsg"):
            answer_boxes_but(kiosk, what + ", Esc")
    kiosk.settle(0.6)  # the slide in
    kiosk.keys("Escape")
    kiosk.wait_top("Entrada")
    settled(kiosk, what + ": back on the form")


# -- the parts, each on the open document
def codes_on_the_delete_question(kiosk, expected, rng):
    """BackSpace on the last line, then an S- or N-code with a pause after its first letter; the
    question then answered No by Esc. The line stays; the code is a line or refused whole."""
    name = "question"
    kiosk.say("codes that start with S or N, their letter read early, on the delete question")
    # (the code, the scanner's ms a key, its pause after the first letter): a loaded display
    # reading the letter early. (A longer pause makes the letter a person's key, which answers
    # the question: the README's stated limit.)
    cases = [("SKU-4471", 5, 25), ("N0012345", 5, 15)]
    for number, (code, key_ms, pause_ms) in enumerate(cases, 1):
        what = f"{code} pausing {pause_ms} ms after {code[0]} on the question"
        kiosk.keys("BackSpace")  # "¿Desea eliminar esta entrada?"
        soon = time.monotonic() + 3
        while time.monotonic() < soon and not kiosk.is_titled(kiosk.top(), "TMetroMsg"):
            time.sleep(0.1)
        if not kiosk.is_titled(kiosk.top(), "TMetroMsg"):
            # Keys before this part left a code typed by hand open, which BackSpace shortens.
            kiosk.say("  no question: an input was open")
            drop_open_input(kiosk, what)
            kiosk.keys("BackSpace")
        question = kiosk.wait_top("TMetroMsg")[0]
        told = Told(kiosk)
        xdotool(kiosk, *paused_scan(code, key_ms, 1, pause_ms))
        keys_told(kiosk, what, told, [code], gone=lambda: not window_there(kiosk, question), keep=question)
        if not answer_boxes_but(kiosk, what, keep=question):
            kiosk.shot(f"{name}-{number}-{code}-paused-{pause_ms}-ms")
        expected.code(code, name)
        if window_there(kiosk, question):
            # "No" by Esc; a refusal box that opens over the question meanwhile is answered first.
            deadline = time.monotonic() + 30
            while window_there(kiosk, question):
                expect(time.monotonic() < deadline, f"{what}: the question answered: {kiosk.windows()}")
                if kiosk.top() and kiosk.top()[0] == question:
                    kiosk.keys("Escape")
                    soon = time.monotonic() + 5
                    while time.monotonic() < soon and kiosk.top() and kiosk.top()[0] == question:
                        time.sleep(0.1)
                else:
                    answer_boxes_but(kiosk, what, keep=question)
            answer_boxes_but(kiosk, what + ", answered")
        else:
            expected.answered.append((code, name))
            kiosk.say(f"  the question was answered by the keys of {code}")


def digits_beside_a_scan(kiosk, expected, rng):
    """A line, "Cant.", then 8, 5, a scan 30-60 ms after the 5, a 0 30-60 ms after the scan's
    Enter and the person's Enter. The quantity is 850 or refused aloud, the scan whole."""
    name = "quantity"
    kiosk.say("a quantity typed with a scan 30-60 ms after one digit and 30-60 ms before the next")
    where = locate_quantity_key(kiosk)
    # (the 5's lead on the scan, the scanner's ms a key, the 0's gap after the scan's Enter)
    cases = [(45, 5, 55), (35, 3, 40)]
    for number, (lead_ms, key_ms, after_ms) in enumerate(cases, 1):
        line, scan = [barcode(n) for n in rng.sample(range(ARTICLES), 2)]
        what = f"8, 5, {scan} {lead_ms} ms after the 5, 0 {after_ms} ms after its Enter"
        kiosk.scan(line)
        settled(kiosk, f"the line of {line}")
        kiosk.tap(*where)  # "Cant."
        settled(kiosk, "the tap on 'Cant.' taken")
        since, told = Mark(kiosk), Told(kiosk)
        steps = [*press("8", rng.randint(150, 250)), *press("5", lead_ms), *scan_keys(scan, key_ms),
                 "sleep", f"{max(after_ms - key_ms, 0) / 1000:.3f}", *person_typing(["0", "Return"], [120, 100])]
        with KeyStamps(kiosk, 3 + len(scan) + 2) as stamps:
            xdotool(kiosk, *steps)
        keys_told(kiosk, what, told, [scan])
        kiosk.say(f"  {what}; as X stamped the presses: {stamps.said()}")
        if not answer_boxes_but(kiosk, what):
            kiosk.shot(f"{name}-{number}-5-{lead_ms}-ms-scan-{after_ms}-ms-0")
        # The person's digits are the quantity, or refused aloud as typed: the line keeps its 1.
        # A refusal may tell the 5, or the 8 and the 5, with the scan they touched: a scanner may
        # pause after its first keys, and nothing tells where the code began.
        expected.line(line, 850, name, typed="850", told=told_as_typed(since.refused_since(), "850", scan))
        expected.code(scan, name, keys_before=("5", "85"))


def repeats_before_a_scan(kiosk, expected, rng):
    """A 0 held down about a second, auto-repeating, then a scan: the repeats never join the
    code. On the open form the key's press is a person's key right before a scan, which joins it
    as the keypad reads keys (the README's stated limit): the line is the code, or the code with
    that one 0."""
    name = "held"
    kiosk.say("a 0 held down and repeated, then a scan")
    code, lead_ms, key_ms = "777777", 150, 5  # no article
    what = f"0 held {HOLD_S} s, then {code} {lead_ms} ms after it came up"
    # The walks keep auto-repeat off (kiosk_walk.Kiosk); here a key is held on purpose.
    run("xset", "r", "on", env=kiosk.env)
    run("xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEAT_RATE), env=kiosk.env)
    told = Told(kiosk)
    try:
        with KeyStamps(kiosk, 4) as stamps:
            xdotool(kiosk, *held_key("0", HOLD_S), "sleep", f"{lead_ms / 1000:.3f}", *scan_keys(code, key_ms))
    finally:
        run("xset", "r", "off", env=kiosk.env)
    keys_told(kiosk, what, told, [code])
    repeats = sum(1 for _, key in stamps.presses() if key == "0")
    kiosk.say(f"  {what}: {repeats} presses of 0 as X stamped them")
    expect(repeats > 2, f"{name}: the X server repeated the held key: {stamps.said()}")
    if not answer_boxes_but(kiosk, what):
        kiosk.shot(f"{name}-0-held-then-{code}")
    expected.code(code, name)
    expected.glued[code] = "0" + code
    expected.typed("0" * repeats)  # the held key, as often as it came
    # What the keypad shows of the held key is the person's to confirm or undo.
    drop_open_input(kiosk, what)


def shop_code(body):
    """A shop's own code of body (12 digits) and one more that is not its EAN check digit."""
    return body + str((int(checked_barcode(body)[-1]) + 5) % 10)


# Codes that are no articles of the catalogue (which holds 841...): EAN-13 and EAN-8 codes with
# their check digit, and shop codes without one. Scanned during the download, then on the form.
DURING_THE_DOWNLOAD = [shop_code("843691556820"), checked_barcode("501234567890"), checked_barcode("2080975")]
ON_THE_OPEN_FORM = [checked_barcode("750103131130"), shop_code("400638133393"), shop_code("761234567890")]


def pausing_scans(codes, rng):
    """Each code at 30-50 ms a key with a 60-300 ms pause after its second key, a second or so
    between codes."""
    steps = []
    for code in codes:
        steps += [*paused_scan(code, rng.randint(30, 50), 2, rng.randint(60, 300)), "sleep", f"{rng.uniform(1.1, 1.2):.3f}"]
    return steps


def open_during_pausing_scans(kiosk, road, server, expected, rng):
    """A new inventory opened by "Nuevo" while it downloads the whole catalogue from a far server,
    with codes that are no articles scanned meanwhile, each pausing after its second key."""
    name = "pause"
    kiosk.say("a scanner pausing after its second key, codes that are no articles, during the download")
    codes = DURING_THE_DOWNLOAD
    # The walk's first opening: it downloads the whole catalogue.
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=FAR_SERVER_MS)
    try:
        mark, downloads, told = requests_so_far(road), downloads_ended(kiosk), Told(kiosk)
        kiosk.tap(958, 244)  # "Nuevo inventario o exposición"
        kiosk.wait(lambda: answered_since(road, mark) > ARTICLES * 50 // 20, "the catalogue's first articles",
                   DOWNLOAD_LIMIT)
        xdotool(kiosk, *pausing_scans(codes, rng))
        expect(downloads_ended(kiosk) == downloads, f"{name}: the download was over before the last scan")
        kiosk.shot(name + "-scanned-during-the-download")
        # The form opens once the download is over, perhaps under a box that refuses keys.
        kiosk.wait(lambda: downloads_ended(kiosk) > downloads and kiosk.titled("Entrada"),
                   "the download over and the capture form open", DOWNLOAD_LIMIT)
    finally:
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
    for code in codes:
        expected.code(code, name + " during the download")
    keys_told(kiosk, "the scans made during the download", told, codes)
    answer_boxes_but(kiosk, "the scans made during the download")
    kiosk.wait_top("Entrada")
    kiosk.shot(name + "-after-the-download")


def pausing_on_the_open_form(kiosk, expected, rng):
    """Codes that are no articles on the open form, each pausing after its second key."""
    kiosk.say("the same scanner on the open form")
    codes = ON_THE_OPEN_FORM
    told, lines = Told(kiosk), lines_shown(kiosk)
    xdotool(kiosk, *pausing_scans(codes, rng))
    keys_told(kiosk, "the scans on the open form", told, codes, lines_before=lines)
    answer_boxes_but(kiosk, "the scans on the open form")
    kiosk.shot("pause-on-the-open-form")
    for code in codes:
        expected.code(code, "pause on the open form")


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    server.fill_catalogue()
    started = time.monotonic()
    rng = random.Random(int(os.environ.get("MURVEX_WALK_SEED", "62")))
    parts = os.environ.get("MURVEX_UNCERTAIN_KEYS_WALK", " ".join(PARTS)).split()
    before = document_numbers(server, "IN")
    since, output = Mark(kiosk), len(program_output(kiosk))
    expected = Expected()
    # One document for every part: each opening and send costs the walk seconds.
    if "pause" in parts:
        open_during_pausing_scans(kiosk, road, server, expected, rng)
        pausing_on_the_open_form(kiosk, expected, rng)
        kiosk.say(f"  at {time.monotonic() - started:.0f} s")
    else:
        open_new_inventory(kiosk)
    # A line of the catalogue: the document is never empty, so that it is sent whatever the keys
    # made of the rest; the questions ask about it or the lines after it.
    first = barcode(rng.randrange(ARTICLES))
    kiosk.scan(first)
    settled(kiosk, f"the line of {first}")
    expected.line(first, 1, "the first line")
    if "question" in parts:
        codes_on_the_delete_question(kiosk, expected, rng)
        kiosk.say(f"  at {time.monotonic() - started:.0f} s")
    if "quantity" in parts:
        digits_beside_a_scan(kiosk, expected, rng)
        kiosk.say(f"  at {time.monotonic() - started:.0f} s")
    if "held" in parts:
        repeats_before_a_scan(kiosk, expected, rng)
        kiosk.say(f"  at {time.monotonic() - started:.0f} s")
    send_telling_late_refusals(kiosk, "sent")
    lines = stored_lines(server, before, "the document")
    kiosk.say(f"  on the server: {lines}; refused {since.refused_since()}; parts done in "
              f"{time.monotonic() - started:.0f} s")
    check_document(expected, lines, since.refused_since(), since.notices_since(), boxes_shown(kiosk, output))


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
