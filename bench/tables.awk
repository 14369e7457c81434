# Turns the medians of a benchmark run (tab-separated: kind, allocator,
# shape, nodes, value; values in ns per node unless the kind says otherwise)
# into the markdown tables of bench/results/ratios.md: one per operation,
# then the targets with their ratios at 1M and 10M nodes; then the whole-tree
# loops beside recursion and the earlier code (the walks benchmark, kinds
# w_*), the hand-rolled unique_ptr tree (u_*), and their targets. A table
# whose benchmarks were filtered out of the run is left out.
BEGIN {
  FS = "\t"
  ns = split("Complete Random LeftChain RightChain ZigZag Search", shapes, " ")
  nn = split("1000 100000 1000000 10000000", sizes, " ")
  na = split("std mono pool", allocs, " ")
}
{ t[$1, $2, $3, $4] = $5; present[$3, $4] = 1; kinds[$1] = 1; here[$1, $3, $4] = 1 }

function v(kind, a, sh, n) { return t[kind, a, sh, n] }
function ratio(x, y) { return (x == "" || y == "" || y == 0) ? "-" : sprintf("%.2f", x / y) }
function fmt(x) { return x == "" ? "-" : (x < 10 ? sprintf("%.2f", x) : sprintf("%.1f", x)) }
function header(cols, n, i, line, rule) {
  n = split(cols, c, "|")
  line = "| shape | nodes |"; rule = "|---|---:|"
  for (i = 1; i <= n; i++) { line = line " " c[i] " |"; rule = rule "---:|" }
  print line; print rule
}
function rows(op, needs, s, k, sh, n, cells) {
  for (s = 1; s <= ns; s++) for (k = 1; k <= nn; k++) {
    sh = shapes[s]; n = sizes[k]
    if (!present[sh, n]) continue
    if (needs != "" && !here[needs, sh, n]) continue
    cells = row(op, sh, n)
    print "| " sh " | " n " |" cells
  }
  print ""
}
function cell(x) { return " " x " |" }
function row(op, sh, n, a, out, i) {
  out = ""
  if (op == "build") {
    out = out cell(fmt(v("build", "std", sh, n))) cell(ratio(v("build", "std", sh, n), v("new", "std", sh, n)))
    out = out cell(ratio(v("build", "std", sh, n), v("set_fill", "std", sh, n)))
    out = out cell(ratio(v("build", "std", sh, n), v("map_fill", "std", sh, n)))
    for (i = 2; i <= na; i++) {
      a = allocs[i]
      out = out cell(fmt(v("build", a, sh, n))) cell(ratio(v("build", a, sh, n), v("new", a, sh, n)))
      out = out cell(ratio(v("build", a, sh, n), v("set_fill", a, sh, n)))
    }
  } else if (op == "release") {
    r = v("remove", "std", sh, n)
    out = out cell(fmt(r)) cell(fmt(v("floor", "std", sh, n))) cell(ratio(r, v("floor", "std", sh, n)))
    out = out cell(ratio(v("destroy", "std", sh, n), v("floor", "std", sh, n)))
    out = out cell(ratio(r, v("recursive", "std", sh, n))) cell(ratio(r, v("set_release", "std", sh, n)))
    out = out cell(ratio(r, v("map_release", "std", sh, n)))
    out = out cell(n == 10000000 ? ratio(r, v("remove", "std", sh, 1000000)) : "-")
    for (i = 2; i <= na; i++) {
      a = allocs[i]
      out = out cell(fmt(v("remove", a, sh, n))) cell(ratio(v("remove", a, sh, n), r))
      out = out cell(ratio(v("remove", a, sh, n), v("set_release", a, sh, n)))
      out = out cell(ratio(v("destroy", a, sh, n), v("set_release", a, sh, n)))
    }
  } else if (op == "copy" || op == "equal") {
    floor = op == "copy" ? "copy_floor" : "walk_both"
    for (i = 1; i <= na; i++) {
      a = allocs[i]
      out = out cell(fmt(v(op, a, sh, n))) cell(ratio(v(op, a, sh, n), v(floor, a, sh, n)))
      out = out cell(ratio(v(op, a, sh, n), v("set_" op, a, sh, n)))
      if (a == "std") out = out cell(ratio(v(op, a, sh, n), v("map_" op, a, sh, n)))
    }
  } else if (op ~ /^w_/) {
    # A whole-tree loop of the walks benchmark: ns/node, then its ratios to
    # recursion and to the earlier code (for ForEach: the earlier range-for
    # of that order), on each allocator, then any peer given in peer[op].
    rec = op; if (!sub(/_(for|each)$/, "_rec", rec)) rec = op "_rec"
    old = op; if (!sub(/_(for|each)$/, "_old", old)) old = op "_old"
    for (i = 1; i <= na; i++) {
      a = allocs[i]
      out = out cell(fmt(v(op, a, sh, n))) cell(ratio(v(op, a, sh, n), v(rec, a, sh, n)))
      out = out cell(ratio(v(op, a, sh, n), v(old, a, sh, n)))
      if (op in peer) out = out cell(ratio(v(op, a, sh, n), v(peer[op], a, sh, n)))
    }
  } else if (op == "hand") {
    out = out cell(fmt(v("u_build", "std", sh, n))) cell(ratio(v("u_build", "std", sh, n), v("build", "std", sh, n)))
    out = out cell(fmt(v("u_copy", "std", sh, n))) cell(ratio(v("u_copy", "std", sh, n), v("w_copy", "std", sh, n)))
    out = out cell(fmt(v("u_equal", "std", sh, n))) cell(ratio(v("u_equal", "std", sh, n), v("w_eq", "std", sh, n)))
    out = out cell(fmt(v("u_destroy", "std", sh, n))) cell(ratio(v("u_destroy", "std", sh, n), v("w_release", "std", sh, n)))
  } else if (op == "graft") {
    out = out cell(v("xa_size", "std", sh, n))
    for (i = 1; i <= na; i++) {
      a = allocs[i]
      out = out cell(fmt(v("xa_extract", a, sh, n))) cell(fmt(v("xa_attach_ns", a, sh, n)))
    }
    out = out cell(v("xa_small_size", "std", sh, n))
    for (i = 1; i <= na; i++) {
      a = allocs[i]
      out = out cell(fmt(v("xa_small_extract", a, sh, n))) cell(fmt(v("xa_small_attach_ns", a, sh, n)))
    }
  }
  return out
}

