// The data that hozzarendeles-fa hands its page (--page-data, the same as a
// page holds: Fa.PageDataGolden), for the tests that hold the page's pure
// parts to it under node:test.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

// Returns the page data of trace, as the page's script reads it, with the
// companion's further options args.
export function pageData(fa, trace, args = []) {
  const run = spawnSync(fa, ['--page-data', ...args], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  return JSON.parse(run.stdout.toString());
}
