"""Reads contract.ini, the values that the client and the test gateway share."""
import configparser
import os

CONTRACT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "contract.ini")


def _codes(text):
    return "".join(chr(int(code)) for code in text.split(",") if code.strip())


class Contract:
    def __init__(self, path=CONTRACT_FILE):
        parser = configparser.ConfigParser(interpolation=None, inline_comment_prefixes=None)
        parser.optionxform = str
        with open(path, encoding="ascii") as stream:
            parser.read_file(stream)
        client = parser["client"]
        self.script_path = client["ScriptPath"]
        self.plain_script_path = client["PlainScriptPath"]
        self.database = client["Database"]
        self.ping_command = client["PingCommand"].upper()
        self.login_command = client["LoginCommand"].upper()
        self.batch_command = client["BatchCommand"].upper()
        self.batch_separator = _codes(client["BatchSeparatorCodes"])
        self.line_end = _codes(client["LineEndCodes"])
        self.fill_character = _codes(client["FillCharacterCodes"])
        self.encrypted_element = client["EncryptedElement"]
        self.delete_mark = client["DeleteMark"]
        self.https_mark = client["HttpsMark"]
        self.login_refused = client["LoginRefused"]
        self.key = client["TestKey"].encode("cp1252")

        server = parser["server"]
        self.users_table = server["UsersTable"]
        self.user_id_column = server["UserIdColumn"]
        self.user_name_column = server["UserNameColumn"]
        self.user_digest_column = server["UserDigestColumn"]
        self.user_version_column = server["UserVersionColumn"]
        self.user_build_column = server["UserBuildColumn"]
        self.headers_table = server["HeadersTable"]

        mariadb = parser["mariadb"]
        self.db_user = mariadb["User"]
        self.db_password = mariadb["Password"]
        self.test_database_prefix = mariadb["TestDatabasePrefix"]

        self.control_path = parser["control"]["Path"]
