// Tours of a search, for the page of hozzarendeles-fa --html: the stops a
// teacher chose, each a trace line, a note and perhaps a question, walked in
// their order.  A tour's text is the format hozzarendeles-fa --tour reads
// (fa/tour.hpp): the page takes it from its address (#T=...) and writes it
// there.  It is read by the companion's own reader, built for WebAssembly
// (fa/tour_wasm.cpp), which the page holds as a data block and the node
// tests load from the build; the page writes the text itself.  No DOM
// beyond finding that block.
'use strict';

const PageTour = (() => {
  // The reader: { memory, tourInput, tourRead, tourOutputSize }, made once.
  let reader = null;

  // Makes the reader from the bytes of hozzarendeles-tour.wasm.  It is a few
  // tens of kilobytes: compiled and instantiated at once, so that a tour is
  // read as the page opens.
  function load(bytes) {
    const imports = { wasi_snapshot_preview1: { proc_exit: (status) => { throw new Error(`the tour reader ended (${status})`); } } };
    const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
    instance.exports._initialize();
    reader = instance.exports;
  }

  function readerHere() {
    if (reader !== null || typeof document === 'undefined') return reader;
    const block = document.getElementById('wasm-tour');
    if (block) load(Uint8Array.from(atob(block.textContent.trim()), (c) => c.charCodeAt(0)));
    return reader;
  }

  // The stops of a tour's text and its title: { stops: [{line, note,
  // question}], title (null for none) } or { error }, the error naming the
  // text's line, as hozzarendeles-fa --tour says it (without a file's
  // name).  question: null, { kind } (one of the exercise's) or { text,
  // choices, right } (the index of the right one).
  function parse(text) {
    const read = readerHere();
    if (read === null) return { error: 'this page was made without its tour reader (em++ was missing when it was built)' };
    const bytes = new TextEncoder().encode(String(text));
    new Uint8Array(read.memory.buffer, read.tourInput(bytes.length), bytes.length).set(bytes);
    const at = read.tourRead();
    return JSON.parse(new TextDecoder().decode(new Uint8Array(read.memory.buffer, at, read.tourOutputSize())));
  }

  // A note in a tour's text, where each stop is a line: \n for a line
  // break, \\ for a backslash.
  const escaped = (note) => note.replace(/\\/g, '\\\\').replace(/\n/g, '\\n');

  // What the reader made of a line of a tour, by the line: a note that a
  // teacher writes is read at each step.
  const kept = new Map();
  function keptOf(text, read) {
    if (!kept.has(text)) {
      if (kept.size > 1000) kept.clear();
      kept.set(text, read(text));
    }
    return kept.get(text);
  }

  // A note as a stop keeps it: its lines, each with no blanks at its ends
  // and a space for each run of them within it; no blank line at its ends,
  // and one at most between two others.  The reader's rules (fa/tour.cpp),
  // by the reader itself; a page without it keeps the note as typed.
  const noteOf = (text) => keptOf(`1 ${escaped(String(text))}`, (line) => {
    const read = parse(line);
    return read.error ? String(text) : read.stops[0].note;
  });

  // A title as a tour keeps it: one line, no blanks at its ends, each run of
  // them one space ('' for none), by the reader as a note is.
  const titleOf = (text) => keptOf(`# ${String(text).replace(/\n/g, ' ')}`, (line) => {
    const read = parse(line);
    return read.error ? String(text).trim() : read.title || '';
  });

  // The lines of a stop's question ('' for none): the exercise's kind, or
  // the teacher's question and its choices, as the reader read them.
  function questionText(q) {
    if (!q) return '';
    if (q.kind) return `? [${q.kind}]\n`;
    return `? ${q.text}\n` + q.choices.map((c, k) => `${k === q.right ? '+' : '-'} ${c}\n`).join('');
  }

  // The text of stops, a stop a line, each question and its choices after
  // it; the title, where there is one, first.
  const text = (stops, title = '') => (titleOf(title || '') ? `# ${titleOf(title)}\n` : '')
    + stops.map((s) => `${s.line} ${escaped(noteOf(s.note))}\n${questionText(s.question)}`).join('');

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

  // The stop that t (dir 1) or T (-1) goes to from line n, the student at
  // stop `at` last: from a stop's line, the next or previous in the tour;
  // from another line, the stop nearest it after (or before) it.  -1 for
  // none.
  function stepFrom(stops, at, n, dir) {
    if (stops[at] && stops[at].line === n) return at + dir >= 0 && at + dir < stops.length ? at + dir : -1;
    let found = -1;
    stops.forEach((s, k) => {
      if (dir * (s.line - n) > 0 && (found < 0 || dir * (s.line - stops[found].line) < 0)) found = k;
    });
    return found;
  }

  return { load, parse, text, questionText, refusal, stopAt, moved, where, noteOf, titleOf, stepFrom };
})();

if (typeof module !== 'undefined') module.exports = PageTour;
