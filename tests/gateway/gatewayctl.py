#!/usr/bin/python3
"""Starts and stops the test MariaDB and the test gateway.

    gatewayctl.py start STATE_DIR    MariaDB in a new temporary data folder on a free loopback port,
                                      the base database and the test account, then the gateway;
                                      writes STATE_DIR/gateway.ini and returns once both answer.
    gatewayctl.py stop STATE_DIR     stops what start started and removes the data folder.
    gatewayctl.py run STATE_DIR -- PROGRAM ARGS...
                                      start, run the program, stop; exits with the program's code.
    gatewayctl.py adduser STATE_DIR NAME PASSWORD [--key-file PATH]
                                      a server user for the scanner's login in the running
                                      gateway's database: makes the users table when missing and
                                      stores NAME with the digest of PASSWORD under the HashKey of
                                      the program's key file (default: the data folder's
                                      Murvex.key of this user); a user of that name is replaced.
    gatewayctl.py articles STATE_DIR NAME
                                      a few sample articles for the server user NAME (made with
                                      adduser first), so that the codes typed on the README's road
                                      find their articles; made again, they are the same articles.

Both servers listen on 127.0.0.1 only. A watchdog stops everything after MURVEX_GATEWAY_LIFETIME
seconds (default 3600) in case the stop never comes. Every wait is bounded.
"""
import configparser
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import pymysql

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
from contract import Contract  # noqa: E402
from user_digest import key_file_value, password_digest  # noqa: E402

CONTRACT = Contract()
STATE_FILE = "gateway.ini"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def server_user():
    """mariadbd refuses to run as root: drop to the package's account then."""
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam("mysql")
    except KeyError:
        return pwd.getpwnam("nobody")


def chown_tree(path, user):
    for root, folders, files in os.walk(path):
        for name in [root] + [os.path.join(root, entry) for entry in folders + files]:
            os.lchown(name, user.pw_uid, user.pw_gid)


def alive(pid):
    try:
        finished, _ = os.waitpid(pid, os.WNOHANG)
        if finished == pid:
            return False
    except ChildProcessError:
        pass
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def stop_process(pid, seconds):
    """SIGTERM, a bounded wait, then SIGKILL."""
    if not pid or not alive(pid):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and alive(pid):
        time.sleep(0.1)
    if alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def spawn(arguments, log_path, user=None):
    log = open(log_path, "ab")
    preexec = None
    if user is not None:
        def preexec():
            os.setgid(user.pw_gid)
            os.setuid(user.pw_uid)
    process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                               start_new_session=True, close_fds=True, preexec_fn=preexec)
    log.close()
    return process.pid


def write_state(state_dir, values):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser["gateway"] = {key: str(value) for key, value in values.items()}
    temporary = os.path.join(state_dir, STATE_FILE + ".part")
    with open(temporary, "w") as stream:
        parser.write(stream)
    os.replace(temporary, os.path.join(state_dir, STATE_FILE))


def read_state(state_dir):
    path = os.path.join(state_dir, STATE_FILE)
    if not os.path.exists(path):
        return None
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return dict(parser["gateway"])


def setup_sql():
    user, password = CONTRACT.db_user, CONTRACT.db_password.replace("'", "''")
    prefix = CONTRACT.test_database_prefix.replace("_", "\\_")
    lines = ["CREATE DATABASE IF NOT EXISTS `%s` CHARACTER SET utf8mb4;" % CONTRACT.database]
    for host in ("localhost", "127.0.0.1"):
        lines += ["CREATE USER IF NOT EXISTS '%s'@'%s' IDENTIFIED BY '%s';" % (user, host, password),
                  "GRANT ALL PRIVILEGES ON `%s`.* TO '%s'@'%s';" % (CONTRACT.database, user, host),
                  "GRANT ALL PRIVILEGES ON `%s%%`.* TO '%s'@'%s';" % (prefix, user, host)]
    return "\n".join(lines) + "\n"


def log_tail(path, lines=12):
    """What a log says about the failure: its error lines, else its last lines."""
    try:
        with open(path, "rb") as stream:
            text = stream.read().decode("utf-8", errors="replace")
    except OSError as error:
        return "(no log: %s)" % error
    all_lines = text.strip().splitlines()
    errors = [line for line in all_lines if "[ERROR]" in line or "denied" in line.lower()]
    return "\n".join((errors or all_lines)[:lines]) + "\n(whole log: %s)" % path


