#!/usr/bin/python3
"""Independent reading of the server password kept in the company profile.

Usage: profile_password.py <stored hex> <profile key>
Deciphers AES-256-ECB (no padding) under the key's bytes repeated to 32 and prints the
password, which must be followed by the terminator byte 0x01 and repeated with it to fill
the deciphered bytes; prints nothing and exits with 1 otherwise.
"""
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

stored, key = bytes.fromhex(sys.argv[1]), sys.argv[2].encode("latin-1")
full_key = (key * 32)[:32]
decryptor = Cipher(algorithms.AES(full_key), modes.ECB()).decryptor()
plain = decryptor.update(stored) + decryptor.finalize()
password = plain.split(b"\x01", 1)[0]
if ((password + b"\x01") * len(plain))[: len(plain)] != plain:
    sys.exit(1)
print(password.decode("latin-1"))
