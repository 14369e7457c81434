# gdb pretty-printers for binary_tree::BinaryTree (any allocator, pmr too),
# TreeNode, LinkedList, ListEntry, and the walks and their iterators: a tree
# shows its count, root, current, its shape and its lists; a node its links
# and the shape of its subtree; a list its fields and items; an entry its
# link and the items from it on; a walk's iterator its walk, its node, the
# walk's top and the node's value; a walk its order and top.
#
# Load in gdb with `source /path/to/binary_tree_printers.py` (for instance
# from ~/.gdbinit). Sourcing registers the printers for every program;
# `register_printers(objfile)` registers them for one object file only.
#
#   (gdb) print tree
#   $1 = BinaryTree<int> with count 4, root 0x4172b0, current 0x4172f0 [2] = {
#     tree = 1(2(-, 4), 3), auxList1 = LinkedList with head 0x417310,
#     current 0x0, extra1 0, extra2 0 = {7, 8}}
#   (gdb) print *tree.root->left
#   $2 = TreeNode<int> with parent 0x4172b0, left 0x0, right 0x4172f0 = {subtree = 2(-, 4)}
#
# The shape writes each node as its value followed by its left and right
# subtrees in parentheses, `-` for a missing child; a leaf is its value
# alone. `[k]` after current is its position in pre-order. Lists that are
# none are left out.
#
# Limits: a print reads at most `print elements` nodes or entries (10000
# when that is unlimited), so a huge tree costs no more than the part shown;
# a subtree the limit cuts off, or a corrupt link leads to, shows as `...`.
# Levels of the tree beyond `print max-depth` (the root is the first) show
# as `{...}`. Every walk keeps its own stack and a set of
# what it has seen, so it ends on any memory: a node or entry reached twice,
# a child whose parent link is not its parent, something unreadable or more
# nodes than `count` stop it, and the heading says what is wrong, e.g.
#   BinaryTree<int> with count 3, root 0x4172b0, current 0x0, corrupt: node
#   0x4172b0 reached twice = {tree = 5(6(7(..., -), -), -)}

import re

import gdb
import gdb.printing
import gdb.types

# The most nodes or entries one print reads when `print elements` is
# unlimited.
UNLIMITED_CAP = 10000


def _limit():
    try:
        limit = gdb.parameter("print elements")
    except RuntimeError:
        limit = None
    if limit is None or limit <= 0:
        return UNLIMITED_CAP
    return min(int(limit), UNLIMITED_CAP)


def _max_depth():
    """`print max-depth`, or None when it is unlimited."""
    try:
        depth = gdb.parameter("print max-depth")
    except RuntimeError:
        return None
    if depth is None or depth < 0:
        return None
    return int(depth)


def _address(pointer):
    return "0x%x" % int(pointer)


def _format(value):
    """`value` as gdb prints it with the current settings, on one line."""
    _ENTERED[0] += 1
    try:
        if hasattr(value, "format_string"):
            return value.format_string(pretty_structs=False, pretty_arrays=False)
        return str(value)
    except gdb.error as error:
        return "<error: %s>" % error
    finally:
        _ENTERED[0] -= 1


# Readable type names: no inline library namespaces, no space inside `> >`,
# std::string spelled so.
_INLINE_NAMESPACE = re.compile(r"\bstd::__\w+::")
# What the library keys to the build mode carries the mode's inline namespace
# (detail/config.h): binary_tree::checked::BinaryTree<...>. The records have
# none (binary_tree::TreeNode<int>, binary_tree::ListEntry) and are matched
# as they are.
_MODE_NAMESPACE = re.compile(r"\bbinary_tree::(?:checked|unchecked|deep_checked)(?:_no_exceptions)?::")
_STRING = re.compile(r"std::basic_string<char, ?std::char_traits<char>, ?std::allocator<char>>")


def _without_mode(name):
    return _MODE_NAMESPACE.sub("binary_tree::", name)


def _tidy(name):
    name = _without_mode(_INLINE_NAMESPACE.sub("std::", name))
    name = re.sub(r"\s+>", ">", name)
    return _STRING.sub("std::string", name)