def wait_for_mariadb(socket_path, pid, seconds, error_log):
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        if not alive(pid):
            raise RuntimeError("MariaDB stopped during start-up:\n" + log_tail(error_log))
        try:
            pymysql.connect(unix_socket=socket_path, user=CONTRACT.db_user, password=CONTRACT.db_password,
                            database=CONTRACT.database, connect_timeout=2).close()
            return
        except pymysql.MySQLError as error:
            last_error = error
            time.sleep(0.2)
    raise RuntimeError("MariaDB did not answer in time: %s\n%s" % (last_error, log_tail(error_log)))


def wait_for_file(path, pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            return
        if not alive(pid):
            raise RuntimeError("the gateway stopped during start-up")
        time.sleep(0.05)
    raise RuntimeError("the gateway did not start in time")


def start(state_dir):
    os.makedirs(state_dir, exist_ok=True)
    stop(state_dir)  # what a crashed run may have left
    base = tempfile.mkdtemp(prefix="murvex-mariadb-")
    state = {"base": base}
    try:
        data_dir = os.path.join(base, "data")
        socket_path = os.path.join(base, "mariadb.sock")
        init_file = os.path.join(base, "setup.sql")
        # A temporary folder of its own: MariaDB names its temporary tables after its process
        # id, which another run in another process namespace may share in a common /tmp.
        tmp_dir = os.path.join(base, "tmp")
        os.makedirs(data_dir)
        os.makedirs(tmp_dir)
        with open(init_file, "w") as stream:
            stream.write(setup_sql())
        user = server_user()
        install = ["mariadb-install-db", "--no-defaults", "--datadir=" + data_dir, "--tmpdir=" + tmp_dir,
                   "--auth-root-authentication-method=socket", "--skip-test-db"]
        if user is not None:
            install.append("--user=" + user.pw_name)
            chown_tree(base, user)
        install_log = os.path.join(state_dir, "mariadb-install.log")
        with open(install_log, "wb") as log:
            finished = subprocess.run(install, stdin=subprocess.DEVNULL, stdout=log, stderr=log, timeout=120)
        if finished.returncode != 0:
            raise RuntimeError("mariadb-install-db failed (exit %d) in %s:\n%s"
                               % (finished.returncode, base, log_tail(install_log)))
        if user is not None:
            chown_tree(base, user)
        port = free_port()
        server = ["mariadbd", "--no-defaults", "--datadir=" + data_dir, "--tmpdir=" + tmp_dir, "--socket=" + socket_path,
                  "--port=%d" % port, "--bind-address=127.0.0.1", "--pid-file=" + os.path.join(base, "mariadb.pid"),
                  "--init-file=" + init_file, "--skip-log-bin", "--innodb-buffer-pool-size=64M",
                  "--max-connections=300", "--character-set-server=utf8mb4", "--log-error=" + os.path.join(base, "error.log")]
        if user is not None:
            server.append("--user=" + user.pw_name)
        state["mariadb_pid"] = spawn(server, os.path.join(state_dir, "mariadb.log"))
        state.update(mariadb_port=port, socket=socket_path)
        write_state(state_dir, state)
        wait_for_mariadb(socket_path, state["mariadb_pid"], 60, os.path.join(base, "error.log"))

        port_file = os.path.join(base, "gateway.port")
        state["gateway_pid"] = spawn([sys.executable, os.path.join(HERE, "gateway.py"), "--socket", socket_path,
                                      "--port-file", port_file, "--files", os.path.join(base, "files")],
                                     os.path.join(state_dir, "gateway.log"))
        write_state(state_dir, state)
        wait_for_file(port_file, state["gateway_pid"], 30)
        with open(port_file) as stream:
            plain_port, tls_port = stream.read().split()
        state.update(gateway_port=int(plain_port), gateway_tls_port=int(tls_port),
                     gateway_certificate=port_file + ".crt")
        state["host"] = "127.0.0.1"
        lifetime = int(os.environ.get("MURVEX_GATEWAY_LIFETIME", "3600"))
        state["watchdog_pid"] = spawn([sys.executable, os.path.abspath(__file__), "watchdog", state_dir, str(lifetime)],
                                      os.path.join(state_dir, "watchdog.log"))
        write_state(state_dir, state)
    except Exception:
        stop(state_dir)
        shutil.rmtree(base, ignore_errors=True)
        raise
    print("gateway on 127.0.0.1:%s, MariaDB on 127.0.0.1:%s" % (state["gateway_port"], state["mariadb_port"]))


def stop(state_dir, keep_watchdog=False):
    state = read_state(state_dir)
    if state is None:
        return
    if not keep_watchdog:
        stop_process(int(state.get("watchdog_pid") or 0), 5)
    stop_process(int(state.get("gateway_pid") or 0), 10)
    stop_process(int(state.get("mariadb_pid") or 0), 60)
    base = state.get("base", "")
    if base and os.path.basename(base).startswith("murvex-mariadb-"):
        shutil.rmtree(base, ignore_errors=True)
    try:
        os.remove(os.path.join(state_dir, STATE_FILE))
    except FileNotFoundError:
        pass


def watchdog(state_dir, lifetime):
    deadline = time.monotonic() + lifetime
    while time.monotonic() < deadline:
        time.sleep(min(5, max(0.1, deadline - time.monotonic())))
        state = read_state(state_dir)
        if state is None or int(state.get("watchdog_pid") or 0) != os.getpid():
            return
    stop(state_dir, keep_watchdog=True)


def program_key_file():
    """The key file of the program run by this user: its data folder's Murvex.key."""
    data_home = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(data_home, "Murvex", "Murvex.key")


def add_user(state_dir, name, password, key_file):
    """Makes the users table when missing and the user NAME with the digest of PASSWORD under the
    HashKey of the program's key file (a user of that name is replaced); answers its id."""
    state = read_state(state_dir)
    if not state:
        raise RuntimeError("no gateway runs in %s (gatewayctl.py start first)" % state_dir)
    hash_key = key_file_value(key_file, "HashKey") if os.path.exists(key_file) else None
    if not hash_key:
        raise RuntimeError("%s has no HashKey: write the installation's HashKey=... line there first" % key_file)
    if not name or len(name) > 100:
        raise RuntimeError("the user name must have 1 to 100 characters")
    table = CONTRACT.users_table
    connection = pymysql.connect(unix_socket=state["socket"], user=CONTRACT.db_user, password=CONTRACT.db_password,
                                 database=CONTRACT.database, autocommit=True, connect_timeout=10)
    with connection, connection.cursor() as cursor:
        # As the program's first connection makes it; that connection makes the other tables.
        cursor.execute("CREATE TABLE IF NOT EXISTS `%s` (`%s` INT NOT NULL DEFAULT 0, `%s` VARCHAR(100) NOT NULL "
                       "DEFAULT '', `%s` VARCHAR(100) NOT NULL DEFAULT '', `%s` VARCHAR(4) DEFAULT '', `%s` INT "
                       "DEFAULT 0, `Licencia` VARCHAR(8) DEFAULT '', PRIMARY KEY (`%s`)) ENGINE=InnoDB"
                       % (table, CONTRACT.user_id_column, CONTRACT.user_name_column, CONTRACT.user_digest_column,
                          CONTRACT.user_version_column, CONTRACT.user_build_column, CONTRACT.user_name_column))
        cursor.execute("SELECT `%s` FROM `%s` WHERE `%s` = %%s" % (CONTRACT.user_id_column, table,
                                                                  CONTRACT.user_name_column), (name,))
        row = cursor.fetchone()
        if row:
            user_id = row[0]
        else:
            cursor.execute("SELECT COALESCE(MAX(`%s`), 0) + 1 FROM `%s`" % (CONTRACT.user_id_column, table))
            user_id = cursor.fetchone()[0]
        cursor.execute("REPLACE INTO `%s` (`%s`, `%s`, `%s`) VALUES (%%s, %%s, %%s)"
                       % (table, CONTRACT.user_id_column, CONTRACT.user_name_column, CONTRACT.user_digest_column),
                       (user_id, name, password_digest(password, hash_key)))
    return user_id


def ean13(first_twelve):
    """The twelve digits with their check digit."""
    total = sum(int(digit) * (3 if position % 2 else 1) for position, digit in enumerate(first_twelve))
    return first_twelve + str((10 - total % 10) % 10)


# Code, barcode, name and price of the sample articles.
SAMPLE_ARTICLES = [("A%04d" % number, ean13("84100000%04d" % number), name, price)
                   for number, name, price in [(1, "Taza de desayuno", 4.95), (2, "Vaso de agua", 2.50),
                                               (3, "Plato llano", 6.90), (4, "Cuchara de postre", 1.20),
                                               (5, "Mantel de algodón", 14.95)]]


def add_articles(state_dir, name):
    """SAMPLE_ARTICLES for the server user NAME; answers the user's id. The articles table is made
    when missing with the columns the articles need, as the program's first connection would
    make them; that connection adds the others."""
    state = read_state(state_dir)
    if not state:
        raise RuntimeError("no gateway runs in %s (gatewayctl.py start first)" % state_dir)
    connection = pymysql.connect(unix_socket=state["socket"], user=CONTRACT.db_user, password=CONTRACT.db_password,
                                 database=CONTRACT.database, autocommit=True, connect_timeout=10)
    with connection, connection.cursor() as cursor:
        cursor.execute("SHOW TABLES LIKE %s", (CONTRACT.users_table,))
        row = None
        if cursor.fetchone():
            cursor.execute("SELECT `%s` FROM `%s` WHERE `%s` = %%s" % (CONTRACT.user_id_column, CONTRACT.users_table,
                                                                      CONTRACT.user_name_column), (name,))
            row = cursor.fetchone()
        if not row:
            raise RuntimeError("there is no server user %s: make it with adduser first" % name)
        user_id = row[0]
        cursor.execute("CREATE TABLE IF NOT EXISTS `MvxArticulos` (`IdUser` INT DEFAULT 0, `Codigo` VARCHAR(20) "
                       "DEFAULT '', `CBarras` VARCHAR(20) DEFAULT '', `Nombre` VARCHAR(50) DEFAULT '', `Precio1` "
                       "DECIMAL(16,4) DEFAULT 0, `LastUpdate` TIMESTAMP DEFAULT CURRENT_TIMESTAMP, `DeleteReg` "
                       "VARCHAR(1) DEFAULT '', PRIMARY KEY (`IdUser`, `Codigo`)) ENGINE=InnoDB")
        cursor.executemany("REPLACE INTO `MvxArticulos` (`IdUser`, `Codigo`, `CBarras`, `Nombre`, `Precio1`, "
                           "`LastUpdate`, `DeleteReg`) VALUES (%s, %s, %s, %s, %s, NOW(), '')",
                           [(user_id, code, barcode, article, price)
                            for code, barcode, article, price in SAMPLE_ARTICLES])
    return user_id


def run(state_dir, program):
    start(state_dir)
    try:
        return subprocess.run(program).returncode
    finally:
        stop(state_dir)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    action, state_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    if action == "start":
        try:
            start(state_dir)
        except (RuntimeError, OSError, subprocess.SubprocessError) as error:
            print("gatewayctl: the test servers did not start: %s" % error, file=sys.stderr)
            return 1
    elif action == "stop":
        stop(state_dir)
    elif action == "watchdog":
        watchdog(state_dir, int(sys.argv[3]))
    elif action == "adduser":
        arguments = sys.argv[3:]
        key_file = program_key_file()
        if "--key-file" in arguments:
            at = arguments.index("--key-file")
            key_file = arguments[at + 1] if at + 1 < len(arguments) else ""
            del arguments[at:at + 2]
        if len(arguments) != 2:
            print(__doc__)
            return 2
        try:
            user_id = add_user(state_dir, arguments[0], arguments[1], key_file)
        except (RuntimeError, OSError, pymysql.MySQLError) as error:
            print("gatewayctl: no user made: %s" % error, file=sys.stderr)
            return 1
        print("user %s (IdUser %s) can log in" % (arguments[0], user_id))
    elif action == "articles":
        if len(sys.argv) != 4:
            print(__doc__)
            return 2
        try:
            user_id = add_articles(state_dir, sys.argv[3])
        except (RuntimeError, OSError, pymysql.MySQLError) as error:
            print("gatewayctl: no articles made: %s" % error, file=sys.stderr)
            return 1
        print("%d articles for %s (IdUser %s), by barcode:" % (len(SAMPLE_ARTICLES), sys.argv[3], user_id))
        for code, barcode, article, price in SAMPLE_ARTICLES:
            print("  %s  %s  %-18s %6.2f" % (barcode, code, article, price))
    elif action == "run":
        program = sys.argv[3:]
        if program and program[0] == "--":
            program = program[1:]
        return run(state_dir, program)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
