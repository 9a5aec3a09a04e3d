#!/usr/bin/python3
"""gatewayctl.py adduser makes a server user a scanner can log in with: the users table when
missing, the user's row with the digest of its password under the key file's HashKey (the same
digest as the independent computation of tests/data/password_hash.py), the same row replaced
when the user is made again, and a refusal that says why without a HashKey. gatewayctl.py
articles gives that user the README's sample articles, the same ones when run again, and refuses
a user that does not exist.

    gatewayctl_adduser_test.py GATEWAY_STATE_DIR   (a gateway started by gatewayctl.py start)
"""
import os
import subprocess
import sys
import tempfile

import pymysql

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, HERE)
from contract import Contract  # noqa: E402
from gatewayctl import read_state  # noqa: E402

CONTRACT = Contract()
ORACLE = os.path.join(HERE, "..", "data", "password_hash.py")
NAME = "readme_road_user"


def gatewayctl(state_dir, action, *arguments):
    return subprocess.run([sys.executable, os.path.join(HERE, "gatewayctl.py"), action, state_dir, *arguments],
                          capture_output=True, text=True, timeout=60)


def adduser(state_dir, *arguments):
    return gatewayctl(state_dir, "adduser", *arguments)


def oracle_digest(password, hash_key):
    return subprocess.run([sys.executable, ORACLE, password.encode("cp1252").hex(), b"MVX1".hex(),
                           hash_key.encode("cp1252").hex()], capture_output=True, text=True,
                          check=True).stdout.strip()


def main():
    state_dir = os.path.abspath(sys.argv[1])
    state = read_state(state_dir)
    failures = []
    with tempfile.TemporaryDirectory(prefix="murvex-adduser-") as work:
        key_file = os.path.join(work, "Murvex.key")
        # As a hand edit leaves it: a byte order mark, blanks around the "=" and after the value.
        with open(key_file, "wb") as stream:
            stream.write(b"\xef\xbb\xbfCompanyPassword=abc\r\nHashKey = Clave-hash-16car \r\n")
        connection = pymysql.connect(unix_socket=state["socket"], user=CONTRACT.db_user,
                                     password=CONTRACT.db_password, database=CONTRACT.database, autocommit=True)
        with connection, connection.cursor() as cursor:
            if _has_table(cursor):
                cursor.execute("DELETE FROM `%s` WHERE `%s` = %%s" % (CONTRACT.users_table,
                                                                      CONTRACT.user_name_column), (NAME,))
            for password in ("primera clave", "segunda"):
                made = adduser(state_dir, NAME, password, "--key-file", key_file)
                if made.returncode != 0:
                    failures.append("adduser failed: " + made.stdout + made.stderr)
                    continue
                cursor.execute("SELECT `%s`, `%s` FROM `%s` WHERE `%s` = %%s"
                               % (CONTRACT.user_id_column, CONTRACT.user_digest_column, CONTRACT.users_table,
                                  CONTRACT.user_name_column), (NAME,))
                rows = cursor.fetchall()
                wanted = oracle_digest(password, "Clave-hash-16car")
                if len(rows) != 1 or rows[0][1] != wanted:
                    failures.append("after %r: %r, wanted one row with %s" % (password, rows, wanted))
            failures += check_articles(state_dir, cursor)
            cursor.execute("DELETE FROM `%s` WHERE `%s` = %%s" % (CONTRACT.users_table, CONTRACT.user_name_column),
                           (NAME,))
        with open(key_file, "w") as stream:
            stream.write("ServerKey=abc\n")
        refused = adduser(state_dir, NAME, "x", "--key-file", key_file)
        if refused.returncode == 0 or "HashKey" not in refused.stderr:
            failures.append("without a HashKey: exit %d, %r" % (refused.returncode, refused.stderr))
    if failures:
        print("\n".join(failures))
        return 1
    print("adduser: digest as the program's, replaced when made again, refused without a HashKey; articles: the"
          " sample articles, the same when made again, refused for a missing user")
    return 0


def check_articles(state_dir, cursor):
    """The sample articles of the user made above: listed by barcode, the same five rows after a
    second run, none for a user that does not exist."""
    failures = []
    cursor.execute("SELECT `%s` FROM `%s` WHERE `%s` = %%s" % (CONTRACT.user_id_column, CONTRACT.users_table,
                                                              CONTRACT.user_name_column), (NAME,))
    user_id = cursor.fetchone()[0]
    cursor.execute("SHOW TABLES LIKE 'MvxArticulos'")
    made_here = cursor.fetchone() is None
    for _ in range(2):
        made = gatewayctl(state_dir, "articles", NAME)
        if made.returncode != 0 or "8410000000016" not in made.stdout:
            failures.append("articles failed: " + made.stdout + made.stderr)
    cursor.execute("SELECT Codigo, CBarras, Nombre, Precio1 FROM MvxArticulos WHERE IdUser = %s ORDER BY Codigo",
                   (user_id,))
    rows = [(code, barcode, name, float(price)) for code, barcode, name, price in cursor.fetchall()]
    wanted = [("A0001", "8410000000016", "Taza de desayuno", 4.95), ("A0002", "8410000000023", "Vaso de agua", 2.5),
              ("A0003", "8410000000030", "Plato llano", 6.9), ("A0004", "8410000000047", "Cuchara de postre", 1.2),
              ("A0005", "8410000000054", "Mantel de algodón", 14.95)]
    if rows != wanted:
        failures.append("the sample articles: %r, wanted %r" % (rows, wanted))
    refused = gatewayctl(state_dir, "articles", NAME + "_missing")
    if refused.returncode == 0 or "adduser" not in refused.stderr:
        failures.append("articles for a missing user: exit %d, %r" % (refused.returncode, refused.stderr))
    if made_here:
        cursor.execute("DROP TABLE MvxArticulos")
    else:
        cursor.execute("DELETE FROM MvxArticulos WHERE IdUser = %s", (user_id,))
    return failures


def _has_table(cursor):
    cursor.execute("SHOW TABLES LIKE %s", (CONTRACT.users_table,))
    return cursor.fetchone() is not None


if __name__ == "__main__":
    sys.exit(main())
