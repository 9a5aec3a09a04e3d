#!/usr/bin/python3
"""Independent reader and writer of password-protected database files, for the tests.

The key table is 256 AES-256 blocks: block i encrypts sixteen bytes of value i under
a key made of the password's bytes repeated to 32 bytes. File byte q is XORed with
table[q % 4096] ^ table[4095 - (q // 4096) % 4096].

  enc_stream.py decrypt IN OUT     (password in MVX_TEST_PASSWORD)
  enc_stream.py encrypt IN OUT
  enc_stream.py table              hex of the key table
  enc_stream.py query DB SQL       first value of the query's first row (plain file)
  enc_stream.py check DB           result of PRAGMA integrity_check (plain file)
"""
import os
import sqlite3
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def key_table(password: bytes) -> bytes:
    key = (password * 32)[:32]
    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    plain = b"".join(bytes([i]) * 16 for i in range(256))
    return encryptor.update(plain) + encryptor.finalize()


def transform(data: bytes, table: bytes) -> bytes:
    # Within one 4096-byte block the stream is the table XOR one constant byte.
    streams = {}
    out = bytearray()
    for block_start in range(0, len(data), 4096):
        block_key = table[4095 - (block_start // 4096) % 4096]
        if block_key not in streams:
            streams[block_key] = int.from_bytes(bytes(t ^ block_key for t in table), "big")
        chunk = data[block_start:block_start + 4096]
        stream = streams[block_key] >> (8 * (4096 - len(chunk)))
        out += (int.from_bytes(chunk, "big") ^ stream).to_bytes(len(chunk), "big")
    return bytes(out)


def main() -> int:
    command = sys.argv[1]
    password = os.environb.get(b"MVX_TEST_PASSWORD", b"")
    if command in ("decrypt", "encrypt"):
        with open(sys.argv[2], "rb") as f:
            data = f.read()
        with open(sys.argv[3], "wb") as f:
            f.write(transform(data, key_table(password)))
    elif command == "table":
        print(key_table(password).hex())
    elif command == "query":
        con = sqlite3.connect(sys.argv[2])
        print(con.execute(sys.argv[3]).fetchone()[0])
        con.close()
    elif command == "check":
        con = sqlite3.connect(sys.argv[2])
        print(con.execute("PRAGMA integrity_check").fetchone()[0])
        con.close()
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
