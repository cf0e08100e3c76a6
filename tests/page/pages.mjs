// The pages that the browser tests open: the companion's page of a trace,
// written to a file in a folder of the test's own, and the trace of a
// problem; the problem whose table is the widest, a 20 x 20 of 10-digit
// costs; and what a tab of the page shows.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after } from 'node:test';
import { pathToFileURL } from 'node:url';

import { closePage, launch, openPage } from './browser.mjs';

// fa and program: the companion and the program; dir: the test's folder.
export function pageMaker(fa, program, dir) {
  // The trace of a problem (its text or bytes).
  function traceOf(problem) {
    const run = spawnSync(program, [], { input: problem, maxBuffer: 1 << 30 });
    assert.equal(run.status, 0, run.stderr.toString());
    return run.stderr;
  }
  // The page of trace (with the companion's further options args) in the
  // file name.html: its address, its size, and whether it holds its
  // programs and its tour reader (built by em++).
  function pageOf(name, trace, args = []) {
    const run = spawnSync(fa, ['--html', ...args], { input: trace, maxBuffer: 1 << 30 });
    assert.equal(run.status, 0, run.stderr.toString());
    const file = join(dir, `${name}.html`);
    writeFileSync(file, run.stdout);
    return { url: pathToFileURL(file).href, bytes: run.stdout.length, programs: run.stdout.includes('id="wasm-hozzarendeles"'),
      reader: run.stdout.includes('id="wasm-tour"') };
  }
  return { traceOf, pageOf };
}

// What a browser test of the page of the worked example has, called name:
// its arguments (HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE), a Chromium,
// a folder of its own (both gone after the tests), the page maker, the
// three sizes it looks at and the worked example's page.
export async function browserTest(name) {
  const [fa, program, workedTrace] = process.argv.slice(2);
  if (!fa || !program || !workedTrace) {
    console.error(`usage: node ${name}.test.mjs HOZZARENDELES-FA HOZZARENDELES WORKED-TRACE`);
    process.exit(2);
  }
  const browser = await launch();
  const dir = mkdtempSync(join(tmpdir(), `hozzarendeles-${name}-`));
  after(async () => {
    await browser.close();
    rmSync(dir, { recursive: true, force: true });
  });
  const maker = pageMaker(fa, program, dir);
  return { fa, program, workedTrace, browser, dir, ...maker, worked: maker.pageOf('worked', readFileSync(workedTrace)),
    SIZES: [[1400, 1000], [1000, 800], [390, 844]], open: (url, width, height) => openPage(browser, url, width, height), close: closePage };
}

// A 20 x 20 problem whose costs have 10 digits, but for 1 on the diagonal:
// the search goes down the diagonal to column 20, and the table is far
// wider than its panel.
export const TWENTY = (() => {
  let problem = '20 20\n';
  for (let r = 1; r <= 20; ++r) {
    let pairs = '';
    for (let c = 1; c <= 20; ++c) pairs += ` ${c} ${r === c ? 1 : 1999999999 - r * c}`;
    problem += `20${pairs}\n`;
  }
  return problem;
})();

// What the page shows: the line, the cells marked in the table, the figures,
// the words, the statement marked in the code panel.
export function shown(tab) {
  return tab.evaluate(() => {
    const cells = (selector) => [...document.querySelectorAll(selector)].map((td) => `${td.dataset.row},${td.dataset.column}`);
    const statement = document.querySelector('#code li[aria-current="step"] .stmt');
    return {
      hash: location.hash,
      line: Number(document.getElementById('line-number').textContent),
      highlighted: [...document.querySelectorAll('.tl.current')].map((e) => Number(e.dataset.line)),
      held: cells('#costs td.held'),
      candidate: cells('#costs td.candidate'),
      takes: cells('#costs td.candidate.takes'),
      rejected: cells('#costs td.candidate.rejected'),
      running: document.getElementById('running').textContent,
      bound: document.getElementById('bound').textContent,
      best: document.getElementById('best').textContent,
      step: document.getElementById('step-text').textContent,
      statement: statement ? statement.textContent.trim() : null,
      notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    };
  });
}
export const variables = (tab) => tab.evaluate(() => {
  const dts = [...document.querySelectorAll('#variables dt')].map((e) => e.textContent);
  const dds = [...document.querySelectorAll('#variables dd:not(.gloss)')].map((e) => e.textContent);
  return Object.fromEntries(dts.map((name, n) => [name, dds[n]]));
});
export const treeNodes = (tab) => tab.evaluate(() => [...document.querySelectorAll('#tree .node')].map((e) => ({
  text: e.textContent, line: Number(e.dataset.line), future: e.classList.contains('future'),
})));
export const lineShown = (tab, n) => tab.waitForFunction((m) => Number(document.getElementById('line-number').textContent) === m, n);
