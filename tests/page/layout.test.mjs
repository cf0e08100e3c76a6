// The page's layout in a real browser (headless Chromium): at 1400 x 1000,
// 1000 x 800 and 390 x 844; a projector's five sizes, where the table, the
// code and the trace show their line together, also with a question of the
// exercise or of a tour open; a phone's strip under the controls; at every
// line and width the statement and the candidate in view with no box
// jumping; a 20 x 20 table that keeps its headers.  No console error and no
// request but the page itself.
//
//   node layout.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE
//
// Exit status 0 when every test passes, 1 when one fails, 77 (skipped) when
// there is no Chromium or no playwright-core.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { unseen } from './inview.mjs';
import { TWENTY, browserTest, lineShown } from './pages.mjs';

const { browser, pageOf, traceOf, worked, SIZES, open, close } = await browserTest('layout');

test('the layout at 1400 x 1000, 1000 x 800 and 390 x 844', async () => {
  const dense = pageOf('dense6', traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  for (const [width, height] of SIZES) {
    const url = `${dense.url}#L900`;
    const page = await open(url, width, height);
    const { tab } = page;
    const layout = await tab.evaluate(() => {
      const current = document.querySelector('.tl.current').getBoundingClientRect();
      const controls = document.getElementById('controls').getBoundingClientRect();
      const targets = [...document.querySelectorAll('#controls button')].map((b) => b.getBoundingClientRect())
        .map((r) => Math.min(r.width, r.height));
      const cut = [...document.querySelectorAll('#tree .node')].filter((n) => n.scrollWidth > n.clientWidth + 1).length;
      const heights = (selector) => Math.min(...[...document.querySelectorAll(selector)].map((e) => e.getBoundingClientRect().height));
      const variables = document.getElementById('variables').getBoundingClientRect();
      const panel = document.getElementById('code-panel').getBoundingClientRect();
      return { currentTop: current.top, currentBottom: current.bottom, controls: controls.height, smallest: Math.min(...targets),
        scrollY, innerHeight, cut, sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        node: heights('#tree .node'), line: heights('.tl'),
        words: [...document.querySelectorAll('#controls .pair-name')].map((e) => (e.offsetParent === null ? '' : e.textContent)),
        variablesInside: variables.left >= panel.left && variables.right <= panel.right + 1,
        branch: document.getElementById('branch').textContent };
    });
    assert.equal(layout.sideways, false, `${width}: the page scrolls sideways`);
    assert.equal(layout.cut, 0, `${width}: a tree label is cut`);
    assert.deepEqual(layout.words, ['forward', 'back', 'turned down', 'complete', 'best'], `${width}: the steps' words`);
    assert.equal(layout.variablesInside, true, `${width}: the variables leave the code panel`);
    // A screen reader hears why each row of the branch was turned down, or took its column.
    assert.match(layout.branch, /column 6: row 1, turned down: over the bound; .*row 6, turned down: over the bound; /);
    assert.match(layout.branch, /column 1: row 1, took the column, stepped back from; row 2, holds the column; /);
    // An echo line of the six columns shows whole in the trace.
    await tab.evaluate(() => { location.hash = '#L5'; });
    await lineShown(tab, 5);
    const echo = await tab.evaluate(() => [document.querySelector('.tl[data-line="5"]').offsetWidth, document.getElementById('trace').clientWidth]);
    assert.ok(echo[0] <= echo[1], `${width}: the echo line is cut (${echo})`);
    // A box the focus scrolls the page to stops below the pinned controls.
    const focused = await tab.evaluate(() => {
      window.scrollTo(0, document.documentElement.scrollHeight);
      document.getElementById('table-scroll').focus();
      return [document.getElementById('table-scroll').getBoundingClientRect().top, document.getElementById('controls').getBoundingClientRect().bottom];
    });
    assert.ok(focused[0] >= focused[1] - 1, `${width}: the table's box under the controls (${focused})`);
    if (width >= 1000) {
      // The trace's current line is on screen without scrolling the page.
      assert.equal(layout.scrollY, 0);
      assert.ok(layout.currentTop >= layout.controls && layout.currentBottom <= layout.innerHeight, `${width}: ${JSON.stringify(layout)}`);
    } else {
      // Two rows of buttons, each pair of steps with its word above it.
      assert.ok(layout.controls <= height / 7, `${width}: the controls take ${layout.controls} px`);
      assert.ok(layout.smallest >= 40, `${width}: a button of ${layout.smallest} px`);
      // What a finger presses that is not a control is 24 px tall at least.
      assert.ok(layout.node >= 24 && layout.line >= 24, `${width}: a tree node of ${layout.node} px, a trace line of ${layout.line} px`);
    }
    await close(page, url);
  }
});

// The classroom's projector: at each size, at every line of the worked
// example (and, with the type larger, at two of them), the candidate's cell
// inside the table's box, the statement marked inside the code's and the
// current trace line inside the trace's, all three inside the window with
// the page not scrolled; the 6 x 6 and the 20 x 20 at lines taken through
// their traces.  On a phone, the strip under the controls says what the
// three panels do, and stays there as the page scrolls.
const PROJECTORS = [[1024, 768], [1280, 720], [1366, 768], [1000, 800], [1400, 1000]];

// The lines of a trace where the three are out of view, walked by the key →
// (every: true) or at six places through it (a line and the next), by
// the address.
const outOfView = (tab, every) => tab.evaluate(async (everyLine) => {
  // The page fits its panels to a window resized or a panel opened above
  // them in the frame that follows: two frames on, it has.
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const found = [];
  const held = Number(document.getElementById('line-count').textContent);
  const pinnedBottom = document.getElementById('controls').getBoundingClientRect().bottom;
  // Whether e shows inside box (less what is pinned at its top and left),
  // and inside the window below the controls; a trace line from its start.
  const inside = (e, box, pinTop = 0, pinLeft = 0, whole = true) => {
    const r = e.getBoundingClientRect(), b = box.getBoundingClientRect();
    const top = Math.max(b.top + box.clientTop + pinTop, pinnedBottom), bottom = Math.min(b.top + box.clientTop + box.clientHeight, innerHeight);
    const left = Math.max(b.left + box.clientLeft + pinLeft, 0), right = Math.min(b.left + box.clientLeft + box.clientWidth, innerWidth);
    return r.top >= top - 1 && r.bottom <= bottom + 1 && r.left >= left - 1 && (whole ? r.right : r.left + 8) <= right + 1;
  };
  const check = (n) => {
    const table = document.getElementById('table-scroll');
    const cell = table.querySelector('td.candidate');
    const statement = document.querySelector('#code li[aria-current="step"]');
    const line = document.querySelector('.tl.current');
    const faults = [];
    if (window.scrollY !== 0) faults.push(`the page scrolled by ${window.scrollY}`);
    if (cell) {
      const pinTop = table.querySelector('thead').getBoundingClientRect().height;
      const pinLeft = table.querySelector('thead .pairs').getBoundingClientRect().right - table.getBoundingClientRect().left - table.clientLeft;
      if (!inside(cell, table, pinTop, pinLeft)) faults.push('the candidate');
    } else if (!inside(table, document.body)) {
      faults.push('the table');
    }
    if (statement && !inside(statement, document.getElementById('code'))) faults.push('the statement');
    if (!line || !inside(line, document.getElementById('trace'), 0, 0, false)) faults.push('the trace line');
    if (faults.length > 0) found.push(`line ${n}: ${faults.join(', ')}`);
  };
  if (everyLine) {
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true }));
    for (let n = 1; n <= held; ++n) {
      if (n > 1) document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      check(n);
    }
  } else {
    for (let n = 1; n <= held; n += Math.ceil(held / 6)) {
      for (const m of new Set([n, Math.min(n + 1, held)])) {
        if (location.hash !== '#L' + m) {
          const moved = new Promise((done) => window.addEventListener('hashchange', done, { once: true }));
          location.hash = '#L' + m;
          await moved;
        }
        check(m);
      }
    }
  }
  return found;
}, every);

