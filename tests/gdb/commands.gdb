# Run by check_printers.cmake after the printers are sourced: stop in
# Inspect(), go up to main, where the trees are, and print them.
set pagination off
set width 0
set print pretty off
set print elements 200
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
print cycle
print *cycle.root
print bad_parent
print wrong_count
print stray_current
print unreadable
print/r small
