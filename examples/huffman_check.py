#!/usr/bin/env python3
"""CTest's check of the Huffman tool: round trips and damaged files.

    huffman_check.py PROGRAM WORK_DIR round-trip KIND   KIND: empty, repeated, text, random, long
    huffman_check.py PROGRAM WORK_DIR damaged           every kind of damage to a compressed text
    huffman_check.py PROGRAM WORK_DIR bit-flips         every bit after the code tree, flipped
    huffman_check.py PROGRAM WORK_DIR io-errors         inputs and outputs that cannot be used
    huffman_check.py PROGRAM WORK_DIR standard-streams  `-` for standard input and output
    huffman_check.py PROGRAM WORK_DIR bounded-memory    the peak memory for 1 MB and 32 MB

A round trip compresses an input and decompresses it again, which must give the input back; the
stored length and CRC-32 must be those of the input (zlib's CRC-32). A damaged file (cut short at
several places, a byte of the code tree changed, bytes added) must be refused with exit status 2
and a message naming the file: never a crash, a sanitizer report (which exits otherwise) or a
wrong result. Bit flips change, one at a time, each bit of the stored length, the stored CRC-32
and the code bits of small compressed files, each of which must be refused the same way, without
an output file. An input or output that cannot be opened, read or written (a directory, a
missing path, a path below a file, /proc/self/mem, /dev/full, the input as the output) must end
with exit status 1 and a message naming it, and leave no output file. `-` reads standard input (a
pipe, which compress spools, or a file) and writes standard output. The peak resident memory of
compress and decompress must not grow with the input (Linux only, not under an emulator).
EMULATOR in the environment runs the program (Wine for the Windows build).
"""
import collections
import errno
import filecmp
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


def run_bytes(program, *args, stdin=None, data=None):
    """Runs PROGRAM with standard input from the file object STDIN or the bytes DATA (through a
    pipe): (status, standard output as bytes, standard error as text)."""
    command = shlex.split(os.environ.get("EMULATOR", "")) + [program, *map(str, args)]
    done = subprocess.run(command, stdin=stdin, input=data, capture_output=True)
    return done.returncode, done.stdout, done.stderr.decode(errors="replace")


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


def io_errors(program, work, failures):
    """Inputs and outputs that cannot be used: status 1, a message naming the path and the
    reason (the C library's, on Linux), no output file, and an existing output left as it was.
    Run as root, a file without permissions is still readable, so the unreadable inputs are a
    directory and /proc/self/mem (whose first page is not mapped)."""
    native = not os.environ.get("EMULATOR") and sys.platform.startswith("linux")
    plain, packed = work / "plain.txt", work / "plain.huf"
    plain.write_bytes(b"abracadabra")
    if run(program, "compress", plain, packed)[0] != 0:
        failures.append("compress of a plain file failed")
        return
    folder = work / "folder"
    folder.mkdir(exist_ok=True)
    kept = work / "kept.out"
    cases = [  # command, input, output, the path named, what failed, errno
        ("compress", folder, kept, folder, "read", errno.EISDIR),
        ("decompress", folder, kept, folder, "read", errno.EISDIR),
        ("compress", work / "missing", kept, work / "missing", "open", errno.ENOENT),
        ("decompress", plain / "below", kept, plain / "below", "open", errno.ENOTDIR),
        ("compress", plain, plain / "below", plain / "below", "open", errno.ENOTDIR),
        ("compress", plain, work / "missing" / "out", work / "missing" / "out", "open",
         errno.ENOENT),
        ("compress", plain, folder, folder, "open", errno.EISDIR),
    ]
    if native:
        cases += [
            ("compress", "/proc/self/mem", kept, "/proc/self/mem", "read", errno.EIO),
            ("compress", plain, "/dev/full", "/dev/full", "write", errno.ENOSPC),
            ("decompress", packed, "/dev/full", "/dev/full", "write", errno.ENOSPC),
        ]
    for command, source, target, named, verb, number in cases:
        kept.write_bytes(b"kept")
        status, output = run(program, command, source, target)
        case = f"{command} {source} {target}"
        prefix = f"huffman: {named}: cannot "
        expected = f"{prefix}{verb}: {os.strerror(number)}\n"
        if status != 1 or not (output == expected if native else output.startswith(prefix)):
            failures.append(f"{case}: expected status 1 and {expected!r}, got {status}: {output!r}")
        if kept.read_bytes() != b"kept":
            failures.append(f"{case}: the existing output was changed")
        leftovers = [p.name for p in work.iterdir() if p.name.endswith(".partial")]
        if leftovers:
            failures.append(f"{case}: left {leftovers}")
        print(f"{case}: {output.strip()}")
    # The input as the output: refused before the output is opened, which would empty it.
    for command, path in (("compress", plain), ("decompress", packed)):
        before = path.read_bytes()
        status, output = run(program, command, path, path)
        expected = f"huffman: {path}: is the input as well as the output\n"
        if status != 1 or output != expected or path.read_bytes() != before:
            failures.append(f"{command} {path} {path}: expected status 1 and {expected!r}, the "
                            f"file unchanged; got {status}: {output!r}")
        else:
            print(f"{command} {path} {path}: {output.strip()}")


