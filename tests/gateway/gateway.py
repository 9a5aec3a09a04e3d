#!/usr/bin/python3
"""Test server gateway: an HTTP server on 127.0.0.1 in front of MariaDB.

Two scripts: the scanner client's (Blowfish payloads and answer rows) and the plain one of the
base web data source. Every request carries command, validate, random and dbName in the query
string and, for a POST, the payload as the hexadecimal form field "data". The answer is an XML
document with a Query element; a failure adds Error with the message in hexadecimal.

A test-only control path switches faults per database, so test cases running side by side do not
disturb each other: no_query, empty_body, lose_post_data (the POST keeps its form but drops
the data), redirect_https (a front that answers the plain script with this status, 301 or 302,
and a Location on the gateway's own HTTPS port, as a server that requires HTTPS does),
redirect_here (the same, to the same address on the same port: a client that follows it
arrives with a GET and no data),
drop_headers (document headers silently not stored), headers_taken (each document header a
batch inserts finds another device's header under its key, stored just before it, as when
another device takes the number between a check and the insert), delay_ms (bounded), error_on (the N-th
request from now fails before it runs), error_after (the N-th request from now runs, then
answers an error, as when the answer is lost on its way back), batch_error_after (the same,
counting only the batch command's requests: the N-th batch from now), replace_rows (the N-th
request from now answers the given text as its rows), overfill_rows (a dataset query that ends
in "LIMIT n" answers n plus this many rows, its own rows repeated, as a server that ignores the
limit), garble_data, login_no_row,
other_words (an independent gateway: every Error says only OTHER_WORDS, whatever failed, except
"POST data empty", which the contract fixes). It also counts and logs the requests and
creates or drops the per-test databases.

A command that needs a payload and arrives without one (a GET, as after a redirect) is answered
"POST data empty", as the real gateway does; the signature is checked only after that.

Remote file and folder commands work inside a folder of their own (--files); a GET of any other
path serves the files of that folder.

The same requests are answered over HTTPS on a second port with a self-signed certificate for
127.0.0.1 (written beside the port file), the target of redirect_https.

Usage: gateway.py --socket MARIADB_SOCKET --port-file FILE --files FOLDER [--port N]
"""
import argparse
import json
import os
import re
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

import pymysql

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from contract import Contract  # noqa: E402
import wire  # noqa: E402

CONTRACT = Contract()
MAX_DELAY_MS = 35000
MAX_BODY = 64 * 1024 * 1024
NAME_PATTERN = re.compile(r"^[A-Za-z0-9_]{1,64}$")
# The one Error text of the other_words switch, which tells nothing of the cause.
OTHER_WORDS = "Request not served"


class GatewayError(Exception):
    pass


def in_own_words(message, other_words):
    """The Error text of a failure: this gateway's own, or with other_words the one text of an
    independent gateway, which keeps only the words that the contract fixes."""
    if not other_words or message.startswith("POST data empty"):
        return message
    return OTHER_WORDS


class DatabaseState:
    """Fault switches and request log of one database name."""

    def __init__(self):
        self.requests = 0
        self.log = []
        self.no_query = False
        self.empty_body = False
        self.lose_post_data = False
        self.redirect_https = 0    # 301 or 302: the plain port redirects to the HTTPS one
        self.redirect_here = 0     # 301 or 302: redirects to the same address once
        self.drop_headers = False
        self.headers_taken = False
        self.delay_ms = 0
        self.garble_data = False   # the encrypted element cannot be deciphered
        self.login_no_row = False  # the login succeeds without a user row
        self.error_on = 0  # the error_on-th request from the switch on fails; 0 = off
        self.error_after = 0  # the error_after-th request runs, then answers an error; 0 = off
        self.batch_error_after = 0  # the same, of the batch command's requests alone
        self.replace_rows_on = 0  # the replace_rows_on-th request answers replace_rows as its rows
        self.replace_rows = ""
        self.overfill_rows = 0  # rows beyond a dataset query's LIMIT; 0 = off
        self.other_words = False  # every Error in OTHER_WORDS, as an independent gateway


STATES = {}
STATES_LOCK = threading.Lock()


def state_of(database):
    with STATES_LOCK:
        return STATES.setdefault(database, DatabaseState())


