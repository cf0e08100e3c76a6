// The page's Worker: it runs the programs built for WebAssembly
// (page/run.js) off the page's own thread, so that the page answers keys
// and clicks whatever the program does, and can stop a run at once by
// ending its Worker (page/runner.js makes one for each job).  Before it in
// the Worker's script: the programs' em++ factories, page/state.js and
// page/run.js.
//
// It is given one job:  { modules: { hozzarendeles, companion }, job }, the
// modules the programs' compiled WebAssembly, the job one of
//   { kind: 'search', text, maxLines }   run the problem in text, traced
//   { kind: 'replay', trace, maxLines }  the page's data of a trace (bytes)
//   { kind: 'table', text }              the table the program reads from text
// and says what it finds as it goes:
//   { type: 'result', result }           the result, from the run without a trace
//   { type: 'trace', bytes, lines, full } the trace written since the last such
//                                        message, the lines written so far, and
//                                        whether the page's share of it is full
//   { type: 'done', found }              { refused }, or for a search or a replay
//                                        { result, capped, trace } (the trace read
//                                        by PageState.traceOf), or the table
'use strict';

// Sends the trace as the program writes it, every tenth of a second at most,
// so that the page shows its progress and keeps what came when it stops
// the run.
function traceFollower() {
  let io = null, sent = 0, lines = 0, writes = 0, last = performance.now(), full = false;
  const send = () => {
    const bytes = io.err.bytes.slice(sent, io.err.size);
    sent = io.err.size;
    for (let k = 0; k < bytes.length; ++k) if (bytes[k] === 10) ++lines;
    postMessage({ type: 'trace', bytes, lines, full: io.errFull }, [bytes.buffer]);
  };
  return {
    watch(seen) {
      io = seen;
      if (io.errFull && !full) {
        full = true;
        send();
      } else if (++writes % 1024 === 0 && performance.now() - last >= 100) {
        last = performance.now();
        send();
      }
    },
    end() { if (io !== null && !full) send(); },
  };
}

// The trace of the page's data, its numbers handed over rather than copied.
function done(found) {
  if (!found.data) {
    postMessage({ type: 'done', found });
    return;
  }
  const trace = PageState.traceOf(found.data);
  const capped = found.capped !== undefined ? found.capped : found.data.ending === 'capped';
  postMessage({ type: 'done', found: { result: found.result, capped, trace } }, [trace.values.buffer]);
}

onmessage = async ({ data: { modules, job } }) => {
  const programs = {
    hozzarendeles: { factory: Hozzarendeles, wasm: modules.hozzarendeles },
    companion: { factory: HozzarendelesFa, wasm: modules.companion },
  };
  try {
    if (job.kind === 'search') {
      const follower = traceFollower();
      const found = await PageRun.search(programs, job.text, {
        maxLines: job.maxLines,
        onResult: (result) => postMessage({ type: 'result', result }),
        watch: follower.watch,
      });
      follower.end();
      done(found);
    } else if (job.kind === 'replay') {
      done(await PageRun.replay(programs, job.trace, job.maxLines));
    } else {
      postMessage({ type: 'done', found: await PageRun.tableOf(programs, job.text) });
    }
  } catch (error) {
    postMessage({ type: 'done', found: { refused: `The run failed: ${error}` } });
  }
};
