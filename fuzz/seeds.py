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
 LIST_EXTEND, MOVE_CONSTRUCT, MOVE_ASSIGN, DESTROY, FAIL_NEXT, ALLOCATOR_MODE, INSERT_MOVED,
 EMPLACE, COPY_CONSTRUCT, COPY_ASSIGN, COPY_SUBTREE, EQUALS, EXTRACT, ATTACH, ROTATE, MEASURES,
 SWAP, MOVE_WITH_ALLOCATOR, NEW_NODE, FOR_EACH, HELD_WALK, ERASE, ERASE_IF, CLEAR,
 NAVIGATE) = range(31)
NONE = 255  # a pick byte that means no node when the tree has fewer than 255 nodes

# Allocator modes for ALLOCATOR_MODE: the default allocator, or the counting
# one with both containers on one counter or each on its own, not
# propagating or propagating on copy and move assignment and swap.
(DEFAULT, SHARED, DISTINCT, SHARED_PROPAGATING, DISTINCT_PROPAGATING) = range(5)
ROOT, LEFT, RIGHT = range(3)  # where INSERT_MOVED and EMPLACE put the value
PRE, IN, POST = range(3)  # the walk FOR_EACH and HELD_WALK take
ROTATE_LEFT, ROTATE_RIGHT, EXTRACT_NODE = range(3)  # the change HELD_WALK makes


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


def mode(kind):
    # Ends the session so far; the rest runs over the allocator chosen.
    return op(ALLOCATOR_MODE) + bytes([kind])


def insert_moved(where, pick, key, heavy=False, tree=0):
    # CreateRoot (no pick read), InsertLeft or InsertRight with an rvalue.
    return op(INSERT_MOVED, tree) + bytes([where]) + (b"" if where == ROOT else bytes([pick])) + \
        value(key, heavy)


def emplace(where, pick, key, heavy=False, tree=0):
    return op(EMPLACE, tree) + bytes([where]) + (b"" if where == ROOT else bytes([pick])) + \
        value(key, heavy)


def copy_construct(tree=0):
    return op(COPY_CONSTRUCT, tree)


def copy_assign(self=False, tree=0):
    return op(COPY_ASSIGN, tree) + bytes([int(self)])


def move_assign(self=False, tree=0):
    return op(MOVE_ASSIGN, tree) + bytes([int(self)])


def copy_subtree(pick, tree=0):
    return op(COPY_SUBTREE, tree) + bytes([pick])


def equals(self=False, tree=0):
    return op(EQUALS, tree) + bytes([int(self)])


def extract(pick, tree=0):
    return op(EXTRACT, tree) + bytes([pick])


def attach(left, pick, self=False, tree=0):
    return op(ATTACH, tree) + bytes([int(left) | int(self) << 1, pick])


def rotate(left, pick, tree=0):
    return op(ROTATE, tree) + bytes([int(left), pick])


def measures(pick, tree=0):
    return op(MEASURES, tree) + bytes([pick])


def swap(how=0, tree=0):
    # 0: the member, 1: the free function, 2: with itself.
    return op(SWAP, tree) + bytes([how])


def move_with_allocator(tree=0):
    return op(MOVE_WITH_ALLOCATOR, tree)


def new_node(link, left, pick, key, heavy=False, tree=0):
    return op(NEW_NODE, tree) + bytes([int(left) | int(link) << 1, pick]) + value(key, heavy)


def for_each(order, pick, const=False, tree=0):
    # `pick` is the walk's top; none walks the whole tree.
    return op(FOR_EACH, tree) + bytes([order | int(const) << 2, pick])


def held_walk(order, change, top, steps, pick, tree=0):
    # A walk from `top` (none: the tree), `steps` nodes in when the change is
    # made at `pick`.
    return op(HELD_WALK, tree) + bytes([order | change << 2, top, steps, pick])


def erase(order, pick, tree=0):
    # order 0: PreOrder, 1: InOrder, 2: PostOrder.
    return op(ERASE, tree) + bytes([order, pick])


def erase_if(modulus, remainder, tree=0):
    # Removes the subtrees whose top's key is `remainder` modulo `modulus` (1 to 8).
    return op(ERASE_IF, tree) + bytes([(modulus - 1) | remainder << 3])


def navigate(order, pick, other, skip, stop, other_tree=False, from_node=False, tree=0):
    # Next, Prev, iterator_to in `order` (from `pick`'s subtree with
    # from_node), Ancestors, the common ancestor with `other` (of the other
    # tree with other_tree) and Traverse skipping below `skip`, stopping at
    # event `stop` (255: the whole tour on small trees).
    how = int(other_tree) | order << 1 | int(from_node) << 3
    return op(NAVIGATE, tree) + bytes([how, pick, other, skip, stop])


def clear(tree=0):
    return op(CLEAR, tree)


