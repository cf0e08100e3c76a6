// Runs hozzarendeles and hozzarendeles-fa, built for WebAssembly (see
// page/build/wasm.cmake), as the command line runs them: bytes on standard input,
// the bytes of standard output and error and the exit status back.  Each run
// has a fresh instance of its program, so no state outlives a run.  No DOM:
// the page and the node tests (tests/page/wasm.test.mjs) call the same code.
'use strict';

const PageRun = (() => {
  // The page holds at most this many trace lines, as hozzarendeles-fa
  // --max-lines does, and takes at most this many bytes of a trace: past
  // them the trace is cut, and the program goes on without it.
  const MAX_LINES = 1000000;
  const MAX_TRACE_BYTES = 8 * 1024 * 1024;

  const compiled = new WeakMap();  // wasm bytes -> their WebAssembly.Module, compiled once

  // Runs one program: factory is its em++ module factory, wasm the bytes of
  // its .wasm, args its arguments, input the bytes of its standard input.
  // errLimit: bytes standard error takes before it is full; errNull:
  // standard error is /dev/null.  Returns { status, out, err, errFull }.
  async function run(factory, wasm, args, input, { errLimit = Infinity, errNull = false } = {}) {
    if (!compiled.has(wasm)) compiled.set(wasm, WebAssembly.compile(wasm));
    const module = await compiled.get(wasm);
    const stream = () => ({ bytes: new Uint8Array(0), size: 0 });
    const io = { input, errLimit, errNull, out: stream(), err: stream(), errFull: false, inputAt: 0 };
    const program = await factory({
      io,
      noInitialRun: true,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
        return {};
      },
      // An exit ends the run, not the page (nor node).
      quit: (status, thrown) => { throw thrown; },
      print: () => {},
      printErr: () => {},
    });
    const status = program.callMain(args);
    const written = (s) => s.bytes.subarray(0, s.size);
    return { status, out: written(io.out), err: written(io.err), errFull: io.errFull };
  }

  const text = (bytes) => new TextDecoder().decode(bytes);

  // The program's own message in a standard error: its last line that
  // starts "hozzarendeles: " (or the companion's), without the line end.
  function message(err, prefix) {
    const lines = text(err).split('\n').filter((line) => line.startsWith(prefix));
    return lines.length > 0 ? lines[lines.length - 1] : '';
  }

  // Runs the problem in text as the command line does, for the page:
  //   hozzarendeles < problem 2> trace;  hozzarendeles-fa --page-data < trace
  // with the trace held to maxBytes and the data to maxLines.  Returns
  // { refused } with the program's message when it refuses the problem;
  // otherwise { traced, data }: the program's run and the page's data of its
  // trace.
  async function replayOf(programs, problemText, maxBytes, maxLines) {
    const { hozzarendeles, companion } = programs;
    const input = new TextEncoder().encode(problemText);
    const traced = await run(hozzarendeles.factory, hozzarendeles.wasm, [], input, { errLimit: maxBytes });
    if (traced.status !== 0) {
      return { refused: message(traced.err, 'hozzarendeles: ') || `hozzarendeles ended with status ${traced.status}` };
    }
    const replayed = await run(companion.factory, companion.wasm, ['--page-data', '--max-lines', String(maxLines)], traced.err);
    if (replayed.status !== 0) {
      return { refused: message(replayed.err, 'hozzarendeles-fa: ') || `hozzarendeles-fa ended with status ${replayed.status}` };
    }
    return { traced, data: JSON.parse(text(replayed.out)) };
  }

  // Searches the problem in text for the page (replayOf, with the page's
  // caps or limits).  programs: { hozzarendeles: {factory, wasm},
  // companion: {factory, wasm} }.  Returns { refused } as replayOf does, or
  // { result, data, capped }: the result as the program writes it, the
  // page's data of its trace, and whether the trace was longer than the page
  // holds.  A trace that the page cuts short the program goes on without,
  // and its result is whole all the same.
  async function search(programs, problemText, limits = {}) {
    const found = await replayOf(programs, problemText, limits.maxBytes || MAX_TRACE_BYTES, limits.maxLines || MAX_LINES);
    if (found.refused !== undefined) return found;
    const { traced, data } = found;
    return { result: text(traced.out), data, capped: traced.errFull || data.ending === 'capped' };
  }

  // The table that the program reads from the problem in text, for the
  // page's table editor: { refused } as replayOf gives it, or { echo, n, m }
  // from the trace's echo (its first lines, all that is run for).
  async function tableOf(programs, problemText) {
    const found = await replayOf(programs, problemText, 64 * 1024, 64);
    if (found.refused !== undefined) return found;
    return { echo: found.data.echo, n: found.data.n, m: found.data.m };
  }

  return { run, search, tableOf, MAX_LINES };
})();

if (typeof module === 'object') module.exports = PageRun;
