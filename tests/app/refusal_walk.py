#!/usr/bin/python3
"""Walks the box about refused scans on the real executable on Xvfb, against the test gateway over
HTTPS (tests/gateway/tls_road.py), as server_walk.py does:

- Five codes scanned while "Actualizar datos" waits on a server 1.5 s away: one box names the five,
  whole, says that no document was open, and stays on top of the update's waits until it is
  answered; the update's wait box opens once and stays until the download is over (it never
  closes and opens again), whatever comes and goes under the refusal box.
- Three codes scanned while "Abrir documento anterior" opens "Espere, por favor..." and its list:
  the refusal box stays above them until answered; the list is there under it.
- Codes scanned while a send fails (the server refuses the login): the box names them as codes of
  a document that stays pending, never as "no document open".

    tls_road.py run STATE_DIR --own-display -- refusal_walk.py EXECUTABLE ARTEFACT_FOLDER

Each step leaves a screenshot in the artefact folder; every wait is polled with a limit.
"""
import os
import re
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
from kiosk_walk import WalkFailed, expect  # noqa: E402
from server_walk import walk_the_road, CONTRACT, SEND_BUTTON_Y, barcode, first_start, settings  # noqa: E402
from send_walk import fill_catalogue  # noqa: E402

FAR_SERVER_MS = 1500
UPDATE_BUTTON = (178, 695)  # "Actualizar datos", the top button of the main window's side menu
NEW_INVENTORY = 244
PENDING_DOCUMENTS = 916
LIMIT = 90  # seconds an update or a send may take from a far server on a slow machine


def program_output(kiosk):
    return kiosk.debug_output()


def refusal_messages(kiosk):
    """The texts the box about refused scans showed, in order (its debug output)."""
    return re.findall(r"No se ha(?:n)? (?:anotado|usado) [^\n]*", kiosk.debug_output())


class Watch:
    """Looks at the program's windows again and again from another thread: which boxes showed,
    when, and which window was on top."""

    def __init__(self, kiosk):
        self.kiosk = kiosk
        self.looks = []  # (seconds, [(id, name)], top id)
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        started = time.monotonic()
        while self.running:
            windows = self.kiosk.windows()
            self.looks.append((time.monotonic() - started, [(w[0], w[1]) for w in windows],
                               windows[0][0] if windows else None))

    def stop(self):
        self.running = False
        self.thread.join(30)

    def boxes(self):
        """Each box's id with the looks it was seen in."""
        seen = {}
        for index, (_, windows, _) in enumerate(self.looks):
            for window, name in windows:
                if name.split(" — ")[0] == "TMetroMsg":
                    seen.setdefault(window, []).append(index)
        return seen

    def gaps(self, box):
        """Looks between its first and last in which the box was not there: a blink."""
        indexes = self.boxes().get(box, [])
        return (indexes[-1] - indexes[0] + 1 - len(indexes)) if indexes else 0

    def on_top_share(self, box):
        indexes = self.boxes().get(box, [])
        if not indexes:
            return 0.0
        looks = self.looks[indexes[0]:indexes[-1] + 1]
        return sum(1 for _, _, top in looks if top == box) / len(looks)


def top_box(kiosk):
    top = kiosk.top()
    return top[0] if kiosk.is_titled(top, "TMetroMsg") else None


def answer_refusal(kiosk, box, name):
    kiosk.wait(lambda: top_box(kiosk) == box and kiosk.focused() == box, f"{name}: the refusal box with the keyboard")
    kiosk.shot(name + "-refusal-read")
    kiosk.keys("Return")
    kiosk.wait(lambda: box not in [w[0] for w in kiosk.windows()], f"{name}: the refusal box answered")


def scans_during_the_update(kiosk, road):
    name = "update"
    kiosk.say("five scans while 'Actualizar datos' waits on a server 1.5 s away")
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=FAR_SERVER_MS)
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the side menu")
    kiosk.settle(0.6)
    watch = Watch(kiosk)
    try:
        kiosk.tap(*UPDATE_BUTTON)
        kiosk.wait(lambda: top_box(kiosk), "the update's wait box", LIMIT)
        kiosk.settle(0.5)
        codes = [barcode(n) for n in range(5)]
        waits = {window[0] for window in kiosk.titled("TMetroMsg")}
        for code in codes:
            kiosk.scan(code)
            kiosk.settle(0.3)
        kiosk.wait(lambda: any(all(code in text for code in codes) for text in refusal_messages(kiosk)),
                   "the five codes in the refusal box", LIMIT)
        # The box opens once the keyboard has been still for a second, sliding in over the wait.
        kiosk.wait(lambda: top_box(kiosk) and top_box(kiosk) not in waits, "the refusal box on top", LIMIT)
        kiosk.shot(name + "-refused-during-the-update")
        refusal = top_box(kiosk)
        expect(refusal, "the refusal box on top")
        # The update ends with its own box ("Catálogo actualizado"), under the refusal box.
        kiosk.wait(lambda: "descarga terminada" in program_output(kiosk), "the download's end", LIMIT)
        kiosk.wait_still(name + ": the update's answer shown")
        expect(len(kiosk.titled("TMetroMsg")) == 2 and top_box(kiosk) == refusal,
               f"{name}: the update's answer under the refusal box: {kiosk.windows()[:4]}")
        kiosk.shot(name + "-update-over-refusal-still-on-top")
    finally:
        watch.stop()
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
    text = refusal_messages(kiosk)[-1]
    kiosk.say(f"  the box: {text}")
    expect(text.startswith("No se han anotado 5 códigos leídos: no había ningún documento abierto"),
           f"{name}: the box says five codes and why: {text}")
    boxes = watch.boxes()
    answer = [box for box in boxes if box != refusal and box in [w[0] for w in kiosk.windows()]]
    waits = [box for box in boxes if box != refusal and box not in answer]
    kiosk.say(f"  boxes seen: refusal {refusal} in {len(boxes[refusal])} looks, on top in "
              f"{watch.on_top_share(refusal):.0%}; waits {[(w, len(boxes[w]), watch.gaps(w)) for w in waits]}; "
              f"answer {answer}; {len(watch.looks)} looks")
    expect(watch.gaps(refusal) == 0, f"{name}: the refusal box went and came back")
    expect(len(waits) <= 1 and all(watch.gaps(w) == 0 for w in waits),
           f"{name}: the update's wait box blinked: {[(w, boxes[w][0], boxes[w][-1], watch.gaps(w)) for w in waits]}")
    answer_refusal(kiosk, refusal, name)
    kiosk.wait_top("TMetroMsg")
    kiosk.keys("Return")  # the update's answer
    kiosk.wait_top("Murvex")
    kiosk.wait_still(name + ": the update over")


