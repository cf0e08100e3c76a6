// Finding and starting a headless Chromium for the page's tests and its
// screenshot, opening and closing a page there, and axe-core's audit of it:
// the browser given by HOZZA_CHROMIUM, or chromium on PATH (Debian's
// package), driven by playwright-core from this folder's node_modules, with
// its axe-core.  When one is missing, skip() says why and ends the run with
// status 77, which ctest reports as skipped.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

export function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(77);
}

function findChromium() {
  if (process.env.HOZZA_CHROMIUM) return existsSync(process.env.HOZZA_CHROMIUM) ? process.env.HOZZA_CHROMIUM : null;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) skip('no Chromium found (install Debian\'s chromium, or set HOZZA_CHROMIUM)');
  let chromium;
  try {
    ({ chromium } = createRequire(import.meta.url)('playwright-core'));
  } catch {
    skip('playwright-core is not installed (npm ci --prefix tests/page)');
  }
  // Without these, Chromium keeps trying to reach services on a closed network.
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic'];
  return chromium.launch({ executablePath, args });
}

// A page opened in a fresh tab, with every console error and every request
// it makes kept for checking; its Content-Security-Policy set aside, unless
// csp is true; init, if given, run in the page before its own script; ready
// what the page shows once it is drawn (the trace page's line).
export async function openPage(browser, url, width = 1280, height = 900, { csp = false, init = null, ready = '.tl.current' } = {}) {
  const tab = await browser.newPage({ viewport: { width, height }, bypassCSP: !csp });
  if (init) await tab.addInitScript(init);
  const problems = [];
  const requests = [];
  tab.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  tab.on('pageerror', (e) => problems.push(e.message));
  tab.on('request', (r) => requests.push(r.url()));
  await tab.goto(url);
  await tab.waitForSelector(ready);
  return { tab, problems, requests };
}

export async function closePage({ tab, problems, requests }, url) {
  await tab.close();
  assert.deepEqual(problems, [], 'console errors');
  // The Worker's script is one of the page's own, made into a blob: address.
  assert.deepEqual(requests.filter((r) => r !== url.split('#')[0] && !r.startsWith('blob:')), [], 'requests other than the page');
}

// axe-core's script, read once: a run without it is skipped, at once where
// it asks for it before its tests.
let axeSource = null;
export function needAxe() {
  if (axeSource === null) {
    try {
      axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    } catch {
      skip('axe-core is not installed (npm ci --prefix tests/page)');
    }
  }
  return axeSource;
}

// Every violation axe-core finds in the page of tab as it stands, at any
// impact, of WCAG 2.1's A and AA rules and the best practices.  Evaluated,
// not added as a script: a page's policy may run no script of another's.
export async function audit(tab) {
  if (!(await tab.evaluate(() => typeof axe !== 'undefined'))) await tab.evaluate(needAxe());
  return tab.evaluate(async () => {
    const r = await axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] });
    return r.violations.map((v) => `${v.impact} ${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | ')}`);
  });
}
