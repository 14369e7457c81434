# LLDB formatters for binary_tree::BinaryTree (any allocator, pmr too),
# TreeNode and SummaryNode, LinkedList, ListEntry, the walks and their
# iterators, showing what the gdb printers (binary_tree_printers.py) show: a
# tree its type (with its summary policy, if any), count, root, current,
# shape and lists; a node its links (and summary) and the shape of its
# subtree; a list its fields and items; an iterator the node it is on; a walk
# its order and top.
#
# Load in lldb with one command (for instance from ~/.lldbinit):
#   command script import /path/to/binary_tree_lldb.py
#
#   (lldb) frame variable tree
#   (Tree) tree = BinaryTree<int> with count 4, root 0x4172b0, current 0x4172f0 [2] =
#     {tree = 1(2(-, 4), 3), auxList1 = LinkedList with head 0x417310, current 0x0,
#     extra1 0, extra2 0 = {7, 8}}
#
# The shape writes each node as its value followed by its left and right
# subtrees in parentheses, `-` for a missing child; a leaf is its value
# alone. `[k]` after current is its position in pre-order. Lists that are
# none are left out. Pointers print as lldb prints them (`frame variable
# tree.root`); `frame variable --raw` shows the fields.
#
# Limits: one summary reads at most `target.max-children-count` nodes or
# entries (10000 at most), so a huge tree costs no more than the part shown;
# a subtree the limit cuts off, or a corrupt link leads to, shows as `...`.
# Every walk keeps its own stack and a set of what it has seen, so it ends
# on any memory: a node or entry reached twice, a child whose parent link is
# not its parent, something unreadable or more nodes than `count` stop it,
# and the heading says what is wrong, e.g.
#   BinaryTree<int> with count 3, root 0x4172b0, current 0x0, corrupt: node
#   0x4172b0 reached twice = {tree = 5(6(7(..., -), -), -)}
# A tree inside a node's value is shown by the same summary, up to 16 trees
# deep; deeper ones show their heading only.

import re

import lldb

CATEGORY = "binary_tree"
# The most nodes or entries one summary reads.
UNLIMITED_CAP = 10000
# How deep values of class type and trees inside them are opened.
MAX_VALUE_DEPTH = 16

# The library's names carry the inline namespace of the build mode they were
# compiled in (detail/config.h): binary_tree::checked::BinaryTree<...>.
_MODE = r"(?:(?:checked|unchecked|deep_checked)(?:_no_exceptions)?::)?"
_MODE_NAMESPACE = re.compile(r"\bbinary_tree::" + _MODE)
# The same for lldb's type matching, which takes POSIX extended expressions.
_LLDB_MODE = "((checked|unchecked|deep_checked)(_no_exceptions)?::)?"
_INLINE_NAMESPACE = re.compile(r"\bstd::__\w+::")
_STRING = re.compile(r"std::basic_string<char, ?std::char_traits<char>, ?std::allocator<(?:char)?>\s*>")
_STRING_TYPE = re.compile(r"^(?:const )?std::(?:__\w+::)?basic_string<char[,>]")
_STEPS = re.compile(r"(\w+Steps)>\s*$")
# The walk each order of binary_tree/detail/walk_steps.h and leaf_steps.h
# belongs to, by the name of its Steps type.
_WALK_NAMES = {
    "PreOrderSteps": "PreOrder",
    "InOrderSteps": "InOrder",
    "PostOrderSteps": "PostOrder",
    "LeafSteps": "Leaves",
}


def _limit(valobj):
    debugger = valobj.GetTarget().GetDebugger()
    setting = debugger.GetInternalVariableValue("target.max-children-count",
                                                debugger.GetInstanceName())
    try:
        limit = int(setting.GetStringAtIndex(0))
    except (TypeError, ValueError):
        limit = 0
    if limit <= 0:
        return UNLIMITED_CAP
    return min(limit, UNLIMITED_CAP)


def _address(number):
    return "0x%x" % number


