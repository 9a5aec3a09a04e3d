#!/usr/bin/python3
"""Independent computation of the stored password hash.

Usage: password_hash.py <password hex> <salt hex> <hash key hex>
Prints the 48-digit hash: salt digits, then SHA-1 of AES-256-ECB (no padding) of the first
64 bytes of (password + salt + ":") repeated 32 times, under the key repeated to 32 bytes.
"""
import hashlib
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

password, salt, key = (bytes.fromhex(arg) for arg in sys.argv[1:4])
plain = ((password + salt + b":") * 32)[:64]
full_key = (key * 32)[:32]
encryptor = Cipher(algorithms.AES(full_key), modes.ECB()).encryptor()
cipher = encryptor.update(plain) + encryptor.finalize()
print(salt.hex().upper() + hashlib.sha1(cipher).hexdigest().upper())
