#!/usr/bin/python3
"""The road a shop's scanner takes to its server, built for the tests: the test gateway and its
MariaDB behind TLS on port 443 of a loopback address, reached by a server name, inside a private
network, mount and process namespace. The program's own code and certificate checks are those of
a shop: only the system's certificate folder and /etc/hosts of the program's process are
replaced, by a test certificate authority made at start and a hosts file naming the server.

    tls_road.py run STATE_DIR [--limit SECONDS] [--own-display] -- COMMAND ARGS...
        Makes the namespaces, the authority and the server's certificate, starts MariaDB and
        the gateway (gatewayctl.py) and a TLS front (socat) on SERVER_ADDRESS:443, runs COMMAND
        inside, stops everything and exits with COMMAND's code (77 when not run as root).
        The road ends after SECONDS at most (default 900), the gateway's watchdog a minute
        later. STATE_DIR is a folder of this user's own (made with mode 0700 when missing).
        COMMAND finds the road through the environment: MURVEX_ROAD=STATE_DIR/road.ini.
        Programs inside can show their windows on the desktop's X server through its socket
        in /tmp/.X11-unix; with --own-display that folder is the namespace's own, for an X
        server started inside (Xvfb -nolock).
    tls_road.py program STATE_DIR -- PROGRAM ARGS...
        Inside the road: runs PROGRAM in a mount namespace of its own that trusts the test
        authority only and maps the server name.

For example, the program on the desktop's display, talking to the road's server (as root):

    tests/gateway/tls_road.py run ~/murvex-road -- \
        tests/gateway/tls_road.py program ~/murvex-road -- build/app/murvex

with "servidor.tienda.test" as the server in its settings (the key file's ServerKey is the
TestKey of tests/gateway/contract.ini).

Everything started inside lives in the road's process namespace: when the road ends, even by a
kill, the kernel ends all of it. Every wait is bounded.
"""
import configparser
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
from contract import Contract  # noqa: E402

CONTRACT = Contract()
GATEWAYCTL = os.path.join(HERE, "gatewayctl.py")

SERVER_NAME = "servidor.tienda.test"
SERVER_ADDRESS = "127.77.0.1"
ROAD_FILE = "road.ini"
SKIPPED = 77
DEFAULT_LIMIT = 900
WATCHDOG_MARGIN = 60  # seconds the gateway's watchdog waits beyond the road's limit
PR_SET_PDEATHSIG = 1
# The system folders a shop's program reads: its trusted authorities and its host names.
CERTIFICATE_FOLDER = "/etc/ssl/certs"
HOSTS_FILE = "/etc/hosts"


class RoadFailed(Exception):
    pass


def say(text):
    print("tls_road: " + text, file=sys.stderr, flush=True)


def checked(*command, timeout=30):
    finished = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=timeout)
    if finished.returncode != 0:
        raise RoadFailed("%s failed (exit %d): %s" % (command[0], finished.returncode,
                                                      (finished.stderr or finished.stdout).strip()[-800:]))
    return finished.stdout


# -- the certificates
def make_certificates(folder):
    """A test authority, and the server's key and certificate signed by it for SERVER_NAME and
    SERVER_ADDRESS. Returns the folder to put over the system's certificate folder."""
    authority_key, authority = os.path.join(folder, "authority.key"), os.path.join(folder, "authority.pem")
    server_key, request = os.path.join(folder, "server.key"), os.path.join(folder, "server.csr")
    server, extensions = os.path.join(folder, "server.pem"), os.path.join(folder, "server.ext")
    checked("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", authority_key, "-out", authority, "-days", "2", "-subj", "/CN=Autoridad de pruebas de Murvex",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    checked("openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", server_key, "-out", request, "-subj", "/CN=" + SERVER_NAME)
    with open(extensions, "w") as stream:
        stream.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
                     "subjectAltName=DNS:%s,IP:%s\n" % (SERVER_NAME, SERVER_ADDRESS))
    checked("openssl", "x509", "-req", "-in", request, "-CA", authority, "-CAkey", authority_key,
            "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out", server)

    # The folder as Debian lays it out: the bundle, the authority by name and by hash.
    trusted = os.path.join(folder, "certs")
    os.makedirs(trusted)
    for name in ("ca-certificates.crt", "murvex-test-authority.pem"):
        shutil.copyfile(authority, os.path.join(trusted, name))
    subject_hash = checked("openssl", "x509", "-noout", "-subject_hash", "-in", authority).strip()
    os.symlink("murvex-test-authority.pem", os.path.join(trusted, subject_hash + ".0"))
    return trusted, server, server_key


