// The class's API by a client on loopback: a class started on a file of its
// own; every kind of request, as a page makes them; a table of bad requests,
// each refused with its status and its one line, and none of them leaving a
// row; the rate a student is slowed at; the pages' policy, which names each
// of their inline scripts and styles by its hash; the right answer of the
// teacher's own question, which the students' page is not given; the
// exports; the class started again on its file, and refused another
// problem there.
//
//   node api.test.mjs HOZZARENDELES-CLASS EXAMPLES-DIR
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join as path } from 'node:path';
import { after, before, test } from 'node:test';

import { call, join, log, newId, start, stop } from './server.mjs';

const [program, examples] = process.argv.slice(2);
const dir = mkdtempSync(path(tmpdir(), 'hozzarendeles-class-api-'));
copyFileSync(path(examples, 'worked.txt'), path(dir, 'worked.txt'));
copyFileSync(path(examples, 'worked.tour'), path(dir, 'worked.tour'));
let c;
before(async () => { c = await start(program, ['--tour', 'worked.tour', 'worked.txt'], dir); });
after(async () => {
  if (c) await stop(c);
  rmSync(dir, { recursive: true, force: true });
});

// An answer as the page sends it, with what differs from a right one to
// the exercise's question of stop 1 (worked.tour: "? [rows]" at line 8).
const answer = (over = {}) => ({ id: newId(), kind: 'tour', stop: 1, key: 'rows@8', given: 'takes', words: 'It takes the column.',
  correct: true, line: 8, made: Date.now(), prompt: 'Row 1 is considered for column 1. What becomes of it?', ...over });
const send = (token, answers) => call(c.base, 'POST', '/api/answers', { auth: token, body: { answers } });

test('the pages: the students\u2019 at the class\u2019s code, the teacher\u2019s, each with a policy that names its scripts and styles by their hashes', async () => {
  for (const [path, what] of [[`/${c.code}`, 'students'], [`/${c.code.toLowerCase()}`, 'students'], ['/teacher', 'teacher']]) {
    const got = await call(c.base, 'GET', path);
    assert.equal(got.status, 200, path);
    const policy = got.headers.get('content-security-policy');
    assert.match(policy, /^default-src 'none'; script-src( 'sha256-[A-Za-z0-9+/=]+')+ 'wasm-unsafe-eval'; style-src( 'sha256-[A-Za-z0-9+/=]+')+; worker-src blob:; connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'$/);
    const hashes = (tag) => [...got.text.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))]
      .map((m) => `'sha256-${createHash('sha256').update(m[1]).digest('base64')}'`);
    const named = (directive) => policy.split('; ').find((d) => d.startsWith(directive)).split(' ').filter((s) => s.startsWith("'sha256-"));
    assert.deepEqual(named('script-src'), hashes('script'), `${what}: every script that runs, and only those`);
    assert.deepEqual(named('style-src'), hashes('style'), `${what}: every style`);
    // The page holds the same policy, but for what only a header can say.
    assert.ok(got.text.includes(`content="${policy.replace("; frame-ancestors 'none'", '')}"`), what);
    assert.equal(got.headers.get('x-content-type-options'), 'nosniff');
  }
  const page = (await call(c.base, 'GET', `/${c.code}`)).text;
  const data = JSON.parse(/id="trace-data">(.*?)<\/script>/s.exec(page)[1]);
  assert.deepEqual(data.tour[3].question, { text: 'The search steps back to column 2: which row does it consider there next?',
    choices: ['Row 1', 'Row 2', 'None: no row is left'], right: null }, 'the right choice of the teacher\u2019s own question is not in the page');
  assert.equal((await call(c.base, 'GET', '/ZZZZZZ')).status, 404);
});