test('the projector: at five sizes, at every line, the candidate, the statement marked and the trace line on screen together', async () => {
  const dense = pageOf('dense6-projector', traceOf(readFileSync(new URL('../../examples/dense6.txt', import.meta.url))));
  const wide = pageOf('wide-projector', traceOf(TWENTY));
  // A page for each problem, its window sized anew as a projector is
  // plugged in.
  for (const [fixture, every] of [[worked, true], [dense, false], [wide, false]]) {
    const url = `${fixture.url}#L1`;
    const page = await open(url, ...PROJECTORS[0]);
    for (const [width, height] of PROJECTORS) {
      await page.tab.setViewportSize({ width, height });
      const faults = await outOfView(page.tab, every);
      assert.deepEqual(faults.slice(0, 5), [], `${fixture.url.split('/').pop()} at ${width} x ${height}: ${faults.length} lines`);
      // The type a step larger for the back of the room by its key, and a
      // step smaller by its button (tests/page/backrow.test.mjs takes
      // every step).
      if (fixture === worked && (width === 1024 || width === 1280)) {
        const size = () => page.tab.evaluate(() => parseFloat(getComputedStyle(document.getElementById('code')).fontSize));
        const normal = await size();
        await page.tab.keyboard.press('+');
        assert.ok(await size() > normal * 1.2, `${width}: the type larger`);
        assert.equal(await page.tab.textContent('#type-size'), 'type 1.3\u00d7');
        const larger = await outOfView(page.tab, true);
        assert.deepEqual(larger.slice(0, 5), [], `the type larger at ${width} x ${height}: ${larger.length} lines`);
        await page.tab.click('#smaller');
        assert.equal(await size(), normal);
      }
    }
    await close(page, url);
  }
  // With a tour open above the panels, a stop's note long or short.
  const tour = encodeURIComponent('8 A short note.\n31 A long note, ' + 'of many words, '.repeat(40) + 'that scrolls.\n');
  const toured = await open(`${worked.url}#T=${tour}&L=8`, 1024, 768);
  assert.equal(await toured.tab.isVisible('#tour-panel'), true);
  assert.deepEqual((await outOfView(toured.tab, true)).slice(0, 5), [], 'a tour open at 1024 x 768');
  await close(toured, `${worked.url}#T=${tour}&L=8`);
});

