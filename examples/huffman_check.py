#!/usr/bin/env python3
"""CTest's check of the Huffman tool: round trips and damaged files.

    huffman_check.py PROGRAM WORK_DIR round-trip KIND   KIND: empty, repeated, text, random
    huffman_check.py PROGRAM WORK_DIR damaged           every kind of damage to a compressed text

A round trip compresses an input and decompresses it again, which must give the input back. A
damaged file (cut short at several places, a byte of the code tree changed, bytes added) must be
refused with exit status 2 and a message naming the file: never a crash, a sanitizer report (which
exits otherwise) or a wrong result. EMULATOR in the environment runs the program (Wine for the
Windows build).
"""
import os
import pathlib
import random
import shlex
import subprocess
import sys


def run(program, *args):
    command = shlex.split(os.environ.get("EMULATOR", "")) + [program, *map(str, args)]
    done = subprocess.run(command, capture_output=True, text=True, errors="replace")
    return done.returncode, done.stdout + done.stderr


def inputs(kind, source):
    if kind == "empty":
        return b""
    if kind == "repeated":
        return b"a" * 5000
    if kind == "text":
        return source.read_bytes()
    rng = random.Random(18)
    return bytes(rng.randrange(256) for _ in range(20000))


def main():
    program, work, mode = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    work.mkdir(parents=True, exist_ok=True)
    source = pathlib.Path(__file__).resolve().parent / "huffman.cpp"
    failures = []

    def round_trip(name, data):
        plain, packed, back = work / f"{name}.in", work / f"{name}.huf", work / f"{name}.out"
        plain.write_bytes(data)
        for args in (("compress", plain, packed), ("decompress", packed, back)):
            status, output = run(program, *args)
            if status != 0:
                failures.append(f"{name}: {args[0]} exited {status}: {output}")
                return None
        if back.read_bytes() != data:
            failures.append(f"{name}: the round trip changed the bytes")
        print(f"{name}: {len(data)} bytes, {packed.stat().st_size} compressed, round trip ok")
        return packed.read_bytes()

    if mode == "round-trip":
        round_trip(sys.argv[4], inputs(sys.argv[4], source))
    else:
        packed = round_trip("text", inputs("text", source))
        if packed is None:
            sys.exit("\n".join(failures))
        # The code tree ends where its three zero list bytes and the
        # symbol count begin; the cuts fall in the tree, the count and the bits.
        damaged = {f"cut_at_{n}": packed[:n] for n in
                   (0, 3, 11, 12, 40, 200, len(packed) // 2, len(packed) - 1)}
        damaged.update({
            "bad_magic": b"X" + packed[1:],
            "bad_version": packed[:4] + b"\x09" + packed[5:],
            "bad_count": packed[:7] + b"\xff\xff\xff\x7f" + packed[11:],
            "bad_shape": packed[:11] + bytes([packed[11] ^ 0x02]) + packed[12:],
            "bad_symbol": packed[:200] + b"\x77\x77" + packed[202:],
            "bytes_added": packed + b"\x00\x01",
        })
        for name, data in damaged.items():
            path = work / f"{name}.huf"
            path.write_bytes(data)
            status, output = run(program, "decompress", path, work / f"{name}.out")
            if status != 2 or "huffman: " not in output or name not in output:
                failures.append(f"{name}: expected status 2 and a message, got {status}: {output}")
            else:
                print(f"{name}: refused: {output.strip()}")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