def standard_streams(program, work, round_trip, failures):
    """`-` as the input (a pipe, which compress must spool since it reads twice, or a file)
    and as the output: the same bytes as with files."""
    for name, data in (("empty", b""), ("text", b"abracadabra" * 1000),
                       ("long", inputs("long", None))):
        packed = round_trip(f"streams.{name}", data)
        if packed is None:
            continue
        plain = work / f"streams.{name}.in"
        with open(plain, "rb") as redirected:
            results = {
                "compress - - from a pipe": run_bytes(program, "compress", "-", "-", data=data),
                "compress - - from a file": run_bytes(program, "compress", "-", "-",
                                                      stdin=redirected),
            }
        target = work / f"streams.{name}.piped.huf"
        status, out, err = run_bytes(program, "compress", "-", target, data=data)
        results["compress - FILE"] = status, target.read_bytes() if status == 0 else out, err
        for case, (status, out, err) in results.items():
            if status != 0 or out != packed:
                failures.append(f"{name}: {case}: status {status}, {len(out)} bytes, "
                                f"expected {len(packed)}: {err}")
        for case, result in (
                ("decompress - - from a pipe", run_bytes(program, "decompress", "-", "-",
                                                         data=packed)),
                ("decompress FILE -", run_bytes(program, "decompress",
                                                work / f"streams.{name}.huf", "-"))):
            status, out, err = result
            if status != 0 or out != data:
                failures.append(f"{name}: {case}: status {status}, {len(out)} bytes, "
                                f"expected {len(data)}: {err}")
        print(f"{name}: {len(data)} bytes through standard input and output")
    # A corrupt file read from a pipe is refused as corrupted, named "standard input".
    status, _, err = run_bytes(program, "decompress", "-", "-", data=b"BTRE\x09")
    if status != 2 or not err.startswith("huffman: standard input: corrupted: "):
        failures.append(f"corrupt standard input: status {status}: {err}")


def peak_kib(program, *args):
    """(exit status, peak resident memory in KiB) of PROGRAM with ARGS. The child counts the
    memory of this process, which it was forked from, until it starts the program: this process
    keeps no input in memory, and the figure is at least its own size."""
    with subprocess.Popen([program, *map(str, args)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) as process:
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss


def bounded_memory(program, work, failures):
    """The peak resident memory of compress and decompress for 32 MiB of input is within
    4 MiB of their peak for 1 MiB: neither holds its input or output in memory (the whole
    input alone would be 31 MiB more)."""
    if os.environ.get("EMULATOR") or not sys.platform.startswith("linux"):
        print("bounded memory: checked on Linux only")
        return
    # Skewed bytes, for codes of many lengths.
    block = bytes(random.Random(18).choices(range(256), weights=range(1, 257), k=1 << 20))
    peaks = {}
    for blocks in (1, 32):
        plain, packed, back = (work / f"{blocks}.{kind}" for kind in ("in", "huf", "out"))
        with open(plain, "wb") as file:
            for _ in range(blocks):
                file.write(block)
        for command, source, target in (("compress", plain, packed),
                                         ("decompress", packed, back)):
            status, peak = peak_kib(program, command, source, target)
            if status != 0:
                failures.append(f"{command} of {blocks} MiB exited {status}")
            peaks[command, blocks] = peak
        if not filecmp.cmp(plain, back, shallow=False):
            failures.append(f"{blocks} MiB: the round trip changed the bytes")
        for path in (plain, packed, back):
            path.unlink(missing_ok=True)
    for command in ("compress", "decompress"):
        small, large = peaks[command, 1], peaks[command, 32]
        print(f"{command}: peak at most {small} KiB for 1 MiB, {large} KiB for 32 MiB")
        if large - small > 4096:
            failures.append(f"{command}: the peak grows from {small} KiB for 1 MiB to {large} KiB "
                            f"for 32 MiB")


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
        if stored[tree_size(stored) - 7:tree_size(stored) - 3] != b"\xff" * 4:
            failures.append(f"{name}: the code tree was saved with a current node")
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
                    reasons[re.sub(r"0x[0-9a-f]{8}|[0-9]+(?= bytes?\b)", "N", reason)] += 1
            print(f"{name}: {8 * (len(packed) - start)} bit flips")
            for reason, times in sorted(reasons.items()):
                print(f"  {times:3} refused: {reason}")
    elif mode == "io-errors":
        io_errors(program, work, failures)
    elif mode == "standard-streams":
        standard_streams(program, work, round_trip, failures)
    elif mode == "bounded-memory":
        bounded_memory(program, work, failures)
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
        # The index of current (none in a code tree), four bytes before the three list bytes:
        # every node's index, and one past them, must be refused too, though decoding never
        # reads it.
        end = tree_size(packed)
        nodes = int.from_bytes(packed[7:11], "little")
        damaged.update({f"current_at_{index}": packed[:end - 7] + index.to_bytes(4, "little") +
                        packed[end - 3:] for index in range(nodes + 1)})
        # A length of one byte, in the singular.
        one = round_trip("one_byte", b"a")
        if one is None:
            sys.exit("\n".join(failures))
        for name, data, expected in (
                ("one_byte_cut", one[:-1],
                 "the code bits end before the stored length (1 byte) is decoded"),
                ("one_byte_added", one + b"\x00",
                 "the code bits go on for 1 byte after the stored length (1 byte) is decoded")):
            path = work / f"{name}.huf"
            path.write_bytes(data)
            fault, reason = refused(program, path, work / f"{name}.out")
            if fault is not None or reason != expected:
                failures.append(f"{name}: expected {expected!r}, got {fault or reason!r}")
            else:
                print(f"{name}: refused: {reason}")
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
