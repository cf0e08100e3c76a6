// The page for the back of a room, in a real browser (headless Chromium):
// at each step of the panels' type (+), at a projector's 1400 x 1000,
// 1366 x 768, 1280 x 720 and 1024 x 768, on a phone's 390 x 844, and at
// browser zoom 125 %, 150 % and 200 % of 1366 x 768 and 1280 x 720.  A page
// sees a window zoomed as a narrower one of more device pixels to a CSS
// pixel, and is opened so: 1366 x 768 at 150 % is a viewport of 911 x 512
// at a device scale factor of 1.5.  At each, held by the boxes on screen
// (tests/page/inview.mjs, stageFaults): no panel over another and nothing
// cut off inside one; the cost table's columns whole, none under the pinned
// ones, 8 rows whole (or all), the candidate among them; the candidate, the
// statement marked and the trace line in view together with the page not
// scrolled, or on a phone (and at 200 %) in the strip pinned under the
// controls; with the exercise on, its question and every choice inside its
// box and where a click lands, the box where it was for the question
// before.  Walked: every line of the worked example, and 32 lines through
// dense6 (1,499 lines) and through a 20 x 20 of 10-digit costs (778), 4 at
// each of 8 places spread from the first line to the last; with the
// exercise's first 8 questions of the worked example (each kind asked, 2
// to 5 choices or a number), and the first two of dense6's and of the
// 20 x 20's of which row takes a column (7 and 21 choices).  Besides: the type's step in the address and in the page
// saved with a tour; on a phone at the largest type, the strip over the
// table's pinned corner wherever the page is scrolled.
//
//   node backrow.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR [projectors|zoomed]
//
// With projectors, the sizes unzoomed only; with zoomed, the zoomed ones
// (ctest runs the two side by side).
// Exit status 77 (skipped) where there is no Chromium or playwright-core.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launch } from './browser.mjs';
import { TWENTY, pageMaker } from './pages.mjs';
import { stageFaults } from './inview.mjs';

const [fa, program, examples, views = 'all'] = process.argv.slice(2);
if (!fa || !program || !examples || !['all', 'projectors', 'zoomed'].includes(views)) {
  console.error('usage: node backrow.test.mjs HOZZARENDELES-FA HOZZARENDELES EXAMPLES-DIR [projectors|zoomed]');
  process.exit(2);
}
const browser = await launch();
const dir = mkdtempSync(join(tmpdir(), 'hozzarendeles-backrow-'));
after(async () => {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
});

const { traceOf, pageOf: pageOfTrace } = pageMaker(fa, program, dir);
const pageOf = (name, problem, args = []) => pageOfTrace(name, traceOf(problem), args).url;
const pages = {
  worked: pageOf('worked', readFileSync(join(examples, 'worked.txt'))),
  dense6: pageOf('dense6', readFileSync(join(examples, 'dense6.txt'))),
  twenty: pageOf('twenty', TWENTY),
};

// [what it is, viewport width, height, device pixels to a CSS pixel].
const VIEWS = [
  ['1400 x 1000', 1400, 1000, 1], ['1366 x 768', 1366, 768, 1], ['1280 x 720', 1280, 720, 1], ['1024 x 768', 1024, 768, 1],
  ['390 x 844', 390, 844, 1],
  ['1366 x 768 at 125 %', 1093, 614, 1.25], ['1366 x 768 at 150 %', 911, 512, 1.5],
  ['1280 x 720 at 125 %', 1024, 576, 1.25], ['1280 x 720 at 150 %', 853, 480, 1.5],
  ['1366 x 768 at 200 %', 683, 384, 2], ['1280 x 720 at 200 %', 640, 360, 2],
].filter(([, , , scale]) => views === 'all' || (views === 'zoomed') === (scale !== 1));
const STEPS = 4;

