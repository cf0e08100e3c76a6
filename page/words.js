// What the page of hozzarendeles-fa --html says of a trace line, in words:
// pure code (no DOM), tested under node:test (tests/page/).  A text is a list
// of parts: strings, and {fate, good} for what becomes of a row, which the
// page shows in colour.  It says what the line has shown and no more (see
// page/state.js): a row is being checked until the line that decides it, and
// that line says why.  The last line of a whole trace explains the answer.
'use strict';

const PageWords = (() => {
  // In the page page/state.js comes first in the same script; under node it is required.
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');
  const fate = (text, good) => ({ fate: text, good });
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  const span = (i) => (i === 1 ? 'column 1' : `columns 1 to ${i}`);

  // "column 1 takes row 2 (cost 4), column 2 takes row 1 (cost 3)": what an
  // assignment gives each column, rows[c - 1] for column c.
  function assignment(trace, rows) {
    return rows.map((r, c) => {
      const cost = State.costOf(trace, r, c + 1);
      return `column ${c + 1} takes row ${r}` + (cost !== 0 ? ` (cost ${cost})` : '');
    }).join(', ');
  }

  // The same, short, for a figure: "1→2 2→1 (column → row)".
  function assignmentShort(rows) {
    return rows.map((r, c) => `${c + 1}→${r}`).join(' ') + ' (column → row)';
  }

  // Why the row decided at this line is turned down, for column i.
  function rejection(trace, s, decided) {
    const F = trace.fate;
    const row = decided.row;
    const cost = State.costOf(trace, row, s.i);
    switch (decided.fate) {
      case F.noCost: return [`Row ${row} has no cost for column ${s.i}: `, fate('turned down', false), '.'];
      case F.overBound: {
        const total = s.cost + cost;
        return [`Row ${row} costs ${cost} for column ${s.i}: the running cost would be ${s.cost} + ${cost} = ${total}, `
          + `over the bound ${s.bound} by ${total - s.bound}: `, fate('turned down', false), '.'];
      }
      case F.noCostOrOverBound:
        return [`Row ${row} has no cost for column 1, or one that would pass the bound (M is 0, so column 1 is not in the echo): `,
          fate('turned down', false), '.'];
      case F.taken:
        return [`Column ${decided.by} holds row ${row}: row ${row} is taken, `, fate('turned down', false), '.'];
      default: return [];
    }
  }

  // The words of a " j:" line.
  function candidate(trace, s, v) {
    const parts = s.decided ? [...rejection(trace, s, s.decided), ' '] : [];
    const i = s.i;
    if (s.status === 'none') {
      parts.push(`No row is left for column ${i} (row ${v} is past the last): the search steps back.`);
    } else if (s.scanStart) {
      parts.push(v === 1 ? `Jo_eset_kereses looks for a row for column ${i}, from row 1: row 1 is considered, `
        : `Column ${i} resumes after row ${v - 1}, the row it held: row ${v} is considered, `,
      'being checked: does it have a cost here, does it keep within the bound, is it free?');
    } else {
      parts.push(`Row ${v} is considered next, being checked.`);
    }
    return parts;
  }

  // The words of a "  k:" line: Rossz_eset compares the candidate with the
  // row of column v.
  function check(trace, s, v) {
    const i = s.i;
    const j = s.j;
    if (v < i && s.X[v] === j) return [`Rossz_eset compares row ${j} with the row column ${v} holds: it is row ${j}, so row ${j} is `,
      fate('taken', false), ' and turned down.'];
    if (v < i) return [`Rossz_eset compares row ${j} with the row column ${v} holds, row ${s.X[v]}: not the same.`];
    const cost = State.costOf(trace, j, i);
    const known = i <= trace.M;
    const first = i === 1 ? 'No column comes before column 1' : `Rossz_eset has reached column ${i}: no column before it holds row ${j}`;
    return [`${first}, so row ${j} is free. It ` + (known ? `costs ${cost}, keeps within the bound (${s.cost} + ${cost} = ${s.cost + cost}, `
      + `at most ${s.bound}) ` : 'keeps within the bound ') + 'and is free: it ', fate(`takes column ${i}`, true), '.'];
  }

  // The words of a "koltsegLehetoseg:" line.
  function running(s, v, from) {
    const i = s.i;
    if (s.afterStep) return [`With row ${s.X[i]} at column ${i}, the running cost of ${span(i)} is ${v}.`];
    if (i === 0) return [`The running cost is back to ${v} (the step back past column 1 takes off cell [0][0], always 0).`];
    if (from === 'start') return ['The running cost starts at 0: no column has a row yet.'];
    return [`Back at column ${i}, the running cost of the columns before it is ${v}, without the cost of its row; `
      + `the column resumes after row ${s.X[i]}.`];
  }

  // The words of an "i:" line.
  function column(trace, s, v, from) {
    if (v === 0) return ['The search has stepped back past column 1: it is over.'];
    if (v > trace.lastColumn) return [`Column position ${v}: every column has a row, an assignment is complete.`];
    if (from === 'start') return ['The search begins at column 1 (i is the column it is at).'];
    if (from === 'forward') return [`The search moves on to column ${v}.`];
    return [`The search is back at column ${v}.`];
  }

  // The words for the line s stands at (after PageState.apply), in a trace
  // read by PageState.traceOf.
  function step(trace, s) {
    const K = trace.kinds;
    const { codes, values, N, M } = trace;
    const n = s.line;
    const code = codes[n - 1];
    const v = values[n - 1];
    // Where an "i:" or a running cost line comes from (a step back after
    // "vissza" and after a complete assignment are told alike).
    const from = code === K.column || code === K.running ? State.origin(trace, n) : '';
    const i = s.i;
    let parts;
    switch (code) {
      case K.banner:
        parts = [`The banner ${trace.labels.banner} opens the trace. Press \u2192 or "next line" to follow the search a line at a time, `
          + 'or f to go to its next step forward.'];
        break;
      case K.echoRow:
        parts = [v === 0 ? 'The table echo begins with row 0, all zeros: the program shows its whole table, row 0 and column 0 included.'
          : `Row ${v} of the table echo: its pair count, ${State.costOf(trace, v, 0)}, then its cost for each column (0 for none).`];
        break;
      case K.echoEnd:
        parts = [`The echo ends with an empty line: ${plural(N, 'row', 'rows')} and ${plural(M, 'column', 'columns')}. `
          + 'The search begins.'];
        break;
      case K.column: parts = column(trace, s, v, from); break;
      case K.running: parts = running(s, v, from); break;
      case K.check: parts = check(trace, s, v); break;
      case K.which: parts = [`Row ${v} `, fate(`takes column ${i}`, true), ` (X[${i}] = ${v}): the search steps forward.`]; break;
      case K.back:
        parts = [`Column ${i} has no row left: it is cleared (X[${i}] = 0), and the search steps back to `
          + (i === 1 ? 'column 0, which ends it.' : `column ${i - 1}, which resumes after its row.`)];
        break;
      case K.complete:
        parts = [`A complete assignment of total ${v}: `, fate('no improvement', false),
          s.bound >= trace.ceiling ? `, as it is not below the ceiling ${trace.ceiling}: a total of ${trace.ceiling} or more is no result.`
            : `, as it is not below the best total so far, ${s.bound}.`];
        break;
      case K.improves:
        parts = [`A complete assignment of total ${v}, below ` + (s.was >= trace.ceiling ? `the ceiling ${trace.ceiling}` : `the best total so far, ${s.was}`)
          + ': ', fate('the best so far', true), ` (minKoltseg = ${v}, Y = X), and ${v} is the bound from now on.`];
        break;
      default:
        parts = trace.fateOf[code] ? candidate(trace, s, v) : [];
    }
    const lost = lostHere(trace, n);
    if (lost) parts.push(' ', ...lost);
    // The answer comes first, what the last line does after it.
    const end = ending(trace, s);
    return end ? [...end, ' ', ...parts] : parts;
  }

  // Whether the cheapest assignment, where some cost is negative, is cheaper
  // than what the search answers.
  function missed(trace) {
    const c = trace.cheapest;
    if (!c || !trace.whole) return false;
    return trace.total === null || c.total < trace.total;
  }

  // At the line where the search's cut turned down the first row of a
  // cheaper assignment: the words that say so.
  function lostHere(trace, n) {
    if (!missed(trace) || trace.cheapest.lostAt !== n) return null;
    const c = trace.cheapest;
    return ['Here the search loses the cheapest assignment, of total ' + c.total + ': the bound takes every running total '
      + 'for a lower bound of the final one, which holds only when no cost is negative, and a negative cost further on '
      + 'would have brought this one down below the bound.'];
  }

  // At the last line: the answer in words, or where the trace stops.
  function ending(trace, s) {
    if (s.line !== trace.held) return null;
    if (trace.ending === 'cut in echo') return [`The trace stops inside the table echo, at line ${trace.lines}: the search never began.`];
    const best = s.best ? `total ${s.bestTotal}: ${assignment(trace, s.best)}` : 'none yet';
    if (!trace.whole) {
      return [`The trace ${trace.held < trace.lines ? 'is held' : 'stops'} here, at line ${s.line}, before the search ended: `
        + `the best so far is ${best}. That is no final answer: the search goes on after this.`];
    }
    const parts = [];
    if (s.best && s.bestTotal < trace.ceiling) {
      parts.push(M0(trace)
        ? `The program writes ${s.bestTotal} and an empty line of rows: there is no column to give a row to `
          + '(M is 0, yet column 1 was searched).'
        : `The program writes ${s.bestTotal} and the rows ${s.best.join(' ')}: ${assignment(trace, s.best)}.`);
    } else {
      parts.push(`The program writes -1: ${noResult(trace)}.`);
    }
    if (missed(trace)) {
      const c = trace.cheapest;
      parts.push(` Yet the cheapest assignment costs ${c.total}: ${assignment(trace, c.rows)}. `
        + (c.lostAt > 0 ? `The search lost it at line ${c.lostAt}, where its cut turned row ${c.rows[firstLost(trace)]} down `
          + `for column ${firstLost(trace) + 1}. ` : '')
        + 'The cut is safe only when no cost is negative.');
    }
    return parts;
  }

  const M0 = (trace) => trace.M === 0;

  // Why a whole search has no result: no assignment at all; none that came
  // within the bound, which is the ceiling until one does; or only totals
  // of the ceiling itself, which count as none.
  function noResult(trace) {
    const C = trace.ceiling;
    let completes = 0;
    for (let k = 0; k < trace.held; ++k) if (trace.codes[k] === trace.kinds.complete) ++completes;
    if (completes > 0) {
      return `${completes === 1 ? 'the only total the search reached is' : `each of the ${completes} totals the search reached is`} `
        + `exactly the ceiling ${C}, and a total of ${C} or more counts as none`;
    }
    const none = unassignable(trace);
    if (M0(trace) && trace.N > 0) return `no row has a cost of at most ${C} for column 1, which the search tries although M is 0`;
    if (none) return `no assignment exists at all, as ${none}`;
    return `no assignment came within the bound, which stays at the ceiling ${C} until one does, so the search cut every one on its way`;
  }

  // Why the echo's table has no assignment at all (a row with a cost for
  // each column, no row for two), or '' where it has one.
  function unassignable(trace) {
    const rows = Math.max(trace.N, 0), M = trace.M;
    if (rows === 0) return 'there is no row to give a column';
    if (M === 0) return '';
    if (rows < M) return `${plural(rows, 'row', 'rows')} cannot give ${M} columns a row each`;
    const has = (r, c) => State.costOf(trace, r, c) !== 0;
    for (let c = 1; c <= M; ++c) {
      let any = false;
      for (let r = 1; r <= rows; ++r) any = any || has(r, c);
      if (!any) return `no row has a cost for column ${c}`;
    }
    // A row for each column by augmenting paths: holder[r] is the column
    // that row r has, 0 for none.
    const holder = new Array(rows + 1).fill(0);
    const give = (c, seen) => {
      for (let r = 1; r <= rows; ++r) {
        if (!has(r, c) || seen[r]) continue;
        seen[r] = true;
        if (holder[r] === 0 || give(holder[r], seen)) {
          holder[r] = c;
          return true;
        }
      }
      return false;
    };
    for (let c = 1; c <= M; ++c) {
      if (!give(c, new Array(rows + 1).fill(false))) return `the rows with a cost cannot give every column a row of its own`;
    }
    return '';
  }

  // The column (from 0) of the cheapest assignment's row that the cut turned down.
  function firstLost(trace) {
    const n = trace.cheapest.lostAt;
    let i = 0;
    for (let m = n - 1; m >= 1; --m) if (trace.codes[m - 1] === trace.kinds.column) { i = trace.values[m - 1]; break; }
    return Math.max(0, i - 1);
  }

  return { step, assignmentShort, missed };
})();

if (typeof module !== 'undefined') module.exports = PageWords;
