#!/usr/bin/env python3
"""Checks the pictures write_pictures wrote into FOLDER.

svg: each SVG parses as XML (xml.etree), is SVG 1.1 with no script and no
reference outside itself, draws one <text> per box, and shows each hostile
label as the rules say (worked out here from the label's bytes).

chromium: the explorer page of 100 000 nodes in headless Chromium (the docs
gate's runner, tools/check_site.py): --dump-dom after the page's own scripted
steps from its address (#fold=0 folds the top; #fold=0&find=LABEL folds it and
then finds a label below it), no console message, and a screenshot that is
not blank.
"""
import json
import os
import re
import sys
import time
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
WIDTH = 24  # SvgOptions::label_width's default


def shown(label):
    """A label as a picture shows it: controls and invalid UTF-8 as \\xHH,
    cut to WIDTH characters, the last an ellipsis."""
    out = []
    i = 0
    while i < len(label):
        byte = label[i]
        if byte in (0x0A, 0x09, 0x0D):
            out.append({0x0A: "\\n", 0x09: "\\t", 0x0D: "\\r"}[byte])
            i += 1
            continue
        if byte < 0x20 or byte == 0x7F:
            out.append("\\x%02X" % byte)
            i += 1
            continue
        length = 1 if byte < 0x80 else 2 if 0xC2 <= byte <= 0xDF else 3 if 0xE0 <= byte <= 0xEF \
            else 4 if 0xF0 <= byte <= 0xF4 else 0
        character = None
        if length:
            try:
                character = bytes(label[i:i + length]).decode("utf-8")
            except UnicodeDecodeError:
                character = None
            if character is not None and (len(character) != 1 or 0x80 <= ord(character) <= 0x9F):
                character = None
        if character is None:
            out.append("\\x%02X" % byte)
            i += 1
        else:
            out.extend(character)
            i += length
    text = "".join(out)
    return text if len(text) <= WIDTH else text[:WIDTH - 1] + "\u2026"


def parse_svg(path, problems):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        problems.append("%s: not well-formed XML: %s" % (path, error))
        return None
    if root.tag != NS + "svg" or root.get("version") != "1.1":
        problems.append("%s: not an SVG 1.1 document" % path)
    for element in root.iter():
        if element.tag in (NS + "script", NS + "image", NS + "use", NS + "foreignObject"):
            problems.append("%s: has a <%s>" % (path, element.tag[len(NS):]))
        for name in element.attrib:
            if name.endswith("href"):
                problems.append("%s: refers outside itself (%s)" % (path, name))
    return root


def labels_and_boxes(root):
    texts = [t for t in root.iter(NS + "text") if t.get("class") != "note"]
    boxes = [r for r in root.iter(NS + "rect") if r.get("x") is not None]
    notes = [t.text for t in root.iter(NS + "text") if t.get("class") == "note"]
    return texts, boxes, notes


def check_svg(folder):
    problems = []
    root = parse_svg(os.path.join(folder, "hostile.svg"), problems)
    with open(os.path.join(folder, "labels.json")) as f:
        expected = [shown(label) for label in json.load(f)]
    if root is not None:
        texts, boxes, notes = labels_and_boxes(root)
        got = [t.text or "" for t in texts]
        if len(boxes) != len(expected) or notes:
            problems.append("hostile.svg: %d boxes and notes %r for %d nodes" %
                            (len(boxes), notes, len(expected)))
        for k, (want, have) in enumerate(zip(expected, got)):
            if want != have:
                problems.append("hostile.svg: node %d shows %r, expected %r" % (k, have, want))
                break
        if len(got) != len(expected):
            problems.append("hostile.svg: %d labels for %d nodes" % (len(got), len(expected)))
        if len([r for r in boxes if r.get("class") == "current"]) != 1:
            problems.append("hostile.svg: current is not marked once")
    root = parse_svg(os.path.join(folder, "cut.svg"), problems)
    if root is not None:
        texts, boxes, notes = labels_and_boxes(root)
        lines = list(root.iter(NS + "line"))
        if len(texts) != 100 or len(boxes) != 100 or notes != ["900 nodes left out"]:
            problems.append("cut.svg: %d labels, %d boxes, notes %r" % (len(texts), len(boxes), notes))
        if len(lines) != 99 or {l.get("class") for l in lines} != {"l", "r"}:
            problems.append("cut.svg: %d edges of classes %r" %
                            (len(lines), {l.get("class") for l in lines}))
    root = parse_svg(os.path.join(folder, "empty.svg"), problems)
    if root is not None:
        texts, boxes, notes = labels_and_boxes(root)
        if texts or boxes or notes != ["(empty)"]:
            problems.append("empty.svg: %d labels, %d boxes, notes %r" % (len(texts), len(boxes), notes))
    return problems


def check_chromium(folder, work):
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
    import check_site
    chromium = check_site.find_chromium()
    if not chromium:
        print("skipped: no chromium on PATH")
        return []
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(folder, "explorer.json")) as f:
        facts = json.load(f)
    page = "file://" + os.path.abspath(os.path.join(folder, "explorer.html"))
    problems = []

    def dom(fragment):
        start = time.monotonic()
        status, text, console = check_site.run_chromium(chromium, ["--dump-dom", page + fragment], work)
        print("-- %s: %.1f s in Chromium" % (fragment, time.monotonic() - start))
        problems.extend("%s: console: %s" % (fragment, line.split("] ", 1)[-1]) for line in console)
        if status != 0:
            problems.append("%s: chromium exited with status %d" % (fragment, status))
        return text

    def node_classes(text, number):
        found = re.search(r'<g class="([^"]*)" data-node="%d">' % number, text)
        return found.group(1).split() if found else None

    def shown_count(text):
        found = re.search(r'<svg id="tree"[^>]* data-shown="(\d+)"', text)
        return int(found.group(1)) if found else -1

    opened = dom("")
    if not 0 < shown_count(opened) <= 3000:
        problems.append("opened: %d nodes drawn" % shown_count(opened))
    folded = dom("#fold=0")
    if shown_count(folded) != 1 or "folded" not in (node_classes(folded, 0) or []):
        problems.append("#fold=0: %d nodes drawn, top node's classes %r" %
                        (shown_count(folded), node_classes(folded, 0)))
    label = facts["find"]
    fragment = "#fold=0&find=" + label
    found = dom(fragment)
    hit = re.search(r'<g class="node ([^"]*\bfound\b[^"]*)" data-node="(\d+)">.*?<text[^>]*>([^<]*)</text>',
                    found)
    if not hit or label not in hit.group(3):
        problems.append("%s: no node drawn as found with label %s" % (fragment, label))
    if "folded" in (node_classes(found, 0) or []):
        problems.append("%s: the top node stays folded above the node found" % fragment)
    if not re.search(r'<span id="status">found node \d+: [^<]*%s</span>' % re.escape(label), found):
        problems.append("%s: the status line does not show the path to the node found" % fragment)
    png = os.path.join(work, "explorer.png")
    status, _, console = check_site.run_chromium(chromium, ["--screenshot=" + png, page], work)
    problems.extend("screenshot: console: %s" % line for line in console)
    if status != 0 or not os.path.isfile(png):
        problems.append("no screenshot (status %d)" % status)
    else:
        reason = check_site.blank_reason(png)
        if reason:
            problems.append("the screenshot is blank: %s (%s)" % (reason, png))
    return problems


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    problems = check_svg(folder) if mode == "svg" else check_chromium(folder, sys.argv[3])
    for problem in problems:
        print(problem)
    print("check_pictures %s: %s" % (mode, "%d problems" % len(problems) if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
