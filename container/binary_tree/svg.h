/// @file
/// WriteSvg and WriteHtml: a tree as a picture, laid out by Layout
/// (layout.h), with no program besides a browser.
///
/// @code
///   std::ofstream file("tree.svg");
///   binary_tree::WriteSvg(file, tree);                  // labels from T's operator<<
///   binary_tree::WriteSvg(file, tree.root->left, [](std::ostream& text, const Token& token) {
///     text << token.symbol;                             // a label of the caller's choosing
///   });
///   std::ofstream page("tree.html");
///   binary_tree::WriteHtml(page, tree);                 // a page to explore it in
/// @endcode
///
/// WriteSvg writes one self-contained SVG 1.1 file (no script, nothing
/// referred to outside it): a box per node with its label, one `<text>`
/// element per label, centred in its box; an edge from each parent to each
/// child, a left child's drawn solid and a right child's dashed (and in
/// another colour), so a lone child's side shows twice over (Layout places it
/// to its side). The container's `current` is drawn filled, with a thicker
/// border (class `current`); the subtree overload marks nothing. Boxes are
/// as wide as their labels, in a monospaced font 12 px high, 7.2 px a
/// character; levels are 56 px apart and boxes on one level at least 12 px.
///
/// Labels: `label(text, value)` writes each to a stream of its own (the
/// classic locale, default flags, as for Draw); without one, `text <<
/// value`, as for WriteDot (a T without operator<< does not compile without
/// a label function). What it writes is shown as Draw shows it: newline, tab
/// and carriage return as `\n`, `\t`, `\r`, every other control character
/// (C0, DEL, C1: XML 1.0 forbids most of them even as references) and every
/// byte outside valid UTF-8 as `\xHH`; then `&`, `<`, `>` and the double quote are
/// written as entities. A label longer than SvgOptions::label_width
/// characters (at least 8) is cut to that many, its last one an ellipsis
/// (U+2026). The label function is called twice a node drawn: once to
/// measure the box, once to write it.
///
/// Cut-off: SvgOptions::max_nodes draws at most that many nodes, the first in
/// pre-order (so each has its parent drawn); when any node was left out, a
/// last line says how many ("12 nodes left out"). The empty tree draws as
/// a picture saying "(empty)".
///
/// WriteHtml writes one self-contained HTML page (the picture's data and a
/// small script inline, nothing fetched) to explore a large tree: drag to
/// pan, the wheel to zoom, a click on a node folds or unfolds its subtree, a
/// search box finds the next node whose label contains the text (ignoring
/// case), unfolds its ancestors and centres it, and the node under the
/// pointer shows its path from the root. It stays responsive on 100 000
/// nodes and more by drawing only what is visible: the page holds every
/// node's place, and at each pan, zoom or fold draws the nodes whose boxes
/// meet the window (found level by level by binary search), at most 3000 at
/// a time (a line says when more would be); nothing is folded at first. Its
/// address may end in `#fold=K&find=TEXT` (K: a node's pre-order number,
/// from 0; each part optional, repeated as often as wanted, applied in
/// order): the page folds and finds as told once it has loaded, so that a
/// link can open the tree at a node.
///
/// Streams and errors as for Draw (a formatted output function): nothing
/// written unless `out` is good, failbit when a label fails, badbit when the
/// stream buffer refuses; an exception from the stream buffer or a label
/// sets badbit and is thrown again when out.exceptions() includes badbit.
///
/// Cost: Layout (O(n) time and its memory, see layout.h), two pre-order walks
/// for the picture (one for WriteHtml, plus a record of the way from the top
/// to the node, on the heap), one label at a time. Constant stack at any
/// depth.
#ifndef BINARY_TREE_SVG_H_
#define BINARY_TREE_SVG_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/text_sink.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/layout.h"
#include "binary_tree/summary.h"

#if !BINARY_TREE_EXCEPTIONS_ON
#error "svg.h sets badbit and rethrows when a write throws, as streams do: it needs exceptions"
#endif