def _split_template(tag):
    """(`tag` with its template arguments removed, the arguments of its first
    template), e.g. ("binary_tree::BinaryTree<>", ["int", "std::allocator<int> "]).
    Brackets inside the arguments are balanced, so a nested type such as
    BinaryTree<int>::Node<X> gives "binary_tree::BinaryTree<>::Node<>"."""
    bare = []
    arguments = []
    depth = 0
    start = 0
    first = True
    for i, char in enumerate(tag):
        if char == "<":
            depth += 1
            if depth == 1:
                bare.append("<")
                start = i + 1
            continue
        if char == ">":
            depth -= 1
            if depth == 0:
                bare.append(">")
                if first:
                    arguments.append(tag[start:i])
                first = False
            continue
        if depth == 0:
            bare.append(char)
        elif depth == 1 and char == "," and first:
            arguments.append(tag[start:i])
            start = i + 1
    return "".join(bare), [argument.strip() for argument in arguments]


def _tree_name(tag):
    """BinaryTree<T> for std::allocator, pmr::BinaryTree<T> for the
    polymorphic allocator, BinaryTree<T, A> otherwise; a tree with a summary
    policy S is BinaryTree<T, A, S> (S without the library's namespace)."""
    arguments = [_tidy(argument) for argument in _split_template(tag)[1]]
    if len(arguments) == 3:
        value, allocator, summary = arguments
        if summary != "binary_tree::NoSummary":
            if summary.startswith("binary_tree::"):
                summary = summary[len("binary_tree::"):]
            return "BinaryTree<%s, %s, %s>" % (value, allocator, summary)
        arguments = [value, allocator]
    if len(arguments) != 2:
        return _tidy(tag).replace("binary_tree::", "", 1)
    value, allocator = arguments
    if allocator == "std::allocator<%s>" % value:
        return "BinaryTree<%s>" % value
    if allocator == "std::pmr::polymorphic_allocator<%s>" % value:
        return "pmr::BinaryTree<%s>" % value
    return "BinaryTree<%s, %s>" % (value, allocator)


def _node_name(tag):
    name = _tidy(tag).replace("binary_tree::", "", 1)
    bare, arguments = _split_template(name)
    if bare == "SummaryNode<>" and len(arguments) == 2:
        # The policy without the library's namespace, as in the tree's name.
        summary = arguments[1]
        if summary.startswith("binary_tree::"):
            summary = summary[len("binary_tree::"):]
        return "SummaryNode<%s, %s>" % (arguments[0], summary)
    return name


class _Unfetched:
    """A node's value that gdb would not read, e.g. one larger than `max-value-size`."""

    def __init__(self, error):
        message = str(error)
        if "max-value-size" in message:
            self.text = "<value too large for max-value-size>"
        else:
            self.text = "<error: %s>" % message


def _fetched(value):
    """`value` read from memory, or an _Unfetched saying why it was not. An
    unreadable address raises gdb.MemoryError as before."""
    try:
        value.fetch_lazy()
    except gdb.MemoryError:
        raise
    except gdb.error as error:
        return _Unfetched(error)
    return value


def _basic_type(value):
    try:
        return gdb.types.get_basic_type(value.type)
    except gdb.error:
        return None


def _is_tree_type(type_):
    tag = type_.tag if type_ is not None and type_.code == gdb.TYPE_CODE_STRUCT else None
    if tag is None or not tag.startswith("binary_tree::"):
        return False
    return _split_template(_without_mode(tag))[0] == "binary_tree::BinaryTree<>"


def _data_fields(type_):
    """The non-static fields of a struct type, base classes included."""
    try:
        return [f for f in type_.fields() if hasattr(f, "bitpos") and f.name is not None]
    except (gdb.error, TypeError):
        return []


# Struct types by name: whether a BinaryTree lies inside them by value.
_HOLDS_TREE = {}


def _holds_tree(type_):
    """Whether a struct type holds a BinaryTree in a field, a base class or a
    field of a field (not behind a pointer: a type holds itself only so).
    Types nest only so deep, but the search keeps its own stack all the same."""
    key = str(type_)
    if key in _HOLDS_TREE:
        return _HOLDS_TREE[key]
    found = False
    stack = [type_]
    seen = set()
    while stack and not found:
        here = stack.pop()
        name = str(here)
        if name in seen:
            continue
        seen.add(name)
        for field in _data_fields(here):
            inner = field.type.strip_typedefs().unqualified()
            if inner.code != gdb.TYPE_CODE_STRUCT:
                continue
            if _is_tree_type(inner) or _HOLDS_TREE.get(str(inner)):
                found = True
                break
            stack.append(inner)
    _HOLDS_TREE[key] = found
    return found


