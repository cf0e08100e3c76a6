// The problem of the page as text, and the page's address: a problem written
// out in the program's input format from the table echo of a trace (for a
// page made from a trace, which holds no input) or from the page's table
// editor, and the fragment that
// carries a problem and a line (#P=...&L=25), with a tour (#P=...&T=...&L=25,
// #T=...&L=25), or a line alone (#L25).  Pure code:
// tests/page/problem.test.mjs holds it to the program under node.
'use strict';

const PageProblem = (() => {
  // An input that the program reads into the echoed table: "N M", then for
  // each row its pair count and a pair for each cost it has.  Column 0 is
  // the count as read, unless a pair for column 0 changed it; the count is
  // read afresh after each pair, so such a row's pairs end with "0 count",
  // after as many pairs again of it as the count still asks for.
  // A negative count with no pairs is read as it stands.  With M = 0 the
  // search still tries column 1, whose costs the echo does not show: the
  // text then holds none for it.
  // Returns '' for an echo that is not whole (a trace cut inside it).
  // column1[r], where given, is row r's cost for column 1 when M is 0 (see
  // fromTrace).
  function fromEcho(echo, n, m, column1 = null) {
    if (n === -1 || m === -1) return '';
    // Not even row 0 echoed: the number of rows was negative, and every
    // negative number is read and searched alike.
    if (echo.length === 0) return '-1 0\n';
    const lines = [`${n} ${m}`];
    for (let r = 1; r <= n; ++r) {
      const row = echo[r];
      const pairs = [];
      for (let c = 1; c <= m; ++c) if (row[c] !== 0) pairs.push(`${c} ${row[c]}`);
      if (m === 0 && column1 && column1[r]) pairs.push(`1 ${column1[r]}`);
      const count = row[0];
      if (count === pairs.length || (pairs.length === 0 && count < 0)) {
        lines.push([count, ...pairs].join(' '));
      } else {
        // count + 1 pairs at least, so that the last one, "0 count", is read.
        const total = Math.max(pairs.length + 1, count);
        while (pairs.length < total) pairs.push(`0 ${count}`);
        lines.push([pairs.length, ...pairs].join(' '));
      }
    }
    return lines.join('\n') + '\n';
  }

  // The problem of a page's trace, decoded (page/state.js), as exactly as it
  // can be written back: { text, exact, why }.  The echo gives the costs;
  // with M = 0 the search still tries column 1, which the echo does not
  // show, and then every row that took it shows its cost in the running
  // cost after it, while a row turned down there has none or one over the
  // bound, which search alike.  So the text searches as the trace did,
  // unless the trace stops before the search ended (then rows it never got
  // to may have had costs for column 1), or inside the echo.
  function fromTrace(trace) {
    if (trace.N === -1 || trace.M === -1) {
      return { text: '', exact: false, why: 'the trace stops inside the table echo, so the problem is not whole' };
    }
    if (trace.M !== 0) return { text: fromEcho(trace.echo, trace.N, trace.M), exact: true, why: '' };
    const K = trace.kinds;
    const column1 = {};
    let i = 0;
    for (let n = 1; n <= trace.held; ++n) {
      const code = trace.codes[n - 1];
      if (code === K.column) i = trace.values[n - 1];
      if (code === K.which && i === 1 && n < trace.held) column1[trace.values[n - 1]] = trace.values[n];
    }
    const text = fromEcho(trace.echo, trace.N, 0, column1);
    if (trace.whole || trace.N <= 0) return { text, exact: true, why: '' };
    return { text, exact: false,
      why: 'with M = 0 the echo does not show column 1, and the trace stops before every row was tried there' };
  }

  // Where a message of the program about the text of a table (fromCells)
  // points: { row, column } for a cost, { field: 'n' or 'm' } for the
  // sizes, or null.  The text's line 1 is "N M", line r + 1 row r; pair p of
  // row r is its p-th cell with a cost.
  function cellOfMessage(message, n, m, cells) {
    const found = /line (\d+)(?:, row (\d+))?(?:, pair (\d+))?: expected ([^,]*)/.exec(message);
    if (!found) return null;
    const [, , row, pair, expected] = found;
    if (row === undefined) return { field: expected.includes('columns') ? 'm' : 'n' };
    const r = Number(row);
    if (pair === undefined || r < 1 || r > n) return null;
    let seen = 0;
    for (let c = 1; c <= m; ++c) {
      const cost = String(cells[r][c] ?? '').trim();
      if (cost !== '' && !/^[+-]?0+$/.test(cost) && ++seen === Number(pair)) return { row: r, column: c };
    }
    return null;
  }

  // The problem of a table edited cell by cell: cells[r][c] for rows 1..n and
  // columns 1..m is the text of a cost, '' or '0' for none.  A cell that is
  // not a number is written as it is, for the program to say what it found.
  function fromCells(n, m, cells) {
    const lines = [`${n} ${m}`];
    for (let r = 1; r <= n; ++r) {
      const pairs = [];
      for (let c = 1; c <= m; ++c) {
        const cost = String(cells[r][c] ?? '').trim();
        if (cost !== '' && !/^[+-]?0+$/.test(cost)) pairs.push(`${c} ${cost}`);
      }
      lines.push([pairs.length, ...pairs].join(' '));
    }
    return lines.join('\n') + '\n';
  }

  // A fresh small problem for the exercise, as the table editor writes one
  // (fromCells): 3 to 5 columns, as many rows or more up to 5, a cost of 1
  // to 9 in about four cells of five.  rand: numbers in [0, 1), as
  // Math.random gives them.
  function random(rand = Math.random) {
    const pick = (least, most) => least + Math.floor(rand() * (most - least + 1));
    const m = pick(3, 5);
    const n = pick(m, 5);
    const cells = [[]];
    for (let r = 1; r <= n; ++r) {
      cells.push(['']);
      for (let c = 1; c <= m; ++c) cells[r].push(rand() < 0.2 ? '' : String(pick(1, 9)));
    }
    return fromCells(n, m, cells);
  }

  // A text as the fragment holds it (a problem's, a tour's), every byte
  // kept, with spaces as "+" for a link that reads as numbers; and the text
  // back from it.
  const inAddress = (text) => encodeURIComponent(text).replace(/%20/g, '+');
  const fromAddress = (value) => decodeURIComponent(value.replace(/\+/g, '%20'));

  // The address of a line: of a problem typed in, or of the page's own
  // trace; with the text of a tour (page/tour.js) where there is one.
  // With the settings of "you be the search" (page/perform.js) where the
  // page is in that mode, and the step of the panels' type where it is
  // larger than the first (1 to TYPE_STEPS).
  const TYPE_STEPS = 3;
  function fragment(problem, line, tour = '', perform = '', type = 0) {
    if (problem === null && !tour && !perform && !type) return `#L${line}`;
    return `#${problem === null ? '' : `P=${inAddress(problem)}&`}${tour ? `T=${inAddress(tour)}&` : ''}`
      + `${perform ? `S=${perform}&` : ''}${type ? `Z=${type}&` : ''}L=${line}`;
  }

  // What a fragment holds: { problem: text or null, line: number or null,
  // tour: text or null, perform: the settings of "you be the search" or
  // null, type: the type's step or null, bad: true when it names a problem
  // that cannot be read, badTour: a tour }.
  function parse(hash) {
    const found = { problem: null, line: null, tour: null, perform: null, type: null, bad: false, badTour: false };
    const alone = /^#L(\d+)$/.exec(hash);
    if (alone) return { ...found, line: Number(alone[1]) };
    if (!hash.startsWith('#')) return found;
    for (const part of hash.slice(1).split('&')) {
      const at = part.indexOf('=');
      const [key, value] = at < 0 ? [part, ''] : [part.slice(0, at), part.slice(at + 1)];
      if (key === 'L' && /^\d+$/.test(value)) found.line = Number(value);
      if (key === 'S' && /^[a-z0-9,]*$/.test(value)) found.perform = value;
      if (key === 'Z' && /^\d$/.test(value) && Number(value) <= TYPE_STEPS) found.type = Number(value);
      if (key === 'P' || key === 'T') {
        try {
          found[key === 'P' ? 'problem' : 'tour'] = fromAddress(value);
        } catch {
          found[key === 'P' ? 'bad' : 'badTour'] = true;
        }
      }
    }
    return found;
  }

  return { fromEcho, fromTrace, fromCells, cellOfMessage, random, inAddress, TYPE_STEPS, fragment, parse };
})();

if (typeof module !== 'undefined') module.exports = PageProblem;