// With a question open, at a projector's three sizes and on a phone: the
// exercise walked over the worked example, every question answered (each
// choice in turn, so that some are wrong), and the worked tour walked stop
// by stop, its questions answered.  Asked, the question with all its
// choices shows beside the candidate's cell, the statement marked and the
// trace line (on a phone, the strip that shows those three); answered, what
// it was worth with the way on.  Clicked as a script clicks, not as the
// browser's driver does, which scrolls what it clicks into view.
const ASKED_SIZES = [[1024, 768], [1280, 720], [1366, 768], [390, 844]];
const ASKED_MODES = {
  async exercise(tab, check) {
    await tab.evaluate(() => document.getElementById('exercise').click());
    const found = [];
    for (let k = 0; ; ++k) {
      const where = await tab.evaluate(() => location.hash);
      found.push(...(await check([['the question', '#quiz-question'], ['its choices', '#quiz-choices button, #quiz-form:not([hidden])']])).map((f) => `${where}: ${f}`));
      await tab.evaluate((n) => {
        const choices = document.querySelectorAll('#quiz-choices button');
        if (choices.length > 0) choices[n % choices.length].click();
        else {
          document.getElementById('quiz-number').value = String(n);
          document.getElementById('quiz-form').requestSubmit();
        }
      }, k);
      const done = await tab.evaluate(() => document.querySelector('#quiz-summary p') !== null);
      found.push(...(await check([['the feedback', '#quiz-feedback'], done ? ['the summary', '#quiz-summary p'] : ['next question', '#quiz-next']]))
        .map((f) => `${where}, answered: ${f}`));
      if (done) return [found, k + 1];
      await tab.evaluate(() => document.getElementById('quiz-next').click());
    }
  },
  async tour(tab, check) {
    const found = [];
    for (let stop = 1; ; ++stop) {
      const asks = await tab.isVisible('#tour-ask');
      found.push(...(await check([['the note', '#tour-note'], ...(asks ? [['the question', '#tour-ask-question'],
        ['its choices', '#tour-ask-choices button, #tour-ask-form:not([hidden])']] : [['next stop', '#tour-next']])])).map((f) => `stop ${stop}: ${f}`));
      if (asks) {
        await tab.evaluate(() => document.querySelector('#tour-ask-choices button').click());
        found.push(...(await check([['the feedback', '#tour-ask-feedback'], ['next stop', '#tour-next']])).map((f) => `stop ${stop}, answered: ${f}`));
      }
      if (await tab.evaluate(() => document.getElementById('tour-next').disabled)) return [found, stop];
      await tab.evaluate(() => document.getElementById('tour-next').click());
    }
  },
};

