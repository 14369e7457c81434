#!/usr/bin/env python3
"""Checks the built manual and API reference (build/docs/site) the way a
reader meets them.

1. Links: every internal href and src of every HTML page must name a file of
   the site, and every #fragment an id (or a named anchor) of the page it
   points into, the reference's pages included. No page may point at another
   host (an http(s) URL in an href, src, srcset or CSS url()): the site loads
   nothing from the network and links nowhere outside itself.
2. Rendering: each page is served from 127.0.0.1 and opened in headless
   Chromium, with every other host unreachable (a proxy that refuses). The
   page must render a body with text and log nothing to the console:
   Chromium's log (--enable-logging=stderr) reports every console message
   alike, as a CONSOLE line, so any message at all fails, an error or not.
3. Screenshots: of the start page and the operations page, each must show
   more than one colour, with at least 1% of the pixels away from the
   background (decoded here with zlib; no image library is needed).

Chromium is the first of $CHROMIUM, chromium, chromium-browser on PATH.
--no-sandbox is passed only when running as root, where Chromium refuses to
start with its sandbox. Exit status 0 when everything passes, 1 otherwise.
"""
import argparse
import concurrent.futures
import functools
import html.parser
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

LINK_ATTRIBUTES = {"href", "src", "srcset", "action", "poster", "data"}
CSS_URL = re.compile(r"url\(\s*['\"]?([^'\")]+)")
EXTERNAL = re.compile(r"^(https?:)?//", re.IGNORECASE)
SCREENSHOT_PAGES = ["index.html", "operations.html"]


class Page(html.parser.HTMLParser):
    """The anchors a page defines and the links it holds."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.anchors = set()
        self.links = []  # (line, attribute, value)

    def handle_starttag(self, tag, attrs):
        line = self.getpos()[0]
        for name, value in attrs:
            if value is None:
                continue
            if name == "id" or (tag == "a" and name == "name"):
                self.anchors.add(value)
            elif name in LINK_ATTRIBUTES:
                if name == "srcset":
                    for part in value.split(","):
                        if part.strip():
                            self.links.append((line, name, part.split()[0]))
                else:
                    self.links.append((line, name, value))
            elif name == "style":
                for url in CSS_URL.findall(value):
                    self.links.append((line, name, url))

    handle_startendtag = handle_starttag

    def handle_data(self, data):
        # <style> blocks: their url()s load as the page does.
        if self.lasttag == "style":
            for url in CSS_URL.findall(data):
                self.links.append((self.getpos()[0], "style", url))


def parse(path):
    page = Page()
    with open(path, encoding="utf-8", errors="replace") as f:
        page.feed(f.read())
    return page


def check_links(site):
    """Returns the list of problems found in the site's links."""
    pages = {}
    for folder, _, files in os.walk(site):
        for name in files:
            if name.endswith(".html"):
                path = os.path.normpath(os.path.join(folder, name))
                pages[path] = parse(path)
    problems = []
    checked = 0
    for path, page in sorted(pages.items()):
        where = os.path.relpath(path, site)
        for line, attribute, value in page.links:
            value = value.strip()
            if EXTERNAL.match(value):
                problems.append("%s:%d: %s points at another host: %s" % (where, line, attribute, value))
                continue
            parts = urllib.parse.urlsplit(value)
            if parts.scheme in ("mailto", "javascript", "data"):
                continue
            if parts.scheme:
                problems.append("%s:%d: %s has an unexpected scheme: %s" % (where, line, attribute, value))
                continue
            checked += 1
            target = path
            if parts.path:
                # A path from the root (404.html's) is served from the site's.
                folder = site if parts.path.startswith("/") else os.path.dirname(path)
                target = os.path.normpath(
                    os.path.join(folder, urllib.parse.unquote(parts.path).lstrip("/")))
                if os.path.isdir(target):
                    target = os.path.join(target, "index.html")
                if not os.path.isfile(target):
                    problems.append("%s:%d: broken link %s (no file %s)" %
                                    (where, line, value, os.path.relpath(target, site)))
                    continue
            if parts.fragment and target.endswith(".html"):
                fragment = urllib.parse.unquote(parts.fragment)
                anchors = pages[target].anchors if target in pages else parse(target).anchors
                if fragment not in anchors:
                    problems.append("%s:%d: broken anchor %s (no id %r in %s)" %
                                    (where, line, value, fragment, os.path.relpath(target, site)))
    print("-- links: %d pages, %d internal links and anchors checked" % (len(pages), checked))
    return problems, sorted(pages)


