#!/usr/bin/python3
"""Walks a kiosk's road to its server: the real executable on Xvfb reaches the test gateway as a
shop reaches its server (tests/gateway/tls_road.py: HTTPS on port 443 by a server name, a
certificate signed by a test authority that only the program's process trusts). The settings are
typed in the program's windows, a server user is made, and documents of the three kinds are
opened, each opening downloading the whole catalogue of 20,000 articles, with a scanner typing
codes at 2-5 ms a key during the download, and sent; every scanned code must come out as exactly
its line on the server.

    tls_road.py run STATE_DIR -- server_walk.py EXECUTABLE ARTEFACT_FOLDER

Each step leaves a screenshot in the artefact folder; every wait is polled with a limit.
"""
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(HERE, "..", "gateway"))
import pymysql  # noqa: E402
from contract import Contract  # noqa: E402
from tls_road import Road  # noqa: E402
from kiosk_walk import Kiosk, WalkFailed, expect, run  # noqa: E402

CONTRACT = Contract()
GATEWAYCTL = os.path.join(HERE, "..", "gateway", "gatewayctl.py")
HASH_KEY = "Walk-Hash-Key-16"
USER, PASSWORD, USER_ID = "tienda1", "Clave-de-la-tienda-1", 1
SCANNER, SHOP = 12, "3"
ARTICLES = 20000
SCANS = 20
DOCUMENTS = [("IN", 244), ("EN", 464), ("LR", 686)]  # kind and the main window's button
SEND_BUTTON_Y = 840  # "Enviar", second from the bottom of the capture form's side menu
SERVER_DELAY_MS = 500  # each request's way to the server and back
DOWNLOAD_LIMIT = 90  # seconds a catalogue download may take on a slow machine


class Server:
    """The server's MariaDB, as the shop system would fill it."""

    def __init__(self, road):
        self.connection = pymysql.connect(unix_socket=road.mariadb_socket, user=CONTRACT.db_user,
                                          password=CONTRACT.db_password, database=CONTRACT.database,
                                          autocommit=True, connect_timeout=10)

    def rows(self, sql, *values):
        with self.connection.cursor() as cursor:
            cursor.execute(sql, values)
            return cursor.fetchall()

    def execute(self, sql, *values):
        with self.connection.cursor() as cursor:
            cursor.execute(sql, values)

    def tables(self):
        return {row[0] for row in self.rows("SHOW TABLES")}

    def make_user(self, road, key_file):
        """As the README makes it: the gateway's own command, which reads the HashKey of the
        program's key file and computes the password's digest itself."""
        made = subprocess.run([sys.executable, GATEWAYCTL, "adduser", road.gateway_state, USER, PASSWORD,
                               "--key-file", key_file], capture_output=True, text=True, timeout=60)
        expect(made.returncode == 0, "gatewayctl.py adduser: " + made.stdout + made.stderr)
        expect(self.rows("SELECT IdUser FROM MvxUsuarios WHERE Usuario = %s", USER) == ((USER_ID,),),
               "the user made with its id")

    def fill_catalogue(self):
        rows = [(USER_ID, article_code(n), barcode(n), "Artículo %d" % n, 1 + n % 50) for n in range(ARTICLES)]
        with self.connection.cursor() as cursor:
            for start in range(0, len(rows), 5000):
                cursor.executemany("INSERT INTO MvxArticulos (IdUser, Codigo, CBarras, Nombre, Precio1)"
                                   " VALUES (%s, %s, %s, %s, %s)", rows[start:start + 5000])

    def change_catalogue(self, round_number):
        """Every article changes, so the next opening downloads all of them again."""
        self.execute("UPDATE MvxArticulos SET Nombre = CONCAT('Artículo ', SUBSTRING(Codigo, 2), ' v', %s),"
                     " LastUpdate = NOW() + INTERVAL 1 SECOND WHERE IdUser = %s", round_number, USER_ID)

    def document_lines(self, kind):
        header = self.rows("SELECT Numero FROM MvxDocumentos WHERE IdUser = %s AND IdScanner = %s AND Tipo = %s",
                           USER_ID, SCANNER, kind)
        expect(len(header) == 1, f"one {kind} document on the server: {header}")
        return self.rows("SELECT Articulo, CBarras, Cantidad FROM MvxLineas WHERE IdUser = %s AND IdScanner = %s"
                         " AND Numero = %s ORDER BY NLinea", USER_ID, SCANNER, header[0][0])