BINARY_TREE_NAMESPACE_BEGIN

/// What WriteSvg and WriteHtml draw.
struct SvgOptions {
  std::size_t max_nodes = std::numeric_limits<std::size_t>::max();  ///< nodes drawn at most
  std::size_t label_width = 24;  ///< characters of a label shown at most (8 at the least)
};

namespace detail {
namespace svg {

using text::AppendEscaped;
using text::Labels;
using text::TextSink;

// The picture's geometry, in px.
inline constexpr double kCharacterWidth = 7.2;
inline constexpr double kPadding = 10;  // a box's width beyond its label's
inline constexpr double kBoxHeight = 20;
inline constexpr double kLevelGap = 56;
inline constexpr double kSeparation = 12;
inline constexpr double kMargin = 16;
inline constexpr double kNoteHeight = 24;
inline constexpr std::size_t kLeastLabelWidth = 8;

inline LayoutOptions PictureLayout() { return {0, kLevelGap, kSeparation}; }

// `text` as a label shows it (see the top), cut to `width` characters;
// returns the characters shown.
inline std::size_t ShowLabel(const std::string& text, std::size_t width, std::string& shown) {
  shown.clear();
  AppendEscaped(shown, text.data(), text.size(), false);
  if (width < kLeastLabelWidth) width = kLeastLabelWidth;
  // Valid UTF-8 now: a character is a byte that continues none.
  std::size_t characters = 0;
  std::size_t cut = shown.size();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if ((static_cast<unsigned char>(shown[i]) & 0xC0U) == 0x80U) continue;
    if (characters == width - 1) cut = i;
    ++characters;
  }
  if (characters <= width) return characters;
  shown.resize(cut);
  shown += "\u2026";
  return width;
}

inline double BoxWidth(std::size_t characters) {
  return static_cast<double>(characters) * kCharacterWidth + kPadding;
}

// `text` with &, <, > and " as entities.
inline void PutXml(TextSink& sink, const std::string& text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    sink.Write(text.data() + plain, i - plain);
    sink.Write(entity);
    plain = i + 1;
  }
  sink.Write(text.data() + plain, text.size() - plain);
}

// `text` inside a JavaScript string literal in an HTML script: nothing in
// it may end the string or the script.
inline void PutScriptString(TextSink& sink, const std::string& text) {
  sink.Put('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\') {
      sink.Put('\\');
      sink.Put(c);
    } else if (c == '<') {
      sink.Write("\\u003c");
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 end a line in older scripts.
      sink.Write(text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      i += 2;
    } else {
      sink.Put(c);
    }
  }
  sink.Put('"');
}

// A coordinate in tenths of a px, written without the locale.
inline void PutNumber(TextSink& sink, double value) {
  const long long tenths = std::llround(value * 10);
  const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                  : static_cast<unsigned long long>(tenths);
  char digits[24];
  std::size_t size = 0;
  if (magnitude % 10 != 0) {
    digits[size++] = static_cast<char>('0' + magnitude % 10);
    digits[size++] = '.';
  }
  unsigned long long whole = magnitude / 10;
  do {
    digits[size++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (tenths < 0) digits[size++] = '-';
  while (size > 0) sink.Put(digits[--size]);
}

inline void PutCount(TextSink& sink, std::uint64_t count) {
  const std::string text = std::to_string(count);
  sink.Write(text);
}

inline std::string LeftOut(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " node left out" : " nodes left out");
}

// The layout of what a picture draws: the first `shown` nodes below `top`,
// boxes as wide as their labels. False in `failed` when a label failed.
template <typename Node, typename Label>
TreeLayout LayOutPicture(const Node* top, std::size_t shown, Labels<Label>& labels,
                         std::size_t label_width, bool& failed) {
  std::string text;
  return LayOutTree(top, shown, PictureLayout(), [&](const Node& node) {
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      failed = true;
      return 0.0;
    }
    return BoxWidth(ShowLabel(*value, label_width, text));
  });
}