def _pointer(valobj, name):
    """The address held by the pointer member `name`, or None when the
    record it belongs to cannot be read."""
    error = lldb.SBError()
    value = valobj.GetChildMemberWithName(name).GetValueAsUnsigned(error, 0)
    return None if error.Fail() else value


def _integer(valobj, name):
    error = lldb.SBError()
    value = valobj.GetChildMemberWithName(name).GetValueAsSigned(error, 0)
    return None if error.Fail() else value


def _tidy(name):
    name = _MODE_NAMESPACE.sub("binary_tree::", _INLINE_NAMESPACE.sub("std::", name))
    name = _STRING.sub("std::string", name)
    return re.sub(r"\s+>", ">", name)


def _policy_name(type_, index):
    """The summary policy, template argument `index` of `type_`, without the
    library's namespace; None for NoSummary or when there is none."""
    policy = type_.GetTemplateArgumentType(index)
    if not policy.IsValid():
        return None
    name = _tidy(policy.GetCanonicalType().GetName())
    if name == "binary_tree::NoSummary":
        return None
    return name[len("binary_tree::"):] if name.startswith("binary_tree::") else name


def _tree_name(valobj):
    """BinaryTree<T> for std::allocator, pmr::BinaryTree<T> for the
    polymorphic allocator, BinaryTree<T, A> otherwise; a tree with a summary
    policy S is BinaryTree<T, A, S> (S without the library's namespace)."""
    type_ = valobj.GetType().GetCanonicalType()
    value_type = type_.GetTemplateArgumentType(0)
    allocator = type_.GetTemplateArgumentType(1)
    if not value_type.IsValid() or not allocator.IsValid():
        return _tidy(type_.GetName()).replace("binary_tree::", "", 1)
    value = _tidy(value_type.GetCanonicalType().GetName())
    allocator_name = _tidy(allocator.GetCanonicalType().GetName())
    policy = _policy_name(type_, 2)
    if policy is not None:
        if allocator_name == "std::allocator<>":
            allocator_name = "std::allocator<%s>" % value
        return "BinaryTree<%s, %s, %s>" % (value, allocator_name, policy)
    if allocator_name in ("std::allocator<>", "std::allocator<%s>" % value):
        return "BinaryTree<%s>" % value
    if allocator_name in ("std::pmr::polymorphic_allocator<>",
                          "std::pmr::polymorphic_allocator<%s>" % value):
        return "pmr::BinaryTree<%s>" % value
    return "BinaryTree<%s, %s>" % (value, allocator_name)


def _node_name(node):
    """TreeNode<T>, or SummaryNode<T, S> (S without the library's namespace,
    as in the tree's name)."""
    type_ = node.GetType().GetCanonicalType().GetUnqualifiedType()
    value_type = type_.GetTemplateArgumentType(0)
    if value_type.IsValid():
        value = _tidy(value_type.GetCanonicalType().GetName())
        if _MODE_NAMESPACE.sub("binary_tree::", type_.GetName()).startswith(
                "binary_tree::SummaryNode<"):
            return "SummaryNode<%s, %s>" % (value, _policy_name(type_, 1) or "NoSummary")
        return "TreeNode<%s>" % value
    return _tidy(type_.GetName()).replace("binary_tree::", "", 1)


def _is_tree(valobj):
    name = _MODE_NAMESPACE.sub("binary_tree::",
                               valobj.GetType().GetCanonicalType().GetUnqualifiedType().GetName())
    return name.startswith("binary_tree::BinaryTree<")


def _string_text(valobj):
    """A libstdc++ std::string read from its fields, quoted; None for
    another layout."""
    pointer = valobj.GetChildMemberWithName("_M_dataplus").GetChildMemberWithName("_M_p")
    length = valobj.GetChildMemberWithName("_M_string_length")
    if not pointer.IsValid() or not length.IsValid():
        return None
    size = length.GetValueAsUnsigned(0)
    if size == 0:
        return '""'
    error = lldb.SBError()
    data = valobj.GetProcess().ReadMemory(pointer.GetValueAsUnsigned(0), min(size, 200), error)
    if error.Fail():
        return "<error: %s>" % error.GetCString()
    text = data.decode("utf-8", "replace").replace("\\", "\\\\").replace('"', '\\"')
    return '"%s"%s' % (text, "..." if size > 200 else "")


