// Runs hozzarendeles and hozzarendeles-fa, built for WebAssembly (see
// page/build/wasm.cmake), as the command line runs them: bytes on standard input,
// the bytes of standard output and error and the exit status back.  Each run
// has a fresh instance of its program, so no state outlives a run.  No DOM:
// the page's Worker (page/worker.js) and the node tests
// (tests/page/wasm.test.mjs) call the same code.
'use strict';

const PageRun = (() => {
  // The page holds at most this many trace lines, as hozzarendeles-fa
  // --max-lines does, and takes at most BYTES_A_LINE bytes a line of a
  // trace: past them the trace is cut, and the program goes on without it.
  const MAX_LINES = 1000000;
  const BYTES_A_LINE = 8;

  const compiled = new WeakMap();  // wasm bytes -> their WebAssembly.Module, compiled once

  // Runs one program: factory is its em++ module factory, wasm the bytes of
  // its .wasm or their WebAssembly.Module, args its arguments, input the
  // bytes of its standard input.  errLimit: bytes standard error takes
  // before it is full; errNull: standard error is /dev/null; watch: called
  // after each write to standard error (page/build/wasm_io.js).  Returns
  // { status, out, err, errFull }.
  async function run(factory, wasm, args, input, { errLimit = Infinity, errNull = false, watch = null } = {}) {
    let module = wasm;
    if (!(wasm instanceof WebAssembly.Module)) {
      if (!compiled.has(wasm)) compiled.set(wasm, WebAssembly.compile(wasm));
      module = await compiled.get(wasm);
    }
    const stream = () => ({ bytes: new Uint8Array(0), size: 0 });
    const io = { input, errLimit, errNull, watch, out: stream(), err: stream(), errFull: false, inputAt: 0 };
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

  // Runs hozzarendeles on the bytes of input, with run's options.
  const program = (programs, input, options) => run(programs.hozzarendeles.factory, programs.hozzarendeles.wasm, [], input, options);

  // What a run of the program called name says when it ends with a status
  // other than 0: { refused } with its own message, its last line that
  // starts "name: " (without the line end); null for a run that went well.
  function refusal(ran, name) {
    if (ran.status === 0) return null;
    const lines = text(ran.err).split('\n').filter((line) => line.startsWith(`${name}: `));
    return { refused: lines.length > 0 ? lines[lines.length - 1] : `${name} ended with status ${ran.status}` };
  }

  // The page's data of a trace, as hozzarendeles-fa --page-data --max-lines
  // maxLines writes it, with the companion's further options: { data }, or
  // { refused } with the companion's message.
  async function replay(programs, trace, maxLines = MAX_LINES, options = []) {
    const { companion } = programs;
    const replayed = await run(companion.factory, companion.wasm, ['--page-data', '--max-lines', String(maxLines), ...options], trace);
    return refusal(replayed, 'hozzarendeles-fa') || { data: JSON.parse(text(replayed.out)) };
  }

  // Searches the problem in text for the page, as the command line does:
  //   hozzarendeles < problem 2>/dev/null                      the result
  //   hozzarendeles < problem 2> trace;  hozzarendeles-fa --page-data < trace
  // the trace held to the page's lines (maxLines, MAX_LINES where not given)
  // or to maxBytes.  The run without a trace comes first, as it takes
  // milliseconds where the trace can take far longer: onResult, if given,
  // has its result at once; watch, if given, follows the traced run's
  // standard error as it is written.  programs: { hozzarendeles: {factory,
  // wasm}, companion: {factory, wasm} }.  Returns { refused } with the
  // program's message when it refuses the problem; otherwise { result,
  // data, capped }: the result as the program writes it, the page's data of
  // its trace, and whether the trace was longer than the page holds (the
  // program goes on without the rest, and its result is whole all the same).
  async function search(programs, problemText, { maxLines = MAX_LINES, maxBytes = maxLines * BYTES_A_LINE, onResult, watch } = {}) {
    const input = new TextEncoder().encode(problemText);
    const alone = await program(programs, input, { errNull: true });
    if (alone.status === 0 && onResult) onResult(text(alone.out));
    const traced = await program(programs, input, { errLimit: maxBytes, watch });
    const refused = refusal(traced, 'hozzarendeles');
    if (refused) return refused;
    const found = await replay(programs, traced.err, maxLines);
    if (found.refused !== undefined) return found;
    const { data } = found;
    return { result: text(traced.out), data, capped: traced.errFull || data.ending === 'capped' };
  }

  // The table that the program reads from the problem in text, for the
  // page's table editor: { refused } as search gives it, or { echo, n, m }
  // from the trace's echo (its first lines, all that is run for, with no
  // bounds counted).
  async function tableOf(programs, problemText) {
    const traced = await program(programs, new TextEncoder().encode(problemText), { errLimit: 64 * 1024 });
    const refused = refusal(traced, 'hozzarendeles');
    if (refused) return refused;
    const found = await replay(programs, traced.err, 64, ['--no-bounds']);
    if (found.refused !== undefined) return found;
    return { echo: found.data.echo, n: found.data.n, m: found.data.m };
  }

  return { run, replay, search, tableOf, MAX_LINES };
})();

if (typeof module === 'object') module.exports = PageRun;