def connect(socket_path, database):
    if not database:
        raise GatewayError("Database not defined")
    if not NAME_PATTERN.match(database):
        raise GatewayError("Invalid database name")
    return pymysql.connect(unix_socket=socket_path, user=CONTRACT.db_user, password=CONTRACT.db_password,
                           database=database, charset="utf8mb4", autocommit=True, connect_timeout=10,
                           read_timeout=600, write_timeout=600)


def payload_text(payload: bytes) -> str:
    try:
        return payload.decode("utf-8")
    except UnicodeDecodeError:
        return payload.decode("cp1252", errors="replace")


def split_statements(text: str, *separators: str):
    """Splits at a separator outside quoted texts (the first that matches, longest first);
    blank pieces are dropped."""
    separators = sorted(separators, key=len, reverse=True)
    pieces, current, quote, index = [], [], None, 0
    while index < len(text):
        char = text[index]
        if quote:
            current.append(char)
            if char == "\\" and index + 1 < len(text):
                current.append(text[index + 1])
                index += 1
            elif char == quote:
                quote = None
        elif char in ("'", '"', "`"):
            quote = char
            current.append(char)
        elif any(text.startswith(separator, index) for separator in separators):
            separator = next(separator for separator in separators if text.startswith(separator, index))
            pieces.append("".join(current))
            current = []
            index += len(separator) - 1
        else:
            current.append(char)
        index += 1
    pieces.append("".join(current))
    return [piece.strip() for piece in pieces if piece.strip()]


HEADER_INSERT = re.compile(r"^\s*INSERT\s+INTO\s+`?%s`?[\s(]" % re.escape(CONTRACT.headers_table), re.IGNORECASE)
# The key a header insert gives, as SQL literals: user, scanner, shop, number (its first values).
HEADER_KEY = re.compile(r"\bVALUES\s*\(\s*([0-9.]+)\s*,\s*([0-9.]+)\s*,\s*('(?:[^'\\]|\\.|'')*')\s*,\s*([0-9.]+)\s*,",
                        re.IGNORECASE)
ANOTHER_DEVICES_SEND_ID = "OtroDispositivo00000000X"


def take_number(cursor, statement):
    """Stores another device's header under the key the header insert gives."""
    key = HEADER_KEY.search(statement)
    if not key:
        raise GatewayError("headers_taken: no key in " + statement[:200])
    cursor.execute("INSERT INTO `%s` (`IdUser`, `IdScanner`, `Tienda`, `Numero`, `Hora`, `IdEnvio`) VALUES"
                   " (%s, %s, %s, %s, '09:00', '%s') ON DUPLICATE KEY UPDATE `Numero` = `Numero`"
                   % (CONTRACT.headers_table, *key.groups(), ANOTHER_DEVICES_SEND_ID))


def run_batch(connection, statements, state):
    with connection.cursor() as cursor:
        connection.begin()
        try:
            for statement in statements:
                if state.drop_headers and HEADER_INSERT.match(statement):
                    continue
                if state.headers_taken and HEADER_INSERT.match(statement):
                    take_number(cursor, statement)
                cursor.execute(statement)
            connection.commit()
        except Exception:
            connection.rollback()
            raise


def field_letters(fields):
    return [wire.type_letter(field.type_code, field.length) for field in fields]


def fields_info(fields):
    return [{"name": field.name, "orgname": field.org_name, "table": field.table_name,
             "orgtable": field.org_table, "type": field.type_code, "length": field.length,
             "decimals": field.scale, "flags": field.flags} for field in fields]