def _value_text(valobj, depth):
    """A node's value on one line: lldb's summary or value where it has one,
    a tree by this module's summary, fields in braces otherwise."""
    if _is_tree(valobj):
        if depth >= MAX_VALUE_DEPTH:
            return _tree_heading(valobj)[0]
        return _tree_summary(valobj, depth + 1)
    type_name = valobj.GetType().GetCanonicalType().GetName()
    if _STRING_TYPE.match(type_name):
        text = _string_text(valobj)
        if text is not None:
            return text
    summary = valobj.GetSummary()
    if summary:
        return summary
    if valobj.GetError().Fail():
        return "<error: %s>" % valobj.GetError().GetCString()
    if valobj.GetNumChildren() == 0 or valobj.GetType().IsPointerType():
        value = valobj.GetValue()
        return value if value is not None else "{}"
    if depth >= MAX_VALUE_DEPTH:
        return "{...}"
    fields = []
    for index in range(valobj.GetNumChildren()):
        child = valobj.GetChildAtIndex(index)
        fields.append("%s = %s" % (child.GetName(), _value_text(child, depth + 1)))
    return "{%s}" % ", ".join(fields)


class _NodeLayout:
    """Where a node's links and value lie in its record, so that a walk reads
    three pointers per node from memory and makes a value object only for
    the nodes it shows."""

    def __init__(self, pointer):
        self.pointer = pointer
        self.process = pointer.GetProcess()
        self.node_type = pointer.GetType().GetPointeeType().GetCanonicalType()
        self.offsets = {}
        self.value_type = None
        for index in range(self.node_type.GetNumberOfFields()):
            field = self.node_type.GetFieldAtIndex(index)
            self.offsets[field.GetName()] = field.GetOffsetInBytes()
            if field.GetName() == "value":
                self.value_type = field.GetType()
        self.scalar = None  # whether values print as lldb's plain value

    def links(self, address):
        """(parent, left, right) of the node at `address`, or None when its
        record cannot be read."""
        links = []
        for name in ("parent", "left", "right"):
            error = lldb.SBError()
            links.append(self.process.ReadPointerFromMemory(address + self.offsets[name], error))
            if error.Fail():
                return None
        return links

    def value_text(self, address, depth):
        value = self.pointer.CreateValueFromAddress("value", address + self.offsets["value"],
                                                    self.value_type)
        if self.scalar is None:
            self.scalar = (not _is_tree(value) and value.GetNumChildren() == 0 and
                           not _STRING_TYPE.match(self.value_type.GetCanonicalType().GetName()))
        if self.scalar:
            text = value.GetValue()
            return text if text is not None else _value_text(value, depth)
        return _value_text(value, depth)


