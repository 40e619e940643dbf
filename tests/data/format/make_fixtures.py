#!/usr/bin/env python3
"""Writes the encrypted-file fixtures of this folder with the openssl command-line
tool, so that the files our code must read come from another implementation.

Each case is <name>.enc (the encrypted file) and <name>.expect (the settings it was
written with and the SHA-256 of the plaintext that must come back, or the error
that must be raised). The plaintexts are random and not kept. Run it once from any
folder; it replaces the fixtures."""

import hashlib
import os
import random
import subprocess
from pathlib import Path

HERE = Path(__file__).resolve().parent
IV_TEXT = b"tq5rmaz7kdwe9huo"
KEY_BYTES = {128: 16, 192: 24, 256: 32}


def key_bytes(password: str, encoding: str, bits: int) -> bytes:
    """The password as the format turns it into a key: line breaks as CR LF, then
    ASCII (one "?" per UTF-16 code unit above 127) or UTF-8, cut or zero-filled."""
    text = password.replace("\r\n", "\n").replace("\n\r", "\n").replace("\r", "\n").replace("\n", "\r\n")
    if encoding == "ascii":
        units = text.encode("utf-16-le")
        raw = bytes(
            units[i] if units[i + 1] == 0 and units[i] < 128 else ord("?") for i in range(0, len(units), 2)
        )
    else:
        raw = text.encode("utf-8")
    size = KEY_BYTES[bits]
    return raw[:size].ljust(size, b"\0")


def openssl_encrypt(data: bytes, key: bytes, bits: int, mode: str) -> bytes:
    """Raw AES over whole blocks; the padding is laid out by the caller."""
    assert len(data) % 16 == 0
    command = ["openssl", "enc", f"-aes-{bits}-{mode}", "-nopad", "-K", key.hex()]
    if mode == "cbc":
        command += ["-iv", IV_TEXT.hex()]
    return subprocess.run(command, input=data, capture_output=True, check=True).stdout


def pad(data: bytes, padding: str, rng: random.Random) -> bytes:
    """Zero padding, or the format's PKCS#7 with one random byte inside the pad
    when the pad is three bytes or longer (the original program's layout)."""
    rest = len(data) % 16
    if padding == "zero":
        return data + b"\0" * ((16 - rest) % 16)
    count = 16 - rest
    block = bytearray([count] * count)
    if count >= 3:
        block[1 + rng.randrange(count - 2)] = rng.randrange(255)
    return data + bytes(block)


def encrypt(plain: bytes, method: str, padding: str, key: bytes, bits: int, mode: str, rng) -> bytes:
    if not plain:
        return b""
    if method == "whole":
        return openssl_encrypt(pad(plain, padding, rng), key, bits, mode)
    head = plain[:16] if padding == "zero" else pad(plain[:16], padding, rng)
    return openssl_encrypt(head, key, bits, mode) + plain[16:]


def write_case(name, *, method, bits, mode, padding, encoding, password, plain=None, sealed=None,
               expected=None, error=None, rng):
    key = key_bytes(password, encoding, bits)
    if sealed is None:
        sealed = encrypt(plain, method, padding, key, bits, mode, rng)
    (HERE / f"{name}.enc").write_bytes(sealed)
    lines = [
        "# made by make_fixtures.py with openssl enc",
        f"method: {method}",
        f"key-bits: {bits}",
        f"mode: {mode}",
        f"padding: {padding}",
        f"key-encoding: {encoding}",
        f"password-hex: {password.encode('utf-8').hex()}",
    ]
    if error is not None:
        lines.append(f"error: {error}")
    else:
        expected = plain if expected is None else expected
        lines += [f"plaintext-size: {len(expected)}", f"plaintext-sha256: {hashlib.sha256(expected).hexdigest()}"]
    (HERE / f"{name}.expect").write_text("\n".join(lines) + "\n")


