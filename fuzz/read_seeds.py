#!/usr/bin/env python3
"""Writes the seed corpus, fuzz/read_corpus/, for the Read fuzz target in read_fuzzer.cpp.

The files are made here from the format's description in docs/saving.md ("Saving and loading a
tree"), apart from the library: valid files of every shape (int32 values, with current and
lists) and of the other value kinds the target reads (bool, double, uint8, strings), and one
file of each malformed kind Read must refuse. Run from the repository root after changing the
format: python3 fuzz/read_seeds.py
"""
import pathlib
import random
import struct

NONE = 0xFFFFFFFF
WRITTEN, BOOL, UNSIGNED, SIGNED, CHARACTER, FLOATING = range(6)


class Node:
    def __init__(self, value):
        self.value, self.left, self.right = value, None, None


def pre_order(top):
    stack = [top] if top else []
    while stack:
        node = stack.pop()
        yield node
        if node.right:
            stack.append(node.right)
        if node.left:
            stack.append(node.left)


def shape(kind, n, seed=1):
    """A tree of n nodes with values 0..n-1 in insertion order, as tests/tree_shapes.h builds."""
    if kind == "empty" or n == 0:
        return None
    root = Node(0)
    if kind == "one":
        return root
    nodes, last = [root], root
    rng = random.Random(seed)
    free = [(root, True), (root, False)]
    for i in range(1, n):
        child = Node(i)
        if kind in ("left_chain", "right_chain", "zigzag"):
            left = kind == "left_chain" or (kind == "zigzag" and i % 2 == 1)
            setattr(last, "left" if left else "right", child)
            last = child
        elif kind == "complete":
            parent = nodes[(i - 1) // 2]
            setattr(parent, "left" if i % 2 == 1 else "right", child)
            nodes.append(child)
        else:  # random
            k = rng.randrange(len(free))
            parent, left = free[k]
            free[k] = free[-1]
            free.pop()
            setattr(parent, "left" if left else "right", child)
            free += [(child, True), (child, False)]
    return root


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def tree_file(root, kind, width, encode, current=None, lists=(None, None, None)):
    nodes = list(pre_order(root))
    bits = bytearray((len(nodes) + 3) // 4)
    for i, node in enumerate(nodes):
        bits[i // 4] |= (bool(node.left) | bool(node.right) << 1) << (2 * (i % 4))
    out = b"BTRE" + bytes([1, kind, width]) + u32(len(nodes)) + bytes(bits)
    out += b"".join(encode(node.value) for node in nodes)
    out += u32(NONE if current is None else current)
    for entry in lists:
        if entry is None:
            out += b"\0"
            continue
        items, cursor, extra1, extra2 = entry
        out += b"\1" + u32(extra1) + u32(extra2) + u32(len(items))
        out += b"".join(u32(item) for item in items) + u32(NONE if cursor is None else cursor)
    return out


def int32(value):
    return struct.pack("<i", value)


def main():
    folder = pathlib.Path(__file__).resolve().parent / "read_corpus"
    folder.mkdir(exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    seeds = {}
    lists = (([3, -1, 7], 1, -5, 9), None, ([], None, 0, 0))
    for kind in ("empty", "one", "left_chain", "right_chain", "zigzag", "complete", "random"):
        root = shape(kind, 40)
        count = len(list(pre_order(root)))
        seeds["valid_" + kind] = tree_file(root, SIGNED, 4, lambda v: int32(v * 977 - 3000),
                                           current=count - 1 if count else None, lists=lists)
    seeds["valid_bool"] = tree_file(shape("zigzag", 9), BOOL, 1, lambda v: bytes([v % 2]), 3)
    seeds["valid_double"] = tree_file(
        shape("random", 8), FLOATING, 8,
        lambda v: struct.pack("<d", [0.0, -0.0, float("inf"), float("-inf"), float("nan"),
                                     5e-324, 1.7976931348623157e308, 1 / 3][v]))
    seeds["valid_uint8"] = tree_file(shape("complete", 12), UNSIGNED, 1, lambda v: bytes([v * 21]))
    words = [b"", b"a", b"binary", b"nul\0inside", "grüße".encode()]
    seeds["valid_string"] = tree_file(shape("random", 5), WRITTEN, 0,
                                      lambda v: u32(len(words[v])) + words[v], 2)
    # Two trees one after the other: Read must stop after the first.
    seeds["valid_then_more"] = seeds["valid_one"] + seeds["valid_complete"]

    valid = seeds["valid_complete"]

    def changed(at, value):
        return valid[:at] + bytes([value]) + valid[at + 1:]
    header = b"BTRE\1" + bytes([SIGNED, 4])
    seeds.update({
        "bad_magic": changed(1, ord("X")),
        "bad_version": changed(4, 2),
        "bad_kind": changed(5, UNSIGNED),
        "bad_width": changed(6, 8),
        "truncated_header": valid[:9],
        "truncated_shape": valid[:13],
        "truncated_values": valid[:40],
        "truncated_lists": valid[:-3],
        "count_above_maximum": header + u32(0x80000000) + bytes(9),
        "count_huge_on_short_input": header + u32(0x7FFFFFFF) + b"\x55" * 9,
        "count_above_shape": header + u32(3) + b"\x00" + int32(1) * 3 + u32(NONE) + bytes(3),
        "count_below_shape": header + u32(1) + b"\x03" + int32(1) + u32(NONE) + bytes(3),
        "trailing_shape_bits": header + u32(1) + b"\x40" + int32(1) + u32(NONE) + bytes(3),
        "current_out_of_range": header + u32(1) + b"\x00" + int32(1) + u32(1) + bytes(3),
        "list_presence_byte": header + u32(0) + u32(NONE) + b"\x02" + bytes(2),
        "list_cursor_out_of_range": header + u32(0) + u32(NONE) + b"\x01" + bytes(8) + u32(1) +
        int32(5) + u32(1) + bytes(2),
        "list_count_huge": header + u32(0) + u32(NONE) + b"\x01" + bytes(8) + u32(0xFFFFFFF0) +
        bytes(40),
        "bool_not_0_or_1": b"BTRE\1" + bytes([BOOL, 1]) + u32(1) + b"\0\x02" + u32(NONE) + bytes(3),
        "string_truncated": b"BTRE\1" + bytes([WRITTEN, 0]) + u32(1) + b"\0" + u32(100) + b"ab",
        "string_refused": b"BTRE\1" + bytes([WRITTEN, 0]) + u32(1) + b"\0" + u32(5000) + b"ab",
        "unknown_kind": changed(5, 6),
        "arithmetic_width_zero": changed(6, 0),
        "writer_kind_with_width": b"BTRE\1" + bytes([WRITTEN, 4]) + u32(0) + u32(NONE) + bytes(3),
    })
    for name, data in seeds.items():
        (folder / name).write_bytes(data)
    print(f"wrote {len(seeds)} seeds to {folder}")


if __name__ == "__main__":
    main()