inline constexpr const char* kStyle =
    "rect{fill:#fff;stroke:#333;stroke-width:1}"
    "rect.current{fill:#ffe27a;stroke-width:2.5}"
    "text{font:12px monospace;fill:#111;text-anchor:middle}"
    "text.note{text-anchor:start;fill:#666}"
    "line{stroke-width:1.2}line.l{stroke:#2a62c9}"
    "line.r{stroke:#c9532a;stroke-dasharray:5,3}";

// The picture of the first `shown` of the `size` nodes below `top`.
template <typename Node, typename Label>
bool WriteSvgOf(TextSink& sink, const Node* top, const Node* mark, Label& label,
                const SvgOptions& options, std::size_t size) {
  Labels<Label> labels(label);
  const std::size_t shown = size < options.max_nodes ? size : options.max_nodes;
  bool failed = false;
  const TreeLayout layout = LayOutPicture(top, shown, labels, options.label_width, failed);
  if (failed) return false;
  const std::uint64_t left_out = size - shown;
  const double width = (top == nullptr ? 60 : layout.width()) + 2 * kMargin;
  const double height = (top == nullptr ? 0 : layout.height() + kBoxHeight) + 2 * kMargin +
                        (left_out > 0 || top == nullptr ? kNoteHeight : 0);
  sink.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
  PutNumber(sink, width);
  sink.Write("\" height=\"");
  PutNumber(sink, height);
  sink.Write("\" viewBox=\"0 0 ");
  PutNumber(sink, width);
  sink.Put(' ');
  PutNumber(sink, height);
  sink.Write("\">\n<style type=\"text/css\">");
  sink.Write(kStyle);
  sink.Write("</style>\n<rect width=\"100%\" height=\"100%\" style=\"stroke:none\"/>\n");
  const auto centre_x = [&](const Point& at) { return at.x + kMargin; };
  const auto centre_y = [&](const Point& at) { return at.y + kMargin + kBoxHeight / 2; };
  // Edges first, so that boxes lie over them.
  std::size_t drawn = 0;
  PreOrderVisit(top, [&](const Node& node) {
    if (drawn++ == shown || sink.stopped()) return false;
    const Point from = layout.at(&node);
    for (const Node* child : {node.left, node.right}) {
      const Point* const to = layout.find(child);
      if (to == nullptr) continue;
      sink.Write(child == node.left ? "<line class=\"l\" x1=\"" : "<line class=\"r\" x1=\"");
      PutNumber(sink, centre_x(from));
      sink.Write("\" y1=\"");
      PutNumber(sink, centre_y(from) + kBoxHeight / 2);
      sink.Write("\" x2=\"");
      PutNumber(sink, centre_x(*to));
      sink.Write("\" y2=\"");
      PutNumber(sink, centre_y(*to) - kBoxHeight / 2);
      sink.Write("\"/>\n");
    }
    return true;
  });
  std::string text;
  drawn = 0;
  PreOrderVisit(top, [&](const Node& node) {
    if (drawn++ == shown || sink.stopped()) return false;
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      failed = true;
      return false;
    }
    const double box = BoxWidth(ShowLabel(*value, options.label_width, text));
    const Point at = layout.at(&node);
    sink.Write(&node == mark ? "<rect class=\"current\" x=\"" : "<rect x=\"");
    PutNumber(sink, centre_x(at) - box / 2);
    sink.Write("\" y=\"");
    PutNumber(sink, centre_y(at) - kBoxHeight / 2);
    sink.Write("\" width=\"");
    PutNumber(sink, box);
    sink.Write("\" height=\"");
    PutNumber(sink, kBoxHeight);
    sink.Write("\" rx=\"4\"/><text x=\"");
    PutNumber(sink, centre_x(at));
    sink.Write("\" y=\"");
    PutNumber(sink, centre_y(at) + 4);
    sink.Write("\">");
    PutXml(sink, text);
    sink.Write("</text>\n");
    return true;
  });
  if (failed) return false;
  if (left_out > 0 || top == nullptr) {
    sink.Write("<text class=\"note\" x=\"");
    PutNumber(sink, kMargin);
    sink.Write("\" y=\"");
    PutNumber(sink, height - kMargin);
    sink.Write("\">");
    sink.Write(top == nullptr ? std::string("(empty)") : LeftOut(left_out));
    sink.Write("</text>\n");
  }
  sink.Write("</svg>\n");
  return true;
}