def make_hosts_file(folder):
    path = os.path.join(folder, "hosts")
    with open(HOSTS_FILE) as stream:
        system = stream.read()
    with open(path, "w") as stream:
        stream.write(system.rstrip("\n") + "\n%s\t%s\n" % (SERVER_ADDRESS, SERVER_NAME))
    return path


# -- the road, inside the namespaces
def wait_for_port(address, port, process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RoadFailed("the TLS front ended at start (exit %d)" % process.returncode)
        try:
            socket.create_connection((address, port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RoadFailed("the TLS front did not listen on %s:%d in time" % (address, port))


def read_ini(path, section):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    if not parser.read(path):
        raise RoadFailed("no %s" % path)
    return dict(parser[section])


def write_ini(path, section, values):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser[section] = {key: str(value) for key, value in values.items()}
    with open(path + ".part", "w") as stream:
        parser.write(stream)
    os.replace(path + ".part", path)


def forget_killed_gateway(gateway_dir):
    """A road that was killed leaves its gateway's state behind: the processes named there
    died with their namespace (their numbers mean other processes here), only the data
    folder is left to remove."""
    state = os.path.join(gateway_dir, "gateway.ini")
    if not os.path.exists(state):
        return
    base = read_ini(state, "gateway").get("base", "")
    if os.path.basename(base).startswith("murvex-mariadb-"):
        shutil.rmtree(base, ignore_errors=True)
    os.remove(state)


def inside(state_dir, command, own_display):
    """Runs as the first process of the road's namespaces."""
    checked("ip", "link", "set", "lo", "up")
    if own_display:
        # Display sockets of this namespace only (the abstract ones are per network namespace
        # already), so an X server inside cannot meet one outside.
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        checked("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp/.X11-unix")
    folder = os.path.join(state_dir, "road")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder, mode=0o700)
    trusted, certificate, key = make_certificates(folder)
    hosts = make_hosts_file(folder)

    gateway_dir = os.path.join(state_dir, "gateway")
    forget_killed_gateway(gateway_dir)
    front = None
    try:
        checked(sys.executable, GATEWAYCTL, "start", gateway_dir, timeout=240)
        gateway = read_ini(os.path.join(gateway_dir, "gateway.ini"), "gateway")
        front_log = open(os.path.join(state_dir, "tls-front.log"), "wb")
        front = subprocess.Popen(
            ["socat", "-lf", "/dev/stderr",
             "OPENSSL-LISTEN:443,bind=%s,reuseaddr,fork,cert=%s,key=%s,verify=0" % (SERVER_ADDRESS, certificate, key),
             "TCP:127.0.0.1:%s" % gateway["gateway_port"]],
            stdin=subprocess.DEVNULL, stdout=front_log, stderr=front_log, start_new_session=True)
        wait_for_port(SERVER_ADDRESS, 443, front, 20)
        road = dict(server=SERVER_NAME, address=SERVER_ADDRESS, port=443, certificates=trusted, hosts=hosts,
                    authority=os.path.join(folder, "authority.pem"), gateway_state=gateway_dir,
                    mariadb_socket=gateway["socket"], gateway_port=gateway["gateway_port"],
                    own_display=int(own_display))
        write_ini(os.path.join(state_dir, ROAD_FILE), "road", road)
        say("%s (%s:443) in front of the gateway on 127.0.0.1:%s" % (SERVER_NAME, SERVER_ADDRESS,
                                                                    gateway["gateway_port"]))
        environment = dict(os.environ, MURVEX_ROAD=os.path.join(state_dir, ROAD_FILE))
        code = subprocess.run(command, env=environment).returncode
        say("the command ended (exit %d); the test servers stop" % code)
        return code
    finally:
        if front is not None and front.poll() is None:
            os.killpg(front.pid, signal.SIGTERM)
            try:
                front.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(front.pid, signal.SIGKILL)
        subprocess.run([sys.executable, GATEWAYCTL, "stop", gateway_dir], stdin=subprocess.DEVNULL, timeout=120)


def first_process(work):
    """As the namespace's first process: the work runs in a child, and this process reaps every
    process orphaned in the namespace (MariaDB and the gateway leave their starter behind) until
    the work is done, so a stopped server never lingers as a zombie that looks alive."""
    worker = os.fork()
    if worker == 0:
        code = 1
        try:
            code = work()
        except (RoadFailed, subprocess.SubprocessError, OSError) as failure:
            say("failed: %s" % failure)
        finally:
            sys.stdout.flush()
            sys.stderr.flush()
            os._exit(code)
    while True:
        pid, status = os.wait()
        if pid == worker:
            return os.waitstatus_to_exitcode(status)


def end_with_parent():
    """The road's unshare ends when the process that started it does, even by a kill; its
    first process, and with it the whole namespace, goes with it (--kill-child)."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def own_folder(state_dir):
    """The road's folder: made for this user alone when missing; one that another user owns is
    never used (its files would decide what the road's processes run and trust)."""
    os.makedirs(state_dir, mode=0o700, exist_ok=True)
    owner = os.stat(state_dir).st_uid
    if owner != os.geteuid():
        raise RoadFailed("%s belongs to another user (uid %d): give the road a folder of your own, "
                         "such as ~/murvex-road" % (state_dir, owner))


def run(state_dir, command, limit, own_display):
    """Starts the road's namespaces with this script inside as their first process."""
    if os.geteuid() != 0:
        say("skipped: the road's namespaces need root")
        return SKIPPED
    own_folder(state_dir)
    # The gateway's watchdog outlives the road: the road's limit is the one that counts.
    environment = dict(os.environ, MURVEX_GATEWAY_LIFETIME=str(limit + WATCHDOG_MARGIN))
    road = subprocess.Popen(["unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "--net", "--mount",
                             "--propagation", "private", "--", sys.executable, os.path.abspath(__file__), "inside",
                             state_dir, *(["--own-display"] if own_display else []), "--", *command],
                            env=environment, start_new_session=True, preexec_fn=end_with_parent)
    try:
        return road.wait(limit)
    except subprocess.TimeoutExpired:
        say("stopped after %d s" % limit)
        return 124
    finally:
        # Whatever is left inside ends with the namespace's first process.
        if road.poll() is None:
            os.killpg(road.pid, signal.SIGKILL)
            road.wait(10)


# -- for the commands run on the road
class Road:
    """The road as a command inside it sees it (MURVEX_ROAD)."""

    def __init__(self, path=None):
        path = path or os.environ.get("MURVEX_ROAD")
        if not path:
            raise RoadFailed("not on the road: MURVEX_ROAD is not set")
        values = read_ini(path, "road")
        self.state_dir = os.path.dirname(path)
        self.server = values["server"]
        self.address = values["address"]
        self.certificates = values["certificates"]
        self.hosts = values["hosts"]
        self.authority = values["authority"]
        self.mariadb_socket = values["mariadb_socket"]
        self.gateway_state = values["gateway_state"]
        self.gateway_port = int(values["gateway_port"])
        self.own_display = values["own_display"] == "1"

    def gateway_control(self, **query):
        """An action of the gateway's test control path (see gateway.py); its answer."""
        address = "http://127.0.0.1:%d%s?%s" % (self.gateway_port, CONTRACT.control_path,
                                               urllib.parse.urlencode(query))
        with urllib.request.urlopen(address, timeout=10) as reply:
            answer = json.load(reply)
        if not answer.get("ok"):
            raise RoadFailed("the gateway refused %s: %s" % (query, answer.get("error")))
        return answer

    def gateway_stats(self, database):
        """The gateway's count of the requests for a database and its log of the last 200, each
        with the size of its answer."""
        return self.gateway_control(action="stats", db=database)

    def program_command(self, program):
        """PROGRAM's command line, run as a shop runs it against this road's server."""
        return [sys.executable, os.path.abspath(__file__), "program", self.state_dir, "--", *program]


def program(state_dir, command):
    """Replaces this process by the program in a mount namespace where the system's folders say
    what a shop's would: trust in the test authority only, and the server's name."""
    road = Road(os.path.join(state_dir, ROAD_FILE))
    script = 'mount --bind "$1" "$2" && mount --bind "$3" "$4" && shift 4 && exec "$@"'
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c", script, "sh",
                          road.certificates, CERTIFICATE_FOLDER, road.hosts, HOSTS_FILE, *command])


def split_command(arguments):
    if "--" not in arguments:
        raise SystemExit(__doc__)
    at = arguments.index("--")
    return arguments[:at], arguments[at + 1:]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    action, state_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    options, command = split_command(sys.argv[3:])
    if not command:
        print(__doc__)
        return 2
    try:
        if action == "run":
            limit = int(options[options.index("--limit") + 1]) if "--limit" in options else DEFAULT_LIMIT
            return run(state_dir, command, limit, "--own-display" in options)
        if action == "inside":
            return first_process(lambda: inside(state_dir, command, "--own-display" in options))
        if action == "program":
            program(state_dir, command)
    except (RoadFailed, subprocess.SubprocessError, OSError) as failure:
        say("failed: %s" % failure)
        return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
