// The bounds compared, for the page of hozzarendeles-fa --html: the same
// search cut four ways, as the companion counted them (fa/bounds.hpp), in
// words, and beside the program's own tree what the two better bounds say
// at each of its steps forward.  Pure code, no DOM (tests/page/).
//
// A way of cutting turns a row down where its bound is above the best total
// so far, as the program does: the program's bound is the running cost with
// the row's cost; the cheapest free costs add each column left at its
// cheapest free row; the assignment bound adds the least the columns left
// cost together, each with a row of its own; no cut tries every assignment.
'use strict';

const PageBounds = (() => {
  const WAYS = [
    { cut: 'running', name: 'the program\u2019s bound', how: 'running cost + the row\u2019s cost' },
    { cut: 'columns', name: 'cheapest free costs', how: '+ each column left at its cheapest free row' },
    { cut: 'assignment', name: 'assignment bound', how: '+ the columns left at least cost, a free row each' },
    { cut: 'none', name: 'no cut', how: 'every assignment' },
  ];
  const BETTER = ['columns', 'assignment'];
  const nameOf = (cut) => WAYS.find((w) => w.cut === cut).name;
  const number = (n) => n.toLocaleString('en-US');

  // The bounds of a decoded trace (page/state.js) whose tree is tree
  // (page/tree.js), decoded from the page's data: null where there are
  // none (no column echoed).  steps[cut] for the two better bounds: rest[k]
  // (NaN: no way to give the columns left rows) and visits[k] for the
  // program's k-th step forward, its improvements, and what all columns
  // cost at least (root).  indexOf[id]: the step forward of tree node id, -1
  // for another node.
  function decode(bounds, tree) {
    if (!bounds) return null;
    const indexOf = new Int32Array(tree.count).fill(-1);
    let forwards = 0;
    for (let id = 1; id < tree.count; ++id) if (tree.kind[id] === 1) indexOf[id] = forwards++;
    const count = bounds.steps.count;
    const steps = {};
    for (const cut of BETTER) {
      const given = bounds.steps[cut];
      const rest = new Float64Array(count);
      given.rest.split(',').forEach((v, k) => { if (k < count) rest[k] = v === 'n' ? NaN : Number(v); });
      const visits = new Uint8Array(count);
      let at = 0;
      given.visits.split(',').forEach((run, r) => {
        const length = Number(run);
        if (r % 2 === 0) visits.fill(1, at, at + length);
        at += length;
      });
      steps[cut] = { rest, visits, improvements: given.improvements, root: given.root };
    }
    return { ways: bounds.ways, agrees: bounds.agrees, count, done: bounds.steps.done, forwards, steps, indexOf };
  }

  // Whether some cost the echo shows is negative.
  function negative(trace) {
    for (let r = 1; r < trace.echo.length; ++r) for (let c = 1; c < trace.width; ++c) if (trace.echo[r][c] < 0) return true;
    return false;
  }

  const resultOf = (trace, way) => {
    if (way.total === null) return way.done ? `-1: none below ${trace.ceiling}` : 'none found yet';
    return `${way.total}: rows ${way.rows.join(' ')}` + (way.done ? '' : ' so far');
  };

  // The table's rows in words: {cut, name, how, forward, complete, result, done}.
  function rows(trace, b) {
    return WAYS.map((w, k) => {
      const way = b.ways[k];
      const at = (n) => (way.done ? number(n) : `at least ${number(n)}`);
      return { cut: w.cut, name: w.name, how: w.how, forward: at(way.forward), complete: at(way.complete), result: resultOf(trace, way), done: way.done };
    });
  }

  // What the table says as a whole: the sentences below it.
  function summary(trace, b) {
    const [program, ...others] = b.ways;
    const words = ['The same search, cut four ways: a row is turned down where its bound is above the best total so far.'];
    if (negative(trace)) {
      const cheaper = others.find((w) => w.done && w.total !== null && (program.total === null || w.total < program.total));
      words.push('A cost is negative, so a running cost is no lower bound of the final total: the program\u2019s bound is '
        + 'the one that is not a bound at all, and the other three are.');
      if (cheaper && program.done) {
        words.push(`Its search answers ${program.total === null ? '-1' : `${program.total} (rows ${program.rows.join(' ')})`}, `
          + `while they find the cheapest assignment, ${cheaper.total}: rows ${cheaper.rows.join(' ')}.`);
      } else if (program.done) {
        words.push('Here its cut happens to lose nothing: all four find the same answer.');
      }
    } else {
      words.push('No cost is negative, so every running cost is a lower bound of the final total: each way finds the '
        + 'program\u2019s answer, and the higher its bound, the fewer steps it takes.');
    }
    if (program.from === 'recount') words.push('The page holds the trace only in part: the program\u2019s row is recounted from the echo.');
    if (b.agrees === false) words.push('The recount of the program\u2019s bound differs from its trace: that is a fault of the companion.');
    const unfinished = b.ways.filter((w) => !w.done).map((w) => WAYS[b.ways.indexOf(w)].name);
    if (unfinished.length > 0) {
      words.push(`Each count was given about a second\u2019s work: ${unfinished.join(', ')} ${unfinished.length === 1 ? 'was' : 'were'} `
        + 'counted as far as the figures marked \u201cat least\u201d, not to the end.');
    }
    return words.join(' ');
  }

  // The best total a better bound's search has before the program's k-th
  // step forward.
  function bestBefore(trace, b, cut, k) {
    let best = trace.ceiling;
    for (const [before, total] of b.steps[cut].improvements) if (before <= k) best = total;
    return best;
  }

  // Whether the better bound cut's search steps into tree node id: a step
  // forward, or the node of one (a row turned down or an assignment below
  // it); null where the count does not reach it.
  function visits(b, tree, cut, id) {
    let node = id;
    while (node !== 0 && tree.kind[node] !== 1) node = tree.parent[node];
    if (node === 0) return true;
    const k = b.indexOf[node];
    return k < b.count ? b.steps[cut].visits[k] === 1 : null;
  }

  // The steps forward of the program's tree up to line n (all by default)
  // that the better bound cut never takes: {greyed, of, known}, known the
  // number the count reached.  The steps forward are the first ones in the
  // order of their lines, and their counts of steps not taken are summed
  // once, so that a long trace costs a search, not a pass, at each line.
  function notTaken(b, cut) {
    const s = b.steps[cut];
    if (!s.notTaken) {
      s.notTaken = new Int32Array(b.forwards + 1);
      for (let k = 0; k < b.forwards; ++k) s.notTaken[k + 1] = s.notTaken[k] + (k < b.count && s.visits[k] === 0 ? 1 : 0);
    }
    return s.notTaken;
  }

  function greyedCount(b, tree, cut, n = Infinity) {
    const s = { notTaken: notTaken(b, cut) };
    // The steps forward of lines up to n: those of the nodes before the
    // first node past n.
    let lo = 1, hi = tree.count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tree.line[mid] <= n) lo = mid + 1; else hi = mid;
    }
    let of = 0;
    for (let id = lo - 1; id >= 1; --id) if (b.indexOf[id] >= 0) { of = b.indexOf[id] + 1; break; }
    return { greyed: s.notTaken[of], of, known: Math.min(of, b.count) };
  }

  // The steps forward below step forward id (as many as its subtree's
  // count, page/tree.js) that the better bound cut never takes: {greyed,
  // of, known} as above.  They are the ones numbered next after its own.
  function greyedIn(b, tree, cut, id) {
    const k = b.indexOf[id];
    if (k < 0) return { greyed: 0, of: 0, known: 0 };
    const of = tree.forwards[id];
    const counts = notTaken(b, cut);
    return { greyed: counts[k + 1 + of] - counts[k + 1], of, known: Math.max(0, Math.min(of, b.count - k - 1)) };
  }

  // What the two better bounds say of the node where the search is at line
  // n: [{cut, name, text, stops}] (stops: that bound's search never comes
  // here).  Before the first step forward, what all the columns cost.
  function atNode(trace, b, tree, n) {
    const node = n >= 1 ? tree.at[n] : 0;
    return BETTER.map((cut) => {
      const name = nameOf(cut);
      const s = b.steps[cut];
      if (node === 0) {
        const text = cut === 'columns'
          ? (s.root === null ? 'Some column has no row with a cost: no assignment exists.'
            : `Before any row is chosen, the columns at their cheapest rows cost at least ${s.root}.`)
          : (s.root === null ? 'The columns cannot all get rows of their own: no assignment exists.'
            : `Before any row is chosen, the cheapest assignment of all the columns costs ${s.root}.`);
        return { cut, name, stops: false, text };
      }
      const k = b.indexOf[node];
      if (k >= b.count) return { cut, name, stops: false, text: 'Not counted this far (the count stopped sooner).' };
      const running = tree.value[node];
      const rest = s.rest[k];
      const parent = tree.parent[node];
      const atParent = parent === 0 || s.visits[b.indexOf[parent]] === 1;
      const best = bestBefore(trace, b, cut, k);
      const bestName = best >= trace.ceiling ? `the ceiling ${best}` : `its best so far, ${best}`;
      const sum = Number.isNaN(rest) ? 'the columns left cannot all get free rows'
        : `${running} + ${rest} = ${running + rest}`;
      if (s.visits[k] === 1) return { cut, name, stops: false, text: `${sum}, not above ${bestName}: its search comes here too.` };
      if (atParent) {
        return { cut, name, stops: true, text: Number.isNaN(rest) ? `${sum}: a better bound stops here.`
          : `${sum} > ${best}${best >= trace.ceiling ? ', the ceiling' : ''}: a better bound stops here.` };
      }
      // Stopped above: at the highest step of this branch that it does not take.
      let top = node;
      for (let p = tree.parent[node]; p !== 0 && s.visits[b.indexOf[p]] === 0; p = tree.parent[p]) top = p;
      return { cut, name, stops: true, text: `${sum}; its search never comes here: it stopped at column ${tree.column[top]}, row ${tree.row[top]}.` };
    });
  }

  // Why the running cost of the node where the search is at line n differs
  // from koltsegLehetoseg, the variable, there (shown): '' where they
  // agree.  The tree gives a step forward its cost from its "melyik" line,
  // and leaves a node on the line that steps back from it, while the
  // variable changes at the line after each.
  function runningNote(tree, n, shown) {
    const node = n >= 1 ? tree.at[n] : 0;
    if (node === 0 || shown === null || tree.value[node] === shown) return '';
    const running = tree.value[node];
    return n === tree.line[node]
      ? `The node's running cost, ${running}, holds the cost of its row, ${running - shown}: koltsegLehetoseg, ${shown} at this line, adds it at the next.`
      : `The node's running cost is ${running}: koltsegLehetoseg, ${shown} at this line, takes off the cost of the row stepped back from at the next.`;
  }

  return { nameOf, decode, rows, summary, visits, greyedCount, greyedIn, atNode, runningNote };
})();

if (typeof module !== 'undefined') module.exports = PageBounds;