test('a question open, of the exercise or of a tour\'s stop: it, its choices and the three on screen together, at four sizes', async (t) => {
  const tour = encodeURIComponent(readFileSync(new URL('../../examples/worked.tour', import.meta.url), 'utf8'));
  const reader = readFileSync(new URL(worked.url)).includes('id="wasm-tour"');
  for (const [width, height] of ASKED_SIZES) {
    for (const [mode, walk] of Object.entries(ASKED_MODES)) {
      if (mode === 'tour' && !reader) {
        t.skip('the page holds no tour reader (no em++)');
        continue;
      }
      const url = mode === 'tour' ? `${worked.url}#T=${tour}&L=8` : `${worked.url}#L1`;
      const page = await open(url, width, height);
      // Besides what the mode asks for, what the learner looks at beside it.
      const check = async (items) => {
        await page.tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        return page.tab.evaluate(unseen, [...items, ...(width < 700 ? [['the strip', '#glance']]
          : [['the candidate', '#costs td.candidate', { optional: true }], ['the statement', '#code li[aria-current="step"]', { optional: true }],
            ['the trace line', '.tl.current', { start: true }]])]);
      };
      const [found, asked] = await walk(page.tab, check);
      assert.equal(asked, mode === 'tour' ? 5 : 15, `${mode} at ${width} x ${height}: the questions or stops walked`);
      assert.deepEqual(found.slice(0, 5), [], `${mode} at ${width} x ${height}: ${found.length} faults`);
      await close(page, url);
    }
  }
});

test('on a phone the strip under the controls shows the trace line, the candidate, the statement and the words, and stays', async () => {
  const url = `${worked.url}#L1`;
  const page = await open(url, 390, 844);
  const faults = await page.tab.evaluate(() => {
    const found = [];
    const text = (id) => document.getElementById(id).textContent;
    for (let n = 1; n <= 42; ++n) {
      if (n > 1) document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      // Scrolled anywhere, the strip is right under the controls.
      window.scrollTo(0, (n % 3) * document.documentElement.scrollHeight / 3);
      const strip = document.getElementById('glance').getBoundingClientRect();
      const controls = document.getElementById('controls').getBoundingClientRect();
      if (Math.abs(strip.top - controls.bottom) > 1 || strip.bottom > innerHeight / 3) found.push(`line ${n}: the strip at ${strip.top}..${strip.bottom}`);
      const cell = document.querySelector('#costs td.candidate');
      const statement = document.querySelector('#code li[aria-current="step"] .stmt');
      const want = [`line ${n}`, document.querySelector('.tl.current') ? document.getElementById('line-text').textContent : '',
        cell ? cell.getAttribute('aria-label') : '', statement ? statement.textContent.trim() : '', text('step-text')];
      const got = ['glance-line', 'glance-trace', 'glance-cell', 'glance-statement', 'glance-step'].map(text);
      if (JSON.stringify(got) !== JSON.stringify(want)) found.push(`line ${n}: ${JSON.stringify(got)} for ${JSON.stringify(want)}`);
    }
    return found;
  });
  assert.deepEqual(faults.slice(0, 3), []);
  await close(page, url);
});


