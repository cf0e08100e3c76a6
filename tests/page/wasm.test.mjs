// The programs built for WebAssembly against the native ones, under node:
// the same standard output, standard error and exit status, byte for byte,
// on every whole-run case, every bad input of the table and random problems
// of the property test's kinds, each traced and with standard error on
// /dev/null; the same page data from the companion's replay of their traces,
// whole and cut, and of the traces of its fuzzing corpus; and the page's Run (page/run.js) holding a long search to its
// cap, with the result of the run without a trace.  Skipped (77) where the
// WebAssembly build is missing.  The random problems come in shards, each
// from a seed of its own, so that ctest runs them side by side; shard 0 also
// holds the cases, the bad inputs and the caps.
//
//   node wasm.test.mjs HOZZARENDELES HOZZARENDELES-FA WASM-DIR HOZZA-TEST-INPUTS CASES-DIR SHARD [COUNT]
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, existsSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { test } from 'node:test';

const [program, fa, wasmDir, inputsTool, cases, shard = '0', randomCount = '250'] = process.argv.slice(2);
const files = ['hozzarendeles.js', 'hozzarendeles.wasm', 'hozzarendeles-fa.js', 'hozzarendeles-fa.wasm'];
if (!files.every((f) => existsSync(join(wasmDir, f)))) {
  console.log(`SKIPPED: the programs were not built for WebAssembly (em++ missing) in ${wasmDir}`);
  process.exit(77);
}