class _Values(gdb.Parameter):
    """How the printers show values of class type inside a tree's shape."""

    set_doc = "Set how binary_tree printers show values of class type."
    show_doc = "Show how binary_tree printers show values of class type."

    def __init__(self):
        super().__init__("print binary-tree-values", gdb.COMMAND_DATA, gdb.PARAM_ENUM,
                         ["full", "compact"])
        self.value = "full"

    def get_set_string(self):
        return ""

    def get_show_string(self, svalue):
        return "Values of class type in a binary tree's shape print %s." % (
            "as gdb prints them" if svalue == "full" else "as their fields' values only")


_VALUES = []


def _compact():
    return bool(_VALUES) and _VALUES[0].value == "compact"


# How many printers of this file gdb has entered through one another (a
# tree inside a value that another printer shows, e.g. a std::vector of
# trees). Past the limit a tree prints its heading only, so that no
# nesting exhausts Python's stack.
_ENTERED = [0]
_MAX_ENTERED = 16


class _Render:
    """Writes tree shapes and the values in them with one explicit stack, so
    trees nested through their values (a value holding a BinaryTree) print
    without recursion at any nesting. Levels count across the nesting: a
    tree inside a value at level k starts at level k + 1, and levels from
    `max_depth` on show as `{...}`. At most `budget` nodes are shown in all."""

    def __init__(self, max_depth, budget):
        self.max_depth = max_depth
        self.budget = budget

    def _deep(self, depth):
        return self.max_depth is not None and depth >= self.max_depth

    def run(self, items):
        out = []
        stack = list(reversed(items))
        while stack:
            item = stack.pop()
            if isinstance(item, str):
                out.append(item)
            elif item[0] == "node":
                self._node(item, stack, out)
            else:
                self._value(item[1], item[2], stack, out)
        return "".join(out)

    def _node(self, item, stack, out):
        _, walk, address, via, depth = item
        if address == 0:
            out.append("-")
            return
        if self._deep(depth):
            out.append("{...}")
            return
        node = walk.nodes.get(address)
        if node is None or node.via != via or node.index >= walk.limit or self.budget <= 0:
            out.append("...")
            return
        self.budget -= 1
        if node.left != 0 or node.right != 0:
            stack.append(")")
            stack.append(("node", walk, node.right, (address, "right"), depth + 1))
            stack.append(", ")
            stack.append(("node", walk, node.left, (address, "left"), depth + 1))
            stack.append("(")
        stack.append(("value", node.value, depth))

    def _value(self, value, depth, stack, out):
        """A value held at level `depth`."""
        if isinstance(value, _Unfetched):
            out.append(value.text)
            return
        type_ = _basic_type(value)
        if type_ is None or type_.code != gdb.TYPE_CODE_STRUCT:
            out.append(_format(value))
            return
        if _is_tree_type(type_):
            self._tree(value, depth + 1, stack, out)
            return
        own_printer = not _holds_tree(type_) and gdb.default_visualizer(value) is not None
        if own_printer or not (_compact() or _holds_tree(type_)):
            out.append(_format(value))
            return
        # The fields one by one: a tree among them goes on this stack.
        fields = _data_fields(type_)
        items = ["{"]
        for i, field in enumerate(fields):
            if i > 0:
                items.append(", ")
            if not _compact():
                items.append("<%s> = " % field.name if field.is_base_class else field.name + " = ")
            try:
                items.append(("value", _fetched(value[field]), depth))
            except gdb.MemoryError as error:
                items.append("<error: %s>" % error)
        items.append("}")
        stack.extend(reversed(items))

    def _tree(self, tree, depth, stack, out):
        """A tree inside a value, its root at level `depth`: its heading, then
        its shape and lists as the tree's own printer shows them."""
        printer = BinaryTreePrinter(tree)
        out.append(printer.to_string())
        root = int(tree["root"])
        parts = []
        if root != 0:
            if self._deep(depth):
                out.append(" = {...}")
                return
            count = max(int(tree["count"]), 0)
            walk = _TreeWalk(tree["root"], 0, min(printer.limit(), max(self.budget, 0)), count,
                             None if self.max_depth is None else self.max_depth - depth)
            parts += ["tree = ", walk.root_item(depth)]
        for name, rows in printer.lists():
            parts += [", " if parts else "", name + " = ",
                      rows if isinstance(rows, str) else _format(rows)]
        if parts:
            stack.append("}")
            stack.extend(reversed(parts))
            stack.append(" = {")


