// Nothing acknowledged is lost: students send answers as fast as the class
// takes them, each sending again what was not acknowledged (with the same
// id), as their pages do; the class is killed (SIGKILL) while answers are
// on their way, and started again on the same file.  Every answer it had
// acknowledged is there, every answer ends up there once, and none twice.
//
//   node kill.test.mjs HOZZARENDELES-CLASS EXAMPLES-DIR
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join as path } from 'node:path';
import { after, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { call, join, kill, log, newId, start, stop } from './server.mjs';

const [program, examples] = process.argv.slice(2);
const dir = mkdtempSync(path(tmpdir(), 'hozzarendeles-class-kill-'));
for (const f of ['worked.txt', 'worked.tour']) copyFileSync(path(examples, f), path(dir, f));
const args = ['--tour', 'worked.tour', 'worked.txt'];
let c = null;
after(async () => {
  if (c) await stop(c);
  rmSync(dir, { recursive: true, force: true });
});

const STUDENTS = 8, EACH = 40;

test('killed in the middle of a class and started again on its file, the class has every acknowledged answer, each once', async () => {
  c = await start(program, args, dir);
  const students = [];
  for (let k = 0; k < STUDENTS; ++k) students.push(await join(c, `student ${k + 1}`));
  const acknowledged = new Set();
  const made = new Set();
  let server = c;  // the class the students send to: the one running, or null while it is down
  let killedAt = -1;

  async function sendAll(student, k) {
    const waiting = [];
    let next = 0;
    while (next < EACH || waiting.length > 0) {
      // A page makes an answer now and then, and sends what waits.
      while (waiting.length < 1 + ((k + next) % 4) && next < EACH) {
        const a = { id: newId(), kind: 'exercise', key: 'rows@8', given: `answer ${next}`, words: `answer ${next} of ${student.name}`,
          correct: next % 3 === 0, line: 8, made: Date.now() };
        made.add(a.id);
        waiting.push(a);
        ++next;
      }
      if (server === null) {
        await sleep(20);
        continue;
      }
      const got = await call(server.base, 'POST', '/api/answers', { auth: student.token, body: { answers: waiting.slice(0, 20) } });
      if (got.status === 200) {
        for (const r of got.json.results) {
          assert.equal(r.status, 'recorded');
          acknowledged.add(r.id);
          const at = waiting.findIndex((a) => a.id === r.id);
          assert.ok(at >= 0, `an answer not sent came back: ${r.id}`);
          waiting.splice(at, 1);
        }
      } else if (got.status === 429) {
        await sleep(1000 * Number(got.headers.get('retry-after')));
      } else {
        assert.equal(got.status, 0, got.text);  // not reached: the class is down
        await sleep(20);
      }
    }
  }

  // Kills the class once a third of the answers are in, while the others
  // are on their way, and starts it again.
  async function killOnce() {
    while (acknowledged.size < (STUDENTS * EACH) / 3) await sleep(5);
    killedAt = acknowledged.size;
    const dying = server;
    server = null;
    await kill(dying);
    const before = new Set(acknowledged);
    c = await start(program, args, dir);
    const kept = new Set((await log(c)).filter((e) => e.event === 'answer').map((e) => e.id));
    for (const id of before) assert.ok(kept.has(id), `answer ${id} was acknowledged, and is lost`);
    server = c;
  }

  await Promise.all([...students.map(sendAll), killOnce()]);
  assert.ok(killedAt > 0 && killedAt < STUDENTS * EACH, 'killed in the middle');
  const answers = (await log(c)).filter((e) => e.event === 'answer');
  const ids = answers.map((e) => e.id);
  assert.equal(new Set(ids).size, ids.length, 'no answer twice');
  assert.deepEqual(new Set(ids), made, 'every answer once');
  assert.equal(acknowledged.size, made.size);
  // Each student's answers, as they made them.
  for (const s of students) {
    const theirs = answers.filter((e) => e.name === s.name).map((e) => Number(/\d+/.exec(e.given)[0])).sort((a, b) => a - b);
    assert.deepEqual(theirs, Array.from({ length: EACH }, (_, n) => n));
  }
});