def article_code(n):
    return "A%05d" % n


def barcode(n):
    return "841%010d" % n


# -- the program's windows
def type_into(kiosk, x, y, text):
    """Types into the settings' edit at (x, y) of the form as it stands (it moves up while the
    on-screen keyboard is open)."""
    kiosk.tap_window("Ajustes", x, y)
    kiosk.settle(0.3)
    kiosk.keys("ctrl+a", "BackSpace")
    kiosk.type_text(text)


def first_start(kiosk):
    kiosk.say("first start: the database build")
    kiosk.start_program()
    kiosk.wait(lambda: kiosk.titled("Creando tablas..."), "the database build window")
    # "Continuar", again while the window still grows or builds
    for _ in range(10):
        build = kiosk.titled("Creando tablas...")
        if not build:
            break
        _, _, x, y, width, height = build[0]
        kiosk.tap(x + width // 2, y + height - 18)
        kiosk.settle(1.0)
    kiosk.wait(lambda: not kiosk.titled("Creando tablas..."), "the build window to close")
    kiosk.wait_top("Murvex")


def settings(kiosk, road, server):
    kiosk.say("settings typed in the program's own form: server, user, password, scanner, shop")
    kiosk.open_server_settings()
    type_into(kiosk, 687, 118, road.server)
    type_into(kiosk, 687, 186, USER)
    type_into(kiosk, 687, 254, PASSWORD)
    type_into(kiosk, 260, 322, str(SCANNER))
    type_into(kiosk, 230, 390, SHOP)
    kiosk.settle()
    kiosk.shot("settings-typed")
    kiosk.keys("Return")  # "Aceptar": the connection test, said at once
    kiosk.wait_top("TMetroMsg")
    kiosk.shot("connection-test-running")
    # The first connection makes the server's tables; the user is not there yet: the server
    # refuses the password, and the box says so.
    kiosk.wait(lambda: "MvxUsuarios" in server.tables(), "the server's tables made by the first connection", 30)
    kiosk.wait(lambda: kiosk.titled("TMetroMsg") and not kiosk.titled("Ajustes"), "the refusal", 30)
    kiosk.settle(1.0)
    kiosk.shot("connection-test-without-a-server-user")
    kiosk.keys("Return")
    kiosk.wait_top("Murvex")


def requests_so_far(road):
    return road.gateway_stats(CONTRACT.database)["requests"]


def answered_since(road, mark):
    """Bytes the gateway has answered since its request count was mark."""
    stats = road.gateway_stats(CONTRACT.database)
    since = stats["requests"] - mark
    return sum(entry.get("answer", 0) for entry in stats["log"][-since:]) if since > 0 else 0


def scan_codes(rng):
    """SCANS codes of the catalogue, a few of them twice (they add to their line)."""
    codes = [barcode(rng.randrange(ARTICLES)) for _ in range(SCANS - 3)]
    return codes + rng.sample(codes, 3)


def scan_fast(kiosk, codes, rng):
    """A scanner typing at 2-5 ms a key, each code closed by its Enter, one code after another."""
    keys = [key for code in codes for key in [*code, "Return"]]
    run("xdotool", "key", "--delay", str(rng.randint(2, 5)), *keys, env=kiosk.env)


def send_document(kiosk, name):
    kiosk.keys("Escape")
    kiosk.wait(lambda: kiosk.top() and kiosk.top()[4] == 390, "the capture form's side menu")
    kiosk.settle(0.6)  # the slide in
    kiosk.shot(name + "-side-menu")
    kiosk.tap(178, SEND_BUTTON_Y)  # "Enviar"
    kiosk.wait_top("TMetroMsg")
    kiosk.settle()
    kiosk.shot(name + "-send-question")
    question = kiosk.top()[0]
    kiosk.keys("Return")  # "Sí"
    # The send is confirmed in a box of its own.
    kiosk.wait(lambda: kiosk.is_titled(kiosk.top(), "TMetroMsg") and kiosk.top()[0] != question,
               "the confirmation of the send", 30)
    kiosk.settle()
    kiosk.shot(name + "-sent")
    kiosk.keys("Return")
    kiosk.wait_top("Murvex")


def check_lines(server, kind, codes):
    """Every scanned code is exactly one line of its article, with its scans as the quantity;
    nothing else is on the server but the document's closing line."""
    lines = server.document_lines(kind)
    # The upload closes a document with a blank line of quantity 0 after its last one.
    expect(lines and lines[-1] == ("", "", 0), f"{kind}: the document's closing line last: {lines[-1:]}")
    lines = lines[:-1]
    wanted = {}
    for code in codes:
        wanted[code] = wanted.get(code, 0) + 1
    found = {(article_code(int(code[3:])), code, count) for code, count in wanted.items()}
    stored = {(article, code, float(quantity)) for article, code, quantity in lines}
    expect(len(lines) == len(stored) and stored == found,
           f"{kind}: the server's lines are not the scans; missing {sorted(found - stored)}, "
           f"not scanned {sorted(stored - found)}, {len(lines)} lines for {len(wanted)} codes")


def walk(kiosk, road, server):
    first_start(kiosk)
    settings(kiosk, road, server)
    server.make_user(road, os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "Murvex.key"))
    server.fill_catalogue()
    rng = random.Random(int(os.environ.get("MURVEX_WALK_SEED", "35")))
    for round_number, (kind, button) in enumerate(DOCUMENTS):
        name = kind.lower()
        kiosk.say(f"{kind}: the server's catalogue changed; the opening downloads it")
        if round_number:
            server.change_catalogue(round_number)
        # A server farther away than loopback: the download lasts long enough for all the scans.
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=SERVER_DELAY_MS)
        opened, mark = time.monotonic(), requests_so_far(road)
        kiosk.tap(958, button)
        # The scans start when the first page of articles has come, as the program stores it.
        kiosk.wait(lambda: answered_since(road, mark) > ARTICLES * 50 // 3, "the first page of the catalogue",
                   DOWNLOAD_LIMIT)
        first_page = time.monotonic() - opened
        codes = scan_codes(rng)
        scan_fast(kiosk, codes, rng)
        scanned = time.monotonic() - opened
        expect(not kiosk.is_titled(kiosk.top(), "Entrada"),
               f"{kind}: the download was still running when the last code was scanned (the first page "
               f"{first_page:.1f} s after the tap, scans until {scanned:.1f} s)")
        kiosk.shot(name + "-scanned-during-the-download")
        kiosk.wait_top("Entrada", limit=DOWNLOAD_LIMIT)
        road.gateway_control(action="set", db=CONTRACT.database, fault="delay_ms", value=0)
        downloaded = answered_since(road, mark)
        kiosk.say(f"  scanned {len(codes)} codes from {first_page:.1f} s to {scanned:.1f} s after the tap; opened in "
                  f"{time.monotonic() - opened:.1f} s, {downloaded / 1e6:.1f} MB from the server")
        expect(downloaded > ARTICLES * 50, f"{kind}: the opening downloaded the whole catalogue")
        # The scans held back during the download are entered once the form is up: the send
        # waits until the form has taken them all and the screen is still.
        kiosk.wait_still(f"{kind}: the capture form still with the scans entered")
        kiosk.shot(name + "-capture-with-the-scans")
        send_document(kiosk, name)
        check_lines(server, kind, codes)


def walk_the_road(usage, walk):
    """Runs walk(kiosk, road, server) on the program started behind the test server's road:
    arguments EXECUTABLE ARTEFACTS, the program's log kept beside the screenshots."""
    if len(sys.argv) != 3:
        print(usage)
        return 2
    executable, artefacts = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    started = time.monotonic()
    try:
        road = Road()
        server = Server(road)
        keys = {"ServerKey": CONTRACT.key.decode("cp1252"), "HashKey": HASH_KEY}
        with Kiosk(executable, artefacts, launch=road.program_command, keys=keys, private_display=road.own_display) as kiosk:
            try:
                walk(kiosk, road, server)
            finally:
                log = os.path.join(kiosk.env["XDG_DATA_HOME"], "Murvex", "murvex.log")
                if os.path.exists(log):
                    shutil.copy(log, os.path.join(artefacts, "murvex.log"))
    except (WalkFailed, subprocess.SubprocessError, OSError, pymysql.MySQLError) as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print(f"walk done in {time.monotonic() - started:.1f} s; screenshots in {artefacts}")
    return 0


if __name__ == "__main__":
    sys.exit(walk_the_road(__doc__, walk))