def main():
    rng = random.Random(20240607)

    def data(size, last_nonzero=True):
        out = bytearray(os.urandom(size))
        if last_nonzero and out and out[-1] == 0:
            out[-1] = 0x5A
        return bytes(out)

    common = dict(rng=rng)
    pw = "correct horse battery"
    write_case("whole_cbc128_pkcs7", method="whole", bits=128, mode="cbc", padding="pkcs7", encoding="utf8",
               password=pw, plain=data(1000), **common)
    write_case("whole_cbc192_pkcs7_pad3", method="whole", bits=192, mode="cbc", padding="pkcs7",
               encoding="utf8", password=pw, plain=data(77), **common)
    write_case("whole_cbc256_pkcs7_full_pad_block", method="whole", bits=256, mode="cbc", padding="pkcs7",
               encoding="ascii", password=pw, plain=data(64), **common)
    write_case("whole_ecb128_pkcs7_several_chunks", method="whole", bits=128, mode="ecb", padding="pkcs7",
               encoding="utf8", password=pw, plain=data(65536 + 33), **common)
    write_case("whole_cbc128_zero_several_chunks", method="whole", bits=128, mode="cbc", padding="zero",
               encoding="utf8", password=pw, plain=data(65536 + 5), **common)
    write_case("whole_ecb256_zero", method="whole", bits=256, mode="ecb", padding="zero", encoding="utf8",
               password=pw, plain=data(100), **common)
    write_case("whole_ecb128_zero_trailing_zeros_collapse", method="whole", bits=128, mode="ecb",
               padding="zero", encoding="utf8", password=pw, plain=b"AB" + b"\0" * 30,
               expected=b"AB\0", **common)
    write_case("whole_empty", method="whole", bits=128, mode="cbc", padding="pkcs7", encoding="utf8",
               password=pw, plain=b"", **common)
    write_case("fast_cbc128_pkcs7", method="fast", bits=128, mode="cbc", padding="pkcs7", encoding="utf8",
               password=pw, plain=data(5000), **common)
    write_case("fast_ecb192_pkcs7_exactly_16", method="fast", bits=192, mode="ecb", padding="pkcs7",
               encoding="utf8", password=pw, plain=data(16), **common)
    write_case("fast_ecb192_zero_head_ends_in_zeros", method="fast", bits=192, mode="ecb", padding="zero",
               encoding="utf8", password=pw, plain=b"PK\x03\x04" + b"\0" * 12 + data(300), **common)
    write_case("fast_cbc256_zero", method="fast", bits=256, mode="cbc", padding="zero", encoding="ascii",
               password=pw, plain=data(4096), **common)
    write_case("key_ascii_non_ascii_password", method="whole", bits=128, mode="cbc", padding="pkcs7",
               encoding="ascii", password="pä\U0001F600ss", plain=data(50), **common)
    write_case("key_utf8_non_ascii_password", method="whole", bits=256, mode="cbc", padding="pkcs7",
               encoding="utf8", password="日本語のパスワード", plain=data(50), **common)
    write_case("key_long_password_is_cut", method="whole", bits=128, mode="ecb", padding="pkcs7",
               encoding="utf8", password="a password much longer than sixteen bytes", plain=data(40), **common)
    write_case("key_line_breaks_become_crlf", method="whole", bits=192, mode="cbc", padding="pkcs7",
               encoding="utf8", password="line one\nline two", plain=data(40), **common)
    write_case("key_empty_password_is_zero_key", method="whole", bits=128, mode="ecb", padding="zero",
               encoding="utf8", password="", plain=data(33), **common)

    other_key = key_bytes("not the password", "utf8", 128)
    write_case("error_wrong_password", method="whole", bits=128, mode="cbc", padding="pkcs7", encoding="utf8",
               password=pw, sealed=openssl_encrypt(pad(data(200), "pkcs7", rng), other_key, 128, "cbc"),
               error="Wrong password or cipher settings", **common)
    write_case("error_not_whole_blocks", method="whole", bits=128, mode="cbc", padding="pkcs7",
               encoding="utf8", password=pw, sealed=data(20), error="Invalid buffer size for decryption",
               **common)
    write_case("error_fast_shorter_than_its_head", method="fast", bits=128, mode="cbc", padding="pkcs7",
               encoding="utf8", password=pw, sealed=data(31), error="Stream read error", **common)


if __name__ == "__main__":
    main()