// The explorer's script; the page defines X, Y, W (centre, top and width
// of each box, in pre-order), P (each node's parent, -1 for the top), S
// (each node's side, "l" or "r"), L (labels), C (current, or -1) and NOTE.
inline constexpr const char* kExplorerScript = R"js(
"use strict";
const N = X.length, H = 20, CAP = 3000;
const svg = document.getElementById("tree"), view = document.getElementById("view");
const status = document.getElementById("status"), search = document.getElementById("search");
const folded = new Uint8Array(N), hidden = new Uint8Array(N);
let found = -1, scale = 1, tx = 20, ty = 20;
// Each level's nodes left to right: pre-order keeps a level in order.
const depth = new Int32Array(N), levels = [];
const lefts = new Int32Array(N).fill(-1), rights = new Int32Array(N).fill(-1);
for (let i = 0; i < N; ++i) {
  depth[i] = P[i] < 0 ? 0 : depth[P[i]] + 1;
  (levels[depth[i]] = levels[depth[i]] || []).push(i);
  if (P[i] >= 0) (S[i] === "l" ? lefts : rights)[P[i]] = i;
}
function refold() {
  for (let i = 0; i < N; ++i) hidden[i] = P[i] >= 0 && (hidden[P[i]] || folded[P[i]]) ? 1 : 0;
}
function first(level, x) {
  let lo = 0, hi = level.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (X[level[mid]] + W[level[mid]] / 2 < x) lo = mid + 1; else hi = mid;
  }
  return lo;
}
const NS = "http://www.w3.org/2000/svg";
function make(tag, attributes) {
  const element = document.createElementNS(NS, tag);
  for (const key in attributes) element.setAttribute(key, attributes[key]);
  return element;
}
function render() {
  view.setAttribute("transform", "translate(" + tx + "," + ty + ") scale(" + scale + ")");
  const box = svg.getBoundingClientRect();
  const left = -tx / scale, right = (box.width - tx) / scale;
  const top = -ty / scale, bottom = (box.height - ty) / scale;
  const edges = document.createDocumentFragment(), nodes = document.createDocumentFragment();
  let shown = 0, more = false;
  for (const level of levels) {
    const y = Y[level[0]];
    if (y + H < top || y > bottom) continue;
    for (let k = first(level, left); k < level.length; ++k) {
      const i = level[k];
      if (X[i] - W[i] / 2 > right) break;
      if (hidden[i]) continue;
      if (shown === CAP) { more = true; break; }
      ++shown;
      if (P[i] >= 0) {
        edges.appendChild(make("line", {class: S[i], x1: X[P[i]], y1: Y[P[i]] + H, x2: X[i], y2: Y[i]}));
      }
      // An edge down to a child out of view is drawn from here.
      for (const c of folded[i] ? [] : [lefts[i], rights[i]]) {
        if (c >= 0 && (X[c] + W[c] / 2 < left || X[c] - W[c] / 2 > right || Y[c] > bottom)) {
          edges.appendChild(make("line", {class: S[c], x1: X[i], y1: Y[i] + H, x2: X[c], y2: Y[c]}));
        }
      }
      const classes = (i === C ? "current " : "") + (folded[i] ? "folded " : "") + (i === found ? "found" : "");
      const g = make("g", {class: "node " + classes, "data-node": i});
      g.appendChild(make("rect", {x: X[i] - W[i] / 2, y: Y[i], width: W[i], height: H, rx: 4}));
      const text = make("text", {x: X[i], y: Y[i] + 14});
      text.textContent = L[i];
      g.appendChild(text);
      nodes.appendChild(g);
    }
  }
  view.replaceChildren(edges, nodes);
  svg.setAttribute("data-shown", shown);
  document.getElementById("more").textContent =
      (more ? "More nodes than " + CAP + " in view: zoom in to see them all. " : "") + NOTE;
}
function toggle(i) {
  folded[i] ^= 1;
  refold();
  render();
}
function centre(i) {
  const box = svg.getBoundingClientRect();
  tx = box.width / 2 - X[i] * scale;
  ty = box.height / 2 - (Y[i] + H / 2) * scale;
}
function find(text) {
  const wanted = text.toLowerCase();
  for (let step = 1; step <= N; ++step) {
    const i = (found + step) % N;
    if (L[i].toLowerCase().includes(wanted)) {
      for (let up = P[i]; up >= 0; up = P[up]) folded[up] = 0;
      refold();
      found = i;
      centre(i);
      render();
      status.textContent = "found node " + i + ": " + path(i);
      return true;
    }
  }
  status.textContent = "no label contains \u201c" + text + "\u201d";
  return false;
}
function path(i) {
  const steps = [];
  let up = i;
  for (; up >= 0 && steps.length < 40; up = P[up]) steps.push((P[up] >= 0 ? S[up].toUpperCase() + " " : "") + L[up]);
  if (up >= 0) steps.push("\u2026 " + (depth[up] + 1) + " more");
  return steps.reverse().join(" \u2192 ");
}
function nodeOf(event) {
  const g = event.target.closest && event.target.closest("g.node");
  return g ? Number(g.getAttribute("data-node")) : -1;
}
let drag = null;
svg.addEventListener("pointerdown", (event) => {
  drag = {x: event.clientX, y: event.clientY, tx, ty, moved: false};
  svg.setPointerCapture(event.pointerId);
});
svg.addEventListener("pointermove", (event) => {
  if (drag) {
    const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
    if (Math.abs(dx) + Math.abs(dy) > 3) drag.moved = true;
    if (drag.moved) { tx = drag.tx + dx; ty = drag.ty + dy; render(); }
    return;
  }
  const i = nodeOf(event);
  if (i >= 0) status.textContent = path(i);
});
svg.addEventListener("pointerup", (event) => {
  const click = drag && !drag.moved;
  drag = null;
  if (click) {
    const g = document.elementFromPoint(event.clientX, event.clientY);
    const i = nodeOf({target: g});
    if (i >= 0) toggle(i);
  }
});
svg.addEventListener("wheel", (event) => {
  event.preventDefault();
  const box = svg.getBoundingClientRect();
  const factor = Math.exp(-event.deltaY * 0.0015);
  const px = event.clientX - box.left, py = event.clientY - box.top;
  tx = px - (px - tx) * factor;
  ty = py - (py - ty) * factor;
  scale *= factor;
  render();
}, {passive: false});
document.getElementById("find").addEventListener("submit", (event) => {
  event.preventDefault();
  if (search.value) find(search.value);
});
window.addEventListener("resize", render);
refold();
if (N > 0) { centre(0); ty = 20; }
render();
for (const part of location.hash.slice(1).split("&")) {
  const [key, value] = part.split("=");
  const text = decodeURIComponent(value || "");
  if (key === "fold" && Number(text) >= 0 && Number(text) < N) toggle(Number(text));
  if (key === "find" && text) find(text);
}
)js";