# One line of the targets table: the ratio x/y for each shape listed, at 1M
# and 10M nodes, met when every one is at most `limit`.
function target(what, a, x, y, limit, list, base, m, s, k, sh, r, cells, met, n, worst) {
  m = split(list, these, " ")
  met = 1; cells = ""; worst = 0
  for (s = 1; s <= m; s++) {
    sh = these[s]
    for (k = 3; k <= 4; k++) {
      n = sizes[k]
      r = ratio(v(x, a, sh, n), v(y, base == "" ? a : base, sh, n))
      cells = cells sprintf(" %s %s: %s;", sh, k == 3 ? "1M" : "10M", r)
      if (r == "-") continue
      if (r + 0 > limit) met = 0
      if (r + 0 > worst) worst = r + 0
    }
  }
  sub(/;$/, "", cells)
  printf "| %s | %s | %s |%s |\n", what, limit, met ? "met" : "**missed**", cells
}

# One line of the targets of the whole-tree loops: x/y on every allocator,
# at 1M and 10M nodes, over the shapes listed; met when every ratio is at
# most `limit`. Shows the worst ratio of each allocator and size.
function goal(what, x, y, limit, list, only, m, i, a, s, k, sh, n, r, cells, met, worst, seen) {
  m = split(list, these, " ")
  met = 1; cells = ""; seen = 0
  for (i = 1; i <= na; i++) {
    a = allocs[i]
    # `only`: one allocator's figures (the others' are no target).
    if (only != "" && a != only) continue
    cells = cells " " a " "
    for (k = 3; k <= 4; k++) {
      n = sizes[k]; worst = ""
      for (s = 1; s <= m; s++) {
        sh = these[s]
        r = ratio(v(x, a, sh, n), v(y, a, sh, n))
        if (r == "-") continue
        seen = 1
        if (r + 0 > limit) met = 0
        if (worst == "" || r + 0 > worst + 0) worst = r
      }
      cells = cells (worst == "" ? "-" : worst) (k == 3 ? "/" : ";")
    }
  }
  sub(/;$/, "", cells)
  printf "| %s | %s | %s |%s |\n", what, limit, !seen ? "no figures" : met ? "met" : "**missed**", cells
}