// In the page: the faults at every line, by the key → (places 0), or at
// places spread through the trace, a stretch of lines each, gone to and
// then stepped through by →; each with its line.  Then, with kind, the
// faults of the exercise's first questions of that kind (all of them
// where questions is 0), answered each with another choice, its box where
// it was.
async function walk({ places = 0, stretch = 1, kind = null, questions = 0 }) {
  const faults = [];
  const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const checked = (where) => { for (const f of window.stageFaults()) faults.push(`${where}: ${f}`); };
  const at = () => Number(document.getElementById('line-number').textContent);
  const held = Number(document.getElementById('line-count').textContent);
  const go = async (n) => {
    if (location.hash === `#L${n}` || at() === n) return;
    const moved = new Promise((done) => window.addEventListener('hashchange', done, { once: true }));
    location.hash = location.hash.replace(/L=?\d+$/, (m) => m.replace(/\d+$/, String(n)));
    await moved;
  };
  await frame();
  const step = () => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
  if (places === 0) {
    await go(1);
    for (let n = 1; n <= held; ++n) {
      if (n > 1) step();
      checked(`line ${n}`);
    }
  } else {
    for (let k = 0; k < places; ++k) {
      const from = 1 + Math.floor(k * (held - stretch) / (places - 1));
      await go(from);
      for (let n = from; n < from + stretch; ++n) {
        if (n > from) step();
        checked(`line ${n}`);
      }
    }
  }
  if (kind === null) return faults;
  await go(1);
  document.getElementById('exercise').click();
  const select = document.getElementById('quiz-kind');
  if (select.value !== kind) {
    select.value = kind;
    select.dispatchEvent(new Event('change'));
  }
  await frame();
  let place = null;
  for (let q = 1; questions === 0 || q <= questions; ++q) {
    const where = `question ${q}, line ${at()}`;
    checked(where);
    const r = document.getElementById('quiz').getBoundingClientRect();
    const now = [r.top + window.scrollY, r.left, r.width, r.height].map(Math.round).join(',');
    if (place !== null && now !== place) faults.push(`${where}: the exercise's box moved from ${place} to ${now}`);
    place = now;
    const choices = document.querySelectorAll('#quiz-choices button');
    if (choices.length > 0) choices[q % choices.length].click();
    else if (!document.getElementById('quiz-form').hidden) {
      document.getElementById('quiz-number').value = String(q);
      document.getElementById('quiz-form').requestSubmit();
    }
    checked(`${where}, answered`);
    if (document.querySelector('#quiz-summary p')) break;
    document.getElementById('quiz-next').click();
  }
  document.getElementById('exercise').click();
  return faults;
}

// The walks of each page at each view and step.
const WALKS = [
  ['worked', { kind: 'all', questions: 8 }],
  ['dense6', { places: 8, stretch: 4, kind: 'columns', questions: 2 }],
  ['twenty', { places: 8, stretch: 4, kind: 'columns', questions: 2 }],
];

for (const [name, width, height, scale] of VIEWS) {
  test(`${name}: at each step of the type, every panel whole and apart, the table's columns whole, what the class watches in view`, async () => {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
    await context.addInitScript(`window.stageFaults = ${stageFaults};`);
    const found = [];
    for (const [page, options] of WALKS) {
      const tab = await context.newPage();
      const problems = [];
      tab.on('pageerror', (e) => problems.push(e.message));
      await tab.goto(`${pages[page]}#L1`);
      await tab.waitForSelector('.tl.current');
      for (let step = 0; step < STEPS; ++step) {
        if (step > 0) await tab.keyboard.press('+');
        const size = await tab.textContent('#type-size');
        const faults = await tab.evaluate(walk, options);
        found.push(...faults.slice(0, 3).map((f) => `${page} at ${size}, ${f}`));
        if (faults.length > 3) found.push(`${page} at ${size}: ${faults.length - 3} faults more`);
      }
      assert.deepEqual(problems, [], `${page}: errors`);
      await tab.close();
    }
    await context.close();
    if (found.length > 0) assert.fail(`${found.length} faults:\n${found.slice(0, 12).join('\n')}`);
  });
}

// The type's step in the address, and in the page saved with a tour (which
// needs the page's tour reader, built by em++).
test('the type\u2019s step is kept in the address and in the page saved with a tour', { skip: views === 'zoomed' }, async (t) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, acceptDownloads: true });
  const tab = await context.newPage();
  await tab.goto(`${pages.worked}#L5`);
  await tab.waitForSelector('.tl.current');
  await tab.keyboard.press('+');
  await tab.keyboard.press('+');
  assert.equal(await tab.evaluate(() => location.hash), '#Z=2&L=5');
  await tab.keyboard.press('ArrowRight');
  assert.equal(await tab.evaluate(() => location.hash), '#Z=2&L=6');
  // Opened at that address, the type is that step.
  const again = await context.newPage();
  await again.goto(`${pages.worked}#Z=2&L=6`);
  await again.waitForSelector('.tl.current');
  assert.equal(await again.textContent('#type-size'), 'type 1.6\u00d7');
  await again.click('#smaller');
  assert.equal(await again.evaluate(() => location.hash), '#Z=1&L=6');
  await again.click('#smaller');
  assert.equal(await again.evaluate(() => location.hash), '#L6');
  assert.equal(await again.isDisabled('#smaller'), true);
  const html = readFileSync(new URL(pages.worked), 'utf8');
  if (!html.includes('id="wasm-tour"')) {
    t.skip('the page holds no tour reader (no em++)');
  } else {
    await again.goto(`${pages.worked}#T=8+The+start.%0A&Z=3&L=8`);
    await again.waitForSelector('.tl.current');
    await again.click('#author');
    const [download] = await Promise.all([again.waitForEvent('download'), again.click('#tour-save')]);
    const saved = join(dir, 'saved.html');
    await download.saveAs(saved);
    await again.goto(pathToFileURL(saved).href);
    await again.waitForSelector('.tl.current');
    assert.equal(await again.textContent('#type-size'), 'type 2\u00d7');
  }
  await context.close();
});