class Exchange:
    """One request: decoding, checks, the command and its answer."""

    def __init__(self, server, encrypted, command, answer, state, replaced_rows=None):
        self.replaced_rows = replaced_rows
        self.server = server
        self.encrypted = encrypted
        self.command = command
        self.answer = answer
        self.state = state

    def data(self, letters, rows):
        text = wire.data_text(letters, rows) if self.replaced_rows is None else self.replaced_rows
        if self.encrypted and text:
            text = wire.encrypt_answer(text.encode("ascii"), CONTRACT.key, CONTRACT.fill_character.encode("cp1252"))
        if self.encrypted and self.state.garble_data:
            text = "not*base64"
        self.answer.element(CONTRACT.encrypted_element, text)

    def rows_of(self, cursor):
        if not cursor.description:
            return [], []
        return list(getattr(cursor._result, "fields", None) or []), cursor.fetchall()

    def run(self, database, text):
        command = self.command
        if command in FILE_COMMANDS:
            FILE_COMMANDS[command](self, text)
            return
        if command == "GETCATALOGS":
            with connect(self.server.socket_path, CONTRACT.database) as connection:
                with connection.cursor() as cursor:
                    cursor.execute("SHOW DATABASES")
                    names = [row[0] for row in cursor.fetchall() if row[0] != "information_schema"]
            self.answer.element("Catalogs", wire.text_list(names), "A")
            return
        if command == CONTRACT.ping_command:
            connect(self.server.socket_path, database).close()
            self.answer.element("Pong", text)
            return
        with connect(self.server.socket_path, database) as connection:
            if command == CONTRACT.login_command:
                self.login(connection, text)
            elif command == "EXECUTE":
                self.execute(connection, text)
            elif command in ("QUERYARRAY", "QUERYDATASET"):
                self.query(connection, text, command == "QUERYDATASET")
            elif command == "GETTABLES":
                self.get_tables(connection, database, text)
            elif command == CONTRACT.batch_command:
                # A line end belongs to the batch only where it follows a separator; one inside
                # a text value is part of the value.
                run_batch(connection, split_statements(text, CONTRACT.batch_separator + CONTRACT.line_end,
                                                       CONTRACT.batch_separator), self.state)
            elif command == "BULKEXECUTE":
                run_batch(connection, split_statements(text, ";"), self.state)
            else:
                raise GatewayError("Unknown command " + command)

    def login(self, connection, text):
        name, digest = text[:100].rstrip(" "), text[100:]
        # The digest is compared byte for byte: a digest in other letters is a wrong one.
        query = "SELECT `%s`, `%s`, `%s` FROM `%s` WHERE `%s` = %%s AND BINARY `%s` = %%s" % (
            CONTRACT.user_id_column, CONTRACT.user_version_column, CONTRACT.user_build_column,
            CONTRACT.users_table, CONTRACT.user_name_column, CONTRACT.user_digest_column)
        with connection.cursor() as cursor:
            cursor.execute(query, (name, digest))
            row = cursor.fetchone()
        if self.state.login_no_row:
            self.data([], [])
            return
        if row is None or not name:
            raise GatewayError(CONTRACT.login_refused)
        self.data(["N", "C", "N"], [row])

    def execute(self, connection, text):
        if not text.strip():
            raise GatewayError("Empty statement")
        with connection.cursor() as cursor:
            cursor.execute(text)
            fields, rows = self.rows_of(cursor)
            if fields:
                self.data(field_letters(fields), rows)
                self.answer.fields_info(fields_info(fields))
            self.answer.element("Affected_rows", str(max(cursor.rowcount, 0)), "N")
            self.answer.element("Insert_Id", str(cursor.lastrowid or 0), "N")

    def query(self, connection, text, dataset):
        if not text.strip():
            raise GatewayError("Empty query")
        with connection.cursor() as cursor:
            cursor.execute(text)
            fields, rows = self.rows_of(cursor)
        limit = re.search(r"\bLIMIT\s+(\d+)\s*$", text, re.IGNORECASE)
        if dataset and self.state.overfill_rows and rows and limit:
            wanted = int(limit.group(1)) + self.state.overfill_rows
            rows = [rows[i % len(rows)] for i in range(wanted)]
        self.data(field_letters(fields), rows)
        self.answer.fields_info(fields_info(fields))
        if dataset:
            keys = [field for field in fields if field.flags & 2]
            self.answer.element("Primary_key", wire.text_list(field.org_name for field in keys), "A")
            self.answer.element("Primary_Table", keys[0].org_table if keys else "")

    def get_tables(self, connection, database, text):
        mask, _, flag = text.rpartition(",")
        if not _:
            mask, flag = text, "1"
        mask = mask.strip() or "*"
        like = mask.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_")
        like = like.replace("*", "%").replace("?", "_")
        # SHOW TABLES gives the names as the server keeps them, in their own letter case.
        query = "SHOW FULL TABLES LIKE %s"
        with connection.cursor() as cursor:
            cursor.execute(query, (like,))
            names = [row[0] for row in cursor.fetchall() if flag.strip() != "0" or row[1] == "BASE TABLE"]
        self.answer.element("Tables", wire.text_list(names), "A")


