// The one reader of tours, the companion's (fa/tour.cpp): as --tour reads a
// file and as the page reads its address, through the same code built for
// WebAssembly (fa/tour_wasm.cpp, loaded by page/tour.js), under node:test.
// Both read every tour alike, the blanks they keep and the questions a stop
// asks, refuse every bad one with the same words, and the page writes a
// tour back as text that reads the same; the exercise's kinds that a stop
// may ask are the page's.
//
//   node tour.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR TOUR-WASM
//
// Exit status 77 (skipped) where the reader was not built (no em++).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { installFormat } from './data.mjs';

const require = createRequire(import.meta.url);
const PageTour = require('../../page/tour.js');
const PageExercise = require('../../page/exercise.js');

const [fa, program, examples, wasm] = process.argv.slice(2);
if (!existsSync(wasm)) {
  console.log(`SKIPPED: the tour reader for WebAssembly was not built (${wasm}: no em++)`);
  process.exit(77);
}
PageTour.load(readFileSync(wasm));
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-tour-'));
after(() => rmSync(dir, { recursive: true, force: true }));
const trace = spawnSync(program, [], { input: readFileSync(join(examples, 'worked.txt')) }).stderr;
const file = join(dir, 'tour.txt');
installFormat(fa, trace);

// What --tour makes of text: { stops, title } or { error } without the
// file's name.
function companion(text) {
  writeFileSync(file, text);
  const run = spawnSync(fa, ['--page-data', '--tour', file], { input: trace, maxBuffer: 1 << 30 });
  if (run.status === 0) {
    const data = JSON.parse(run.stdout.toString());
    return { stops: data.tour, title: data.tourTitle ?? null };
  }
  assert.equal(run.stdout.length, 0);
  const said = run.stderr.toString();
  const prefix = `hozzarendeles-fa: ${file}`;
  assert.ok(said.startsWith(prefix) && said.endsWith('\n'), said);
  return { error: said.slice(prefix.length).replace(/^[,:] /, '').replace(/\n$/, '') };
}

test('a tour is read alike by the page and the companion, its blanks and its questions too', () => {
  const tours = [
    '\n14   Column 2 finds row 1 taken: <b>column 1</b> holds it. \n  31\tThe first total, 7 & the best.\r\n\n42 The end.',
    // A no-break space and a form feed are a note's own, not blanks; DEL,
    // escaped in the page's data, reads as itself.
    '14 a\u00a0no-break\u00a0space and a\fform feed\n',
    '14 a DEL: \u007f\n',
    '16 No row is left.\n? [rows]\n31 The first complete assignment.\n  ?  What is  the bound from now on?\n\n+ 7\n- 100000\n-  4 \n'
      + '42 The end.\n? [costs]\n',
    // A note's line breaks, each line squeezed, a blank line one at most.
    '16 First:\\n  row 1 taken \\n\\n\\n\\nThen: row 2, no cost; a \\\\ stays, and \\q \\n\n',
    // A title, squeezed as a question is.
    '\n  #   The worked  <b>example</b>,\tstep by step \n14 Column 2 finds row 1 taken.\n',
  ];
  for (const text of tours) {
    const read = PageTour.parse(text);
    assert.deepEqual(read, companion(text), text);
    // The page's text of the stops reads back the same.
    assert.deepEqual(PageTour.parse(PageTour.text(read.stops, read.title)), read, text);
  }
  const [, kept, del, asked, broken] = tours.map((t) => PageTour.parse(t).stops);
  assert.equal(del[0].note, 'a DEL: \u007f');
  assert.deepEqual(tours.map((t) => PageTour.parse(t).title), [null, null, null, null, null, 'The worked <b>example</b>, step by step']);
  assert.equal(broken[0].note, 'First:\nrow 1 taken\n\nThen: row 2, no cost; a \\ stays, and \\q');
  assert.equal(kept[0].note, 'a\u00a0no-break\u00a0space and a\fform feed');
  assert.deepEqual(asked.map((s) => s.question), [{ kind: 'rows' },
    { text: 'What is the bound from now on?', choices: ['7', '100000', '4'], right: 0 }, { kind: 'costs' }]);
  // A note's line breaks, \n on its stop's line (a backslash \\), are kept.
  assert.equal(PageTour.text([{ line: 3, note: 'two\nlines, a \\', question: null }]), '3 two\\nlines, a \\\\\n');
});

