// A full disk loses nothing acknowledged: the class runs with its file on a
// small file system of its own (a tmpfs that bubblewrap mounts), which is
// then filled up.  The answers sent meanwhile are refused with 507, which
// the teacher's view and the students' look at the class say; given room
// again, the same answers go in, once.  Killed then, its file copied out
// and the class started again on it, every acknowledged answer is there.
//
//   node full.test.mjs HOZZARENDELES-CLASS EXAMPLES-DIR
//
// Exit status 77 (skipped) where bubblewrap cannot make the file system.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join as path } from 'node:path';
import { after, test } from 'node:test';

import { call, join, log, newId, start, stop } from './server.mjs';

const [program, examples] = process.argv.slice(2);
const dir = mkdtempSync(path(tmpdir(), 'hozzarendeles-class-full-'));
const small = path(dir, 'small');
mkdirSync(small);
for (const f of ['worked.txt', 'worked.tour']) copyFileSync(path(examples, f), path(dir, f));
const bwrap = ['--dev-bind', '/', '/', '--size', String(1 << 20), '--tmpfs', small, '--die-with-parent'];
const probe = spawnSync('bwrap', [...bwrap, 'true'], { encoding: 'utf8' });
if (probe.error || probe.status !== 0) {
  console.log(`SKIPPED: bubblewrap cannot mount a small file system here (apt-get install bubblewrap): ${probe.error ? probe.error.message : probe.stderr.trim()}`);
  process.exit(77);
}
after(() => rmSync(dir, { recursive: true, force: true }));

// In the sandbox: the class on the small file system, then what the test
// asks on standard input: "fill" fills the file system up, "room" makes
// room again, "kill" kills the class and copies its file out.
const script = `
set -u
cp worked.txt worked.tour "$1"/
cd "$1"
"$2" --port 0 --tour worked.tour worked.txt &
class=$!
while read -r what; do
  case $what in
    fill) cat /dev/zero > ballast 2>/dev/null; echo filled >&2 ;;
    room) rm -f ballast; echo roomy >&2 ;;
    kill) kill -9 $class; wait $class; cp worked-class.sqlite* "$3"/; echo copied >&2; exit 0 ;;
  esac
done
`;

test('a full disk refuses answers with 507, says so to the teacher and the students, and loses nothing acknowledged', async () => {
  const out = path(dir, 'out');
  mkdirSync(out);
  const sandbox = spawn('bwrap', [...bwrap, '--chdir', dir, '--', 'sh', '-c', script, 'sh', small, program, out],
    { stdio: ['pipe', 'pipe', 'pipe'] });
  // start() reads what the class prints; the sandbox's standard error says
  // when it has done what it was asked.
  const c = await start.fromChild(sandbox);
  const done = [];
  sandbox.stderr.setEncoding('utf8');
  sandbox.stderr.on('data', (d) => done.push(...d.trim().split('\n')));
  const ask = async (what, answer) => {
    sandbox.stdin.write(`${what}\n`);
    while (!done.includes(answer)) await new Promise((r) => setTimeout(r, 10));
  };

  const anna = await join(c, 'Anna');
  const answer = (n) => ({ id: newId(), kind: 'exercise', key: 'rows@8', given: `${n}`, words: 'x'.repeat(400), correct: true, line: 8, made: Date.now() });
  const acknowledged = new Set();
  const send = async (batch) => {
    const got = await call(c.base, 'POST', '/api/answers', { auth: anna.token, body: { answers: batch } });
    if (got.status === 200) for (const r of got.json.results) acknowledged.add(r.id);
    return got;
  };
  for (let n = 0; n < 5; ++n) assert.equal((await send([answer(n)])).status, 200);

  await ask('fill', 'filled');
  // The file system is full; the class's next write needs room: the
  // answers wait (a page keeps them) and are refused, at most a few
  // frames of the log taking what room was left.
  const waiting = [];
  let refused = null;
  for (let n = 5; n < 60 && refused === null; ++n) {
    const batch = [answer(n)];
    const got = await send(batch);
    if (got.status === 507) {
      refused = got;
      waiting.push(...batch);
    } else assert.equal(got.status, 200, got.text);
  }
  assert.ok(refused, 'a full disk refuses');
  assert.match(refused.text, /^the class's server cannot store it: its disk is full \(nothing sent is lost; send again\)\n$/);
  const view = await call(c.base, 'GET', '/api/teacher/state', { auth: c.key });
  assert.equal(view.json.diskFull, true, 'the teacher is told');
  assert.deepEqual((await call(c.base, 'GET', '/api/class', { auth: anna.token })).json, { held: null, diskFull: true }, 'and the students');
  assert.equal((await call(c.base, 'POST', '/api/join', { body: { code: c.code, name: 'Late' } })).status, 507);
  assert.equal((await send(waiting)).status, 507, 'still full');

  await ask('room', 'roomy');
  const again = await send(waiting);
  assert.equal(again.status, 200, again.text);
  assert.deepEqual(again.json.results.map((r) => r.status), ['recorded']);
  assert.equal((await call(c.base, 'GET', '/api/teacher/state', { auth: c.key })).json.diskFull, false);
  for (let n = 100; n < 105; ++n) assert.equal((await send([answer(n)])).status, 200);

  await ask('kill', 'copied');
  await c.ended;
  copyFileSync(path(dir, 'worked.txt'), path(out, 'worked.txt'));
  copyFileSync(path(dir, 'worked.tour'), path(out, 'worked.tour'));
  const restarted = await start(program, ['--tour', 'worked.tour', 'worked.txt'], out);
  const kept = (await log(restarted)).filter((e) => e.event === 'answer').map((e) => e.id);
  await stop(restarted);
  assert.equal(new Set(kept).size, kept.length, 'none twice');
  assert.deepEqual(new Set(kept), acknowledged, 'every acknowledged answer, and nothing else');
});