inline constexpr const char* kPageStyle =
    "html,body{margin:0;height:100%;font:14px sans-serif}"
    "body{display:flex;flex-direction:column}"
    "header{display:flex;gap:1em;align-items:center;padding:6px 10px;background:#f3f3f3;"
    "border-bottom:1px solid #ccc;flex-wrap:wrap}"
    "#status{font-family:monospace;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;"
    "flex:1;min-width:10em}"
    "#tree{flex:1;width:100%;cursor:grab;touch-action:none;background:#fff}"
    "rect{fill:#fff;stroke:#333}g.current rect{fill:#ffe27a;stroke-width:2.5}"
    "g.folded rect{fill:#ddd;stroke-dasharray:3,2}g.found rect{stroke:#d00;stroke-width:3}"
    "text{font:12px monospace;text-anchor:middle;pointer-events:none}"
    "line{stroke-width:1.2}line.l{stroke:#2a62c9}line.r{stroke:#c9532a;stroke-dasharray:5,3}"
    "#more{color:#666}";

// The explorer page of the first `shown` of the `size` nodes below `top`.
template <typename Node, typename Label>
bool WriteHtmlOf(TextSink& sink, const Node* top, const Node* mark, Label& label,
                 const SvgOptions& options, std::size_t size) {
  Labels<Label> labels(label);
  const std::size_t shown = size < options.max_nodes ? size : options.max_nodes;
  bool failed = false;
  const TreeLayout layout = LayOutPicture(top, shown, labels, options.label_width, failed);
  if (failed) return false;
  sink.Write(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>binary tree</title>\n<style>");
  sink.Write(kPageStyle);
  sink.Write(
      "</style>\n</head>\n<body>\n<header><form id=\"find\"><input id=\"search\" type=\"search\" "
      "placeholder=\"find a label\" aria-label=\"find a label\"> <button>Find</button></form>"
      "<span id=\"status\">Drag to pan, wheel to zoom, click a node to fold or unfold it.</span>"
      "<span id=\"more\"></span></header>\n"
      "<svg id=\"tree\" xmlns=\"http://www.w3.org/2000/svg\"><g id=\"view\"></g></svg>\n"
      "<script>\n");
  // The data, in pre-order: the way from the top to the node gives each
  // its parent's number.
  std::vector<std::size_t> way;
  std::string text;
  std::string xs = "const X=[";
  std::string ys = "const Y=[";
  std::string ws = "const W=[";
  std::string ps = "const P=[";
  std::string sides = "const S=\"";
  long long current = -1;
  std::size_t next = 0;
  const auto number = [](std::string& to, double value) {
    const long long tenths = std::llround(value * 10);
    to += std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
      to += '.';
      to += static_cast<char>('0' + tenths % 10);
    }
    to += ',';
  };
  sink.Write("const L=[");
  TourVisit<true, false, true>(top, [&](TourEvent event, const Node& node, std::size_t) {
    if (event == TourEvent::kLeave) {
      way.pop_back();
      return TourAnswer::kContinue;
    }
    if (next == shown || failed || sink.stopped()) return TourAnswer::kStop;
    const std::size_t at = next++;
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      failed = true;
      return TourAnswer::kStop;
    }
    const double box = BoxWidth(ShowLabel(*value, options.label_width, text));
    PutScriptString(sink, text);
    sink.Put(',');
    const Point place = layout.at(&node);
    number(xs, place.x);
    number(ys, place.y);
    number(ws, box);
    ps += way.empty() ? std::string("-1") : std::to_string(way.back());
    ps += ',';
    sides += way.empty() || node.parent->left != &node ? 'r' : 'l';
    if (&node == mark) current = static_cast<long long>(at);
    way.push_back(at);
    return TourAnswer::kContinue;
  });
  if (failed) return false;
  sink.Write("];\n");
  for (std::string* array : {&xs, &ys, &ws, &ps}) {
    *array += "];\n";
    sink.Write(*array);
  }
  sides += "\";\n";
  sink.Write(sides);
  sink.Write("const C=" + std::to_string(current) + ";\nconst NOTE=");
  PutScriptString(
      sink, size > shown ? LeftOut(size - shown) + "." : std::string(size == 0 ? "(empty)" : ""));
  sink.Write(";\n");
  sink.Write(kExplorerScript);
  sink.Write("</script>\n</body>\n</html>\n");
  return true;
}