class _TreeWalk:
    """The nodes below the node `top` points to, in pre-order (the order of
    binary_tree/detail/walk_steps.h's PreOrderSteps), read with a stack of
    its own.

    Reads at most `limit` + 1 nodes (one more than is shown, so that the
    shape can say the tree goes on). `order` lists the addresses read,
    `nodes` maps each to (index, left, right, how it was reached).
    `complete` says whether the walk saw the whole subtree; `problem`
    describes the first inconsistency found, or is None."""

    def __init__(self, top, expected_parent, limit, max_nodes=None):
        self.limit = limit
        self.layout = _NodeLayout(top)
        self.top = top.GetValueAsUnsigned(0)
        self.order = []
        self.nodes = {}
        self.complete = False
        self.problem = None
        stack = [(self.top, expected_parent, None)]
        while stack:
            address, parent, via = stack.pop()
            if address in self.nodes:
                self.problem = "node %s reached twice" % _address(address)
                return
            if max_nodes is not None and len(self.order) >= max_nodes:
                self.problem = "more nodes than count"
                return
            if len(self.order) > limit:
                return
            links = self.layout.links(address)
            if links is None:
                self.problem = "node %s cannot be read" % _address(address)
                return
            node_parent, left, right = links
            if parent is not None and node_parent != parent:
                self.problem = "node %s has parent 0x%x, not 0x%x" % (
                    _address(address), node_parent, parent)
                return
            self.nodes[address] = (len(self.order), left, right, via)
            self.order.append(address)
            if right != 0:
                stack.append((right, address, (address, "right")))
            if left != 0:
                stack.append((left, address, (address, "left")))
        self.complete = True

    def shape(self, depth):
        """The subtree as text, e.g. `1(2(-, 4), 3)`: the nodes read within
        the limit, `...` for what was not read. Each node is written once,
        by the link it was reached by."""
        out = []
        stack = [("node", self.top, None)]
        while stack:
            item = stack.pop()
            if isinstance(item, str):
                out.append(item)
                continue
            _, address, via = item
            if address == 0:
                out.append("-")
                continue
            node = self.nodes.get(address)
            if node is None or node[3] != via or node[0] >= self.limit:
                out.append("...")
                continue
            _, left, right, _ = node
            if left != 0 or right != 0:
                stack += [")", ("node", right, (address, "right")), ", ",
                          ("node", left, (address, "left")), "("]
            out.append(self.layout.value_text(address, depth))
        return "".join(out)


class _ListWalk:
    """The entries from the one `head` points to on: at most `limit` + 1,
    stopping at an entry reached twice or one that cannot be read.
    `entries` holds (address, item text); `complete` and `problem` as for a
    tree walk."""

    def __init__(self, head, limit):
        self.limit = limit
        self.entries = []
        self.complete = False
        self.problem = None
        seen = set()
        entry = head
        while entry.GetValueAsUnsigned(0) != 0:
            address = entry.GetValueAsUnsigned(0)
            if address in seen:
                self.problem = "entry %s reached twice" % _address(address)
                return
            if len(self.entries) > limit:
                return
            seen.add(address)
            record = entry.Dereference()
            item = _integer(record, "item")
            following = _pointer(record, "next")
            if item is None or following is None:
                self.problem = "entry %s cannot be read" % _address(address)
                return
            self.entries.append((address, item))
            entry = record.GetChildMemberWithName("next")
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

    def items(self):
        shown = [str(item) for _, item in self.entries[:self.limit]]
        more = "..." if len(self.entries) > self.limit else ""
        return "{%s%s}" % (", ".join(shown), more)


def _corrupt(text, problems):
    if problems:
        text += ", corrupt: " + "; ".join(problems)
    return text


def _tree_heading(valobj):
    """The heading of a tree's summary and its walk (None without a root)."""
    count = _integer(valobj, "count")
    root = valobj.GetChildMemberWithName("root")
    root_address = _pointer(valobj, "root")
    current = _pointer(valobj, "current")
    if count is None or root_address is None or current is None:
        return "%s, cannot be read" % _tree_name(valobj), None
    text = "%s with count %d, root %s, current %s" % (
        _tree_name(valobj), count, _address(root_address), _address(current))
    problems = []
    walk = None
    if root_address != 0:
        # `count` bounds the walk too, so a count that is too small is
        # reported as soon as the walk passes it.
        walk = _TreeWalk(root, 0, _limit(valobj), max(count, 0))
        if current != 0:
            if current in walk.nodes:
                text += " [%d]" % walk.nodes[current][0]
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
    return _corrupt(text, problems), walk


def _tree_summary(valobj, depth):
    text, walk = _tree_heading(valobj)
    parts = []
    if walk is not None:
        parts.append("tree = " + walk.shape(depth))
    for name in ("auxList1", "auxList2", "auxList3"):
        address = _pointer(valobj, name)
        if address == 0:
            continue
        rows = valobj.GetChildMemberWithName(name).Dereference()
        if address is None or _pointer(rows, "head") is None:
            parts.append("%s = <error: cannot read %s>" % (name, _address(address or 0)))
            continue
        parts.append("%s = %s" % (name, linked_list_summary(rows, None)))
    return text + (" = {%s}" % ", ".join(parts) if parts else "")


