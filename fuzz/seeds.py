#!/usr/bin/env python3
"""Writes the seed corpus, fuzz/corpus/, for the fuzz target in tree_fuzzer.cpp.

Each seed is a short script of operations in the target's encoding, so the
fuzzer starts from inputs that already reach every operation and every kind
of injected allocation failure. Run from the repository root after changing
the encoding: python3 fuzz/seeds.py
"""
import pathlib
import random

# Operation numbers, as in tree_fuzzer.cpp's enum Op.
(CREATE_ROOT, INSERT_LEFT, INSERT_RIGHT, REMOVE, REMOVE_DETACHED, LIST_REPLACE,
 LIST_EXTEND, MOVE_CONSTRUCT, MOVE_ASSIGN, DESTROY, FAIL_NEXT) = range(11)
NONE = 255  # a pick byte that means no node when the tree has fewer than 255 nodes


def op(kind, tree=0):
    return bytes([kind << 1 | tree])


def value(key, heavy=False):
    return bytes([(key + 64) << 1 | int(heavy)])


def create_root(key, heavy=False, tree=0):
    return op(CREATE_ROOT, tree) + value(key, heavy)


def insert(left, pick, key, heavy=False, tree=0):
    # `pick` indexes the tree's nodes in pre-order.
    return op(INSERT_LEFT if left else INSERT_RIGHT, tree) + bytes([pick]) + value(key, heavy)


def remove(pick, tree=0):
    return op(REMOVE, tree) + bytes([pick])


def list_op(replace, slot, items, tree=0):
    return (op(LIST_REPLACE if replace else LIST_EXTEND, tree) + bytes([slot, len(items)]) +
            bytes((i + 128) & 0xFF for i in items))


def fail_next(k):
    return op(FAIL_NEXT) + bytes([k])


def chain(n, left, tree=0):
    # A chain's pre-order is its own order, so the newest node is the last.
    return create_root(0, tree=tree) + b"".join(
        insert(left, i, i, heavy=i % 3 == 0, tree=tree) for i in range(n - 1))


def complete(n, tree=0):
    # Node i (in insertion order) goes below node (i - 1) // 2; picks are
    # pre-order positions, so build the pre-order position map as we go.
    out = create_root(0, heavy=True, tree=tree)
    children = {0: []}
    for i in range(1, n):
        parent = (i - 1) // 2
        order = []
        stack = [0]
        while stack:
            node = stack.pop()
            order.append(node)
            stack.extend(reversed(children[node]))
        out += insert(i % 2 == 1, order.index(parent), i % 60, heavy=i % 2 == 0, tree=tree)
        children[parent].append(i)
        children[i] = []
    return out


SEEDS = {
    "empty": b"",
    "create_root": create_root(5),
    "create_root_heavy": create_root(5, heavy=True),
    "three_nodes": create_root(1) + insert(True, 0, 2) + insert(False, 0, 3, heavy=True),
    "insert_into_occupied_and_none": create_root(1) + insert(True, 0, 2) + insert(True, 0, 3) +
    insert(True, NONE, 4),
    "left_chain": chain(40, left=True),
    "right_chain": chain(40, left=False),
    "complete": complete(31),
    "remove_leaf_inner_root": complete(15) + remove(3) + remove(1) + remove(0),
    "remove_none_and_detached": create_root(1) + insert(True, 0, 2) + remove(NONE) +
    op(REMOVE_DETACHED),
    "create_root_over_tree": complete(7) + create_root(9, heavy=True),
    "lists_replace": list_op(True, 0, [1, 2, 3]) + list_op(True, 1, []) +
    list_op(True, 2, list(range(16))) + list_op(True, 0, [4]),
    "lists_extend": list_op(False, 1, [1]) + list_op(False, 1, [2, 3]) + create_root(1) +
    list_op(False, 2, [-1, -2]),
    "move_construct": complete(7) + list_op(True, 0, [1]) + op(MOVE_CONSTRUCT) +
    insert(True, 3, 8, tree=1),
    "move_assign_onto_held": complete(7) + complete(5, tree=1) + list_op(True, 2, [5], tree=1) +
    op(MOVE_ASSIGN) + b"\x00",
    "move_assign_self": complete(7) + list_op(True, 1, [3]) + op(MOVE_ASSIGN) + b"\x01",
    "destroy": complete(7) + list_op(True, 0, [1, 2]) + op(DESTROY) + create_root(2),
    "two_trees": complete(9) + chain(9, left=False, tree=1) + remove(2, tree=1) + remove(4),
    "fail_create_root": fail_next(0) + create_root(1) + fail_next(1) + create_root(1, heavy=True) +
    fail_next(1) + create_root(1),
    "fail_create_root_over_tree": complete(7) + fail_next(0) + create_root(1, heavy=True),
    "fail_insert": create_root(1) + fail_next(0) + insert(True, 0, 2) + fail_next(1) +
    insert(False, 0, 3, heavy=True) + fail_next(0) + insert(True, 0, 2, heavy=True),
    "fail_insert_occupied": create_root(1) + insert(True, 0, 2) + fail_next(0) + insert(True, 0, 3),
    "fail_list_replace": list_op(True, 0, [1, 2]) + fail_next(0) + list_op(True, 0, [3]) +
    fail_next(3) + list_op(True, 0, [4, 5, 6, 7]),
    "fail_list_extend": fail_next(0) + list_op(False, 1, [1]) + fail_next(2) +
    list_op(False, 1, [1, 2, 3]),
    "fail_before_no_allocation": complete(7) + fail_next(0) + remove(1) + fail_next(0) +
    op(MOVE_CONSTRUCT) + fail_next(0) + op(DESTROY, 1),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus"
    folder.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)
    rng = random.Random(1)
    for i in range(4):
        (folder / f"random_{i}").write_bytes(bytes(rng.randrange(256) for _ in range(300)))


if __name__ == "__main__":
    main()