enum class Form { kSvg, kHtml };

// Either form as a formatted output function (text_io.h).
template <Form kForm, typename Node, typename Label>
std::ostream& WritePicture(std::ostream& out, const Node* top, const Node* mark, Label& label,
                           const SvgOptions& options, std::size_t size) {
  return text::WriteTextForm(out, std::numeric_limits<std::uint64_t>::max(), [&](TextSink& sink) {
    if constexpr (kForm == Form::kSvg) {
      return WriteSvgOf(sink, top, mark, label, options, size);
    } else {
      return WriteHtmlOf(sink, top, mark, label, options, size);
    }
  });
}

template <Form kForm, typename T, typename A, typename S, typename Label>
std::ostream& WritePicture(std::ostream& out, const BinaryTree<T, A, S>& tree, Label& label,
                           const SvgOptions& options) {
  using Node = typename BinaryTree<T, A, S>::Node;
  return WritePicture<kForm>(out, static_cast<const Node*>(tree.root),
                             static_cast<const Node*>(tree.current), label, options, tree.size());
}

template <Form kForm, typename N, typename Label>
std::ostream& WritePicture(std::ostream& out, const N* top, Label& label,
                           const SvgOptions& options) {
  return WritePicture<kForm>(out, top, static_cast<const N*>(nullptr), label, options,
                             CountForLayout(top));
}