class _Node:
    __slots__ = ("index", "value", "left", "right", "via")

    def __init__(self, index, value, left, right, via):
        self.index = index
        self.value = value
        self.left = left
        self.right = right
        self.via = via


# Mirrors the pre-order steps of binary_tree/detail/walk_steps.h (PreOrderSteps):
# the same order, with a stack of its own in place of the parent-link climb.
class _TreeWalk:
    """The nodes below `top` in pre-order, read with an explicit stack.

    Reads at most `limit` + 1 nodes (one more than is shown, so the shape
    can say that the tree goes on) and, with `max_depth`, none deeper than
    that (the top has depth 0). `order` lists the addresses read, `nodes`
    maps each to its record, `via` being the (parent address, side) it was
    reached by. `complete` says whether the walk saw the whole subtree
    (never claimed with `max_depth`); `problem` describes the first inconsistency
    found, or is None; `deepest` is the greatest depth read.
    """

    def __init__(self, top, expected_parent, limit, max_nodes=None, max_depth=None):
        self.limit = limit
        self.top = int(top)
        self.order = []
        self.nodes = {}
        self.complete = False
        self.problem = None
        self.deepest = -1
        stack = [(top, expected_parent, None, 0)]
        while stack:
            node, parent, via, depth = stack.pop()
            address = int(node)
            if address in self.nodes:
                self.problem = "node %s reached twice" % _address(node)
                return
            if max_nodes is not None and len(self.order) >= max_nodes:
                self.problem = "more nodes than count"
                return
            if len(self.order) > limit:
                return
            try:
                record = node.dereference()
                node_parent = int(record["parent"])
                value = _fetched(record["value"])
                left = record["left"]
                right = record["right"]
                left_address = int(left)
                right_address = int(right)
            except gdb.MemoryError:
                self.problem = "node %s cannot be read" % _address(node)
                return
            if parent is not None and node_parent != parent:
                self.problem = "node %s has parent 0x%x, not 0x%x" % (
                    _address(node),
                    node_parent,
                    parent,
                )
                return
            self.nodes[address] = _Node(len(self.order), value, left_address, right_address, via)
            self.order.append(address)
            self.deepest = max(self.deepest, depth)
            if max_depth is not None and depth + 1 >= max_depth:
                continue
            if right_address != 0:
                stack.append((right, address, (address, "right"), depth + 1))
            if left_address != 0:
                stack.append((left, address, (address, "left"), depth + 1))
        self.complete = max_depth is None

    def shape(self, max_depth):
        """The subtree as text, e.g. `1(2(-, 4), 3)`: the nodes read within
        `limit`, `{...}` below `max_depth`, `...` for what was not read.
        Each node is written at most once, by the link it was reached by."""
        return _Render(max_depth, self.limit).run([self.root_item()])

    def root_item(self, base=0):
        return ("node", self, self.top, None, base)


def _tree_walks(top, expected_parent, max_nodes=None):
    """A walk of the whole subtree (bounded by `print elements`) for the
    checks, and one within `print max-depth` for the shape: the same walk
    when no node it read lies deeper than that."""
    limit = _limit()
    max_depth = _max_depth()
    check = _TreeWalk(top, expected_parent, limit, max_nodes)
    if max_depth is None or check.deepest < max_depth:
        return check, check, max_depth
    show = _TreeWalk(top, expected_parent, limit, max_nodes, max_depth)
    return check, show, max_depth