def sandboxed(server, name):
    root = os.path.realpath(server.files_root)
    path = os.path.realpath(os.path.join(root, name.lstrip("/")))
    if path != root and not path.startswith(root + os.sep):
        raise GatewayError("Path outside the gateway folder")
    return path


def logical(value):
    return "1" if value else "0"


def upload_file(exchange, text):
    name, _, hex_contents = text.partition("|")
    path = sandboxed(exchange.server, name)
    try:
        contents = bytes.fromhex(hex_contents)
    except ValueError:
        raise GatewayError("Invalid hexadecimal contents") from None
    with open(path, "wb") as stream:
        stream.write(contents)


def delete_file(exchange, text):
    path = sandboxed(exchange.server, text)
    if not os.path.isfile(path):
        raise GatewayError("File not found")
    os.remove(path)


def rename_file(exchange, text):
    old, _, new = text.partition("|")
    try:
        os.rename(sandboxed(exchange.server, old), sandboxed(exchange.server, new))
        done = True
    except OSError:
        done = False
    exchange.answer.element("Rename", logical(done), "L")


def folder_test(tag, test):
    def command(exchange, text):
        path = sandboxed(exchange.server, text)
        try:
            result = test(path)
        except OSError:
            result = False
        exchange.answer.element(tag, logical(result), "L")
    return command


def make_folder(path):
    os.mkdir(path)
    return True


def remove_folder(path):
    os.rmdir(path)
    return True


def list_entries(tag, wanted):
    def command(exchange, text):
        path = sandboxed(exchange.server, text or ".")
        names = sorted(entry for entry in os.listdir(path) if wanted(os.path.join(path, entry)))
        exchange.answer.element(tag, wire.text_list(names), "A")
    return command


def my_ip(exchange, text):
    exchange.answer.element("ip", exchange.client_address)


def my_location(exchange, text):
    for tag, value in (("city", "Bucle local"), ("region", "Red interna"), ("country", "--")):
        exchange.answer.element(tag, value)


def current_dir(exchange, text):
    exchange.answer.element("Dir", ".")


def send_mail(exchange, text):
    exchange.answer.element("SendMail", "0", "L")
    exchange.answer.element("SendError", "Mail is not available on the test gateway")


# Commands that need a payload: without one the gateway cannot act.
PAYLOAD_COMMANDS = {"EXECUTE", "QUERYARRAY", "QUERYDATASET", "GETTABLES", CONTRACT.login_command,
                    CONTRACT.batch_command, "BULKEXECUTE", "UPLOADFILE", "DELETEFILE", "RENAMEFILE", "ISFILE",
                    "ISDIR", "MKDIR", "REMOVEDIR", "SENDMAIL"}