def binary_tree_summary(valobj, internal_dict):
    """A BinaryTree<T, A>: count, root, current, the shape and the lists."""
    return _tree_summary(valobj.GetNonSyntheticValue(), 0)


def _node_summary(node, depth=0):
    parent = _pointer(node, "parent")
    left = _pointer(node, "left")
    right = _pointer(node, "right")
    if parent is None or left is None or right is None:
        return None
    text = "%s with parent %s, left %s, right %s" % (
        _node_name(node), _address(parent), _address(left), _address(right))
    summary = node.GetChildMemberWithName("summary")
    if summary.IsValid():
        text += ", summary %s" % _value_text(summary, MAX_VALUE_DEPTH)
    # The node's own parent is not checked: it may be the top of any subtree.
    walk = _TreeWalk(node.AddressOf(), None, _limit(node))
    text = _corrupt(text, [walk.problem] if walk.problem is not None else [])
    return "%s = {subtree = %s}" % (text, walk.shape(depth))


def tree_node_summary(valobj, internal_dict):
    """A TreeNode<T>: its links and the shape of its subtree."""
    text = _node_summary(valobj.GetNonSyntheticValue())
    return text if text is not None else "TreeNode, cannot be read"


def linked_list_summary(valobj, internal_dict):
    """A LinkedList: head, current, extra1, extra2 and the items."""
    rows = valobj.GetNonSyntheticValue()
    head = _pointer(rows, "head")
    current = _pointer(rows, "current")
    text = "LinkedList with head %s, current %s" % (_address(head or 0), _address(current or 0))
    problems = []
    walk = None
    if head:
        walk = _ListWalk(rows.GetChildMemberWithName("head"), _limit(rows))
        position, problem = walk.position(current)
        text += position
        if problem is not None:
            problems.append(problem)
        if walk.problem is not None:
            problems.append(walk.problem)
    elif current:
        problems.append("current without a head")
    text += ", extra1 %d, extra2 %d" % (_integer(rows, "extra1") or 0,
                                        _integer(rows, "extra2") or 0)
    text = _corrupt(text, problems)
    return text + (" = " + walk.items() if walk is not None and walk.entries else "")


def list_entry_summary(valobj, internal_dict):
    """A ListEntry: its link and the items from it to the end."""
    entry = valobj.GetNonSyntheticValue()
    text = "ListEntry with next %s" % _address(_pointer(entry, "next") or 0)
    walk = _ListWalk(entry.AddressOf(), _limit(entry))
    text = _corrupt(text, [walk.problem] if walk.problem is not None else [])
    return text + " = " + walk.items()


def _walk_name(valobj):
    """The walk a TreeIterator<NodeT, Steps> or TreeWalk<NodeT, Steps> is of,
    named by the function that makes it: PreOrder, InOrder, PostOrder, Leaves."""
    steps = _STEPS.search(valobj.GetType().GetCanonicalType().GetName())
    if steps is None:
        return "walk"
    name = steps.group(1).split("::")[-1]
    return _WALK_NAMES.get(name, name)


def _on_node(order, node):
    """`ORDER iterator on <the node's summary>`, or at the end."""
    address = node.GetValueAsUnsigned(0)
    if address == 0:
        return "%s iterator at the end" % order
    text = _node_summary(node.Dereference())
    if text is None:
        return "%s iterator on %s, corrupt: node %s cannot be read" % (
            order, _address(address), _address(address))
    return "%s iterator on %s" % (order, text)


def tree_iterator_summary(valobj, internal_dict):
    """A walk's iterator (TreeIterator<NodeT, Steps>) as the node it is on,
    named by its order: `PreOrder iterator on TreeNode<int> with ...`, or
    `PreOrder iterator at the end`."""
    iterator = valobj.GetNonSyntheticValue()
    return _on_node(_walk_name(iterator), iterator.GetChildMemberWithName("node_"))