def find_chromium():
    for candidate in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if candidate:
            found = shutil.which(candidate)
            if found:
                return found
    return None


def chromium_command(chromium, profile, extra):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--enable-logging=stderr", "--v=0",
               # Any host but the local server is refused.
               "--proxy-server=http://127.0.0.1:9", "--virtual-time-budget=5000",
               "--window-size=1280,900"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command + extra


def run_chromium(chromium, extra, work):
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    try:
        result = subprocess.run(chromium_command(chromium, profile, extra), capture_output=True,
                                text=True, errors="replace", timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    console = [line for line in result.stderr.splitlines() if ":CONSOLE" in line]
    return result.returncode, result.stdout, console


class BodyText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.depth = 0
        self.skip = 0
        self.text = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.depth += 1
        elif tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag == "body":
            self.depth -= 1
        elif tag in ("script", "style"):
            self.skip = max(0, self.skip - 1)

    def handle_data(self, data):
        if self.depth > 0 and not self.skip and data.strip():
            self.text.append(data.strip())


def render_page(chromium, base, relative, work):
    url = base + urllib.parse.quote(relative.replace(os.sep, "/"))
    status, dom, console = run_chromium(chromium, ["--dump-dom", url], work)
    problems = ["%s: console: %s" % (relative, line.split("] ", 1)[-1]) for line in console]
    if status != 0:
        problems.append("%s: chromium exited with status %d" % (relative, status))
    body = BodyText()
    body.feed(dom)
    if not body.text:
        problems.append("%s: rendered with no text in its body" % relative)
    return problems


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA PNG: (width, height, rows of bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    idat = []
    width = height = channels = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("unsupported PNG (depth %d, colour type %d)" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(chunk)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + predictor) & 0xFF
        elif kind != 0:
            raise ValueError("bad PNG filter %d" % kind)
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def blank_reason(path):
    """None when the image shows something, else why it does not."""
    try:
        width, height, channels, rows = png_pixels(path)
    except (OSError, ValueError, zlib.error, struct.error) as error:
        return "cannot read the screenshot: %s" % error
    counts = {}
    for row in rows:
        for x in range(0, len(row), channels):
            pixel = row[x:x + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
    if len(counts) < 2:
        return "one colour only"
    background = max(counts.values())
    share = 1 - background / (width * height)
    if share < 0.01:
        return "only %.2f%% of the pixels differ from the background" % (100 * share)
    return None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def render(site, pages, chromium, jobs, work):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    problems = []
    try:
        relatives = [os.path.relpath(p, site) for p in pages]
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for found in pool.map(lambda r: render_page(chromium, base, r, work), relatives):
                problems += found
        print("-- rendered %d pages in headless Chromium" % len(relatives))
        for relative in SCREENSHOT_PAGES:
            if not os.path.isfile(os.path.join(site, relative)):
                problems.append("%s: missing, so no screenshot" % relative)
                continue
            png = os.path.join(work, relative.replace(os.sep, "_") + ".png")
            status, _, console = run_chromium(chromium, ["--screenshot=" + png, base + relative], work)
            if status != 0 or not os.path.isfile(png):
                problems.append("%s: chromium made no screenshot (status %d)" % (relative, status))
                continue
            reason = blank_reason(png)
            if reason:
                problems.append("%s: the screenshot is blank: %s (%s)" % (relative, reason, png))
            else:
                print("-- screenshot of %s: not blank (%s)" % (relative, png))
    finally:
        server.shutdown()
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site", help="the built site (build/docs/site)")
    parser.add_argument("--work", required=True, help="a folder for screenshots and profiles")
    parser.add_argument("--jobs", type=int, default=2, help="Chromium instances at once")
    parser.add_argument("--links-only", action="store_true", help="check the links, open no page")
    args = parser.parse_args()
    site = os.path.abspath(args.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        print("check_site: %s has no index.html: build the site first" % site)
        return 1
    os.makedirs(args.work, exist_ok=True)
    problems, pages = check_links(site)
    if not args.links_only:
        chromium = find_chromium()
        if not chromium:
            print("check_site: no chromium on PATH (Debian package chromium; or set CHROMIUM)")
            return 1
        problems += render(site, pages, chromium, args.jobs, os.path.abspath(args.work))
    for problem in problems:
        print(problem)
    if problems:
        print("check_site: %d problems" % len(problems))
        return 1
    print("check_site: every link resolves, every page renders cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