test('a student joins, answers, sees their own answers; the server grades the teacher\u2019s own question; an answer sent again counts once', async () => {
  const anna = await join(c, '  Anna Kov\u00e1cs ', '  A-1 ');
  assert.deepEqual([anna.name, anna.number], ['Anna Kov\u00e1cs', 'A-1']);
  const bob = await join(c, 'Bob');
  const own = answer({ stop: 4, key: 'own', given: '1', words: 'whatever the page says', correct: false, line: 31 });
  const first = answer();
  let got = await send(anna.token, [first, own]);
  assert.equal(got.status, 200, got.text);
  assert.deepEqual(got.json.results.map((r) => [r.status, r.words, r.correct, r.right]),
    [['recorded', 'It takes the column.', true, null], ['recorded', 'Row 2', true, 1]], 'graded by the server, with its right choice');
  // The same answers again (a page that heard nothing back), and another to
  // the same question of the tour: the first stands.
  got = await send(anna.token, [first, own, answer({ stop: 4, key: 'own', given: '0', line: 31 })]);
  assert.deepEqual(got.json.results.map((r) => [r.status, r.given, r.correct]),
    [['recorded', 'takes', true], ['recorded', '1', true], ['answered before', '1', true]]);
  const exercise = answer({ kind: 'exercise', stop: undefined, key: 'costs@24', given: '7', words: '7', correct: false, line: 24 });
  const perform = answer({ kind: 'perform', stop: undefined, key: 'step 1', began: 1700000000000, given: 'row 1 takes column 1', correct: true, line: 12,
    problem: '2 2\n2 1 5 2 1\n1 1 4\n' });
  got = await send(bob.token, [exercise, perform, answer({ given: 'taken', correct: false })]);
  assert.equal(got.status, 200, got.text);

  const me = await call(c.base, 'GET', '/api/me', { auth: anna.token });
  assert.equal(me.status, 200);
  assert.deepEqual(me.json.answers.map((a) => [a.kind, a.stop, a.key, a.given, a.correct, a.right]),
    [['tour', 1, 'rows@8', 'takes', true, null], ['tour', 4, 'own', '1', true, 1]], 'Anna\u2019s own, and only hers');
  const polled = await call(c.base, 'GET', '/api/class', { auth: bob.token });
  assert.deepEqual(polled.json, { held: null, diskFull: false });

  const lines = (await log(c)).filter((e) => e.event === 'answer');
  assert.deepEqual(lines.map((e) => [e.name, e.question, e.given, e.correct]), [
    ['Anna Kov\u00e1cs', 'stop 1: rows@8', 'takes', true], ['Anna Kov\u00e1cs', 'stop 4: own', '1', true],
    ['Bob', 'costs@24', '7', false], ['Bob', 'perform 1700000000000: step 1', 'row 1 takes column 1', true],
    ['Bob', 'stop 1: rows@8', 'taken', false]]);
  assert.equal(lines[3].problem, '2 2\n2 1 5 2 1\n1 1 4\n');
});

test('the teacher: the class\u2019s view, holding it at a stop and letting it go on, the CSV and the log', async () => {
  const eve = await join(c, '<img src=x onerror=alert(1)>', '=HYPERLINK("http://x")');
  const state = await call(c.base, 'GET', '/api/teacher/state', { auth: c.key });
  assert.equal(state.status, 200);
  assert.ok(!state.text.includes('<img'), 'markup comes out of the view as escaped text');
  const view = state.json;
  assert.equal(view.students.find((s) => s.id === eve.id).name, '<img src=x onerror=alert(1)>');
  const stop1 = view.questions.find((q) => q.question === 'stop 1: rows@8');
  assert.deepEqual(stop1.answers.map((a) => [a.given, a.correct, a.count]), [['takes', true, 1], ['taken', false, 1]]);
  for (const stop of [3, null]) {
    const held = await call(c.base, 'POST', '/api/teacher/hold', { auth: c.key, body: { stop } });
    assert.deepEqual(held.json, { held: stop });
    assert.deepEqual((await call(c.base, 'GET', '/api/class', { auth: eve.token })).json.held, stop);
  }
  const csv = await call(c.base, 'GET', '/api/teacher/export.csv', { auth: c.key });
  assert.match(csv.headers.get('content-disposition'), /^attachment; filename="class-[A-Z0-9]+\.csv"$/);
  const bytes = Buffer.from(await (await fetch(`${c.base}/api/teacher/export.csv`, { headers: { Authorization: `Bearer ${c.key}` } })).arrayBuffer());
  assert.equal(bytes.subarray(0, 3).toString('hex'), 'efbbbf', 'a byte order mark, for the spreadsheets that need one');
  assert.ok(csv.text.startsWith('name,number,joined,'));
  const rows = csv.text.split('\r\n');
  assert.equal(rows.at(-1), '');
  const eveRow = rows.find((r) => r.includes('onerror'));
  assert.ok(eveRow.startsWith('<img src=x onerror=alert(1)>,"\'=HYPERLINK(""http://x"")",'), eveRow);
  assert.match(rows.find((r) => r.startsWith('Anna')), /^Anna Kovács,A-1,[0-9T:.-]+Z,It takes the column\.,yes,Row 2,yes,2,2,0,0,0,0$/);
  assert.match(rows.find((r) => r.startsWith('Bob')), /^Bob,,[0-9T:.-]+Z,It takes the column\.,no,,,0,2,1,0,1,1$/);
  const events = (await log(c)).map((e) => e.event);
  assert.deepEqual(events.filter((e) => e !== 'answer'), ['join', 'join', 'join', 'hold', 'release']);
});