def destroy_both():
    return op(DESTROY) + op(DESTROY, 1)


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
    # The operations that came with the allocator-aware container.
    "insert_moved": insert_moved(ROOT, 0, 1, heavy=True) + insert_moved(LEFT, 0, 2, heavy=True) +
    insert_moved(RIGHT, 0, 3) + insert_moved(LEFT, 0, 4, heavy=True) + fail_next(0) +
    insert_moved(RIGHT, 1, 5, heavy=True) + fail_next(0) + insert_moved(ROOT, 0, 6, heavy=True),
    "emplace": emplace(ROOT, 0, 1, heavy=True) + emplace(LEFT, 0, 2) + emplace(RIGHT, 0, 3, True) +
    emplace(LEFT, 0, 4) + fail_next(1) + emplace(RIGHT, 1, 5, heavy=True) + fail_next(1) +
    emplace(ROOT, 0, 6, heavy=True) + emplace(LEFT, NONE, 7),
    "copy_construct": complete(9) + list_op(True, 1, [1, 2]) + copy_construct() + equals() +
    insert(True, 8, 40, tree=1) + equals(),
    "fail_copy_construct": complete(7) + list_op(True, 0, [1, 2]) + fail_next(3) +
    copy_construct() + fail_next(11) + copy_construct(),
    "copy_assign": complete(7) + chain(5, left=True, tree=1) + list_op(True, 2, [9], tree=1) +
    copy_assign(tree=1) + copy_assign(self=True) + equals(),
    "fail_copy_assign": complete(7) + chain(5, left=False, tree=1) + list_op(True, 0, [3, 4]) +
    fail_next(2) + copy_assign() + fail_next(12) + copy_assign(),
    "copy_subtree": complete(15) + copy_subtree(1) + copy_subtree(NONE, tree=1) + complete(7) +
    fail_next(2) + copy_subtree(0),
    "equals": complete(7) + complete(7, tree=1) + equals() + equals(self=True) +
    remove(6, tree=1) + equals() + create_root(1) + create_root(1, tree=1) + equals() +
    create_root(2, tree=1) + equals() + create_root(1, heavy=True, tree=1) + equals(),
    "extract_attach": complete(15) + extract(1) + attach(True, 0, tree=1) +
    attach(False, 3, self=True) + complete(7) + extract(4) + attach(False, 4, tree=1) +
    extract(0) + extract(NONE, tree=1),
    "rotations": chain(6, left=False) + rotate(True, 0) + rotate(True, 0) + rotate(False, 1) +
    complete(15) + rotate(True, 1) + rotate(False, 0) + rotate(False, 3) + rotate(True, NONE),
    "measures": complete(15) + measures(0) + measures(3) + measures(7) + measures(NONE) +
    chain(20, left=True) + measures(19) + measures(10),
    "for_each": complete(15) + for_each(PRE, NONE) + for_each(IN, NONE, const=True) +
    for_each(POST, 1) + for_each(IN, 4) + for_each(PRE, 2, const=True) + chain(30, left=True) +
    for_each(IN, NONE) + for_each(POST, 3, const=True),
    # Every order across every change, from the tree's top and from a subtree's.
    "held_walks": b"".join(complete(15) + held_walk(order, change, NONE, steps, pick) +
                           held_walk(order, change, 1, 1, 1)
                           for order in (PRE, IN, POST)
                           for change in (ROTATE_LEFT, ROTATE_RIGHT, EXTRACT_NODE)
                           for steps, pick in ((0, 0), (3, 1), (6, 4), (13, 0))),
    "swap": complete(7) + chain(4, left=True, tree=1) + list_op(True, 0, [1]) + swap(0) +
    swap(1, tree=1) + swap(2),
    "new_node": create_root(1) + new_node(True, True, 0, 2, heavy=True) +
    new_node(False, False, 0, 3, heavy=True) + new_node(True, False, 0, 4) + fail_next(1) +
    new_node(True, True, 1, 5, heavy=True),
    "move_with_allocator": complete(7) + list_op(True, 0, [1]) + move_with_allocator() +
    mode(DISTINCT) + complete(7) + move_with_allocator() + move_with_allocator(tree=1),
    # The counting allocator: one counter shared (equal allocators), or one
    # each (unequal), propagating or not.
    "shared_allocator": mode(SHARED) + complete(9) + chain(4, left=True, tree=1) +
    attach(True, 3, tree=1) + extract(2) + swap(0) + move_assign() + copy_construct(tree=1),
    "distinct_attach_refused": mode(DISTINCT) + complete(7) + create_root(5, tree=1) +
    attach(True, 3) + attach(False, 3) + extract(1) + attach(True, 3) + swap(0),
    "distinct_move_assign": mode(DISTINCT) + complete(9) + list_op(True, 1, [7]) +
    chain(3, left=True, tree=1) + move_assign() + complete(7) + move_assign(tree=1),
    "distinct_fail_move_assign": mode(DISTINCT) + complete(9) + chain(3, left=True, tree=1) +
    fail_next(4) + move_assign() + fail_next(0) + move_with_allocator(),
    "distinct_copies": mode(DISTINCT) + complete(9) + chain(3, left=True, tree=1) + copy_assign() +
    equals() + copy_subtree(1, tree=1) + copy_construct() + fail_next(3) + copy_assign(tree=1),
    # The swap hands the allocators over, so the attach after it is refused;
    # the copy assignment then makes them equal again.
    "propagating": mode(DISTINCT_PROPAGATING) + complete(9) + chain(3, left=True, tree=1) +
    swap(1) + attach(True, 2) + copy_assign() + attach(True, 2, tree=1) + move_assign(tree=1) +
    complete(5) + swap(0) + destroy_both() + mode(SHARED_PROPAGATING) + complete(5) +
    copy_assign() + swap(0),
    # Removal while walking, and clear.
    "erase_every_order": complete(31) + erase(0, 5) + erase(1, 3) + erase(2, 0) + erase(1, 0) +
    chain(20, left=True, tree=1) + erase(1, 7, tree=1) + erase(2, 12, tree=1) +
    erase(0, 0, tree=1) + erase(2, NONE),
    "erase_if": complete(31) + erase_if(7, 3) + erase_if(2, 0) + chain(15, left=False, tree=1) +
    erase_if(5, 4, tree=1) + erase_if(1, 0, tree=1) + erase_if(3, 1),
    # Navigation from every kind of node, in every order, within one tree and
    # across two.
    "navigate": complete(15) + chain(12, left=False, tree=1) +
    b"".join(navigate(order, pick, other, skip, stop, other_tree, from_node)
             for order in (PRE, IN, POST)
             for pick, other, skip, stop in ((0, 14, NONE, NONE), (7, 3, 1, 20), (14, 8, 0, 0),
                                             (NONE, 2, 5, 11))
             for other_tree, from_node in ((False, False), (True, True))) +
    navigate(IN, 11, 0, 4, NONE, tree=1) + navigate(POST, 5, 5, NONE, 2, True, True, tree=1),
    "clear": complete(15) + list_op(True, 0, [1, 2]) + clear() + clear() + create_root(4) +
    clear(tree=1) + mode(SHARED) + complete(7) + clear(),
    "every_mode": b"".join(mode(m) + complete(7) + copy_construct() + rotate(True, 0) +
                           extract(2, tree=1) + attach(False, 1) + move_assign(tree=1)
                           for m in (SHARED, DISTINCT, SHARED_PROPAGATING, DISTINCT_PROPAGATING,
                                     DEFAULT)),
}