class _ListWalk:
    """The entries from `head` on, read one by one: at most `limit` + 1 of
    them, stopping at an entry reached twice or one that cannot be read.
    `entries` holds (address, item); `complete` and `problem` as for a tree
    walk."""

    def __init__(self, head, limit):
        self.limit = limit
        self.entries = []
        self.complete = False
        self.problem = None
        seen = set()
        entry = head
        while int(entry) != 0:
            address = int(entry)
            if address in seen:
                self.problem = "entry %s reached twice" % _address(entry)
                return
            if len(self.entries) > limit:
                return
            seen.add(address)
            try:
                record = entry.dereference()
                item = record["item"]
                item.fetch_lazy()
                following = record["next"]
                int(following)
            except gdb.MemoryError:
                self.problem = "entry %s cannot be read" % _address(entry)
                return
            self.entries.append((address, item))
            entry = following
        self.complete = True

    def position(self, current):
        """Text for `current`'s place: ` [k]`, or a problem."""
        if current == 0:
            return "", None
        for index, (address, _) in enumerate(self.entries):
            if address == current:
                return " [%d]" % index, None
        if self.complete:
            return "", "current is not in the list"
        if self.problem is None:
            return " [not among the first %d]" % self.limit, None
        return "", None

    def children(self):
        for i, (_, item) in enumerate(self.entries):
            yield "[%d]" % i, item


def _corrupt(text, problems):
    if problems:
        text += ", corrupt: " + "; ".join(problems)
    return text


class BinaryTreePrinter:
    """Prints a BinaryTree<T, A>: count, root, current, the shape of the
    tree and the lists it owns."""

    def __init__(self, value):
        self.value = value
        self.walks = None

    def _walks(self):
        if self.walks is None:
            # `count` bounds the walk too, so a count that is too small is
            # reported as soon as the walk passes it.
            count = int(self.value["count"])
            self.walks = _tree_walks(self.value["root"], 0, max(count, 0))
        return self.walks

    def to_string(self):
        tree = self.value
        count = int(tree["count"])
        root = tree["root"]
        current = int(tree["current"])
        text = "%s with count %d, root %s, current 0x%x" % (
            _tree_name(gdb.types.get_basic_type(tree.type).tag),
            count,
            _address(root),
            current,
        )
        problems = []
        if int(root) != 0:
            walk = self._walks()[0]
            if current != 0:
                if current in walk.nodes:
                    text += " [%d]" % walk.nodes[current].index
                elif walk.complete:
                    problems.append("current is not in the tree")
                elif walk.problem is None:
                    text += " [not among the first %d]" % walk.limit
            if walk.problem is not None:
                problems.append(walk.problem)
            elif walk.complete and len(walk.order) != count:
                reachable = len(walk.order)
                problems.append("%d node%s reachable" % (reachable, "" if reachable == 1 else "s"))
        else:
            if count != 0:
                problems.append("no root")
            if current != 0:
                problems.append("current without a root")
        return _corrupt(text, problems)

    @staticmethod
    def limit():
        return _limit()

    def lists(self):
        """(name, list) for each list the tree owns, or (name, error text)."""
        for name in ("auxList1", "auxList2", "auxList3"):
            pointer = self.value[name]
            if int(pointer) == 0:
                continue
            # gdb would abandon the whole print at a list it cannot read.
            try:
                rows = pointer.dereference()
                rows.fetch_lazy()
            except gdb.MemoryError as error:
                yield name, "<error: %s>" % error
                continue
            yield name, rows

    def children(self):
        if int(self.value["root"]) != 0:
            if _ENTERED[0] > _MAX_ENTERED:
                yield "tree", "{...}"
            else:
                _, show, max_depth = self._walks()
                yield "tree", show.shape(max_depth)
        for name, rows in self.lists():
            yield name, rows


class TreeNodePrinter:
    """Prints a TreeNode<T> or a SummaryNode<T, S>: its links (and summary)
    and the shape of its subtree."""

    def __init__(self, value):
        self.value = value
        self.walks = None

    def _walks(self):
        if self.walks is None:
            # The node's own parent is not checked: it may be the top of
            # any subtree.
            self.walks = _tree_walks(self.value.address, None)
        return self.walks

    def to_string(self):
        node = self.value
        text = "%s with parent %s, left %s, right %s" % (
            _node_name(gdb.types.get_basic_type(node.type).tag),
            _address(node["parent"]),
            _address(node["left"]),
            _address(node["right"]),
        )
        # A SummaryNode's summary, after its links.
        if any(field.name == "summary" for field in _data_fields(node.type.strip_typedefs())):
            text += ", summary %s" % _format(node["summary"])
        if node.address is None:
            return text
        problem = self._walks()[0].problem
        return _corrupt(text, [problem] if problem is not None else [])

    def children(self):
        if self.value.address is None:
            yield "value", self.value["value"]
            return
        _, show, max_depth = self._walks()
        yield "subtree", show.shape(max_depth)