// Each bad request, with what it gets and the reason it gives; none may
// write anything.  A student's and the teacher's requests alike.
test('bad requests: each refused with its 4xx and one line, and nothing written', async () => {
  const zoe = await join(c, 'Zoe');
  const other = await join(c, 'Yan');
  const id = zoe.token.slice(0, zoe.token.indexOf('.'));
  const othersSecret = other.token.slice(other.token.indexOf('.') + 1);
  const wrongKey = c.key.replace(/./, (d) => (d === '0' ? '1' : '0'));
  const post = (path, body, more = {}) => ({ method: 'POST', path, body, auth: zoe.token, ...more });
  const answers = (...list) => post('/api/answers', { answers: list });
  const huge = 'x'.repeat(70 * 1024);
  const deep = `{"answers":${'['.repeat(3000)}${']'.repeat(3000)}}`;
  const cases = [
    ['no token', answers(answer()), { auth: null }, 401, /^no student's token/],
    ['a token that is no one\u2019s', answers(answer()), { auth: 'nonsense' }, 401, /^this token is not a student's of this class/],
    ['another\u2019s token: Zoe\u2019s number with Yan\u2019s secret', answers(answer()), { auth: `${id}.${othersSecret}` }, 401, /^this token is not a student's/],
    ['the teacher\u2019s view without a key', { method: 'GET', path: '/api/teacher/state', auth: null }, {}, 401, /^no teacher's key/],
    ['the teacher\u2019s view with a student\u2019s token', { method: 'GET', path: '/api/teacher/state', auth: zoe.token }, {}, 403, /^this is not the teacher's key/],
    ['the teacher\u2019s view with a wrong key', { method: 'GET', path: '/api/teacher/export.csv', auth: wrongKey }, {}, 403, /^this is not the teacher's key/],
    ['holding the class with a wrong key', post('/api/teacher/hold', { stop: 1 }, { auth: wrongKey }), {}, 403, /teacher's key/],
    ['a body over 64 KB', post('/api/answers', { answers: [answer({ words: huge })] }), {}, 413, /^expected a body of at most 64 KB/],
    ['bad JSON', post('/api/answers', '{"answers": [', { raw: true }), {}, 400, /^expected a JSON object as the body/],
    ['JSON that is not an object', post('/api/answers', '[1, 2]', { raw: true }), {}, 400, /^expected a JSON object/],
    ['JSON nested past what SQLite reads', post('/api/answers', deep, { raw: true }), {}, 400, /^expected a JSON object/],
    ['not JSON at all', post('/api/answers', 'answers=1', { raw: true, type: 'application/x-www-form-urlencoded' }), {}, 415, /^expected a JSON body/],
    ['no answers', post('/api/answers', { answers: [] }), {}, 400, /^expected at least one answer/],
    ['more answers than the server takes at once', post('/api/answers', { answers: Array.from({ length: 21 }, () => answer()) }), {}, 413, /^expected at most 20 answers/],
    ['an unknown question: a stop the tour does not have', answers(answer({ stop: 9 })), {}, 422, /^answer 1: no such question: the tour has 5 stops, not 9/],
    ['an unknown question: a stop that asks none', answers(answer({ stop: 2, line: 14 })), {}, 422, /^answer 1: no such question: stop 2 asks none/],
    ['an unknown question: not at the stop\u2019s line', answers(answer({ line: 9 })), {}, 422, /stop 1 is at line 8, not 9/],
    ['an unknown question: not of the stop\u2019s kind', answers(answer({ key: 'costs@8' })), {}, 422, /asks the exercise's \[rows\] at line 8/],
    ['an unknown choice of the teacher\u2019s own question', answers(answer({ stop: 4, key: 'own', given: '7', line: 31 })), {}, 422, /^answer 1: no such choice/],
    ['an unknown question of the exercise', answers(answer({ kind: 'exercise', key: 'jumps@8' })), {}, 422, /the exercise asks "kind@line" \(rows, left, columns, costs or cuts, at line 8\), not "jumps@8"/],
    ['a line past the trace', answers(answer({ kind: 'exercise', key: 'rows@43', line: 43 })), {}, 422, /the trace has 42 lines, not 43/],
    ['a good answer with a bad one: neither is kept', answers(answer(), answer({ id: 'not hex' })), {}, 400, /^answer 2: expected "id" of 32 hex digits/],
    ['an unknown kind', answers(answer({ kind: 'essay' })), {}, 400, /^answer 1: expected "kind" to be "tour", "exercise" or "perform"/],
    ['no grade from the page', answers(answer({ correct: undefined })), {}, 400, /^answer 1: expected "correct" to be true or false/],
    ['a line that is not a number', answers(answer({ line: '8' })), {}, 400, /^answer 1: expected "line" to be a whole number/],
    ['a control character in the words', answers(answer({ words: 'a\u0007b' })), {}, 400, /^answer 1: expected "words" to be text/],
    ['joining with the wrong code', post('/api/join', { code: 'NOPE99', name: 'Mallory' }, { auth: null }), {}, 403, /^this is not the code of this class/],
    ['joining without a name', post('/api/join', { code: c.code, name: '   ' }, { auth: null }), {}, 400, /^expected a name, found none/],
    ['joining with a name too long', post('/api/join', { code: c.code, name: 'n'.repeat(81) }, { auth: null }), {}, 400, /^expected a name of at most 80 characters, found 81/],
    ['joining with a control character in the name', post('/api/join', { code: c.code, name: 'Eve\u0007' }, { auth: null }), {}, 400, /^expected a name as plain text/],
    ['joining with a name that turns the text around', post('/api/join', { code: c.code, name: 'Eve\u202eevE' }, { auth: null }), {}, 400, /^expected a name as plain text/],
    ['a NUL, which SQLite would cut the text at', post('/api/join', { code: c.code, name: 'Eve\u0000Admin' }, { auth: null }), {}, 400, /^expected no NUL character/],
    ['joining with a name that is not UTF-8', post('/api/join', Buffer.from(`{"code":"${c.code}","name":"\xff\xfe"}`, 'latin1'), { auth: null, raw: true }), {}, 400, /not UTF-8/],
    ['holding the class at a stop it does not have', post('/api/teacher/hold', { stop: 6 }, { auth: c.key }), {}, 422, /^expected "stop", the stop to hold the class at \(1 to 5\)/],
    ['a GET where a POST is asked', { method: 'GET', path: '/api/answers', auth: zoe.token }, {}, 405, /^expected POST for \/api\/answers/],
    ['a path of nothing', { method: 'GET', path: '/api/nothing', auth: zoe.token }, {}, 404, /^no such page/],
  ];
  const before = (await log(c)).length;
  const commits = (await call(c.base, 'GET', '/api/teacher/state', { auth: c.key })).json.commits;
  const got = [];
  for (const [name, request, over, status, reason] of cases) {
    const r = { ...request, ...over };
    const res = await call(c.base, r.method, r.path, { auth: r.auth, body: r.body, type: r.type || 'application/json' });
    got.push(name);
    assert.equal(res.status, status, `${name}: ${res.text}`);
    assert.match(res.text, reason, name);
    assert.match(res.text, /^[^\n]+\n$/, `${name}: one line`);
  }
  assert.equal(got.length, cases.length);
  assert.equal((await log(c)).length, before, 'nothing written');
  assert.equal((await call(c.base, 'GET', '/api/teacher/state', { auth: c.key })).json.commits, commits, 'no commit');
  // The server is as it was.
  assert.equal((await send(zoe.token, [answer()])).status, 200);
});

test('a student sending answers too fast is slowed, with the time to wait; every answer taken is kept once', async () => {
  const fast = await join(c, 'Fast');
  let taken = 0, slowed = null;
  for (let k = 0; k < 60 && slowed === null; ++k) {
    const batch = Array.from({ length: 20 }, () => answer({ kind: 'exercise', key: 'rows@8' }));
    const got = await send(fast.token, batch);
    if (got.status === 429) slowed = got;
    else {
      assert.equal(got.status, 200, got.text);
      taken += batch.length;
    }
  }
  assert.ok(slowed, 'slowed');
  assert.match(slowed.text, /^too many answers at once \(10 a second at most, 40 at once\): send again in \d+ s\n$/);
  assert.ok(Number(slowed.headers.get('retry-after')) >= 1);
  assert.equal((await log(c)).filter((e) => e.event === 'answer' && e.name === 'Fast').length, taken);
});

test('started again on its file, the class goes on with the same links and every answer; another problem on it is refused', async () => {
  const before = await log(c);
  const { students, teacher } = c;
  assert.equal(await stop(c), 0);
  assert.match(c.out(), /The class is closed: \d+ students, their answers in worked-class\.sqlite\.\n$/);
  assert.equal(statSync(path(dir, 'worked-class.sqlite')).mode & 0o777, 0o600, 'only its owner reads the file with the key');
  c = await start(program, ['--tour', 'worked.tour', 'worked.txt'], dir);
  assert.match(c.out(), /^The class "The worked example, step by step", its tour of 5 stops, in worked-class\.sqlite \(resumed, \d+ students so far\)\.$/m);
  assert.equal(c.students.slice(c.students.lastIndexOf('/')), students.slice(students.lastIndexOf('/')));
  assert.equal(c.teacher.slice(c.teacher.indexOf('#')), teacher.slice(teacher.indexOf('#')));
  assert.deepEqual(await log(c), before);
  writeFileSync(path(dir, 'other.txt'), '2 2\n2 1 5 2 1\n1 1 4\n');
  const other = await start(program, ['--tour', 'worked.tour', '--db', 'worked-class.sqlite', 'other.txt'], dir).catch((e) => e);
  assert.match(String(other), /worked-class\.sqlite: this file holds the class of another problem: give another --db for this one/);
});
