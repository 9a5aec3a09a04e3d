#!/usr/bin/python3
"""Walks the program as a shop assistant meets it on a kiosk: the real executable on an X server
without a window manager (Xvfb, 1920x1080), driven as a touch screen and a barcode scanner would
drive it (the mouse by xdotool, the keys by steady_keys.py). Each step leaves a screenshot in the
artefact folder.

    kiosk_walk.py EXECUTABLE ARTEFACT_FOLDER

Every wait is polled with a limit; Xvfb and the program are stopped at the end, also on failure.
"""
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import steady_keys  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
STEP_LIMIT = 20  # seconds any single wait may take
# Where the program's debug output gives a box's words, a line each: a touch box, the error box.
BOX_WORDS, ERROR_WORDS = "TMetroMsg: ", "QMessageBox: "


class WalkFailed(Exception):
    pass


STEADY_KEYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "steady_keys.py")


def hardware_timed(command):
    """A scanner's keys are timed by its hardware, whatever the load of the machine: the key
    player (the scanner and the person), xdotool (the touch screen) and the X server, which
    stamps the keys, run at a real-time priority where the machine allows it, so that a busy
    machine slows the program under test and not the keys it is given."""
    if hardware_timed.allowed is None:
        hardware_timed.allowed = subprocess.run(["chrt", "-f", "20", "true"], capture_output=True).returncode == 0
    return ["chrt", "-f", "20", *command] if hardware_timed.allowed else list(command)


hardware_timed.allowed = None


def run(*command, env=None, timeout=10):
    if command and command[0] == "xdotool":
        return run_xdotool(command[1:], env, timeout)
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)


def run_xdotool(steps, env, timeout):
    """xdotool's chained steps, with every key sequence played by steady_keys.py, each key at the
    moment its steps plan (xdotool sends a key when the one before has actually gone, and its
    first key could land tens of milliseconds ahead of the rest: a person's key glued to a
    scan). Mouse and window steps stay with xdotool; a sequence that mixes both is played in
    runs, one after the other. Answers the last run's outcome, or the first that failed."""
    deadline = time.monotonic() + timeout
    try:
        cut = steady_keys.runs(steps)
    except steady_keys.StepError as failure:
        return subprocess.CompletedProcess(["xdotool", *steps], 1, "", str(failure))
    done = subprocess.CompletedProcess(["xdotool", *steps], 0, "", "")
    for keys, words in cut:
        player = [sys.executable, STEADY_KEYS] if keys else ["xdotool"]
        done = subprocess.run(hardware_timed([*player, *words]), env=env, capture_output=True, text=True,
                              timeout=max(deadline - time.monotonic(), 0.1))
        if done.returncode != 0:
            break
    return done