# The range (lowest-highest) of x/y over the shapes listed, per allocator
# and size.
function noise(what, x, y, list, m, i, a, s, k, sh, n, r, cells, lo, hi) {
  m = split(list, these, " ")
  cells = ""
  for (i = 1; i <= na; i++) {
    a = allocs[i]
    cells = cells " " a " "
    for (k = 3; k <= 4; k++) {
      n = sizes[k]; lo = ""; hi = ""
      for (s = 1; s <= m; s++) {
        sh = these[s]
        r = ratio(v(x, a, sh, n), v(y, a, sh, n))
        if (r == "-") continue
        if (lo == "" || r + 0 < lo + 0) lo = r
        if (hi == "" || r + 0 > hi + 0) hi = r
      }
      cells = cells (lo == "" ? "-" : lo "-" hi) (k == 3 ? "/" : ";")
    }
  }
  sub(/;$/, "", cells)
  printf "| %s |%s |\n", what, cells
}

END {
  if (!("remove" in kinds)) { walks(); exit }
  print "### Build (ns per node; ratios to `new` of N nodes from the same allocator and to the peer's fill)"
  print ""
  header("std ns/node|std build / new|std build / set|std build / map|mono ns/node|mono build / new|mono build / pmr set|pool ns/node|pool build / new|pool build / pmr set")
  rows("build")
  print "### Release: `Remove` of the root (ns per node), and destruction"
  print ""
  header("std remove ns/node|std floor ns/node|std remove / floor|std destroy / floor|std remove / recursive|std remove / set|std remove / map|std remove vs 1M|mono remove ns/node|mono remove / std remove|mono remove / pmr set|mono destroy / pmr set|pool remove ns/node|pool remove / std remove|pool remove / pmr set|pool destroy / pmr set")
  rows("release")
  print "### Copy (ns per node; floor: N allocations and one walk of the source)"
  print ""
  header("std copy ns/node|std copy / floor|std copy / set|std copy / map|mono copy ns/node|mono copy / floor|mono copy / pmr set|pool copy ns/node|pool copy / floor|pool copy / pmr set")
  rows("copy")
  print "### `==` of two equal trees (ns per node; floor: one walk of both trees side by side)"
  print ""
  header("std == ns/node|std == / walk|std == / set|std == / map|mono == ns/node|mono == / walk|mono == / pmr set|pool == ns/node|pool == / walk|pool == / pmr set")
  rows("equal")
  print "### `Extract` and `Attach` back (Extract: ns per extracted node; Attach: ns per call, one clock reading included)"
  print ""
  header("half: nodes cut|std extract|std attach ns|mono extract|mono attach ns|pool extract|pool attach ns|small: nodes cut|std extract|std attach ns|mono extract|mono attach ns|pool extract|pool attach ns")
  rows("graft")
  all = "Complete Random LeftChain RightChain ZigZag"
  deep = "Complete LeftChain RightChain ZigZag"
  print "### Targets (ratios of medians of this run, at 1M and 10M nodes)"
  print ""
  print "| target | at most | result | ratios |"
  print "|---|---:|---|---|"
  target("mono `Remove` / std `Remove`", "mono", "remove", "remove", 0.5, deep, "std")
  for (i = 2; i <= na; i++) {
    a = allocs[i]
    target(a " build / pmr set fill", a, "build", "set_fill", 1, all)
    target(a " `Remove` / pmr set release", a, "remove", "set_release", 1, all)
    target(a " destruction / pmr set release", a, "destroy", "set_release", 1, all)
    target(a " copy / pmr set copy", a, "copy", "set_copy", 1, all)
    target(a " `==` / pmr set `==`", a, "equal", "set_equal", 1, all)
  }
  target("std copy / floor (random reported apart)", "std", "copy", "copy_floor", 1.3, deep)
  target("std copy / std::set copy (random reported apart)", "std", "copy", "set_copy", 1, deep)
  target("std copy / floor, random", "std", "copy", "copy_floor", 1.3, "Random")
  target("std copy / std::set copy, random", "std", "copy", "set_copy", 1, "Random")
  for (i = 1; i <= na; i++) {
    a = allocs[i]
    target(a " `==` / walk of both", a, "equal", "walk_both", 1.2, all)
  }
  target("std `==` / std::set `==`", "std", "equal", "set_equal", 1, all)
  print ""
  walks()
}

