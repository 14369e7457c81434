# gdb pretty-printers for BinaryTree<T> and TreeNode<T>: a tree shows its
# count, root and current and its nodes' values in pre-order; a node shows
# its links and the values of its subtree in pre-order.
#
# Load in gdb with `source /path/to/binary_tree_printers.py` (for instance
# from ~/.gdbinit). Sourcing registers the printers for every program;
# `register_printers(objfile)` registers them for one object file only.
#
#   (gdb) print tree
#   $1 = BinaryTree<int> with count 3, root 0x4172b0, current 0x4172f0 [2] = {10, 20, 30}
#   (gdb) print *tree.root
#   $2 = TreeNode<int> with parent 0x0, left 0x4172d0, right 0x4172f0 = {10, 20, 30}
#
# `[k]` after current is its position in the pre-order list. The walk reads
# at most `print elements` nodes (10000 when that is unlimited), so a huge
# tree costs no more than the part shown. It keeps its own stack and a set of
# the nodes seen, so it ends on any memory: a node reached twice, a child
# whose parent link is not its parent, an unreadable node or more nodes than
# `count` stop it, and the text then says what is wrong, e.g.
#   BinaryTree<int> with count 3, root 0x4172b0, current 0x0, corrupt: node
#   0x4172b0 reached twice = {10, 20, 30}

import gdb
import gdb.printing
import gdb.types

# The most nodes one print reads when `print elements` is unlimited.
UNLIMITED_CAP = 10000


def _limit():
    try:
        limit = gdb.parameter("print elements")
    except RuntimeError:
        limit = None
    if limit is None or limit <= 0:
        return UNLIMITED_CAP
    return min(int(limit), UNLIMITED_CAP)


def _address(pointer):
    return "0x%x" % int(pointer)


class _Walk:
    """The nodes below `top` in pre-order, read with a bounded explicit stack.

    `values` holds (address, value) for each node read, at most `limit` + 1
    of them (one more than gdb will print, so that gdb shows "..." when the
    tree goes on); `complete` says whether the walk saw the whole subtree;
    `problem` describes the first inconsistency found, or is None.
    """

    def __init__(self, top, expected_parent, limit, max_nodes=None):
        self.limit = limit
        self.values = []
        self.complete = False
        self.problem = None
        seen = set()
        stack = [(top, expected_parent)]
        while stack:
            node, parent = stack.pop()
            address = int(node)
            if address in seen:
                self.problem = "node %s reached twice" % _address(node)
                return
            if max_nodes is not None and len(self.values) >= max_nodes:
                self.problem = "more nodes than count"
                return
            if len(self.values) > limit:
                return
            seen.add(address)
            try:
                record = node.dereference()
                node_parent = int(record["parent"])
                value = record["value"]
                value.fetch_lazy()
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
            self.values.append((address, value))
            if right_address != 0:
                stack.append((right, address))
            if left_address != 0:
                stack.append((left, address))
        self.complete = True

    def children(self):
        for i, (_, value) in enumerate(self.values):
            yield "[%d]" % i, value


class BinaryTreePrinter:
    """Prints a BinaryTree<T>: count, root, current, values in pre-order."""

    def __init__(self, value):
        self.value = value
        self.walk = None

    def _walk(self):
        if self.walk is None:
            # `count` bounds the walk too, so a count that is too small is
            # reported as soon as the walk passes it.
            count = int(self.value["count"])
            self.walk = _Walk(self.value["root"], 0, _limit(), max(count, 0))
        return self.walk

    def to_string(self):
        tree = self.value
        count = int(tree["count"])
        root = tree["root"]
        current = int(tree["current"])
        walk = self._walk() if int(root) != 0 else None
        text = "%s with count %d, root %s, current 0x%x" % (
            gdb.types.get_basic_type(tree.type),
            count,
            _address(root),
            current,
        )
        problems = []
        if walk is not None:
            positions = [address for address, _ in walk.values]
            if current != 0:
                if current in positions:
                    text += " [%d]" % positions.index(current)
                elif walk.complete:
                    problems.append("current is not in the tree")
                elif walk.problem is None:
                    text += " [not among the first %d]" % walk.limit
            if walk.problem is not None:
                problems.append(walk.problem)
            elif walk.complete and len(walk.values) != count:
                reachable = len(walk.values)
                problems.append("%d node%s reachable" % (reachable, "" if reachable == 1 else "s"))
        else:
            if count != 0:
                problems.append("no root")
            if current != 0:
                problems.append("current without a root")
        if problems:
            text += ", corrupt: " + "; ".join(problems)
        return text

    def children(self):
        if int(self.value["root"]) == 0:
            return iter(())
        return self._walk().children()

    def display_hint(self):
        return "array"


class TreeNodePrinter:
    """Prints a TreeNode<T>: its links and its subtree's values in pre-order."""

    def __init__(self, value):
        self.value = value
        self.walk = None

    def _walk(self):
        if self.walk is None:
            self.walk = _Walk(self.value.address, None, _limit())
        return self.walk

    def to_string(self):
        node = self.value
        text = "%s with parent %s, left %s, right %s" % (
            gdb.types.get_basic_type(node.type),
            _address(node["parent"]),
            _address(node["left"]),
            _address(node["right"]),
        )
        if node.address is None:
            return text
        problem = self._walk().problem
        if problem is not None:
            text += ", corrupt: " + problem
        return text

    def children(self):
        if self.value.address is None:
            return iter((("[0]", self.value["value"]),))
        return self._walk().children()

    def display_hint(self):
        return "array"


def build_pretty_printer():
    printers = gdb.printing.RegexpCollectionPrettyPrinter("binary_tree")
    printers.add_printer("BinaryTree", "^BinaryTree<.*>$", BinaryTreePrinter)
    printers.add_printer("TreeNode", "^TreeNode<.*>$", TreeNodePrinter)
    return printers


def register_printers(objfile=None):
    """Registers the printers for `objfile`, or for every program if None."""
    gdb.printing.register_pretty_printer(objfile, build_pretty_printer(), replace=True)


register_printers(gdb.current_objfile())
