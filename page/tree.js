// The search tree of a trace, for the page of hozzarendeles-fa --html: built
// once from the page's data (page/state.js decodes it and says at which line
// each row's fate is decided), then asked, for any line, which part of it to
// draw.  Pure code: no DOM, so that node:test can hold it to the trace
// without a browser (tests/page/).
//
// A node is a step forward (a row takes a column; in the tree from its
// "melyik" line, with the running cost after it from the next line), a
// complete assignment (its total, and whether it improved the best), or the
// rows of one scan of a column that were turned down, one node for each run
// of them, each row from the line that decides it and with why it is turned
// down.  Each node has the trace line where it appears, so that the tree up
// to a line is the nodes of lines up to it.
'use strict';

const PageTree = (() => {
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');
  const ROOT = 0;
  const KIND = { root: 0, forward: 1, complete: 2, rejected: 3 };

  // Grows the tree of a decoded trace as its lines are applied, one after
  // another, to a state (page/state.js): visit(s, n) after line n, then
  // tree() gives typed arrays indexed by node, and at[n], the deepest node
  // of the search's path after line n.  The page feeds it from the one pass
  // of PageState.timeline, so that a long trace is replayed once.
  function grower(trace) {
    const { held, kinds: K } = trace;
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
    const rejectedRows = new Map();         // rejected node -> its rows, {row, fate, line}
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

    // Why the row decided at this line is turned down, as the step's words
    // say it (page/words.js): no cost, over the bound by how much, taken by
    // which column.
    const why = (s) => {
      const F = trace.fate;
      switch (s.decided.fate) {
        case F.noCost: return 'no cost';
        case F.overBound: return `over the bound by ${s.cost + State.costOf(trace, s.decided.row, s.i) - s.bound}`;
        case F.taken: return `taken by column ${s.decided.by}`;
        default: return 'no cost or over the bound';
      }
    };

    // path[c]: the node of the row that column c holds now (path[0]: the root).
    const path = [ROOT];
    let run = -1;  // the rejected node of the rows turned down one after another
    const visit = (s, n) => {
      const code = trace.codes[n - 1];
      const v = trace.values[n - 1];
      const i = s.i;
      if (code === K.column) {
        path.length = Math.max(1, Math.min(path.length, i));
        run = -1;
      }
      if (s.decided && s.decided.fate !== trace.fate.takes) {
        if (run < 0) {
          run = add(KIND.rejected, path[i - 1], n);
          column[run] = i;
          rejectedRows.set(run, []);
        }
        rejectedRows.get(run).push({ row: s.decided.row, fate: s.decided.fate, line: n, why: why(s) });
      }
      if (code === K.which) {
        run = -1;
        const id = add(KIND.forward, path[i - 1], n);
        column[id] = i;
        row[id] = v;
        path[i] = id;
        path.length = i + 1;
      } else if (code === K.running && s.afterStep) {
        value[path[path.length - 1]] = v;
      } else if (code === K.complete || code === K.improves) {
        const id = add(KIND.complete, path[path.length - 1], n);
        value[id] = v;
        best[id] = code === K.improves ? 1 : 0;
      } else if (s.decided && s.decided.fate === trace.fate.takes) {
        run = -1;
      }
      at[n] = path[path.length - 1];
    };
    const tree = () => ({ count, kind, parent, line, column, row, value, firstChild, next, forwards, completes, best, at, rejectedRows });
    return { visit, tree };
  }

  // The whole tree of a decoded trace, replayed on its own.
  function build(trace) {
    const grown = grower(trace);
    const s = State.initial(trace);
    for (let n = 1; n <= trace.held; ++n) {
      State.apply(trace, s, n);
      grown.visit(s, n);
    }
    return grown.tree();
  }

  // The nodes to draw at line n, with those of the lines up to horizon
  // (at least n) as well, marked as the search's future: {whole, current,
  // open (the nodes on the search's path), children}, children a nested list of {node, collapsed, future,
  // children}.  When the tree up to horizon has at most `limit` nodes it is
  // drawn whole; otherwise the search's path at n is drawn with the nodes
  // along it, and every step forward off that path, whose subtree is
  // finished by line n, as one collapsed node (its counts tell what it
  // holds).
  function visible(tree, n, limit, horizon = n) {
    const upTo = Math.max(n, horizon);
    // Nodes come in the order of their lines: those up to upTo are 1..shown.
    let lo = 1, hi = tree.count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tree.line[mid] <= upTo) lo = mid + 1; else hi = mid;
    }
    const shown = lo - 1;
    const whole = shown <= limit;
    const current = n >= 1 ? tree.at[n] : ROOT;
    const open = new Set();
    for (let p = current; p !== ROOT; p = tree.parent[p]) open.add(p);
    const expand = (id) => {
      const children = [];
      for (let c = tree.firstChild[id]; c >= 0 && tree.line[c] <= upTo; c = tree.next[c]) {
        const future = tree.line[c] > n;
        const collapsed = !whole && tree.kind[c] === KIND.forward && !open.has(c);
        children.push({ node: c, collapsed, future, children: collapsed ? [] : expand(c) });
      }
      return children;
    };
    return { whole, current, open, children: expand(ROOT) };
  }

  // What a node says at line n (by default, when all of it is there), in
  // words: the running cost of a step forward from the line after it, the
  // rows of a rejected node from their lines.
  function label(tree, id, n = Infinity) {
    switch (tree.kind[id]) {
      case KIND.forward:
        return `column ${tree.column[id]}: row ${tree.row[id]}` + (n > tree.line[id] ? `, running ${tree.value[id]}` : '');
      case KIND.complete: return `total ${tree.value[id]}${tree.best[id] ? ', best so far' : ''}`;
      case KIND.rejected: {
        const rows = rowsOf(tree, id, n);
        // The rows one after another with the same reason, together.
        const groups = [];
        for (const r of rows) {
          const last = groups[groups.length - 1];
          if (last && last.why === r.why) last.rows.push(r.row); else groups.push({ why: r.why, rows: [r.row] });
        }
        const named = (list) => `${list.length === 1 ? 'row' : 'rows'} ${list.join(', ')}`;
        return groups.length === 1 ? `${named(groups[0].rows)} turned down: ${groups[0].why}`
          : `turned down: ${groups.map((g) => `${named(g.rows)} ${g.why}`).join('; ')}`;
      }
      default: return 'start';
    }
  }

  // The rows of rejected node id decided by line n.
  const rowsOf = (tree, id, n = Infinity) => tree.rejectedRows.get(id).filter((r) => r.line <= n);

  // The counts of a collapsed subtree.
  function summary(tree, id) {
    const f = tree.forwards[id], c = tree.completes[id];
    return `${f} step${f === 1 ? '' : 's'} forward, ${c} complete`;
  }

  return { grower, build, visible, label, summary, KIND };
})();

if (typeof module !== 'undefined') module.exports = PageTree;