FILE_COMMANDS = {
    "UPLOADFILE": upload_file,
    "DELETEFILE": delete_file,
    "RENAMEFILE": rename_file,
    "ISFILE": folder_test("File", os.path.isfile),
    "ISDIR": folder_test("Dir", os.path.isdir),
    "MKDIR": folder_test("Dir", make_folder),
    "REMOVEDIR": folder_test("Dir", remove_folder),
    "ADIRS": list_entries("Folders", os.path.isdir),
    "AFILES": list_entries("Files", os.path.isfile),
    "MYIP": my_ip,
    "MYLOCATION": my_location,
    "CURRENTDIR": current_dir,
    "SENDMAIL": send_mail,
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave at once: without it every answer waits on the client's delayed
    # acknowledgement (40 ms on Linux).
    disable_nagle_algorithm = True
    timeout = 120
    server_version = "MurvexTestGateway/1"

    def log_message(self, format, *args):  # noqa: A002 - quiet; the request log is per database
        pass

    def do_GET(self):
        self.handle_request("GET")

    def do_POST(self):
        self.handle_request("POST")

    def send_body(self, status, body, content_type="text/xml; charset=UTF-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY:
            raise GatewayError("Request too large")
        return self.rfile.read(length) if length else b""

    def handle_request(self, method):
        url = urlsplit(self.path)
        try:
            body = self.read_body()
        except GatewayError:
            self.send_body(413, b"")
            self.close_connection = True
            return
        if url.path == CONTRACT.control_path:
            self.control(parse_qs(url.query))
            return
        if url.path not in (CONTRACT.script_path, CONTRACT.plain_script_path):
            self.serve_file(unquote(url.path))
            return
        # The client does not escape the query string: split it as it stands.
        params = dict(part.partition("=")[::2] for part in url.query.split("&") if part)
        command = params.get("command", "").upper()
        database = params.get("dbName", "")
        state = state_of(database)
        with STATES_LOCK:
            state.requests += 1
            entry = {"method": method, "command": command, "validate": params.get("validate", ""),
                     "random": params.get("random", ""), "script": url.path, "body": len(body)}
            state.log.append(entry)
            del state.log[:-200]
            forced_error = False
            if state.error_on:
                state.error_on -= 1
                forced_error = state.error_on == 0
            error_after_run = False
            if state.error_after:
                state.error_after -= 1
                error_after_run = state.error_after == 0
            if state.batch_error_after and command == CONTRACT.batch_command:
                state.batch_error_after -= 1
                error_after_run = error_after_run or state.batch_error_after == 0
            replaced_rows = None
            if state.replace_rows_on:
                state.replace_rows_on -= 1
                if state.replace_rows_on == 0:
                    replaced_rows = state.replace_rows
            delay_ms = state.delay_ms
            empty_body, no_query, lose_post_data = state.empty_body, state.no_query, state.lose_post_data
            other_words = state.other_words
            redirect, location = 0, ""
            if state.redirect_https and not self.server.tls:
                redirect, location = state.redirect_https, "https://127.0.0.1:%d%s" % (self.server.tls_port, self.path)
            elif state.redirect_here and "&redirected=1" not in self.path:
                redirect = state.redirect_here
                location = "http://127.0.0.1:%d%s&redirected=1" % (self.server.server_address[1], self.path)
        if redirect:
            self.send_response(redirect)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if delay_ms:
            time.sleep(min(delay_ms, MAX_DELAY_MS) / 1000.0)
        if empty_body:
            self.send_body(200, b"")
            return

        answer = wire.Answer(command)
        answer.omit_query = no_query
        try:
            payload = b""
            if method != "POST" and command in PAYLOAD_COMMANDS:
                raise GatewayError("POST data empty")
            if method == "POST":
                form = parse_qs(body.decode("latin-1"), keep_blank_values=True)
                data = "" if lose_post_data else form.get("data", [""])[0]
                if not data:
                    raise GatewayError("POST data empty")
                try:
                    payload = bytes.fromhex(data)
                except ValueError:
                    raise GatewayError("Invalid hexadecimal data") from None
            if wire.signature(payload, CONTRACT.key) != params.get("validate", ""):
                raise GatewayError("Invalid request signature")
            if forced_error:
                raise GatewayError("Forced failure")
            encrypted = url.path == CONTRACT.script_path
            if encrypted and payload:
                try:
                    payload = wire.decrypt_payload(payload, CONTRACT.key)
                except ValueError as error:
                    raise GatewayError(str(error)) from None
            exchange = Exchange(self.server, encrypted, command, answer, state, replaced_rows)
            exchange.client_address = self.client_address[0]
            exchange.run(database, payload_text(payload))
            if error_after_run:
                answer = wire.Answer(command)
                answer.omit_query = no_query
                raise GatewayError("Forced failure after the request ran")
        except GatewayError as error:
            answer.error(in_own_words(str(error), other_words))
        except pymysql.MySQLError as error:
            code = error.args[0] if error.args else 0
            message = error.args[1] if len(error.args) > 1 else str(error)
            answer.error(in_own_words("MySQL error %s: %s" % (code, message), other_words))
        except Exception as error:  # every failure is answered, never a broken connection
            answer.error(in_own_words("Gateway failure: %s" % error, other_words))
        reply = answer.body()
        entry["answer"] = len(reply)
        self.send_body(200, reply)

    def serve_file(self, name):
        try:
            path = sandboxed(self.server, name)
        except GatewayError:
            path = None
        if path is None or not os.path.isfile(path):
            self.send_body(404, b"Not found", "text/plain")
            return
        with open(path, "rb") as stream:
            self.send_body(200, stream.read(), "application/octet-stream")

    def control(self, query):
        def arg(name, default=""):
            return query.get(name, [default])[0]

        action, database = arg("action"), arg("db")
        result = {"ok": True}
        try:
            if action in ("createdb", "dropdb"):
                if not database.startswith(CONTRACT.test_database_prefix) or not NAME_PATTERN.match(database):
                    raise GatewayError("Not a test database name")
                with connect(self.server.socket_path, CONTRACT.database) as connection:
                    with connection.cursor() as cursor:
                        if action == "createdb":
                            cursor.execute("CREATE DATABASE `%s` CHARACTER SET utf8mb4" % database)
                        else:
                            cursor.execute("DROP DATABASE IF EXISTS `%s`" % database)
                with STATES_LOCK:
                    STATES.pop(database, None)
            elif action == "set":
                state = state_of(database)
                fault, value = arg("fault"), int(arg("value", "1") or 0)
                with STATES_LOCK:
                    if fault == "no_query":
                        state.no_query = bool(value)
                    elif fault == "empty_body":
                        state.empty_body = bool(value)
                    elif fault == "lose_post_data":
                        state.lose_post_data = bool(value)
                    elif fault in ("redirect_https", "redirect_here"):
                        if value not in (0, 301, 302):
                            raise GatewayError(fault + " takes 301, 302 or 0")
                        setattr(state, fault, value)
                    elif fault == "drop_headers":
                        state.drop_headers = bool(value)
                    elif fault == "headers_taken":
                        state.headers_taken = bool(value)
                    elif fault == "delay_ms":
                        state.delay_ms = max(0, min(value, MAX_DELAY_MS))
                    elif fault == "garble_data":
                        state.garble_data = bool(value)
                    elif fault == "login_no_row":
                        state.login_no_row = bool(value)
                    elif fault == "other_words":
                        state.other_words = bool(value)
                    elif fault == "error_on":
                        state.error_on = max(0, value)
                    elif fault == "error_after":
                        state.error_after = max(0, value)
                    elif fault == "batch_error_after":
                        state.batch_error_after = max(0, value)
                    elif fault == "overfill_rows":
                        state.overfill_rows = max(0, value)
                    elif fault == "replace_rows":
                        state.replace_rows_on = max(0, value)
                        state.replace_rows = arg("text")
                    else:
                        raise GatewayError("Unknown fault " + fault)
            elif action == "clear":
                with STATES_LOCK:
                    STATES[database] = DatabaseState()
            elif action == "stats":
                state = state_of(database)
                with STATES_LOCK:
                    result.update(requests=state.requests, log=list(state.log))
            else:
                raise GatewayError("Unknown action " + action)
        except (GatewayError, pymysql.MySQLError, ValueError) as error:
            result = {"ok": False, "error": str(error)}
        self.send_body(200, json.dumps(result).encode("utf-8"), "application/json")


class GatewayServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, socket_path, files_root, tls_context=None):
        super().__init__(("127.0.0.1", port), Handler)
        self.socket_path = socket_path
        self.files_root = files_root
        self.tls = tls_context is not None
        self.tls_port = 0
        if tls_context is not None:
            self.socket = tls_context.wrap_socket(self.socket, server_side=True)


def self_signed_certificate(certificate_path, key_path):
    """A certificate for 127.0.0.1, valid for a day, and its key."""
    import datetime
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID
    import ipaddress

    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.now(datetime.timezone.utc)
    certificate = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
                   .serial_number(x509.random_serial_number())
                   .not_valid_before(now - datetime.timedelta(minutes=5))
                   .not_valid_after(now + datetime.timedelta(days=1))
                   .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
                                  critical=False)
                   .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
                   .sign(key, hashes.SHA256()))
    with open(key_path, "wb") as stream:
        stream.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                       serialization.NoEncryption()))
    with open(certificate_path, "wb") as stream:
        stream.write(certificate.public_bytes(serialization.Encoding.PEM))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--socket", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.files, exist_ok=True)
    certificate, key = args.port_file + ".crt", args.port_file + ".key"
    self_signed_certificate(certificate, key)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    secure = GatewayServer(0, args.socket, args.files, context)
    server = GatewayServer(args.port, args.socket, args.files)
    server.tls_port = secure.tls_port = secure.server_address[1]
    threading.Thread(target=secure.serve_forever, kwargs={"poll_interval": 0.5}, daemon=True).start()
    temporary = args.port_file + ".part"
    with open(temporary, "w") as stream:
        stream.write("%d %d" % (server.server_address[1], secure.server_address[1]))
    os.replace(temporary, args.port_file)
    try:
        server.serve_forever(poll_interval=0.5)
    except KeyboardInterrupt:
        pass
    finally:
        secure.server_close()
        server.server_close()


if __name__ == "__main__":
    main()