# The summary sessions (a mode of 5: OrderStatistics, 6: a sum and maximum):
# each step is an operation byte, a pick byte and a value byte (a graft picks
# in the other tree too), operations numbered as in SummarySession::Apply.
(S_CREATE_ROOT, S_INSERT_LEFT, S_EMPLACE_RIGHT, S_REMOVE, S_ERASE, S_ERASE_IF, S_GRAFT, S_ROTATE,
 S_COPY_ASSIGN, S_COPY_SUBTREE, S_COPY_MOVE, S_SWAP, S_READ, S_REFRESH, S_CLEAR, S_FAIL,
 S_CUT_BACK) = range(17)


def summary_step(kind, pick, value, tree=0, other_pick=None):
    step = bytes([kind << 1 | tree, pick, value & 255])
    return step + (bytes([other_pick]) if other_pick is not None else b"")


def summary_session(policy):
    rng = random.Random(policy)
    data = mode(policy) + summary_step(S_CREATE_ROOT, 0, 50) + summary_step(S_CREATE_ROOT, 0, 9, 1)
    for i in range(40):
        data += summary_step(S_INSERT_LEFT if i % 2 else S_EMPLACE_RIGHT, rng.randrange(40),
                             rng.randrange(256), tree=i % 3 == 0)
    for kind in range(S_REMOVE, S_CUT_BACK + 1):
        for tree in (0, 1):
            if kind in (S_INSERT_LEFT, S_COPY_ASSIGN, S_COPY_SUBTREE, S_COPY_MOVE, S_READ):
                data += summary_step(S_FAIL, 0, rng.randrange(8), tree)
            data += summary_step(kind, rng.randrange(30), rng.randrange(256), tree,
                                 rng.randrange(30) if kind == S_GRAFT else None)
            data += summary_step(S_INSERT_LEFT, rng.randrange(30), rng.randrange(256), tree)
    for _ in range(3):
        data += summary_step(S_FAIL, 0, rng.randrange(4)) + summary_step(S_INSERT_LEFT, 1, 7)
        data += summary_step(S_FAIL, 0, rng.randrange(16)) + summary_step(S_COPY_ASSIGN, 0, 0)
        data += summary_step(S_FAIL, 0, rng.randrange(16), 1) + summary_step(S_READ, 0, 0, 1)
    return data


SEEDS["summary_counts"] = summary_session(5)
SEEDS["summary_sums"] = summary_session(6)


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
