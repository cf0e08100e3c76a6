// The data that hozzarendeles-fa hands its page (--page-data, the same as a
// page holds: Fa.PageDataGolden), for the tests that hold the page's pure
// parts to it under node:test; and the page's PageFormat, the trace's format
// and the problem's limits that the companion writes into every page before
// its scripts, set here as the page has it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

// Sets PageFormat as the page of trace holds it (a page that holds one line
// is enough).
export function installFormat(fa, trace) {
  if (globalThis.PageFormat !== undefined) return;
  const run = spawnSync(fa, ['--html', '--max-lines', '1', '--no-bounds'], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  const found = /const PageFormat = (\{.*?\});\n/.exec(run.stdout.toString());
  assert.ok(found, 'the page holds PageFormat');
  globalThis.PageFormat = JSON.parse(found[1]);
}

// Returns the page data of trace, as the page's script reads it, with the
// companion's further options args.
export function pageData(fa, trace, args = []) {
  const run = spawnSync(fa, ['--page-data', ...args], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  installFormat(fa, trace);
  return JSON.parse(run.stdout.toString());
}