class LinkedListPrinter:
    """Prints a LinkedList: head, current, extra1, extra2 and the items."""

    def __init__(self, value):
        self.value = value
        self.walk = None

    def _walk(self):
        if self.walk is None:
            self.walk = _ListWalk(self.value["head"], _limit())
        return self.walk

    def to_string(self):
        rows = self.value
        head = rows["head"]
        current = int(rows["current"])
        text = "LinkedList with head %s, current 0x%x" % (_address(head), current)
        problems = []
        if int(head) != 0:
            walk = self._walk()
            position, problem = walk.position(current)
            text += position
            if problem is not None:
                problems.append(problem)
            if walk.problem is not None:
                problems.append(walk.problem)
        elif current != 0:
            problems.append("current without a head")
        text += ", extra1 %d, extra2 %d" % (int(rows["extra1"]), int(rows["extra2"]))
        return _corrupt(text, problems)

    def children(self):
        return self._walk().children()

    def display_hint(self):
        return "array"


class ListEntryPrinter:
    """Prints a ListEntry: its link and the items from it to the end."""

    def __init__(self, value):
        self.value = value
        self.walk = None

    def _walk(self):
        if self.walk is None:
            self.walk = _ListWalk(self.value.address, _limit())
        return self.walk

    def to_string(self):
        text = "ListEntry with next %s" % _address(self.value["next"])
        if self.value.address is None:
            return text
        problem = self._walk().problem
        return _corrupt(text, [problem] if problem is not None else [])

    def children(self):
        if self.value.address is None:
            return iter((("[0]", self.value["item"]),))
        return self._walk().children()

    def display_hint(self):
        return "array"


# The walk each order of binary_tree/detail/walk_steps.h and leaf_steps.h
# belongs to, by the name of its Steps type.
_WALK_NAMES = {
    "PreOrderSteps": "PreOrder",
    "InOrderSteps": "InOrder",
    "PostOrderSteps": "PostOrder",
    "LeafSteps": "Leaves",
}


def _walk_name(value):
    """The walk a TreeIterator<NodeT, Steps> or TreeWalk<NodeT, Steps> is of,
    named by the function that makes it: PreOrder, InOrder, PostOrder, Leaves."""
    arguments = _split_template(_without_mode(gdb.types.get_basic_type(value.type).tag))[1]
    steps = arguments[1].split("::")[-1] if len(arguments) == 2 else "walk"
    return _WALK_NAMES.get(steps, steps)


def _node_value(node):
    """The value of the node `node` points to (a gdb.Value, or the text saying
    why it cannot be shown), or None if the node cannot be read."""
    try:
        record = node.dereference()
        int(record["parent"])
    except gdb.MemoryError:
        return None
    value = _fetched(record["value"])
    return value.text if isinstance(value, _Unfetched) else value


def _walk_top(walk):
    """(the top node of a TreeWalk or LevelOrderWalk, whether it is a tree's
    root): a walk of a tree reads the root through the container's `root`,
    which may have changed since the walk was made."""
    root_link = walk["root_"]
    if int(root_link) != 0:
        return root_link.dereference(), True
    return walk["top_"], False


class _OnNode:
    """What the walk printers show of one node: `heading` names it and the
    walk; children() gives its value under `label`, or nothing when there is
    no node (None or null) or it cannot be read (then the heading says so)."""

    def __init__(self, heading, node=None, label="value"):
        self.heading = heading
        self.label = label
        self.value = None
        if node is not None and int(node) != 0:
            self.value = _node_value(node)
            if self.value is None:
                self.heading += ", corrupt: node %s cannot be read" % _address(node)

    def to_string(self):
        return self.heading

    def children(self):
        if self.value is not None:
            yield self.label, self.value


def _iterator(walk_name, node, top):
    if int(node) == 0:
        return _OnNode("%s iterator at the end" % walk_name)
    return _OnNode("%s iterator on node %s of the walk below %s" % (
        walk_name, _address(node), _address(top)), node)


