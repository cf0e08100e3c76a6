// What the page of hozzarendeles-fa --html knows at a trace line, built from
// the data it is handed (a letter and, for most, a number for each line; the
// letters come in the data, from the companion's one list of them): the
// decoding of the data, and the state after each line.  Pure code, no DOM:
// node:test holds it to the trace without a browser (tests/page/).
//
// A line shows no more than the search has done by then.  A row considered
// for a column (a " j:" line) is being checked until the line that decides
// it: the next " j:" line for a row without a cost or over the bound (the
// test of Jo_eset_kereses that turns it down writes nothing, the next row's
// line shows it), the "  k:" line that finds it taken or free, and the " j:"
// line itself for N+1 (no row left).
'use strict';

const PageState = (() => {
  const SNAPSHOT_EVERY = 1024;

  // The trace of the page's data: the steps as letters and numbers, the
  // letters by what they stand for, the echo, the sizes.
  function traceOf(data) {
    const held = data.held;
    // A letter a line, as a string: it goes to the page from its Worker whole.
    const letters = new Array(held);
    const values = new Float64Array(held);
    const pattern = /([A-Za-z])(-?\d+)?/g;
    let n = 0;
    for (let match; (match = pattern.exec(data.steps)) !== null && n < held; ++n) {
      letters[n] = match[1];
      values[n] = match[2] === undefined ? NaN : Number(match[2]);
    }
    const codes = letters.join('');
    const fateOf = {};  // by letter
    const fate = {};    // the letter of each fate, by its name in the script
    for (const f of data.fates) {
      fateOf[f.letter] = f;
      fate[f.id] = f.letter;
    }
    const M = data.m;
    // The search's total, where the trace shows it whole: its last
    // improvement, or none (null) for -1.
    let total = null;
    for (let k = 0; k < held; ++k) if (codes[k] === data.kinds.improves) total = values[k];
    return {
      total, whole: data.ending === 'complete' && held === data.lines,
      held, codes, values, echo: data.echo,
      N: data.n,  // -1 when the trace stops inside the table echo
      M,
      width: data.echo.length > 0 ? data.echo[0].length : 0,  // columns echoed, column 0 included
      lastColumn: Math.max(M, 1),
      ceiling: data.ceiling,
      labels: data.labels,
      // What follows each value of an echo line: the trace's format, which the
      // companion writes into the page (and the Worker) before its scripts as
      // PageFormat, from lib/trace_format.hpp.
      echoAfter: PageFormat.echoAfter,
      kinds: data.kinds,     // a letter for each other kind of line: banner, column, running, ...
      fateOf,                // a " j:" line's letter -> {id, letter, name, rejects}
      fate,                  // noCost, overBound, taken, noCostOrOverBound, takes, noneLeft -> its letter
      cheapest: data.cheapest || null,
      // The program's result where the page stops reading a trace that goes
      // on (its --json: { status, total, rows }, as the companion works it
      // out), or null.
      cappedResult: data.answer || null,
      // The page data it was read from, whole: the bounds compared and the
      // tour (page/lesson.js), and what a page saved with a tour holds.
      data,
      lines: data.lines,
      ending: data.ending,
    };
  }

  // Whether the " j:" line n is the first row of a scan of Jo_eset_kereses:
  // it follows the "i:" line or the running cost that the search writes
  // before it looks for a row, not the line of a row before it.
  function startsScan(trace, n) {
    const before = n >= 2 ? trace.codes[n - 2] : '';
    return before === trace.kinds.column || before === trace.kinds.running;
  }

  // Whether a " j:" line's letter turns its row down.
  const rejects = (trace, letter) => Boolean(trace.fateOf[letter] && trace.fateOf[letter].rejects);

  // Where the "i:" or running cost line n comes from: 'start' (right after
  // the echo), 'forward' (a step forward), 'back' (after "vissza") or
  // 'complete' (after a complete assignment).  A running cost after a step
  // forward follows "melyik"; any other follows the "i:" line it goes with.
  function origin(trace, n) {
    const K = trace.kinds;
    const before = n >= 2 ? trace.codes[n - 2] : '';
    if (trace.codes[n - 1] === K.running) return before === K.which ? 'forward' : origin(trace, n - 1);
    if (before === K.echoEnd) return 'start';
    if (before === K.running) return 'forward';
    return before === K.back ? 'back' : 'complete';
  }

  // The cost of (row, column) as the echo gives it; 0 where the echo has none
  // (yet).
  function costOf(trace, row, column) {
    return row >= 0 && row < trace.echo.length && column < trace.width ? trace.echo[row][column] : 0;
  }

  // The state before the first line.  phase: 'echo' until the echo's empty
  // line, 'search', then 'over' once the search has stepped back past
  // column 1.  i: the current column; afterStep: the line is a running cost
  // right after a step forward, which already counts column i's new row.
  // The candidate of the scan is j, with status '' (none), 'checking',
  // 'rejected' (reason: the letter), 'takes' or 'none' (no row left); its
  // letter from the data is kept in fate, not shown before its line.
  // decided: the row whose fate this line decides ({row, fate, by}, by the
  // column that holds a row taken), or null.  tried[c]: the rows tried at
  // column c in this scan, {row, fate} with fate '' while being checked.
  function initial(trace) {
    return {
      line: 0, phase: 'echo', echoRows: 0, i: 0, afterStep: false, cost: null,
      j: 0, fate: '', status: '', reason: '', k: 0, decided: null, scanStart: false,
      bound: trace.ceiling, was: trace.ceiling, best: null, bestTotal: null, improvements: 0,
      X: new Array(trace.lastColumn + 2).fill(0),
      tried: Array.from({ length: trace.lastColumn + 2 }, () => []),
    };
  }

  function copy(s) {
    return Object.assign({}, s, {
      X: s.X.slice(),
      tried: s.tried.map((rows) => rows.map((t) => Object.assign({}, t))),
      best: s.best && s.best.slice(),
      decided: s.decided && Object.assign({}, s.decided),
    });
  }

  // Shows the fate of the candidate of the scan as decided by this line.
  function decide(trace, s, fate, by) {
    const takes = fate === trace.fate.takes;
    s.status = takes ? 'takes' : 'rejected';
    s.reason = takes ? '' : fate;
    s.decided = { row: s.j, fate, by };
    const entry = s.tried[s.i].find((t) => t.row === s.j && t.fate === '');
    if (entry) entry.fate = fate;
  }

  // Applies trace line n (counted from 1) to s.
  function apply(trace, s, n) {
    const K = trace.kinds;
    const code = trace.codes[n - 1];
    const v = trace.values[n - 1];
    const before = n >= 2 ? trace.codes[n - 2] : '';
    s.line = n;
    s.afterStep = code === K.running && before === K.which;
    s.decided = null;
    s.scanStart = false;
    if (code !== K.check) s.k = 0;
    if (code === K.echoRow) {
      s.echoRows = v + 1;
    } else if (code === K.echoEnd) {
      s.phase = 'search';
    } else if (code === K.column) {
      s.i = v;
      if (v === 0) s.phase = 'over';
      s.j = 0;
      s.fate = '';
      s.status = '';
      s.reason = '';
    } else if (code === K.running) {
      s.cost = v;
    } else if (trace.fateOf[code]) {
      // The row before it in this scan, without a cost or over the bound, is
      // turned down: this line shows it.
      if (s.status === 'checking' && s.j !== 0) decide(trace, s, s.fate, 0);
      s.scanStart = startsScan(trace, n);
      s.j = v;
      s.fate = code;
      s.reason = '';
      if (code === trace.fate.noneLeft) {
        s.status = 'none';
      } else {
        s.status = 'checking';
        s.tried[s.i].push({ row: v, fate: '' });
      }
    } else if (code === K.check) {
      s.k = v;
      if (v < s.i && s.X[v] === s.j) decide(trace, s, s.fate, v);
      else if (v >= s.i) decide(trace, s, s.fate, 0);
    } else if (code === K.which) {
      s.X[s.i] = v;
    } else if (code === K.back) {
      s.X[s.i] = 0;
      s.tried[s.i] = [];
      s.j = 0;
      s.status = '';
    } else if (code === K.improves) {
      s.was = s.bound;
      s.bound = v;
      s.best = s.X.slice(1, trace.M + 1);
      s.bestTotal = v;
      ++s.improvements;
    }
  }

  // What each line is, for moving by more than a line: a bit each.
  const MARK = { forward: 1, back: 2, rejected: 4, complete: 8, improves: 16 };

  // The states of a trace: one kept every SNAPSHOT_EVERY lines, so that any
  // line is reached quickly, and the marks of every line.  visit(s, n), if
  // given, sees the state after each line n (the search tree grows so).
  // Built a stretch of lines at a time: advance(lines) goes that many lines
  // further and says whether it has come to the end, so that the page can
  // answer between stretches of a long trace; timeline() is all of it.
  function timeliner(trace, visit) {
    const K = trace.kinds;
    const snapshots = [initial(trace)];
    const marks = new Uint8Array(trace.held + 1);
    const s = initial(trace);
    let n = 0;
    function advance(lines = Infinity) {
      for (const last = Math.min(trace.held, n + lines); n < last;) {
        apply(trace, s, ++n);
        const code = trace.codes[n - 1];
        let mark = 0;
        if (code === K.which) mark |= MARK.forward;
        if (code === K.back) mark |= MARK.back;
        if (s.decided && s.decided.fate !== trace.fate.takes) mark |= MARK.rejected;
        if (code === K.complete || code === K.improves) mark |= MARK.complete;
        if (code === K.improves) mark |= MARK.improves;
        marks[n] = mark;
        if (visit) visit(s, n);
        if (n % SNAPSHOT_EVERY === 0) snapshots.push(copy(s));
      }
      return n === trace.held;
    }
    return { advance, time: () => ({ snapshots, marks }) };
  }

  function timeline(trace, visit) {
    const t = timeliner(trace, visit);
    t.advance();
    return t.time();
  }

  // The state after line n.
  function stateAt(trace, time, n) {
    const s = copy(time.snapshots[Math.floor(n / SNAPSHOT_EVERY)]);
    for (let m = s.line + 1; m <= n; ++m) apply(trace, s, m);
    return s;
  }

  // The text of trace line n, as the program wrote it.
  function lineText(trace, n) {
    const K = trace.kinds;
    const code = trace.codes[n - 1];
    const v = trace.values[n - 1];
    const L = trace.labels;
    switch (code) {
      case K.banner: return L.banner;
      case K.echoRow: return trace.echo[v].map((x) => x + trace.echoAfter).join('');
      case K.echoEnd: return '';
      case K.column: return L.column + v;
      case K.running: return L.running + v;
      case K.check: return L.check + v;
      case K.which: return L.which + v;
      case K.back: return L.back;
      case K.complete: case K.improves: return L.complete + v;
      default: return L.candidate + v;
    }
  }

  return { traceOf, startsScan, rejects, origin, costOf, initial, copy, apply, timeliner, timeline, stateAt, lineText, MARK };
})();

if (typeof module !== 'undefined') module.exports = PageState;