def scans_while_the_list_opens(kiosk):
    name = "list"
    kiosk.say("three scans while 'Abrir documento anterior' opens its list")
    kiosk.tap(958, PENDING_DOCUMENTS)
    codes = [barcode(n) for n in range(10, 13)]
    for code in codes:
        kiosk.scan(code)
    kiosk.wait(lambda: any(all(code in text for code in codes) for text in refusal_messages(kiosk)),
               "the three codes in the refusal box", LIMIT)
    kiosk.wait(lambda: kiosk.titled("Entradas"), "the list of pending documents", LIMIT)
    # The box opens once the keyboard has been still for a second: over the list, or before it.
    kiosk.wait(lambda: top_box(kiosk), f"{name}: the refusal box on top of the list", LIMIT)
    refusal = top_box(kiosk)
    kiosk.settle(2.0)
    kiosk.shot(name + "-refusal-over-the-list")
    expect(top_box(kiosk) == refusal, f"{name}: the refusal box stays on top: {kiosk.windows()[:3]}")
    answer_refusal(kiosk, refusal, name)
    kiosk.wait_top("Entradas")
    kiosk.shot(name + "-the-list-after")
    kiosk.keys("Escape")
    kiosk.wait_top("Murvex")


def scans_during_a_failed_send(kiosk, road):
    name = "failed-send"
    kiosk.say("scans while a send fails: the box tells a pending document")
    kiosk.tap(958, NEW_INVENTORY)
    kiosk.wait_top("Entrada", limit=LIMIT)
    kiosk.wait_still("the new capture form zoomed in")
    kiosk.scan(barcode(20))
    kiosk.wait_still("the line of the first scan")
    road.gateway_control(action="set", db=CONTRACT.database, fault="login_no_row", value=1)
    road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=FAR_SERVER_MS)
    try:
        kiosk.keys("Escape")
        kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
        kiosk.settle(0.6)
        kiosk.tap(178, SEND_BUTTON_Y)
        kiosk.wait_top("TMetroMsg")
        kiosk.settle()
        kiosk.keys("Return")  # "Sí"
        codes = [barcode(n) for n in range(21, 24)]
        for code in codes:
            kiosk.settle(0.3)
            kiosk.scan(code)
        def told():
            return any(all(code in text for code in codes) for text in refusal_messages(kiosk))

        deadline = time.monotonic() + LIMIT
        while not told():
            expect(time.monotonic() < deadline, f"{name}: the codes refused within {LIMIT} s")
            top = kiosk.top()
            if kiosk.is_titled(top, "TMetroMsg") and kiosk.focused() == top[0]:
                kiosk.wait_still(name + ": a box")
                kiosk.shot(name + "-box")
                # The login's failure; the send's own box, which names the codes, is read below.
                if kiosk.top() and kiosk.top()[0] == top[0] and not told():
                    kiosk.keys("Return")
            kiosk.settle(0.3)
    finally:
        road.gateway_control(action="set", db=CONTRACT.database, fault="login_no_row", value=0)
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
    kiosk.wait(lambda: top_box(kiosk), "the refusal box", LIMIT)
    kiosk.wait_still(name + ": the refusal box still")
    text = [t for t in refusal_messages(kiosk) if all(code in t for code in codes)][-1]
    kiosk.say(f"  the box: {text}")
    expect("ningún documento" not in text and "sigue pendiente" in text and "Abrir documento anterior" in text,
           f"{name}: the box tells the pending document: {text}")
    answer_refusal(kiosk, top_box(kiosk), name)
    kiosk.wait_top("Murvex", limit=LIMIT)


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    fill_catalogue(server)
    scans_during_the_update(kiosk, road)
    scans_during_a_failed_send(kiosk, road)
    scans_while_the_list_opens(kiosk)


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
