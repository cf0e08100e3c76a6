// Tours of a search, for the page of hozzarendeles-fa --html: the stops a
// teacher chose, each a trace line and a note, walked in their order.  A
// tour's text is a stop a line, the trace line's number and then the note
// (plain text), the format hozzarendeles-fa --tour reads (fa/tour.hpp): the
// page takes it from its address (#T=...) and writes it there.  Pure code,
// no DOM (tests/page/).
'use strict';

const PageTour = (() => {
  // A note as a stop keeps it: one line, no blanks at its ends.
  const noteOf = (text) => String(text).replace(/\s+/g, ' ').trim();

  // The stops of a tour's text: { stops: [{line, note}] } or { error },
  // the error naming the text's line, as hozzarendeles-fa --tour says it.
  function parse(text) {
    const stops = [];
    const lines = String(text).split('\n');
    for (let k = 0; k < lines.length; ++k) {
      const line = lines[k].replace(/\r$/, '');
      if (/^[ \t\r]*$/.test(line)) continue;
      const found = /^[ \t\r]*(\d{1,15})(?:[ \t\r]+(.*))?$/.exec(line);
      if (!found || Number(found[1]) < 1) {
        const clipped = line.length > 60 ? line.slice(0, 60) + '...' : line;
        return { error: `line ${k + 1}: expected a trace line number (1 or more), then the stop's note, found "${clipped}"` };
      }
      stops.push({ line: Number(found[1]), note: noteOf(found[2] || '') });
    }
    return { stops };
  }

  // The text of stops, a stop a line.
  const text = (stops) => stops.map((s) => `${s.line} ${noteOf(s.note)}\n`).join('');

  // Why a tour cannot be walked on a page that holds `held` lines, the
  // whole trace or only its first: the first stop past them, named with the
  // line it names; '' when every stop is there.
  function refusal(stops, held, whole) {
    const k = stops.findIndex((s) => s.line > held);
    if (k < 0) return '';
    return `stop ${k + 1} names trace line ${stops[k].line}, but `
      + (whole ? `the trace has ${held} lines` : `the page holds only the trace's first ${held} lines`);
  }

  // The stop that line n is (the first with that line), or -1.
  const stopAt = (stops, n) => stops.findIndex((s) => s.line === n);

  // The stops with stop k moved by `by` places (-1 up, 1 down), or as they
  // are where it cannot move.
  function moved(stops, k, by) {
    const to = k + by;
    if (k < 0 || k >= stops.length || to < 0 || to >= stops.length) return stops;
    const copy = stops.slice();
    [copy[k], copy[to]] = [copy[to], copy[k]];
    return copy;
  }

  // Where "stop k of n" stands, in words.
  const where = (k, n, line) => `Stop ${k + 1} of ${n}, line ${line}`;

  return { parse, text, refusal, stopAt, moved, where, noteOf };
})();

if (typeof module !== 'undefined') module.exports = PageTour;