def stop(process, seconds=5):
    """SIGTERM to the process group, a bounded wait, then SIGKILL."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(seconds)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(seconds)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass


def start_xvfb(private=False):
    """Xvfb on a display number it picks itself (-displayfd), so parallel runs never clash.
    In a namespace with display sockets of its own (private), the lock files, shared with
    servers whose processes this namespace cannot see, are left alone."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        hardware_timed(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp",
                        "-noreset", *(["-nolock"] if private else [])]),
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + STEP_LIMIT
    os.set_blocking(read_end, False)
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        try:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        except BlockingIOError:
            time.sleep(0.05)
    os.close(read_end)
    if not number.strip():
        stop(xvfb)
        raise WalkFailed("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


class HungServer:
    """A server that accepts connections on the HTTP and HTTPS ports of a loopback address of
    its own (walks running side by side pick different ones) and never answers a word: a
    server that hangs."""

    def __init__(self):
        last_error = None
        for _ in range(8):
            self.address = f"127.{random.randint(1, 254)}.{random.randint(1, 254)}.{random.randint(2, 254)}"
            self.sockets = []
            try:
                for port in (80, 443):
                    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                    self.sockets.append(listener)
                    listener.bind((self.address, port))
                    listener.listen(16)
                    listener.settimeout(0.2)
                break
            except OSError as error:
                last_error = error
                for listener in self.sockets:
                    listener.close()
        else:
            raise last_error
        self.held = []
        self.running = True
        for listener in self.sockets:
            threading.Thread(target=self._accept, args=(listener,), daemon=True).start()

    def _accept(self, listener):
        while self.running:
            try:
                connection, _ = listener.accept()
                self.held.append(connection)
            except OSError:
                pass

    def close(self):
        self.running = False
        for connection in self.held:
            connection.close()
        for listener in self.sockets:
            listener.close()


class Kiosk:
    """launch turns the program's command line into the one started (a road to a server);
    keys are the key file's shared entries, as an installer writes them."""

    def __init__(self, executable, artefacts, launch=None, keys=None, private_display=False):
        self.executable = executable
        self.launch = launch or (lambda command: command)
        self.keys_written = keys or {"ServerKey": "Kiosk-Walk-Key-16ch", "HashKey": "0123456789ABCDEF"}
        self.private_display = private_display
        self.artefacts = artefacts
        self.home = tempfile.mkdtemp(prefix="murvex-kiosk-")
        self.xvfb = None
        self.program = None
        self.display = None
        self.shots = 0
        self.log = open(os.path.join(artefacts, "walk.log"), "w")

    # -- set-up and clean-up
    def __enter__(self):
        self.xvfb, self.display = start_xvfb(self.private_display)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home, QT_QPA_PLATFORM="xcb",
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_RUNTIME_DIR=os.path.join(self.home, "run"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        # The shared keys an installer writes (values of this walk only); the program adds the
        # local ones at its first start.
        folder = os.path.join(self.env["XDG_DATA_HOME"], "Murvex")
        os.makedirs(folder, mode=0o700)
        key_file = os.path.join(folder, "Murvex.key")
        with open(os.open(key_file, os.O_WRONLY | os.O_CREAT, 0o600), "w") as keys:
            keys.write("".join(f"{name}={value}\n" for name, value in self.keys_written.items()))
        self.wait(lambda: run("xwininfo", "-root", env=self.env).returncode == 0, "the X server answers")
        self.keep_auto_repeat_off()
        return self

    def keep_auto_repeat_off(self):
        """A key held a moment too long on a loaded machine must not repeat: auto-repeat off for
        the whole walk. An X server that resets when its last client leaves turns it on again,
        so one client holds the display until the end."""
        self.display_holder = subprocess.Popen(["xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               start_new_session=True)
        run("xset", "r", "off", env=self.env)
        state = run("xset", "q", env=self.env).stdout
        expect(re.search(r"auto repeat:\s+off", state), f"auto-repeat off: {state}")

    def __exit__(self, *exc):
        self.stop_program()
        stop(getattr(self, "display_holder", None))
        stop(self.xvfb)
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def say(self, text):
        print(text, flush=True)
        self.log.write(text + "\n")
        self.log.flush()

    def start_program(self, *arguments):
        self.output = open(os.path.join(self.artefacts, "program.log"), "a")
        self.program = subprocess.Popen(self.launch([self.executable, *arguments]), env=self.env, cwd=self.home,
                                        stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True)

    def stop_program(self):
        stop(self.program)
        self.program = None

    # -- looking
    def debug_output(self):
        """What the program wrote to its debug output, but the lines that give every box's words
        (BOX_WORDS, ERROR_WORDS): what particular messages wrote there, for the walks to read."""
        path = os.path.join(self.artefacts, "program.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as log:
            return "".join(line for line in log if not line.startswith((BOX_WORDS, ERROR_WORDS)))

    def windows(self):
        """Visible top-level windows, top first: (id, name, x, y, width, height)."""
        listing = run("xwininfo", "-root", "-children", env=self.env).stdout
        found = []
        for line in listing.splitlines():
            match = re.match(r'\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): .*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
            if not match:
                continue
            window, name, width, height, x, y = match.groups()
            width, height = int(width), int(height)
            if width <= 3 or height <= 3:
                continue
            state = run("xwininfo", "-id", window, env=self.env).stdout
            if "IsViewable" not in state:
                continue
            found.append((window, name or "", int(x), int(y), width, height))
        return found

    def top(self):
        windows = self.windows()
        return windows[0] if windows else None

    @staticmethod
    def is_titled(window, title):
        return bool(window) and window[1].split(" — ")[0] == title

    def titled(self, title):
        return [window for window in self.windows() if self.is_titled(window, title)]

    def wait(self, condition, what, limit=STEP_LIMIT):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.program is not None and self.program.poll() is not None:
                raise WalkFailed(f"the program ended (code {self.program.returncode}) while waiting for {what}")
            if condition():
                return
            time.sleep(0.1)
        self.shot("failed-" + re.sub(r"\W+", "-", what)[:40])
        raise WalkFailed(f"no {what} within {limit} s; windows: {self.windows()}; the keyboard on: {self.focused()}")

    def focused(self):
        answer = run("xdotool", "getwindowfocus", env=self.env).stdout.strip()
        return hex(int(answer)) if answer.isdigit() else None

    def wait_top(self, title, limit=STEP_LIMIT, focus=True):
        """The window on top, and (unless it never takes the keys) the keyboard's too."""
        self.wait(lambda: self.is_titled(self.top(), title), f"'{title}' on top", limit)
        if focus:
            self.wait(lambda: self.top() and self.focused() == self.top()[0], f"the keyboard on '{title}'", limit)
        return self.top()

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.artefacts, f"{self.shots:02d}-{name}.png")
        run("import", "-window", "root", path, env=self.env, timeout=20)
        self.say(f"  screenshot {os.path.basename(path)}")
        return path

    def wait_shot(self, name, check, what, limit=STEP_LIMIT):
        """Screenshots until check(png) holds, and answers that one, kept as the step's shot: what
        a look at the screen checks is waited for, however long the machine takes to paint it."""
        self.shots += 1
        path = os.path.join(self.artefacts, f"{self.shots:02d}-{name}.png")

        def looks():
            run("import", "-window", "root", path, env=self.env, timeout=20)
            return check(path)

        self.wait(looks, what, limit)
        self.say(f"  screenshot {os.path.basename(path)}")
        return path

    def screen(self):
        """The screen's pixels as raw bytes, to compare one look with the next."""
        return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                              capture_output=True, timeout=20).stdout

    def wait_still(self, what, looks=3, limit=STEP_LIMIT):
        """Until the screen stays the same for a few looks in a row: the program has done what it
        was given (keys held back, a window opening)."""
        seen = {"last": None, "same": 0}

        def still():
            now = self.screen()
            seen["same"] = seen["same"] + 1 if now == seen["last"] else 0
            seen["last"] = now
            return seen["same"] >= looks - 1

        self.wait(still, what, limit)

    def pixel(self, png, x, y):
        text = run("convert", png, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-", timeout=20).stdout
        match = re.search(r"\((\d+),(\d+),(\d+)", text)
        return tuple(int(value) for value in match.groups()) if match else None

    # -- touching and typing
    def tap(self, x, y):
        run("xdotool", "mousemove", str(x), str(y), "click", "1", env=self.env)

    def tap_window(self, title, x, y):
        """Taps at (x, y) of the window titled title, wherever it stands now (the settings move
        up while the on-screen keyboard is open)."""
        found = self.titled(title)
        expect(found, f"a window titled {title!r} to tap in")
        _, _, left, top, _, _ = found[0]
        self.tap(left + x, top + y)

    def keys(self, *names, delay=60):
        run("xdotool", "key", "--delay", str(delay), *names, env=self.env)

    def type_text(self, text):
        """A person typing on a keyboard, a key every 150 ms: keys that come a few milliseconds
        apart are a scanner's, which the settings refuse."""
        run("xdotool", "type", "--delay", "150", text, env=self.env, timeout=10 + len(text))

    def open_server_settings(self):
        """The settings form from the main window's side menu, on its tab "Servidor"."""
        self.keys("Escape")
        self.wait(lambda: self.top() and self.top()[4] == 390, "the side menu")
        self.settle(0.6)  # the slide in
        self.tap(178, 939)  # "Ajustes"
        self.wait_top("Ajustes")
        self.settle(0.6)  # the zoom in
        self.tap(622, 225)  # the tab "Servidor"
        self.settle()

    def scan(self, code):
        """A keyboard-wedge scanner: the digits 5 ms apart, then Enter."""
        run("xdotool", "key", "--delay", "5", *list(code), "Return", env=self.env)

    def scans(self, *codes):
        """Codes read one after another, as a person aims the scanner at each: a third of a second
        apart. (Xvfb stamps a key when it reads it: read right behind a kept scan, while the form
        paints what waits, a code's keys come stamped together after a stretched gap, which the
        keeper refuses as it would a person's key glued to a scan.)"""
        for n, code in enumerate(codes):
            if n:
                self.settle(0.3)
            self.scan(code)

    def settle(self, seconds=0.4):
        time.sleep(seconds)


def expect(condition, text):
    if not condition:
        raise WalkFailed(text)


def covers_monitor(window):
    return window[2:] == (0, 0, WIDTH, HEIGHT)


def card_count(kiosk, png):
    """Lines in the capture form's list: cards are light rows 68 px apart at the list's top."""
    _, _, x, y, _, _ = kiosk.titled("Entrada")[0]
    count = 0
    for row in range(12):
        colour = kiosk.pixel(png, x + 30, y + 90 + row * 68)
        if colour is None or sum(colour) < 3 * 160:
            break
        count += 1
    return count


def walk(kiosk):
    kiosk.say("start: the main window, then the first database build")
    kiosk.start_program()
    kiosk.wait(lambda: [window for window in kiosk.windows() if window[1] == "Murvex"], "the main window")
    build = kiosk.titled("Creando tablas...")
    if not build:
        kiosk.wait(lambda: kiosk.titled("Creando tablas..."), "the database build window")
        build = kiosk.titled("Creando tablas...")
    kiosk.shot("first-start-build")
    _, _, x, y, width, height = build[0]
    kiosk.tap(x + width // 2, y + height - 18)  # "Continuar"
    kiosk.wait(lambda: not kiosk.titled("Creando tablas..."), "the build window to close")
    main = kiosk.wait_top("Murvex")
    expect(covers_monitor(main), f"the main window covers the monitor: {main}")
    kiosk.shot("main-window")

    kiosk.say("F1 shows the help page")
    kiosk.keys("F1")
    kiosk.wait_top("Ayuda")
    kiosk.settle()
    kiosk.shot("help-page")
    kiosk.keys("Escape")
    kiosk.wait_top("Murvex")

    kiosk.say("settings from the side menu: on top of the main window")
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.shot("side-menu")
    kiosk.tap(178, 939)  # "Ajustes"
    settings = kiosk.wait_top("Ajustes")
    kiosk.settle()
    expect(kiosk.top()[0] == settings[0], f"the settings form stays on top once the menu has closed: {kiosk.windows()}")
    kiosk.shot("settings-on-top")
    kiosk.keys("Escape")
    kiosk.wait(lambda: not kiosk.titled("Ajustes"), "the settings form to close")
    kiosk.wait_top("Murvex")

    kiosk.say("new inventory: scans typed while the opening box waits are entered afterwards")
    kiosk.tap(958, 244)  # "Nuevo inventario o exposición"
    kiosk.wait_top("TMetroMsg")
    kiosk.scans("8430003", "8430004")
    kiosk.settle()
    kiosk.shot("box-while-opening-with-two-scans")
    kiosk.keys("Return")
    capture = kiosk.wait_top("Entrada")
    kiosk.wait_shot("capture-with-the-two-scans", lambda png: card_count(kiosk, png) == 2,
                    "the two scans made while the box waited as two lines")

    kiosk.say("the capture form is modal: its backdrop lies over the main window")
    windows = kiosk.windows()
    names = [window[1] for window in windows]
    expect(names[0] == "Entrada — Murvex" and covers_monitor(windows[1]) and names[2] == "Murvex",
           f"capture form, its backdrop, then the main window: {windows[:3]}")
    kiosk.tap(120, 1000)  # beside the form, over the main window's buttons
    kiosk.settle(1.0)
    expect(len(kiosk.titled("Entrada")) <= 1, "a tap beside the capture form never opens a second one")
    if not kiosk.titled("Entrada"):
        # A tap on a touch form's backdrop closes the form: open the document again.
        kiosk.tap(958, 916)  # "Abrir documento anterior"
        kiosk.wait_top("Entradas")
        kiosk.settle()
        kiosk.shot("pending-documents")
        kiosk.tap(800, 190)  # the first card
        kiosk.settle()
        kiosk.shot("pending-documents-first-chosen")
        kiosk.keys("Return")
        capture = kiosk.wait_top("Entrada")
        kiosk.settle(1.0)  # the zoom in
    kiosk.shot("capture-after-a-tap-beside-it")

    kiosk.say("a scan while a question waits neither answers it nor gets lost")
    kiosk.keys("BackSpace")
    kiosk.wait_top("TMetroMsg")
    kiosk.scan("5555")
    kiosk.settle()
    expect(kiosk.is_titled(kiosk.top(), "TMetroMsg"), "the question is still open after the scan's Enter")
    kiosk.shot("question-still-open-after-a-scan")
    kiosk.keys("n")
    kiosk.wait_top("Entrada")
    kiosk.wait_shot("capture-after-no-with-the-scan", lambda png: card_count(kiosk, png) == 3,
                    "the line the question kept and the scan's line")

    kiosk.say("the line detail shows figures")
    _, _, x, y, _, _ = kiosk.titled("Entrada")[0]
    for _ in range(3):  # a long press or the right button on a card
        run("xdotool", "mousemove", str(x + 200), str(y + 100), "click", "3", env=kiosk.env)
        try:
            kiosk.wait_top("Detalle", limit=10)
            break
        except WalkFailed:
            pass
    kiosk.wait_top("Detalle")
    kiosk.settle()
    kiosk.shot("line-detail")
    kiosk.tap(100, 100)  # beside the detail: it closes
    kiosk.wait_top("Entrada")
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.shot("capture-side-menu-closes-only-the-form")
    kiosk.keys("Escape")
    kiosk.wait_top("Entrada")

    kiosk.say("a second start brings the running program forward and ends")
    second = subprocess.Popen([kiosk.executable], env=kiosk.env, cwd=kiosk.home, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, start_new_session=True)
    try:
        said = second.communicate(timeout=STEP_LIMIT)[0].decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        stop(second)
        raise WalkFailed("the second start did not end")
    code = second.returncode
    expect(code == 0, f"the second start ends without an error (code {code})")
    # On a terminal, or in the road of the README, it says why it ended.
    expect("Murvex ya está en marcha para este usuario" in said, f"the second start says why it ends: {said!r}")
    mains = [window for window in kiosk.windows() if window[1] == "Murvex"]
    expect(len(mains) == 1, f"one main window: {mains}")
    kiosk.wait_top("Entrada")


def walk_hung_server(kiosk):
    try:
        hung = HungServer()
    except OSError as error:
        kiosk.say(f"hung-server steps skipped: no loopback address with ports 80 and 443 free ({error})")
        return
    try:
        kiosk.say("a server that never answers: the wait says so and can be given up")
        kiosk.stop_program()
        kiosk.start_program()
        kiosk.wait_top("Murvex")
        kiosk.open_server_settings()
        kiosk.tap(1047, 298)  # the server's edit
        kiosk.settle()
        kiosk.type_text(hung.address)
        kiosk.tap_window("Ajustes", 687, 186)  # the user's edit, above the keyboard
        kiosk.settle()
        kiosk.type_text("tienda7")
        kiosk.settle()
        kiosk.shot("settings-server-typed")
        kiosk.keys("Return")  # "Aceptar": the connection test with messages, said at once
        kiosk.wait_top("TMetroMsg")
        kiosk.settle()
        kiosk.shot("waiting-for-the-server-after-the-settings")
        kiosk.keys("Escape")  # "Cancelar"
        kiosk.wait_top("Murvex")
        kiosk.settle(1.0)
        expect(kiosk.is_titled(kiosk.top(), "Murvex"), "given up, no alert follows: the main window again")

        kiosk.say("a start with that server: the main window paints before the time-out")
        kiosk.stop_program()
        started = time.monotonic()
        kiosk.start_program()
        kiosk.wait(lambda: [window for window in kiosk.windows() if window[1] == "Murvex"], "the main window")

        def painted(png):
            colour = kiosk.pixel(png, 958, 244)  # the first document button, perhaps dimmed by the wait
            return colour is not None and colour[2] > 40 and colour[2] > colour[0] + 30

        kiosk.wait_shot("start-with-a-hung-server", painted, "the main window's buttons painted while the server hangs")
        kiosk.wait_top("TMetroMsg", limit=25)
        # A few seconds on a quiet machine; anything short of the time-out is the wait's window.
        expect(time.monotonic() - started < 25, "the wait window came before the 30 s time-out")
        kiosk.shot("start-waiting-for-the-server")
        kiosk.keys("Escape")
        kiosk.wait_top("Murvex")

        kiosk.say("a new document with that server: scans made during the wait are entered afterwards")
        kiosk.tap(958, 244)
        kiosk.wait_top("TMetroMsg")
        kiosk.settle()
        kiosk.scans("4000001", "4000002", "4000003")
        kiosk.settle()
        kiosk.shot("new-document-waiting-with-three-scans")
        kiosk.keys("Escape")  # given up once: the rest of the opening goes on offline, unasked
        kiosk.wait_top("Entrada")
        kiosk.wait_shot("new-document-with-the-three-scans", lambda png: card_count(kiosk, png) == 3,
                        "the three scans made during the wait as three lines")
    finally:
        hung.close()


def walk_the_kiosk(usage, steps):
    """Runs steps(kiosk) on a kiosk of its own: arguments EXECUTABLE ARTEFACTS, the screenshots
    kept in the artefact folder. Answers the walk's exit status."""
    if len(sys.argv) != 3:
        print(usage)
        return 2
    executable, artefacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    try:
        with Kiosk(executable, artefacts) as kiosk:
            steps(kiosk)
    except (WalkFailed, subprocess.SubprocessError, OSError) as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print(f"walk done; screenshots in {artefacts}")
    return 0


def walk_everything(kiosk):
    walk(kiosk)
    walk_hung_server(kiosk)


if __name__ == "__main__":
    sys.exit(walk_the_kiosk(__doc__, walk_everything))