def _walk(walk_name, value):
    try:
        top, of_tree = _walk_top(value)
        int(top)
    except gdb.MemoryError:
        return _OnNode("%s walk of a tree, corrupt: its root link %s cannot be read" % (
            walk_name, _address(value["root_"])))
    if int(top) == 0:
        return _OnNode(("%s walk of an empty tree" if of_tree else "%s walk of nothing") % walk_name)
    text = "%s walk of the tree with root %s" if of_tree else "%s walk below %s"
    return _OnNode(text % (walk_name, _address(top)), top, "top")


def TreeIteratorPrinter(value):
    """A walk's iterator (TreeIterator<NodeT, Steps>): its walk, the node it
    is on and the walk's top, and the node's value alone, e.g. `InOrder
    iterator on node 0x... of the walk below 0x... = {value = 4}`; at the end
    of its walk, `PreOrder iterator at the end`."""
    return _iterator(_walk_name(value), value["node_"], value["top_"])


def TreeWalkPrinter(value):
    """A walk (TreeWalk<NodeT, Steps>, what PreOrder(tree) and the others
    return): its order and top, and the top's value, e.g. `PreOrder walk of
    the tree with root 0x... = {top = 1}` or `InOrder walk below 0x...`."""
    return _walk(_walk_name(value), value)


def LevelOrderIteratorPrinter(value):
    """A level-order walk's iterator, which reads its node from its walk."""
    walk = value["walk_"]
    if int(walk) == 0:
        return _iterator("LevelOrder", walk, walk)
    try:
        record = walk.dereference()
        node = record["node_"]
        int(node)
        top, _ = _walk_top(record)
        int(top)
    except gdb.MemoryError:
        return _OnNode("LevelOrder iterator, corrupt: its walk %s cannot be read" % _address(walk))
    return _iterator("LevelOrder", node, top)


def LevelOrderWalkPrinter(value):
    return _walk("LevelOrder", value)


class _Printer(gdb.printing.SubPrettyPrinter):
    def __init__(self, name, bare_tag, printer):
        super().__init__(name)
        self.bare_tag = bare_tag
        self.printer = printer


class _Printers(gdb.printing.PrettyPrinter):
    """Chooses a printer by the type's name with its template arguments
    removed, so a tree matches whatever its value type and allocator."""

    def __init__(self):
        super().__init__(
            "binary_tree",
            [
                _Printer("BinaryTree", "binary_tree::BinaryTree<>", BinaryTreePrinter),
                _Printer("TreeNode", "binary_tree::TreeNode<>", TreeNodePrinter),
                _Printer("SummaryNode", "binary_tree::SummaryNode<>", TreeNodePrinter),
                _Printer("LinkedList", "binary_tree::LinkedList", LinkedListPrinter),
                _Printer("ListEntry", "binary_tree::ListEntry", ListEntryPrinter),
                _Printer("TreeIterator", "binary_tree::TreeIterator<>", TreeIteratorPrinter),
                _Printer("TreeWalk", "binary_tree::TreeWalk<>", TreeWalkPrinter),
                _Printer("LevelOrderWalk", "binary_tree::LevelOrderWalk<>", LevelOrderWalkPrinter),
                _Printer("LevelOrderIterator", "binary_tree::LevelOrderWalk<>::iterator",
                         LevelOrderIteratorPrinter),
            ],
        )

    def __call__(self, value):
        tag = gdb.types.get_basic_type(value.type).tag
        if tag is None or not tag.startswith("binary_tree::"):
            return None
        tag = _without_mode(tag)
        bare = _split_template(tag)[0]
        for printer in self.subprinters:
            if printer.enabled and printer.bare_tag == bare:
                return printer.printer(value)
        return None


def build_pretty_printer():
    return _Printers()


def register_printers(objfile=None):
    """Registers the printers for `objfile`, or for every program if None."""
    gdb.printing.register_pretty_printer(objfile, build_pretty_printer(), replace=True)


if not _VALUES:
    try:
        _VALUES.append(_Values())
    except RuntimeError:  # an older gdb without `print` parameters of Python's
        pass
register_printers(gdb.current_objfile())