// Every line, by the key → as a learner steps: the statement marked inside
// the code's box, the candidate's cell inside the table's box and clear of
// its pinned headers, and neither box scrolled where what it must show was
// in view already.
test('at every line and every width the statement marked and the candidate are in view, and no box jumps', async () => {
  const wide = pageOf('wide-walk', traceOf(TWENTY));
  for (const fixture of [worked, wide]) {
    for (const [width, height] of SIZES) {
      const url = `${fixture.url}#L1`;
      const page = await open(url, width, height);
      const faults = await page.tab.evaluate(() => {
        const found = [];
        const code = document.getElementById('code');
        const table = document.getElementById('table-scroll');
        // Where e shows in box, against the part of the box that shows
        // (less what is pinned at its top and left): above or left of it
        // (< 0), in it (0), past it (> 0), for each axis.
        const where = (e, box, pinTop, pinLeft, dx = 0, dy = 0) => {
          const r = e.getBoundingClientRect(), b = box.getBoundingClientRect();
          const top = b.top + box.clientTop + pinTop, left = b.left + box.clientLeft + pinLeft;
          const side = (lo, hi, from, to) => (lo + 1 < from ? -1 : hi - 1 > to ? 1 : 0);
          return [side(r.top + dy, r.bottom + dy, top, b.top + box.clientTop + box.clientHeight),
            side(r.left + dx, r.right + dx, left, b.left + box.clientLeft + box.clientWidth)];
        };
        const held = Number(document.getElementById('line-count').textContent);
        for (let n = 2; n <= held; ++n) {
          const before = { code: code.scrollTop, top: table.scrollTop, left: table.scrollLeft };
          document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
          const statement = code.querySelector('li[aria-current="step"]');
          const cell = table.querySelector('td.candidate');
          if (statement) {
            if (where(statement, code, 0, 0).some((d) => d !== 0)) found.push(`line ${n}: the statement out of view`);
            const then = where(statement, code, 0, 0, 0, code.scrollTop - before.code);
            if (code.scrollTop !== before.code && then.every((d) => d === 0)) found.push(`line ${n}: the code jumped`);
          }
          if (cell) {
            const pinTop = table.querySelector('thead').getBoundingClientRect().height;
            const pinLeft = table.querySelector('thead .pairs').getBoundingClientRect().right - table.getBoundingClientRect().left - table.clientLeft;
            if (where(cell, table, pinTop, pinLeft).some((d) => d !== 0)) found.push(`line ${n}: the candidate out of view`);
            const then = where(cell, table, pinTop, pinLeft, table.scrollLeft - before.left, table.scrollTop - before.top);
            if ((table.scrollTop !== before.top || table.scrollLeft !== before.left) && then.every((d) => d === 0)) {
              found.push(`line ${n}: the table jumped`);
            }
          }
        }
        return found;
      });
      assert.deepEqual(faults.slice(0, 5), [], `${fixture.url.split('/').pop()} at ${width} x ${height}: ${faults.length} faults`);
      await close(page, url);
    }
  }
});

test('a 20 x 20 table of 10-digit costs keeps its headers and the candidate in view, its panels in place', async () => {
  const trace = traceOf(TWENTY).toString();
  const lines = trace.split('\n');
  const atColumn20 = lines.indexOf('i:20') + 2;  // " j:1" at column 20
  const wide = pageOf('wide', trace);
  for (const [width, height] of SIZES) {
    const url = `${wide.url}#L${atColumn20}`;
    const page = await open(url, width, height);
    const { tab } = page;
    await tab.evaluate((n) => { location.hash = '#L' + n; }, atColumn20 + 19 * 2);  // further down the scan of column 20
    const layout = () => tab.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round); };
      const scroll = document.getElementById('table-scroll').getBoundingClientRect();
      const inView = (e) => { const r = e.getBoundingClientRect(); return r.left >= scroll.left - 1 && r.right <= scroll.right + 1 && r.top >= scroll.top - 1 && r.bottom <= scroll.bottom + 1; };
      const candidate = document.querySelector('#costs td.candidate');
      const rowHead = candidate ? candidate.parentElement.querySelector('.rowhead') : null;
      return {
        panels: ['table-panel', 'trace-panel', 'code-panel', 'legend-panel'].map((id) => box(document.getElementById(id))),
        sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
        candidate: candidate ? inView(candidate) : null,
        rowHead: rowHead ? Math.round(rowHead.getBoundingClientRect().left - scroll.left) : null,
        columnHead: inView(document.querySelector('#costs th.current')),
        // X[1..20]'s value whole inside the code panel.
        variables: (() => {
          const panel = document.getElementById('code-panel').getBoundingClientRect();
          const value = [...document.querySelectorAll('#variables dd')].at(-2).getBoundingClientRect();
          return value.left >= panel.left && value.right <= panel.right && value.bottom <= panel.bottom;
        })(),
      };
    });
    const first = await layout();
    assert.equal(first.sideways, false, `${width} px: the page scrolls sideways`);
    assert.equal(first.candidate, true, `${width} px: the candidate out of view`);
    assert.equal(first.columnHead, true, `${width} px: column 20's header out of view`);
    assert.ok(first.rowHead !== null && first.rowHead <= 2, `${width} px: the row header scrolled away (${first.rowHead})`);
    assert.equal(first.variables, true, `${width} px: X[1..20] leaves the code panel`);
    // The panels keep their place and size, step after step.
    for (let step = 0; step < 60; ++step) {
      await tab.keyboard.press('ArrowLeft');
      assert.deepEqual((await layout()).panels, first.panels, `${width} px, step ${step + 1}`);
    }
    await close(page, url);
  }
});

