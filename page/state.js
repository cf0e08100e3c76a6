// What the page of hozzarendeles-fa --html knows at a trace line, built from
// the steps it is handed (a letter and a number for each line, see
// fa/page.hpp): the decoding of its data, and the state after each line (the
// phase, the column, the assignment, the running cost, the bound, the best
// so far, the rows tried at each column).  Pure code: no DOM, so that
// node:test can hold it to the trace without a browser
// (tests/page/state.test.mjs).
'use strict';

const PageState = (() => {
  const CANDIDATE = 'noutax';  // the letters of a " j:" line, by what becomes of the row
  const REJECTED = 'notu';     // those of a row turned down

  // The page's data, decoded: the steps as letters and numbers, the echo,
  // the sizes.
  function decode(data) {
    const held = data.held;
    const codes = new Array(held);
    const values = new Float64Array(held);
    const pattern = /([A-Za-z])(-?\d+)?/g;
    let n = 0;
    for (let match; (match = pattern.exec(data.steps)) !== null && n < held; ++n) {
      codes[n] = match[1];
      values[n] = match[2] === undefined ? NaN : Number(match[2]);
    }
    const M = data.m;
    return {
      held, codes, values, echo: data.echo,
      N: data.n,  // -1 when the trace stops inside the table echo
      M,
      width: data.echo.length > 0 ? data.echo[0].length : 0,  // columns echoed, column 0 included
      lastColumn: Math.max(M, 1),
      ceiling: data.ceiling,
      labels: data.labels,
    };
  }

  // The cost of (row, column) as the echo gives it; 0 where the echo has none
  // (yet).
  function costOf(trace, row, column) {
    return row < trace.echo.length && column < trace.width ? trace.echo[row][column] : 0;
  }

  // The state before the first line.  phase: 'echo' until the echo's empty
  // line, 'search', then 'over' once the search has stepped back past
  // column 1.  i: the current column; afterStep: the line is a running cost
  // right after a step forward, which already counts column i's new row.
  function initial(trace) {
    return {
      line: 0, phase: 'echo', echoRows: 0, i: 0, afterStep: false, cost: null, j: 0, fate: '', k: 0,
      bound: trace.ceiling, best: null, bestTotal: null,
      X: new Array(trace.lastColumn + 2).fill(0),
      tried: Array.from({ length: trace.lastColumn + 2 }, () => []),
    };
  }

  function copy(s) {
    return Object.assign({}, s, {
      X: s.X.slice(),
      tried: s.tried.map((rows) => rows.slice()),
      best: s.best && s.best.slice(),
    });
  }

  // Applies trace line n (counted from 1) to s.
  function apply(trace, s, n) {
    const code = trace.codes[n - 1];
    const v = trace.values[n - 1];
    s.afterStep = code === 'c' && trace.codes[n - 2] === 'm';
    s.line = n;
    s.k = 0;
    if (code === 'E') {
      s.echoRows = v + 1;
    } else if (code === 'e') {
      s.phase = 'search';
    } else if (code === 'i') {
      s.i = v;
      if (v === 0) s.phase = 'over';
      s.j = 0;
      s.fate = '';
    } else if (code === 'c') {
      s.cost = v;
    } else if (CANDIDATE.includes(code)) {
      s.j = v;
      s.fate = code;
      if (code !== 'x') s.tried[s.i].push({ row: v, fate: code });
    } else if (code === 'k') {
      s.k = v;
    } else if (code === 'm') {
      s.X[s.i] = v;
    } else if (code === 'v') {
      s.X[s.i] = 0;
      s.tried[s.i] = [];
    } else if (code === 'B') {
      s.bound = v;
      s.best = s.X.slice(1, trace.M + 1);
      s.bestTotal = v;
    }
  }

  // The text of trace line n, as the program wrote it.
  function lineText(trace, n) {
    const code = trace.codes[n - 1];
    const v = trace.values[n - 1];
    const L = trace.labels;
    switch (code) {
      case 'F': return L.banner;
      case 'E': return trace.echo[v].map((x) => x + '\t').join('');
      case 'e': return '';
      case 'i': return L.column + v;
      case 'c': return L.running + v;
      case 'k': return L.check + v;
      case 'm': return L.which + v;
      case 'v': return L.back;
      case 'I': case 'B': return L.complete + v;
      default: return L.candidate + v;
    }
  }

  return { CANDIDATE, REJECTED, decode, costOf, initial, copy, apply, lineText };
})();

if (typeof module !== 'undefined') module.exports = PageState;