test('a tour is refused alike, with the same words, however long its line', () => {
  const long = `x${'\u00e9'.repeat(40)}`;  // 81 bytes: cut within 60 bytes, not 60 characters
  for (const [text, words] of [
    ['14 ok\nfourteen a note\n', 'line 2: expected a trace line number (1 or more), then the stop\'s note, found "fourteen a note"'],
    ['0 the first line is 1\n', 'line 1: expected a trace line number (1 or more), then the stop\'s note, found "0 the first line is 1"'],
    [`14 ok\n${long}\n`, `line 2: expected a trace line number (1 or more), then the stop's note, found "x${'\u00e9'.repeat(29)}..."`],
    ['14 ok\n? Free?\n+ yes\n', 'line 2: expected at least two choices after the question, one right ("+ ...") and the others not ("- ..."), found 1 with 1 right'],
    ['14 ok\n- no\n', 'line 2: expected a choice only after a stop\'s own question ("? ..."), found "- no"'],
    ['14 ok\n# Late\n', 'line 2: expected the tour\'s title ("# ...") before its first stop, found "# Late"'],
    ['# One\n# Two\n14 ok\n', 'line 2: expected one title, found a second: "# Two"'],
    ['#  \n14 ok\n', 'line 1: expected the title after "#", found nothing'],
  ]) {
    assert.deepEqual(PageTour.parse(text), { error: words }, text);
    assert.deepEqual(companion(text), { error: words }, text);
  }
  // Past the trace: the page says it as --tour does.
  const stops = PageTour.parse('14 ok\n43 past the end\n').stops;
  assert.equal(PageTour.refusal(stops, 42, true), 'stop 2 names trace line 43, but the trace has 42 lines');
  assert.deepEqual(companion('14 ok\n43 past the end\n'), { error: 'stop 2 names trace line 43, but the trace has 42 lines' });
  assert.equal(PageTour.refusal([{ line: 30, note: '' }], 20, false), 'stop 1 names trace line 30, but the page holds only the trace\'s first 20 lines');
});

test('a stop asks the page\'s own kinds of question, and only those', () => {
  const ids = PageExercise.kinds().map((k) => k.id);
  for (const id of ids) assert.deepEqual(PageTour.parse(`8 x\n? [${id}]\n`).stops[0].question, { kind: id });
  const refused = PageTour.parse('8 x\n? [nothing]\n').error;
  assert.equal(refused, `line 2: expected one of the exercise's kinds ${ids.map((id) => `[${id}]`).join(', ')}, found "[nothing]"`);
});

// t and T from the line the student is at: from a stop's line, the tour's
// next or previous stop; from a line between, the nearest stop after or
// before it, whatever stop was visited last; -1 past the ends.  The tour
// need not keep to the order of its lines.
test('t and T go on from the line the student is at', () => {
  const stops = [8, 14, 16, 31, 42, 20].map((line) => ({ line, note: '' }));
  for (const [at, line, dir, to] of [
    [0, 8, 1, 1], [1, 14, -1, 0], [5, 20, 1, -1], [4, 42, 1, 5], [0, 8, -1, -1],
    [0, 17, 1, 5], [0, 21, 1, 3], [3, 35, -1, 3], [1, 15, -1, 1], [0, 1, -1, -1], [4, 50, 1, -1], [4, 50, -1, 4],
  ]) {
    assert.equal(PageTour.stepFrom(stops, at, line, dir), to, `from stop ${at + 1} at line ${line}, ${dir > 0 ? 't' : 'T'}`);
  }
});
