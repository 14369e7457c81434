# Run by check_printers.cmake; gdb loads the printers from the program's
# .debug_gdb_scripts entry. Stop in Inspect(), go up to main, where the
# trees are, and print them.
set pagination off
set width 0
set print pretty off
set print elements 200
set print max-depth unlimited
break Inspect
run
up
print empty
print one
print *one.root
print small
print *small.root
print *small.root->left
print small.root
print small.current
print chain
set print elements 4
print chain
print *chain.root
set print elements 200
# gdb's default depth, then shallower: deeper nodes show as {...}.
set print max-depth 20
print chain
set print max-depth 2
print small
print *small.root
set print max-depth 1
print small
set print max-depth 0
print small
set print max-depth 3
set print elements 5
print lopsided
set print elements 200
set print max-depth unlimited
# The deep chain: every node read within the cap, none recursively.
set print elements unlimited
python text = gdb.parse_and_eval("deep").format_string()
python gdb.set_convenience_variable("heading", text[:text.index(" = {")])
python gdb.set_convenience_variable("parents_shown", text.count("("))
python gdb.set_convenience_variable("cut", text[text.index("9998("):][:24])
print $heading
print $parents_shown
print $cut
# A limit above the cap reads no more than the cap.
set print elements 15000
python text = gdb.parse_and_eval("deep").format_string()
python gdb.set_convenience_variable("heading", text[:text.index(" = {")])
python gdb.set_convenience_variable("parents_shown", text.count("("))
print $heading
print $parents_shown
set print elements 200
print words
print *words.root->left
print pooled
print counted
print listed
set print pretty on
print listed
set print pretty off
print *listed.auxList1
print *listed.auxList1->head
print *listed.auxList1->head->next
print *listed.auxList3
print cycle
print *cycle.root
print bad_parent
print wrong_count
print short_count
print stray_current
print unreadable
print rootless
print tangled
print *tangled.auxList2->head
print broken
print stray_entry
# Lists against the print limit.
set print elements 4
print long_list
set print elements 200
print long_list
print headless
# Walk iterators print as their order, node, the walk's top and the node's
# value; walks as their order and top.
print on_node
print post_on_root
print at_end
print on_leaf
print on_word
print on_level
print level_end
print tree_walk
print subtree_walk
print leaves_walk
print empty_walk
print no_walk
print level_walk
# An iterator on unreadable memory, a walk whose root link is unreadable, a
# level-order iterator whose walk is: each says so (each pointer is the
# object's first field).
set var *(long *) &on_node = 16
print on_node
set var *(long *) &tree_walk = 16
print tree_walk
set var *(long *) &on_level = 16
print on_level
# Trees nested through their values, 2000 levels: every level prints,
# without recursion, within max-depth across the nesting.
set print max-depth 3
print nested
set print max-depth unlimited
set print elements unlimited
python text = gdb.parse_and_eval("nested").format_string()
python gdb.set_convenience_variable("levels", text.count("{id = "))
python gdb.set_convenience_variable("innermost", text[text.index("{id = 1999"):][:40])
print $levels
print $innermost
set print elements 3
python text = gdb.parse_and_eval("nested").format_string()
python gdb.set_convenience_variable("levels", text.count("{id = "))
print $levels
set print elements 200
# Trees nested through std::vector's printer: gdb enters these printers
# again at each level, so past a limit a tree shows its heading only.
python text = gdb.parse_and_eval("forest").format_string()
python gdb.set_convenience_variable("levels", text.count("{id = "))
python gdb.set_convenience_variable("cut", text[text.index("{id = 16,"):][:240])
print $levels
print $cut
set print max-depth unlimited
# Values of class type: in full, then compact.
print tokens
set print binary-tree-values compact
print tokens
set print elements 3
print nested.root->value
set print elements 200
set print binary-tree-values full
print tokens
# Values beyond max-value-size: the shape, each value marked.
set max-value-size 65536
print big
print on_big
set max-value-size unlimited
# The raw fields; clang describes the container's static constants too.
set print static-members off
print/r small
print/r *listed.auxList1
# A tree with a summary policy, and its nodes with their summaries.
print ranked
print *ranked.root
print *ranked.root->left
