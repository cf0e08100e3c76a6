// Starting hozzarendeles-class for its tests, on 127.0.0.1 at a port the
// system gives (--port 0): the links it prints, its process to stop
// (SIGTERM) or to kill (SIGKILL); and the class's API by a client on
// loopback.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { once } from 'node:events';

// Starts the class with args (before --port 0, unless args give a port)
// in folder cwd; resolves once it has printed its links.
export async function start(program, args, cwd) {
  const port = args.includes('--port') ? [] : ['--port', '0'];
  return start.fromChild(spawn(program, [...port, ...args], { cwd, stdio: ['ignore', 'pipe', 'pipe'] }));
}

// The class that child runs, once it has printed its links (its standard
// error kept unless the caller reads it).
start.fromChild = async (child) => {
  let out = '', err = '';
  child.stdout.setEncoding('utf8');
  child.stderr.on('data', (d) => { err += d; });
  const ended = once(child, 'exit');
  const printed = new Promise((resolve) => {
    child.stdout.on('data', (d) => {
      out += d;
      if (/^Ctrl-C ends the class/m.test(out)) resolve(true);
    });
  });
  const started = await Promise.race([printed, ended.then(() => false)]);
  assert.ok(started, `hozzarendeles-class did not start: ${err}${out}`);
  const students = /^Students: (\S+)$/m.exec(out)[1];
  const teacher = /^Teacher: +(\S+)/m.exec(out)[1];
  const base = students.slice(0, students.lastIndexOf('/'));
  return { child, out: () => out, err: () => err, ended, students, teacher, base,
    code: students.slice(students.lastIndexOf('/') + 1), key: teacher.slice(teacher.indexOf('#') + 1) };
};

// Ends the class as Ctrl-C does; resolves to its exit status.
export async function stop(c) {
  if (c.child.exitCode !== null) return c.child.exitCode;
  c.child.kill('SIGTERM');
  const [status] = await c.ended;
  return status;
}

// Kills the class at once, as a power cut does.
export async function kill(c) {
  if (c.child.exitCode === null && c.child.signalCode === null) c.child.kill('SIGKILL');
  await c.ended;
}

// One request: { status, text, json (for a 200), headers }; status 0 where
// the server was not reached.
export async function call(base, method, path, { auth = null, body = undefined, type = 'application/json' } = {}) {
  const headers = {};
  if (auth !== null) headers.Authorization = `Bearer ${auth}`;
  if (body !== undefined && type !== null) headers['Content-Type'] = type;
  try {
    const res = await fetch(base + path, { method, headers, body: body === undefined ? undefined : typeof body === 'string' || body instanceof Uint8Array ? body : JSON.stringify(body) });
    const text = await res.text();
    let json = null;
    if (res.status === 200 && (res.headers.get('content-type') || '').startsWith('application/json')) json = JSON.parse(text);
    return { status: res.status, text, json, headers: res.headers };
  } catch {
    return { status: 0, text: '', json: null, headers: new Headers() };
  }
}

// A student joined: { token, id, name, number }.
export async function join(c, name, number = '') {
  const got = await call(c.base, 'POST', '/api/join', { body: { code: c.code, name, number } });
  assert.equal(got.status, 200, got.text);
  return got.json;
}

// An answer's id, as a page makes it: 32 random hex digits.
export const newId = () => randomBytes(16).toString('hex');

// The class's whole log, as the teacher exports it.
export async function log(c) {
  const got = await call(c.base, 'GET', '/api/teacher/log.jsonl', { auth: c.key });
  assert.equal(got.status, 200, got.text);
  return got.text.split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
}

// A stand-in for the network between the pages and the class, on
// 127.0.0.1 at a port the system gives: it takes each connection to the
// class at port to(port), or refuses it while down(); loseReplies(n) lets
// the next n answers reach the class but drops its replies, as a network
// that fails on the way back does.  The pages keep its address while the
// class behind it is killed and started again at another port.
export async function relay() {
  const net = await import('node:net');
  let target = null, lose = 0;
  const sockets = new Set();
  const server = net.createServer((client) => {
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
    client.on('error', () => {});
    if (target === null) return client.destroy();
    const upstream = net.connect(target, '127.0.0.1');
    sockets.add(upstream);
    upstream.on('close', () => sockets.delete(upstream));
    let first = true, losing = false;
    client.on('data', (d) => {
      if (first) {
        first = false;
        if (lose > 0 && d.toString('latin1').startsWith('POST /api/answers ')) {
          lose -= 1;
          losing = true;
        }
      }
      upstream.write(d);
    });
    upstream.on('data', (d) => { if (!losing) client.write(d); });
    upstream.on('end', () => (losing ? client.destroy() : client.end()));
    upstream.on('error', () => client.destroy());
    client.on('end', () => upstream.end());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    to(port) { target = port; },
    down() { target = null; },
    loseReplies(n) { lose = n; },
    close() {
      for (const s of sockets) s.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// The port of a class's base address.
export const portOf = (base) => Number(new URL(base).port);
