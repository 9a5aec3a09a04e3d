"""Wire format of the gateway: signature, Blowfish payloads, typed values and the XML answer."""
import base64
import datetime
import decimal
import hashlib
import warnings
import zlib
from xml.sax.saxutils import escape, quoteattr

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def signature(payload: bytes, key: bytes) -> str:
    """MD5 of payload + key as 32 lower-case hex characters, CRC-32 of those, plus the length."""
    digest = hashlib.md5(payload + key).hexdigest().encode("ascii")
    return str(zlib.crc32(digest) + len(payload) + len(key))


def _blowfish(key: bytes):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return Cipher(algorithms.Blowfish(key), modes.ECB())


def decrypt_payload(cipher_text: bytes, key: bytes) -> bytes:
    """Deciphers a request payload and drops the zero bytes of its fill."""
    if len(cipher_text) % 8:
        raise ValueError("Encrypted payload is not a multiple of 8 bytes")
    decryptor = _blowfish(key).decryptor()
    plain = decryptor.update(cipher_text) + decryptor.finalize()
    return plain.rstrip(b"\0")


def encrypt_answer(plain: bytes, key: bytes, fill: bytes) -> str:
    """Pads with the fill character to a multiple of 8, enciphers and Base64-encodes."""
    if len(plain) % 8:
        plain += fill * (8 - len(plain) % 8)
    encryptor = _blowfish(key).encryptor()
    return base64.b64encode(encryptor.update(plain) + encryptor.finalize()).decode("ascii")


# MySQL column type codes.
_NUMBER_TYPES = {0, 1, 2, 3, 4, 5, 8, 9, 13, 16, 246}
_DATE_TYPES = {7, 10, 12, 14}
TINY = 1


def type_letter(type_code: int, length: int) -> str:
    if type_code == TINY and length == 1:
        return "L"
    if type_code in _NUMBER_TYPES:
        return "N"
    if type_code in _DATE_TYPES:
        return "D"
    return "C"


def _number_text(value) -> str:
    if isinstance(value, decimal.Decimal):
        return format(value, "f")
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, (bytes, bytearray)):  # BIT columns
        return str(int.from_bytes(value, "big"))
    return str(value)


def value_text(letter: str, value) -> str:
    """Text of one value inside its embedded form, for the column's type letter."""
    if value is None:
        return ""
    if letter in ("N", "L"):
        return _number_text(value)
    if letter == "D":
        if isinstance(value, datetime.datetime):
            text = value.strftime("%Y-%m-%d %H:%M:%S")
            if value.microsecond:
                text += ".%03d" % (value.microsecond // 1000)
            return text
        if isinstance(value, datetime.date):
            return value.strftime("%Y-%m-%d")
        return str(value)
    if isinstance(value, (bytes, bytearray)):
        raw = bytes(value)
    else:
        raw = str(value).encode("utf-8")
    return raw.hex().upper()


def embedded(letter: str, text: str) -> str:
    return "%s'%s'" % (letter, text)


def data_text(letters, rows) -> str:
    """The Data element's text: every row written "A[" + values joined by "," + "]"."""
    parts = []
    for row in rows:
        parts.append("A[" + ",".join(embedded(letter, value_text(letter, value))
                                     for letter, value in zip(letters, row)) + "]")
    return "".join(parts)


def text_list(values) -> str:
    """A type "A" list of texts."""
    return ",".join(embedded("C", value_text("C", value)) for value in values)


class Answer:
    """One XML answer document. Elements are written in the order they are added."""

    def __init__(self, command: str):
        self.parts = ["<Query>%s</Query>" % escape(command)]
        self.omit_query = False

    def error(self, message: str):
        self.parts.append("<Error>%s</Error>" % message.encode("utf-8").hex().upper())

    def element(self, name: str, text: str, type_letter: str = None):
        attribute = "" if type_letter is None else " type=%s" % quoteattr(type_letter)
        self.parts.append("<%s%s>%s</%s>" % (name, attribute, escape(text), name))

    def fields_info(self, fields):
        children = []
        for field in fields:
            attributes = " ".join("%s=%s" % (name, quoteattr(str(value))) for name, value in field.items())
            children.append("<Field %s/>" % attributes)
        self.parts.append("<Fields_Info>%s</Fields_Info>" % "".join(children))

    def body(self) -> bytes:
        parts = self.parts[1:] if self.omit_query else self.parts
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<Answer>%s</Answer>\n' % "".join(parts)).encode("utf-8")
