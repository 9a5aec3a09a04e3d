#!/usr/bin/python3
"""Independent page-by-page reader of database files, for the tests of the repair.

Every page that reads as a leaf page of a table gives the records its cell pointers lead to,
whatever tree the page belongs to, with long records followed through their overflow pages.

  page_scan.py records DB COLUMNS    (password in MVX_TEST_PASSWORD)

prints, one a line as JSON, the records of that many columns (texts as Latin-1);
"rows" in place of "records" puts each record's row id before its values.
"""
import json
import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from enc_stream import key_table, transform  # noqa: E402


def varint(data, at):
    value = 0
    for i in range(9):
        if at + i >= len(data):
            return None, at
        byte = data[at + i]
        if i == 8:
            return (value << 8) | byte, at + 9
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, at + i + 1
    return None, at


def record(payload):
    size, at = varint(payload, 0)
    if size is None or size > len(payload):
        return None
    types = []
    while at < size:
        kind, at = varint(payload, at)
        if kind is None:
            return None
        types.append(kind)
    body, values = size, []
    for kind in types:
        if kind in (10, 11):
            return None
        length = {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 5: 6, 6: 8, 7: 8, 8: 0, 9: 0}.get(kind, (kind - 12) // 2)
        piece = payload[body:body + length]
        if len(piece) != length:
            return None
        if kind == 0:
            values.append(None)
        elif kind <= 6:
            values.append(int.from_bytes(piece, "big", signed=True))
        elif kind == 7:
            values.append(struct.unpack(">d", piece)[0])
        elif kind in (8, 9):
            values.append(kind - 8)
        else:
            values.append(piece.decode("latin-1"))
        body += length
    return values if body == len(payload) else None


def main():
    _, command, path, columns = sys.argv
    with open(path, "rb") as f:
        data = f.read()
    password = os.environb.get(b"MVX_TEST_PASSWORD", b"")
    if password:
        data = transform(data, key_table(password))
    size = int.from_bytes(data[16:18], "big")
    size = 65536 if size == 1 else size
    if size < 512 or size & (size - 1):
        size = 4096
    usable = size
    pages = [data[i:i + size] for i in range(0, len(data) - size + 1, size)]
    most, least = usable - 35, (usable - 12) * 32 // 255 - 23
    for number, page in enumerate(pages, 1):
        header = 100 if number == 1 else 0
        if page[header] != 13:
            continue
        cells = int.from_bytes(page[header + 3:header + 5], "big")
        for i in range(cells):
            pointer = header + 8 + 2 * i
            offset = int.from_bytes(page[pointer:pointer + 2], "big")
            length, at = varint(page, offset)
            if length is None:
                continue
            rowid, at = varint(page, at)
            local = length
            if length > most:
                local = least + (length - least) % (usable - 4)
                local = local if local <= most else least
            payload = page[at:at + local]
            following = int.from_bytes(page[at + local:at + local + 4], "big") if local < length else 0
            while len(payload) < length and 0 < following <= len(pages):
                overflow = pages[following - 1]
                payload += overflow[4:4 + min(length - len(payload), usable - 4)]
                following = int.from_bytes(overflow[:4], "big")
            values = record(payload) if len(payload) == length else None
            if values is not None and len(values) == int(columns):
                print(json.dumps([rowid] + values if command == "rows" else values))
    return 0 if command in ("records", "rows") else 2


if __name__ == "__main__":
    sys.exit(main())
