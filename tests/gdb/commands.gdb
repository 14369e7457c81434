# Run by check_printers.cmake after the printers are sourced: stop in
# Inspect(), go up to main, where the trees are, and print them.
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
# The raw fields; clang describes the container's static constants too.
set print static-members off
print/r small
print/r *listed.auxList1