template <typename Label>
inline constexpr bool kIsSvgLabel = !std::is_same_v<std::decay_t<Label>, SvgOptions>;

}  // namespace svg
}  // namespace detail

///@{
/// The whole tree as an SVG picture, `current` marked. `label(text, value)`
/// writes a node's label (see the top); without one, `text << value`.
template <typename T, typename A, typename S, typename Label,
          typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>>
std::ostream& WriteSvg(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label,
                       const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kSvg>(out, tree, label, options);
}
template <typename T, typename A, typename S>
std::ostream& WriteSvg(std::ostream& out, const BinaryTree<T, A, S>& tree,
                       const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<T>::value,
                "WriteSvg: T has no operator<<; pass a label function, "
                "WriteSvg(out, tree, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteSvg(out, tree, detail::text::StreamValue(), options);
}
///@}

///@{
/// The subtree below `top` (none: the empty tree), nothing marked; `top` is
/// a TreeNode or a SummaryNode.
template <typename N, typename Label, typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>,
          detail::IfNode<N> = 0>
std::ostream& WriteSvg(std::ostream& out, const N* top, Label label,
                       const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kSvg>(out, top, label, options);
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteSvg(std::ostream& out, const N* top, const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<detail::ValueOf<N>>::value,
                "WriteSvg: T has no operator<<; pass a label function, "
                "WriteSvg(out, node, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteSvg(out, top, detail::text::StreamValue(), options);
}
///@}

///@{
/// The whole tree as an HTML page to explore it in (see the top), `current`
/// marked and shown first; labels as for WriteSvg.
template <typename T, typename A, typename S, typename Label,
          typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>>
std::ostream& WriteHtml(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label,
                        const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kHtml>(out, tree, label, options);
}
template <typename T, typename A, typename S>
std::ostream& WriteHtml(std::ostream& out, const BinaryTree<T, A, S>& tree,
                        const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<T>::value,
                "WriteHtml: T has no operator<<; pass a label function, "
                "WriteHtml(out, tree, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteHtml(out, tree, detail::text::StreamValue(), options);
}
///@}

///@{
/// The subtree below `top` as an HTML page, nothing marked.
template <typename N, typename Label, typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>,
          detail::IfNode<N> = 0>
std::ostream& WriteHtml(std::ostream& out, const N* top, Label label,
                        const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kHtml>(out, top, label, options);
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteHtml(std::ostream& out, const N* top, const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<detail::ValueOf<N>>::value,
                "WriteHtml: T has no operator<<; pass a label function, "
                "WriteHtml(out, node, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteHtml(out, top, detail::text::StreamValue(), options);
}
///@}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_SVG_H_