def _walk_text(order, walk):
    """A walk (TreeWalk or LevelOrderWalk) as its order and top: a walk of a
    tree reads the root through the container's `root` (its `root_` points
    there), which may have changed since the walk was made; a walk of a
    subtree has a fixed `top_`."""
    root_link = _pointer(walk, "root_")
    if root_link is None:
        return "%s walk, cannot be read" % order
    if root_link != 0:
        error = lldb.SBError()
        top = walk.GetProcess().ReadPointerFromMemory(root_link, error)
        if error.Fail():
            return "%s walk of a tree, corrupt: its root link %s cannot be read" % (
                order, _address(root_link))
        if top == 0:
            return "%s walk of an empty tree" % order
        text = "%s walk of the tree with root %s" % (order, _address(top))
        node = walk.GetChildMemberWithName("root_").Dereference()
    else:
        top = _pointer(walk, "top_")
        if not top:
            return "%s walk of nothing" % order
        text = "%s walk below %s" % (order, _address(top))
        node = walk.GetChildMemberWithName("top_")
    record = node.Dereference()
    value = record.GetChildMemberWithName("value")
    if _pointer(record, "parent") is None or not value.IsValid():
        return "%s, corrupt: node %s cannot be read" % (text, _address(top))
    return "%s = {top = %s}" % (text, _value_text(value, 0))


def tree_walk_summary(valobj, internal_dict):
    """A walk (TreeWalk<NodeT, Steps>, what PreOrder(tree) and the others
    return): `PreOrder walk of the tree with root 0x... = {top = 1}`, `InOrder
    walk below 0x... = {top = 2}`, `... walk of an empty tree`, `... walk of
    nothing`."""
    walk = valobj.GetNonSyntheticValue()
    return _walk_text(_walk_name(walk), walk)


def level_order_summary(valobj, internal_dict):
    """A LevelOrderWalk, as a TreeWalk shows, or its iterator (one pattern
    matches both: lldb's expressions cannot leave `::iterator` out)."""
    value = valobj.GetNonSyntheticValue()
    if value.GetType().GetCanonicalType().GetName().endswith("::iterator"):
        return _level_order_iterator(value)
    return _walk_text("LevelOrder", value)


def _level_order_iterator(iterator):
    """A level-order walk's iterator, which reads its node from its walk."""
    walk_address = _pointer(iterator, "walk_")
    if not walk_address:
        return "LevelOrder iterator at the end"
    walk = iterator.GetChildMemberWithName("walk_").Dereference()
    node = walk.GetChildMemberWithName("node_")
    if _pointer(walk, "node_") is None:
        return "LevelOrder iterator, corrupt: its walk %s cannot be read" % _address(walk_address)
    return _on_node("LevelOrder", node)


# (the type's name without its mode namespace, as a regular expression; the
# summary function).
_FORMATTERS = [
    (r"BinaryTree<.+>", "binary_tree_summary"),
    (r"TreeNode<.+>", "tree_node_summary"),
    (r"SummaryNode<.+>", "tree_node_summary"),
    (r"LinkedList", "linked_list_summary"),
    (r"ListEntry", "list_entry_summary"),
    (r"TreeIterator<.+>", "tree_iterator_summary"),
    (r"TreeWalk<.+>", "tree_walk_summary"),
    (r"LevelOrderWalk<.+>(::iterator)?", "level_order_summary"),
]


def __lldb_init_module(debugger, internal_dict):
    """Run by `command script import`: adds the summaries to their own
    category and turns it on. Pointers to these types print as addresses."""
    for pattern, function in _FORMATTERS:
        debugger.HandleCommand(
            'type summary add --skip-pointers --category %s --python-function %s.%s -x "^%s$"'
            % (CATEGORY, __name__, function, "(const )?binary_tree::" + _LLDB_MODE + pattern))
    debugger.HandleCommand("type category enable %s" % CATEGORY)
