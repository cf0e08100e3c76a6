// A student's trace beside the search's, for the page: where the two first
// differ, the lines around it side by side, and the tree that each trace
// draws (the rows that took each column, the complete assignments), so
// that a student sees where their program left the search and what it did
// instead.  Lines are compared as the bytes they are, the line end aside.
// Pure code, no DOM: tests/page/pure.test.mjs holds it to the program's
// traces.
'use strict';

const PageCompare = (() => {
  // The lines of a trace's text: split at "\n", without the empty piece
  // after a final line end.
  function linesOf(text) {
    const lines = text.split('\n');
    if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  // Where two traces first differ: { first (0-based; -1 where they are the
  // same), same (lines equal before it) }.  A trace that stops early
  // differs at the line it lacks.
  function firstDifference(search, student) {
    const n = Math.min(search.length, student.length);
    for (let k = 0; k < n; ++k) if (search[k] !== student[k]) return { first: k, same: k };
    if (search.length === student.length) return { first: -1, same: n };
    return { first: n, same: n };
  }

  // The lines around the first difference, side by side: { from, rows },
  // each row { line (1-based), search, student } (null past a trace's end).
  function sideBySide(search, student, first, before = 3, after = 12) {
    const from = Math.max(0, first - before);
    const to = Math.min(Math.max(search.length, student.length), first + after + 1);
    const rows = [];
    for (let k = from; k < to; ++k) {
      rows.push({ line: k + 1, search: k < search.length ? search[k] : null, student: k < student.length ? student[k] : null });
    }
    return { from: from + 1, rows };
  }

  // A pattern for a line that is label followed by an integer, as the
  // trace writes it: the integer as group 1.
  const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const labelled = (label) => new RegExp(`^${escaped(label)}(-?\\d+)$`);

  // The tree a trace draws, read from its lines alone (a student's trace
  // may be any text) by the trace's labels (the page data's, which are
  // lib/trace_format.hpp's): a node for each "melyik" (the row taking the
  // column of the last "i:" line) under the node of the column before, and
  // one for each "ITT" under the last column's.  Each node: { kind: 'take'
  // or 'complete', column, row, total, line (1-based), children }; lines
  // that read otherwise add nothing.  At most limit nodes are kept.
  function treeOf(lines, labels, limit = 400) {
    const root = { kind: 'root', column: 0, row: 0, total: null, line: 0, children: [] };
    const path = [root];
    let column = 0, count = 0;
    const [columnLine, whichLine, completeLine] = [labels.column, labels.which, labels.complete].map(labelled);
    // The node of the column before, or the deepest one the path has.
    const parentOf = (c) => path[Math.max(0, Math.min(c - 1, path.length - 1))];
    for (let k = 0; k < lines.length && count < limit; ++k) {
      const line = lines[k];
      let found;
      if ((found = columnLine.exec(line))) {
        column = Number(found[1]);
      } else if ((found = whichLine.exec(line))) {
        const node = { kind: 'take', column, row: Number(found[1]), total: null, line: k + 1, children: [] };
        parentOf(column).children.push(node);
        path.length = Math.max(1, Math.min(column, path.length));
        if (column === path.length) path.push(node);  // a column the path reaches, not one past a gap
        ++count;
      } else if ((found = completeLine.exec(line))) {
        parentOf(column).children.push({ kind: 'complete', column, row: 0, total: Number(found[1]), line: k + 1, children: [] });
        ++count;
      }
    }
    return { root, whole: count < limit };
  }

  // The last node of a tree that comes at or before line: where the trace
  // is when it writes that line.
  function nodeAt(tree, line) {
    let at = null;
    const walk = (node) => {
      for (const child of node.children) {
        if (child.line > line) return;
        at = child;
        walk(child);
      }
    };
    walk(tree.root);
    return at;
  }

  return { linesOf, firstDifference, sideBySide, treeOf, nodeAt };
})();

if (typeof module !== 'undefined') module.exports = PageCompare;
