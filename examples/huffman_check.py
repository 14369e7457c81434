#!/usr/bin/env python3
"""CTest's check of the Huffman tool: round trips and damaged files.

    huffman_check.py PROGRAM WORK_DIR round-trip KIND   KIND: empty, repeated, text, random, long
    huffman_check.py PROGRAM WORK_DIR damaged           every kind of damage to a compressed text
    huffman_check.py PROGRAM WORK_DIR bit-flips         every bit after the code tree, flipped

A round trip compresses an input and decompresses it again, which must give the input back; the
stored length and CRC-32 must be those of the input (zlib's CRC-32). A damaged file (cut short at
several places, a byte of the code tree changed, bytes added) must be refused with exit status 2
and a message naming the file: never a crash, a sanitizer report (which exits otherwise) or a
wrong result. Bit flips change, one at a time, each bit of the stored length, the stored CRC-32
and the code bits of small compressed files, each of which must be refused the same way, without
an output file. EMULATOR in the environment runs the program (Wine for the Windows build).
"""
import collections
import os
import pathlib
import random
import re
import shlex
import subprocess
import sys
import zlib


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
    if kind == "random":
        return bytes(rng.randrange(256) for _ in range(20000))
    # Longer than the 64 KiB blocks decompress writes out (and checksums) in, with skewed
    # frequencies for codes of many lengths.
    return bytes(min(int(rng.expovariate(0.05)), 255) for _ in range(200000))


def tree_size(packed):
    """The bytes of the code tree at the start of a compressed file: the header, two shape bits
    and two value bytes a node, the index of current and three absent lists."""
    nodes = int.from_bytes(packed[7:11], "little")
    size = 11 + (nodes + 3) // 4 + 2 * nodes + 4 + 3
    assert packed[size - 3:size] == b"\x00\x00\x00", "not a code tree"
    return size


def refused(program, path, out):
    """Decompresses PATH, which must be refused as corrupted: (None, the reason it gave) if it
    was, else (what went wrong, None)."""
    if out.exists():
        out.unlink()
    status, output = run(program, "decompress", path, out)
    prefix = f"huffman: {path}: corrupted: "
    if status != 2 or not output.startswith(prefix):
        return f"expected status 2 and a message, got {status}: {output}", None
    if out.exists():
        return "an output file was written", None
    return None, output[len(prefix):].strip()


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
        stored = packed.read_bytes()
        fields = stored[tree_size(stored):][:12]
        if fields != len(data).to_bytes(8, "little") + zlib.crc32(data).to_bytes(4, "little"):
            failures.append(f"{name}: stored length and CRC-32 {fields.hex()}, expected "
                            f"{len(data)} and {zlib.crc32(data):08x}")
        print(f"{name}: {len(data)} bytes, {packed.stat().st_size} compressed, round trip ok")
        return stored

    if mode == "round-trip":
        round_trip(sys.argv[4], inputs(sys.argv[4], source))
    elif mode == "bit-flips":
        # No code tree, one symbol (a code of one bit) and five symbols whose 23 code bits end
        # inside a byte, so that the padding is flipped too.
        for name, data in (("none", b""), ("one", b"aaaaaaaaaaa"), ("five", b"abracadabra")):
            packed = round_trip(name, data)
            if packed is None:
                continue
            start = tree_size(packed)
            path = work / f"{name}.flipped.huf"
            reasons = collections.Counter()
            for bit in range(8 * start, 8 * len(packed)):
                flipped = bytearray(packed)
                flipped[bit // 8] ^= 1 << bit % 8
                path.write_bytes(flipped)
                fault, reason = refused(program, path, work / f"{name}.flipped.out")
                if fault is not None:
                    failures.append(f"{name}: bit {bit - 8 * start} after the code tree: {fault}")
                else:
                    reasons[re.sub(r"0x[0-9a-f]{8}|[0-9]+(?= bytes)", "N", reason)] += 1
            print(f"{name}: {8 * (len(packed) - start)} bit flips")
            for reason, times in sorted(reasons.items()):
                print(f"  {times:3} refused: {reason}")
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
            fault, reason = refused(program, path, work / f"{name}.out")
            if fault is not None:
                failures.append(f"{name}: {fault}")
            else:
                print(f"{name}: refused: {reason}")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