const require = createRequire(import.meta.url);
const PageRun = require('../../page/run.js');
const programs = {
  hozzarendeles: { factory: require(resolve(wasmDir, 'hozzarendeles.js')), wasm: readFileSync(join(wasmDir, 'hozzarendeles.wasm')) },
  companion: { factory: require(resolve(wasmDir, 'hozzarendeles-fa.js')), wasm: readFileSync(join(wasmDir, 'hozzarendeles-fa.wasm')) },
};
const devNull = openSync('/dev/null', 'w');
const scratch = mkdtempSync(join(tmpdir(), 'hozza-wasm-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

// A native run: { status, out, err } as Buffers; err is empty with standard
// error on /dev/null.  A trace goes to a file, which takes its millions of
// lines faster than a pipe.
function native(path, args, input, { errNull = false } = {}) {
  const errFile = join(scratch, 'err');
  const errFd = errNull ? devNull : openSync(errFile, 'w');
  const run = spawnSync(path, args, { input, maxBuffer: 1 << 30, stdio: ['pipe', 'pipe', errFd] });
  if (!errNull) closeSync(errFd);
  return { status: run.status, out: run.stdout, err: errNull ? Buffer.alloc(0) : readFileSync(errFile) };
}

async function wasm(which, args, input, options) {
  const run = await PageRun.run(programs[which].factory, programs[which].wasm, args, input, options);
  return { status: run.status, out: Buffer.from(run.out), err: Buffer.from(run.err) };
}

// Holds the program built for WebAssembly to the native one on input,
// traced and without a trace; returns the native trace.
async function same(name, input) {
  const traced = native(program, [], input);
  assert.deepEqual(await wasm('hozzarendeles', [], input), traced, `${name}, traced`);
  const alone = native(program, [], input, { errNull: true });
  assert.deepEqual(await wasm('hozzarendeles', [], input, { errNull: true }), alone, `${name}, standard error on /dev/null`);
  return traced.err;
}

async function sameReplay(name, trace) {
  for (const args of [['--page-data'], ['--page-data', '--max-lines', '7'], []]) {
    assert.deepEqual(await wasm('companion', args, trace), native(fa, args, trace), `${name}: hozzarendeles-fa ${args.join(' ')}`);
  }
}

const inputs = spawnSync(inputsTool, [randomCount, String(20261222 + 1000 * Number(shard))], { maxBuffer: 1 << 30, encoding: 'utf8' }).stdout
  .split('\n').filter(Boolean).map((line) => {
    const [name, hex] = line.split('\t');
    return { name, input: Buffer.from(hex, 'hex') };
  });

// The tests that only shard 0 runs.
const firstShard = shard === '0' ? test : () => {};

firstShard('every whole-run case gives the same output, trace and status, and the same page data', async () => {
  const names = readdirSync(cases).filter((f) => f.endsWith('.in'));
  assert.ok(names.length >= 10);
  for (const name of names) {
    const trace = await same(name, readFileSync(join(cases, name)));
    await sameReplay(name, trace);
    // Cut inside the echo, inside the search, inside a line.
    for (const at of [0.05, 0.5, 0.77]) await sameReplay(`${name} cut at ${at}`, trace.subarray(0, Math.floor(trace.length * at)));
  }
});

firstShard('the replay of every trace of the companion\'s fuzzing corpus, good or bad, is the native one in every mode', async () => {
  const corpus = join(cases, '..', 'fuzz', 'fa-corpus');
  const names = readdirSync(corpus);
  assert.ok(names.length >= 50);
  for (const name of names) {
    const trace = readFileSync(join(corpus, name));
    for (const args of [[], ['--dot', '--rejected'], ['--page-data']]) {
      assert.deepEqual(await wasm('companion', args, trace), native(fa, args, trace), `${name}: hozzarendeles-fa ${args.join(' ')}`);
    }
  }
});

firstShard('the companion built for WebAssembly writes page data, not pages', async () => {
  const trace = native(program, [], readFileSync(join(cases, 'worked.in'))).err;
  const refused = await wasm('companion', ['--html'], trace);
  assert.equal(refused.status, 2);
  assert.equal(refused.out.length, 0);
  assert.match(refused.err.toString(), /^hozzarendeles-fa: --html: this build holds no page .*--page-data writes its data \(see --help\)\n$/);
});

firstShard('every bad input of the table is refused with the same message and status', async () => {
  const bad = inputs.filter((i) => i.name.startsWith('bad/'));
  assert.ok(bad.length >= 20);
  for (const { name, input } of bad) {
    const trace = await same(name, input);
    await sameReplay(name, trace);
  }
});

test(`random problems of every kind give the same output and trace (shard ${shard}: ${randomCount} of them)`, async () => {
  const random = inputs.filter((i) => i.name.startsWith('random/'));
  assert.equal(random.length, Number(randomCount));
  for (const [k, { name, input }] of random.entries()) {
    const trace = await same(name, input);
    if (k % 25 === 0) await sameReplay(name, trace);
  }
});

firstShard('Run plays a search longer than the page holds up to its cap, with the result of the run without a trace', async () => {
  const problem = readFileSync(join(cases, 'worked.in'));  // any problem whose trace passes the caps below
  const traced = native(program, [], problem);
  const fullData = JSON.parse(native(fa, ['--page-data'], traced.err).out);
  // The answer comes before the trace, and the trace is followed as it is written.
  const heard = [];
  const whole = await PageRun.search(programs, problem.toString(), {
    onResult: (result) => heard.push(['result', result]),
    watch: (io) => { if (heard.length < 2) heard.push(['trace', io.err.size > 0 && io.err.size <= traced.err.length]); },
  });
  assert.deepEqual(heard, [['result', traced.out.toString()], ['trace', true]]);
  assert.equal(whole.capped, false);
  assert.equal(whole.result, traced.out.toString());
  assert.deepEqual(whole.data, fullData);
  // A trace cut anywhere, as a run stopped by hand leaves it, is read as the companion reads it.
  assert.deepEqual(await PageRun.replay(programs, traced.err.subarray(0, 100)), { data: JSON.parse(native(fa, ['--page-data'], traced.err.subarray(0, 100)).out) });

  for (const limits of [{ maxBytes: 200 }, { maxLines: 30, maxBytes: 1 << 20 }]) {
    const held = await PageRun.search(programs, problem.toString(), limits);
    assert.equal(held.capped, true, JSON.stringify(limits));
    assert.equal(held.result, traced.out.toString());
    const cut = limits.maxBytes ? traced.err.subarray(0, limits.maxBytes) : traced.err;
    const args = ['--page-data', '--max-lines', String(limits.maxLines || PageRun.MAX_LINES)];
    assert.deepEqual(held.data, JSON.parse(native(fa, args, cut).out), JSON.stringify(limits));
  }

  const refused = await PageRun.search(programs, '2 x\n');
  assert.deepEqual(refused, { refused: 'hozzarendeles: line 1: expected the number of columns (0 to 20), found "x"' });
});

firstShard('a 20 x 20 search far longer than the page holds is cut at the cap, and answered', async () => {
  // Every cost 1 but row 1 / column 1 at 2 and row 20 / column 20 at -2: a
  // search of many millions of lines.
  let text = '20 20\n';
  for (let r = 1; r <= 20; ++r) {
    const pairs = [];
    for (let c = 1; c <= 20; ++c) pairs.push(`${c} ${r === 1 && c === 1 ? 2 : r === 20 && c === 20 ? -2 : 1}`);
    text += `20 ${pairs.join(' ')}\n`;
  }
  const alone = native(program, [], Buffer.from(text), { errNull: true });
  const found = await PageRun.search(programs, text);
  assert.equal(found.capped, true);
  assert.equal(found.result, alone.out.toString());
  assert.ok(found.data.held > 100000, String(found.data.held));
});
