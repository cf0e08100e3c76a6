// The search tree of a trace, for the page of hozzarendeles-fa --html: built
// once from the page's steps (a letter and a number for each trace line, see
// fa/page.hpp), then asked, for any line, which part of it to draw.  Pure
// code: no DOM, so that node:test can hold it to the trace without a browser
// (tests/page/tree.test.mjs).
//
// A node is a step forward (a row takes a column, with the running cost after
// it), a complete assignment (its total, and whether it improved the best),
// or the rows of one scan of a column that were turned down, one node for
// each run of them.  Each has the trace line where it appears, so that the
// tree up to a line is the nodes of lines up to it.
'use strict';

const PageTree = (() => {
  const ROOT = 0;
  const KIND = { root: 0, forward: 1, complete: 2, rejected: 3 };
  const REJECTED = 'notu';

  // Builds the whole tree of the steps: codes[n-1] and values[n-1] are line
  // n's letter and number.  Returns typed arrays indexed by node, and at[n],
  // the deepest node of the search's path after line n.
  function build(codes, values, held) {
    const size = held + 1;
    const kind = new Uint8Array(size);
    const parent = new Int32Array(size);
    const line = new Int32Array(size);
    const column = new Int16Array(size);
    const row = new Int16Array(size);
    const value = new Float64Array(size);   // running cost or total
    const firstChild = new Int32Array(size).fill(-1);
    const lastChild = new Int32Array(size).fill(-1);
    const next = new Int32Array(size).fill(-1);
    const forwards = new Int32Array(size);  // steps forward in the subtree
    const completes = new Int32Array(size); // complete assignments in the subtree
    const best = new Uint8Array(size);      // a complete assignment that improved the best
    const at = new Int32Array(size);
    const rejectedRows = new Map();         // rejected node -> its rows
    let count = 1;

    const add = (k, p, n) => {
      const id = count++;
      kind[id] = k;
      parent[id] = p;
      line[id] = n;
      if (lastChild[p] < 0) firstChild[p] = id; else next[lastChild[p]] = id;
      lastChild[p] = id;
      for (let a = p; a !== ROOT; a = parent[a]) {
        if (k === KIND.forward) ++forwards[a];
        if (k === KIND.complete) ++completes[a];
      }
      return id;
    };

    // path[c]: the node of the row that column c holds now (path[0]: the root).
    const path = [ROOT];
    let i = 0;
    let pendingRow = 0;  // the row of a "melyik" whose running cost comes next
    let run = -1;        // the rejected node of the rows turned down one after another
    for (let n = 1; n <= held; ++n) {
      const code = codes[n - 1];
      const v = values[n - 1];
      if (code === 'i') {
        i = v;
        path.length = Math.max(1, Math.min(path.length, i));
        run = -1;
      } else if (REJECTED.includes(code)) {
        if (run < 0) {
          run = add(KIND.rejected, path[i - 1], n);
          column[run] = i;
          rejectedRows.set(run, []);
        }
        rejectedRows.get(run).push({ row: v, line: n });
      } else if (code === 'a' || code === 'x' || code === 'm') {
        run = -1;
        if (code === 'm') pendingRow = v;
      } else if (code === 'c' && pendingRow > 0) {
        const id = add(KIND.forward, path[i - 1], n);
        column[id] = i;
        row[id] = pendingRow;
        value[id] = v;
        path[i] = id;
        path.length = i + 1;
        pendingRow = 0;
      } else if (code === 'I' || code === 'B') {
        const id = add(KIND.complete, path[path.length - 1], n);
        value[id] = v;
        best[id] = code === 'B' ? 1 : 0;
      }
      at[n] = path[path.length - 1];
    }
    return { count, kind, parent, line, column, row, value, firstChild, next, forwards, completes, best, at, rejectedRows };
  }

  // The nodes to draw at line n: {whole, current, children}, children a
  // nested list of {node, collapsed, children}.  Nodes of lines after n are
  // left out.  When the tree up to n has at most `limit` nodes it is drawn
  // whole; otherwise the search's path is drawn with the nodes along it, and
  // every step forward off the path, whose subtree is finished by line n, as
  // one collapsed node (its counts tell what it holds).
  function visible(tree, n, limit) {
    // Nodes come in the order of their lines: those up to n are 1..shown.
    let lo = 1, hi = tree.count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tree.line[mid] <= n) lo = mid + 1; else hi = mid;
    }
    const shown = lo - 1;
    const whole = shown <= limit;
    const current = n >= 1 ? tree.at[n] : ROOT;
    const open = new Set();
    for (let p = current; p !== ROOT; p = tree.parent[p]) open.add(p);
    const expand = (id) => {
      const children = [];
      for (let c = tree.firstChild[id]; c >= 0 && tree.line[c] <= n; c = tree.next[c]) {
        const collapsed = !whole && tree.kind[c] === KIND.forward && !open.has(c);
        children.push({ node: c, collapsed, children: collapsed ? [] : expand(c) });
      }
      return children;
    };
    return { whole, current, children: expand(ROOT) };
  }

  // What a node says at line n (by default, when all of it is there), in words.
  function label(tree, id, n = Infinity) {
    switch (tree.kind[id]) {
      case KIND.forward: return `column ${tree.column[id]}: row ${tree.row[id]}, running ${tree.value[id]}`;
      case KIND.complete: return `total ${tree.value[id]}${tree.best[id] ? ', best so far' : ''}`;
      case KIND.rejected: {
        const rows = tree.rejectedRows.get(id).filter((r) => r.line <= n).map((r) => r.row);
        return `${rows.length === 1 ? 'row' : 'rows'} ${rows.join(', ')} turned down`;
      }
      default: return 'start';
    }
  }

  // The counts of a collapsed subtree.
  function summary(tree, id) {
    const f = tree.forwards[id], c = tree.completes[id];
    return `${f} step${f === 1 ? '' : 's'} forward, ${c} complete`;
  }

  return { build, visible, label, summary, KIND };
})();

if (typeof module !== 'undefined') module.exports = PageTree;