function walks(j, cols, peered, search, before) {
  if (!("w_release" in kinds)) return
  peer["w_release"] = "set_cold_release"; peer["w_copy"] = "set_cold_copy"
  peer["w_eq"] = "set_cold_equal"; peer["w_in_for"] = "set_cold_iterate"
  cols = "std ns/node|std / recursive|std / before|mono ns/node|mono / recursive|mono / before|pool ns/node|pool / recursive|pool / before"
  peered = "std ns/node|std / recursive|std / before|std / set|mono ns/node|mono / recursive|mono / before|mono / pmr set|pool ns/node|pool / recursive|pool / before|pool / pmr set"
  print "### Whole-tree loops beside recursion and the earlier code, over the same nodes (ns per node; each timed region from cold caches at 100 000 nodes and more)"
  print ""
  print "`before`: the earlier implementation of the same loop (bench/baseline.h); for ForEach, the earlier range-for of that order. `set`: the same operation of std::set (std::pmr::set) on the same keys and allocator, timed the same way."
  print ""
  split("w_release|release (`Remove` of the root)|w_copy|copy|w_eq|`==`|w_pre_for|pre-order range-for|w_in_for|in-order range-for|w_post_for|post-order range-for|w_pre_each|ForEach, pre-order|w_in_each|ForEach, in-order|w_post_each|ForEach, post-order", ops, "|")
  for (j = 1; j <= 17; j += 2) {
    if (!(ops[j] in kinds)) continue
    print "#### " ops[j + 1]
    print ""
    header(ops[j] in peer ? peered : cols)
    rows(ops[j], ops[j])
  }
  if ("u_build" in kinds) {
    print "### Hand-rolled tree (`struct Node { T value; std::unique_ptr<Node> left, right; Node* parent; }`, std heap): ns per node, and ratio to the library's same operation"
    print ""
    header("build|/ library build|recursive copy|/ library copy|recursive ==|/ library ==|destructor|/ library release")
    rows("hand", "u_build")
  }
  search = "Search"
  before = "Complete LeftChain RightChain ZigZag"
  print "### Targets of the whole-tree loops (ratios of medians of this run; worst over the shapes, at 1M/10M nodes)"
  print ""
  print "| target | at most | result | std 1M/10M; mono; pool |"
  print "|---|---:|---|---|"
  goal("search tree: release / recursive release", "w_release", "w_release_rec", 1.1, search)
  goal("complete tree: release / recursive release", "w_release", "w_release_rec", 1.1, "Complete")
  # The array floor: the same nodes freed in the same order from an array,
  # where nothing waits on a link (on a monotonic resource it is a bare
  # loop, so the target is the default heap's).
  goal("search tree, default heap: release / release from an array", "w_release", "w_release_array", 1.5, search, "std")
  goal("search tree: `==` / recursive `==`", "w_eq", "w_eq_rec", 1.1, search)
  goal("search tree: ForEach pre-order / recursive", "w_pre_each", "w_pre_rec", 1.1, search)
  goal("search tree: ForEach in-order / recursive", "w_in_each", "w_in_rec", 1.1, search)
  goal("search tree: ForEach post-order / recursive", "w_post_each", "w_post_rec", 1.1, search)
  goal("search tree: copy / recursive copy", "w_copy", "w_copy_rec", 1.1, search)
  goal("search tree: copy / (pmr) set copy", "w_copy", "set_cold_copy", 1, search)
  goal("search tree: release / (pmr) set release", "w_release", "set_cold_release", 1, search)
  goal("search tree: in-order range-for / (pmr) set iteration", "w_in_for", "set_cold_iterate", 1.05, search)
  goal("complete, chains: release / before", "w_release", "w_release_old", 1.03, before)
  goal("complete, chains: copy / before", "w_copy", "w_copy_old", 1.03, before)
  goal("complete, chains: `==` / before", "w_eq", "w_eq_old", 1.03, before)
  goal("complete, chains: pre-order range-for / before", "w_pre_for", "w_pre_old", 1.03, before)
  goal("complete, chains: in-order range-for / before", "w_in_for", "w_in_old", 1.03, before)
  goal("complete, chains: post-order range-for / before", "w_post_for", "w_post_old", 1.03, before)
  goal("complete, chains: ForEach pre-order / before's range-for", "w_pre_each", "w_pre_old", 1.03, before)
  goal("complete, chains: ForEach in-order / before's range-for", "w_in_each", "w_in_old", 1.03, before)
  goal("complete, chains: ForEach post-order / before's range-for", "w_post_each", "w_post_old", 1.03, before)
  print ""
  print "The noise of this run: the earlier code timed twice in each iteration, the second time over the first (no target; a figure above within this band is not told apart from 1)."
  print ""
  print "| same code twice | std 1M/10M; mono; pool |"
  print "|---|---|"
  noise("copy", "w_copy_again", "w_copy_old", before)
  noise("`==`", "w_eq_again", "w_eq_old", before)
  noise("pre-order range-for", "w_pre_again", "w_pre_old", before)
  noise("in-order range-for", "w_in_again", "w_in_old", before)
  noise("post-order range-for", "w_post_again", "w_post_old", before)
  print ""
}
