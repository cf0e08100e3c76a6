// The data that hozzarendeles-fa --html hands its page, for the tests that
// hold the page's pure parts to it under node:test.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

// Returns the page data of trace, as the page's script reads it.
export function pageData(fa, trace) {
  const run = spawnSync(fa, ['--html'], { input: trace, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  const page = run.stdout.toString();
  const start = page.indexOf('id="trace-data">') + 'id="trace-data">'.length;
  return JSON.parse(page.slice(start, page.indexOf('</script>', start)));
}
