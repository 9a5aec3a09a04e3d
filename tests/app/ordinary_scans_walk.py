#!/usr/bin/python3
"""Walks ordinary scans through the real executable on Xvfb, which reaches the test gateway as a
shop reaches its server (tests/gateway/tls_road.py): a scanner typing alone, with the unevenness
a loaded display puts into the keys' stamps, must give every code its line, and nothing may be
refused. Most codes are the catalogue's; a quarter are new articles it lacks (EAN-13 with their
check digit), which a shop scans too and where no catalogue can tell which keys were the code's.

The unevenness is put in by hand, at 2, 10 and 30 ms a key, in equal shares:
- plain: every key at the pace;
- early: the code's first key read 20-45 ms ahead of the rest, which keep the pace (the gap after
  it 22-47 ms at 2 ms a key);
- late: the Enter read 150-350 ms late;
- stall: a 150-400 ms stall after a key inside the code, then the held keys (and the Enter)
  bunched 0-1 ms apart.

- download: about 30 codes typed while "Nuevo" downloads the catalogue from a far server, and
  200 more on the open capture form; one document.
- loaded: 60 codes on the open form beside a busy loop per core (niced, so the X server runs).
- quantity: a person's quantity typed in "Cant." with its last digit and Enter rolled over
  15, 25 and 39 ms apart: the line's quantity is what was typed, no line added.

Each document is checked on the server (MariaDB) after "Enviar": every code one line with its
count (repeats merge into their line). Refusals are read from the program's log and its debug
output (each refused code with its key gaps); the walk prints them per 1,000 ordinary scans and
requires none. Each step leaves a screenshot in the artefact folder; every wait is polled.

    tls_road.py run STATE_DIR --own-display -- ordinary_scans_walk.py EXECUTABLE ARTEFACT_FOLDER

MURVEX_ORDINARY_SCANS_WALK names the parts to walk (all by default), to look at one alone.
"""
import os
import random
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from contract import Contract  # noqa: E402
from kiosk_walk import card_count, expect  # noqa: E402
from keys_walk import document_numbers, open_new_inventory, xdotool  # noqa: E402
from server_walk import (walk_the_road, ARTICLES, DOWNLOAD_LIMIT, answered_since, article_code, barcode,  # noqa: E402
                         first_start, requests_so_far, send_document, settings)
from typing_walk import KeyStamps, Mark, locate_quantity_key, person_typing, roll_over, sent_document  # noqa: E402
from uncertain_keys_walk import answer_boxes_but, checked_barcode  # noqa: E402

CONTRACT = Contract()
PARTS = ("download", "loaded", "quantity")
PACES_MS = (2, 10, 30)  # scanners' time a key
SHAPES = ("plain", "early", "late", "stall")  # the display's unevenness put into a code's stamps
OPEN_FORM_SCANS = 200
DOWNLOAD_SCANS = 30
LOADED_SCANS = 60
NEW_ARTICLES = 4  # one code in NEW_ARTICLES is no article of the catalogue
BATCH = 50  # codes played in one sequence on the open form, a screenshot after each
BETWEEN_CODES_MS = (50, 120)  # from one code's Enter to the next code's first key
# Each request's way while "Nuevo" downloads the catalogue: the download outlasts the scans (at
# 2 s a request it lasts about 30 s, the scans about 11 s from its first articles).
FAR_SERVER_MS = 2000
FAR_DOWNLOAD_LIMIT = 300  # ten times that download's usual length
REFUSED_KEYS = re.compile(r"Refused keys \((\d+)\) (\S+), gaps:([ \d]*)")
# What a part found wrong once its document was sent: the walk goes on to the next part, to tell
# every result, and fails at its end.
FAULTS = []


def note(condition, text):
    if not condition:
        FAULTS.append(text)
        print("FAULT: " + text, flush=True)


# -- the scanner's keys
def scan_plan(code, pace, shape, rng):
    """The gaps (ms) before each key of code and its Enter, the first one 0, as the scanner
    with the display's unevenness stamps them."""
    keys = len(code) + 1
    gaps = [0] + [pace] * (keys - 1)
    if shape == "early":
        gaps[1] += rng.randint(20, 45)
    elif shape == "late":
        gaps[-1] += rng.randint(150, 350)
    elif shape == "stall":
        stalled = rng.randint(2, len(code) - 1)  # the key the stall comes before
        gaps[stalled] = rng.randint(150, 400)
        for place in range(stalled + 1, keys):
            gaps[place] = rng.randint(0, 1)
    return gaps


def scan_steps(code, gaps, after_ms):
    """steady_keys steps for the code's keys at gaps, then after_ms to whatever comes next: each
    key its own step, pressed at its planned moment."""
    keys = [*code, "Return"]
    following = gaps[1:] + [after_ms]
    steps = []
    for key, gap in zip(keys, following):
        steps += ["key", "--delay", str(gap), key]
    return steps


