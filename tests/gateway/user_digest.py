"""The password digest a server user's row holds, as the program stores it in its settings and
sends at login: the salt in hexadecimal, then the SHA-1 of the AES-256-ECB encipherment (the
installation's HashKey repeated to 32 bytes) of password, salt and ':' repeated to 64 bytes."""
import hashlib

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

SALT = b"MVX1"


def password_digest(password, hash_key):
    plain = ((password.encode("cp1252") + SALT + b":") * 32)[:64]
    key_bytes = hash_key.encode("cp1252")
    key = bytes(key_bytes[i % len(key_bytes)] for i in range(32))
    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    cipher = encryptor.update(plain) + encryptor.finalize()
    return SALT.hex().upper() + hashlib.sha1(cipher).hexdigest().upper()


def key_file_value(path, name):
    """A value of the program's key file (one Name=value a line), read as the program reads it:
    a byte order mark, blanks around the name, the "=" and the value, and # comments allowed."""
    with open(path, "rb") as stream:
        text = stream.read().decode("cp1252")
    if text.startswith("\u00ef\u00bb\u00bf"):
        text = text[3:]
    for line in text.splitlines():
        key, equals, value = line.partition("=")
        if not equals or line.strip().startswith("#"):
            continue
        if key.strip(" \t").upper() == name.upper() and value.strip(" \t"):
            return value.strip(" \t")
    return None