class Scans:
    """The scans of a part: each code with its pace, shape and planned gaps, in order."""

    def __init__(self, rng, count, name):
        self.name = name
        distinct = count - count // 10
        new = distinct // NEW_ARTICLES
        codes = [barcode(n) for n in rng.sample(range(ARTICLES), distinct - new)]
        # Some articles read twice: they add to their line.
        codes += rng.sample(codes, count - distinct)
        # New articles: the catalogue's codes all start 841.
        codes += [checked_barcode("843" + "".join(rng.choice("0123456789") for _ in range(9))) for _ in range(new)]
        rng.shuffle(codes)
        kinds = [(PACES_MS[i % len(PACES_MS)], SHAPES[(i // len(PACES_MS)) % len(SHAPES)]) for i in range(count)]
        rng.shuffle(kinds)
        self.planned = [(code, pace, shape, scan_plan(code, pace, shape, rng))
                        for code, (pace, shape) in zip(codes, kinds)]
        self.after = [rng.randint(*BETWEEN_CODES_MS) for _ in codes]

    def batches(self, size):
        for start in range(0, len(self.planned), size):
            yield self.planned[start:start + size], self.after[start:start + size]

    @staticmethod
    def steps(batch, after):
        return [step for (code, _, _, gaps), wait in zip(batch, after) for step in scan_steps(code, gaps, wait)]

    @staticmethod
    def seconds(batch, after):
        return sum(sum(gaps) for _, _, _, gaps in batch) / 1000 + sum(after) / 1000

    @staticmethod
    def joined(*parts):
        whole = Scans.__new__(Scans)
        whole.name = " and ".join(part.name for part in parts)
        whole.planned = [planned for part in parts for planned in part.planned]
        whole.after = [after for part in parts for after in part.after]
        return whole

    def codes(self):
        return [code for code, _, _, _ in self.planned]

    def told(self, code):
        """The plans of a code, as a failure tells them."""
        return "; ".join(f"{pace} ms a key, {shape}, planned gaps {' '.join(map(str, gaps[1:]))}"
                         for planned, pace, shape, gaps in self.planned if planned == code)


def play(kiosk, batch, after, what):
    """The batch played at its planned moments; a bound ten times its length."""
    planned = Scans.seconds(batch, after)
    started = time.monotonic()
    xdotool(kiosk, *Scans.steps(batch, after), timeout=10 * planned + 10)
    played = time.monotonic() - started
    kiosk.say(f"  {what}: {len(batch)} codes played in {played:.1f} s (planned {planned:.1f} s)")


def stamped_against_plan(stamps, batch):
    """How far the X server's stamps of the batch's presses lie from the plan: the key player's
    own check (a gap the display stretched is the unevenness this walk is about, but a player
    that lost its plan would test nothing)."""
    presses = stamps.presses()
    planned = [gap for _, _, _, gaps in batch for gap in gaps[1:]]
    keys = sum(len(gaps) for _, _, _, gaps in batch)
    if len(presses) < keys:
        return f"{len(presses)} of {keys} presses recorded by xev"
    # The gaps inside each code (the gap from one code to the next is no code's).
    stamped, place = [], 0
    for _, _, _, gaps in batch:
        code_presses = presses[place:place + len(gaps)]
        stamped += [after[0] - before[0] for before, after in zip(code_presses, code_presses[1:])]
        place += len(gaps)
    off = [abs(real - plan) for real, plan in zip(stamped, planned)]
    return (f"X stamped the gaps within {max(off)} ms of the plan; {sum(1 for o in off if o > 5)} of {len(off)} "
            f"more than 5 ms off")


# -- what the program did with them
class Refusals:
    """The codes refused since this moment: the log's, and the debug output's with their gaps."""

    def __init__(self, kiosk):
        self.kiosk = kiosk
        self.mark = Mark(kiosk)
        self.output = len(kiosk.debug_output())
        self.said = 0  # refusals already told as they came

    def refused_keys(self):
        """(why, code, gaps) of each refusal in the debug output since the mark."""
        return REFUSED_KEYS.findall(self.kiosk.debug_output()[self.output:])

    def any(self):
        return bool(self.refused_keys() or self.mark.refused_since())

    def told(self, scans=None):
        keys = [f"{code} (why {why}), gaps:{gaps}" + (f" [played: {scans.told(code)}]" if scans else "")
                for why, code, gaps in self.refused_keys()]
        return (f"refused in the log {self.mark.refused_since()}; in the debug output {keys}; "
                f"boxes {self.mark.notices_since()}")


def taken(kiosk, refusals, what):
    """Once the program has taken the keys (the screen still), a refusal box answered, if any came:
    the walk goes on to tell every refusal, and fails at its end."""
    kiosk.wait_still(what + ": the screen still")
    if refusals.any():
        refused = refusals.refused_keys()
        kiosk.say(f"  {what}: REFUSED " + "; ".join(f"{code} (why {why}), gaps:{gaps}"
                                                     for why, code, gaps in refused[refusals.said:]))
        refusals.said = len(refused)
        kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg"), f"{what}: the box that tells the refusal")
        answer_boxes_but(kiosk, what)


def article_of(code):
    """The catalogue's article of a code; none for a new article."""
    return article_code(int(code[3:])) if code.startswith("841") else None


def check_lines(server, before, what, counts, scans=None, refused=None):
    """The inventory sent since before holds exactly one line of each code, with its count, and
    of the catalogue's article (a new article's line names none of the catalogue's)."""
    lines = sent_document(server, before, what)
    found = {(article_of(code), code, float(count)) for code, count in counts.items()}
    stored = {(article if article_of(code) or article.startswith("A") else None, code, float(quantity))
              for article, code, quantity in lines}
    missing, extra = sorted(found - stored), sorted(stored - found)
    told = ""
    if scans is not None:
        told = "; " + " | ".join(f"{code}: {scans.told(code)}" for _, code, _ in missing[:6])
    note(len(lines) == len(stored) and stored == found,
           f"{what}: the server's lines are not the codes; missing {missing}, not typed {extra}, "
           f"{len(lines)} lines for {len(counts)} codes{told}" + (f"; {refused.told()}" if refused else ""))
    return len(lines)


def counted(codes):
    counts = {}
    for code in codes:
        counts[code] = counts.get(code, 0) + 1
    return counts


def per_thousand(refused, scans):
    return 1000 * refused / scans if scans else 0


def refusal_rate(kiosk, refusals, scans, what):
    refused = len({code for _, code, _ in refusals.refused_keys()} | set(refusals.mark.refused_since()))
    kiosk.say(f"{what}: {refused} of {len(scans)} ordinary scans refused: "
              f"{per_thousand(refused, len(scans)):.1f} refused per 1,000 ordinary scans")
    return refused


# -- the parts
def scans_during_download_and_on_the_form(kiosk, road, server, rng):
    """DOWNLOAD_SCANS codes while "Nuevo" downloads the catalogue from a far server, then
    OPEN_FORM_SCANS on the open form; one document, every code a line with its count."""
    name = "quiet"
    kiosk.say(f"{DOWNLOAD_SCANS} uneven scans during the 'Nuevo' download, {OPEN_FORM_SCANS} on the open form")
    before = document_numbers(server, "IN")
    during, on_form = Scans(rng, DOWNLOAD_SCANS, "download"), Scans(rng, OPEN_FORM_SCANS, "open form")
    refusals = Refusals(kiosk)
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=FAR_SERVER_MS)
    try:
        opened, mark = time.monotonic(), requests_so_far(road)
        kiosk.tap(958, 244)  # "Nuevo inventario o exposición"
        kiosk.wait(lambda: answered_since(road, mark) > ARTICLES * 50 // 20, "the catalogue's first articles",
                   DOWNLOAD_LIMIT)
        kiosk.shot(name + "-download-under-way")
        batch, after = during.planned, during.after
        play(kiosk, batch, after, "during the download")
        # A busy machine may end the download sooner than the codes: the last of them then meet
        # the form opening, where they go in as they come all the same.
        if kiosk.is_titled(kiosk.top(), "Entrada"):
            kiosk.say(f"  the download ended before the last of the {len(batch)} codes; the rest met the form")
        kiosk.shot(name + "-scanned-during-the-download")
        kiosk.wait_top("Entrada", limit=FAR_DOWNLOAD_LIMIT)
        kiosk.say(f"  the capture form opened {time.monotonic() - opened:.1f} s after the tap")
    finally:
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
    taken(kiosk, refusals, "the scans typed during the download")
    kiosk.shot(name + "-capture-with-the-download-scans")
    for number, (batch, after) in enumerate(on_form.batches(BATCH), 1):
        with KeyStamps(kiosk, sum(len(gaps) for _, _, _, gaps in batch)) as stamps:
            play(kiosk, batch, after, f"open form, batch {number}")
        kiosk.say(f"    {stamped_against_plan(stamps, batch)}")
        taken(kiosk, refusals, f"open form, batch {number}")
        kiosk.shot(f"{name}-open-form-batch-{number}")
    refused = refusal_rate(kiosk, refusals, during.codes() + on_form.codes(), "quiet (download and open form)")
    send_document(kiosk, name)
    lines = check_lines(server, before, "scans during the download and on the open form",
                        counted(during.codes() + on_form.codes()), Scans.joined(during, on_form), refusals)
    kiosk.say(f"  the server holds {lines} lines for {len(during.codes()) + len(on_form.codes())} scans")
    note(refused == 0, f"quiet: ordinary scans refused: {refusals.told(Scans.joined(during, on_form))}")


def busy_loops():
    """One process spinning per core, at a lower priority than the X server and the program."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"], preexec_fn=lambda: os.nice(10),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(os.cpu_count() or 1)]


def stop_loops(loops):
    for loop in loops:
        loop.kill()
    for loop in loops:
        loop.wait(10)


def scans_beside_busy_loops(kiosk, server, rng):
    """LOADED_SCANS codes on the open form beside a busy loop per core."""
    name = "loaded"
    kiosk.say(f"{LOADED_SCANS} uneven scans on the open form beside {os.cpu_count()} busy loops")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    scans = Scans(rng, LOADED_SCANS, "loaded")
    refusals = Refusals(kiosk)
    loops = busy_loops()
    try:
        kiosk.shot(name + "-form-open-beside-the-loops")
        with KeyStamps(kiosk, sum(len(gaps) for _, _, _, gaps in scans.planned)) as stamps:
            play(kiosk, scans.planned, scans.after, "beside the busy loops")
        kiosk.say(f"    {stamped_against_plan(stamps, scans.planned)}")
        taken(kiosk, refusals, "the scans beside the busy loops")
        kiosk.shot(name + "-scanned-beside-the-loops")
    finally:
        stop_loops(loops)
    refused = refusal_rate(kiosk, refusals, scans.codes(), "beside a busy loop per core")
    send_document(kiosk, name)
    check_lines(server, before, "scans beside the busy loops", counted(scans.codes()), scans, refusals)
    note(refused == 0, f"loaded: ordinary scans refused: {refusals.told(scans)}")


def quantities_rolled_into_enter(kiosk, server, rng):
    """A code scanned, "Cant." tapped, a person's quantity typed with its last digit and Enter
    rolled over: the quantity is the line's, no line is added, nothing refused."""
    name = "quantity"
    kiosk.say("a person's quantity in 'Cant.', the last digit and Enter rolled over 15-39 ms apart")
    before = document_numbers(server, "IN")
    open_new_inventory(kiosk)
    where = locate_quantity_key(kiosk)
    refusals = Refusals(kiosk)
    cases = [("12", 15), ("305", 25), ("48", 39)]
    codes = [barcode(n) for n in rng.sample(range(ARTICLES), len(cases))]
    quantities = {}
    for lines, ((quantity, roll_ms), code) in enumerate(zip(cases, codes), 1):
        what = f"{quantity} typed, its last digit and Enter {roll_ms} ms apart"
        kiosk.scan(code)
        kiosk.wait_shot(f"{name}-{lines}-line", lambda png: card_count(kiosk, png) == lines, f"the line of {code}")
        kiosk.tap(*where)
        kiosk.wait_still("the tap on 'Cant.' taken")
        steps = person_typing(quantity[:-1], [rng.randint(150, 300) for _ in quantity[:-1]])
        steps += roll_over(quantity[-1], "Return", roll_ms, 300)
        with KeyStamps(kiosk, len(quantity) + 1) as stamps:
            xdotool(kiosk, *steps)
        kiosk.say(f"  {what}; as X stamped the presses: {stamps.said()}")
        kiosk.wait_still(what)
        shot = kiosk.shot(f"{name}-{lines}-{quantity}-rolled-{roll_ms}-ms")
        expect(card_count(kiosk, shot) == lines, f"{what}: {lines} lines on the form, not {card_count(kiosk, shot)}"
                                                 f" ({shot}); {refusals.told()}")
        expect(not refusals.any() and kiosk.is_titled(kiosk.top(), "Entrada"),
               f"{what}: the form on top, nothing refused: top {kiosk.top()}; {refusals.told()}")
        quantities[code] = int(quantity)
    send_document(kiosk, name)
    check_lines(server, before, "quantities rolled into their Enter", quantities, refused=refusals)


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    server.fill_catalogue()
    rng = random.Random(int(os.environ.get("MURVEX_WALK_SEED", "69")))
    parts = os.environ.get("MURVEX_ORDINARY_SCANS_WALK", " ".join(PARTS)).split()
    if "download" in parts:
        scans_during_download_and_on_the_form(kiosk, road, server, rng)
    if "loaded" in parts:
        scans_beside_busy_loops(kiosk, server, rng)
    if "quantity" in parts:
        quantities_rolled_into_enter(kiosk, server, rng)
    expect(not FAULTS, f"{len(FAULTS)} faults: " + " || ".join(FAULTS))


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
