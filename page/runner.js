// The page's side of its Worker (page/worker.js): a Worker for each job,
// made from the script the page holds, given the programs' WebAssembly
// compiled once here, and ended when the job is done or stopped.  The
// page's thread only hears what the Worker says, so that a run of any
// length leaves the page free, and Stop ends the run at once.
'use strict';

const PageRunner = (() => {
  // source: the Worker's script (the programs' factories, page/state.js,
  // page/run.js, page/worker.js); wasm: { hozzarendeles, companion }, the
  // programs' WebAssembly bytes.
  function create(source, wasm) {
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const modules = Promise.all([WebAssembly.compile(wasm.hozzarendeles), WebAssembly.compile(wasm.companion)])
      .then(([hozzarendeles, companion]) => ({ hozzarendeles, companion }));
    // A Worker takes tens of milliseconds to read its script: one is kept
    // ready, so that a job starts at once and an answer comes in a few.
    let spare = new Worker(url);
    const take = () => {
      const worker = spare;
      spare = new Worker(url);
      return worker;
    };

    // Starts job (see page/worker.js) in a Worker of its own; hear(message)
    // gets each message of the Worker but the last.  Returns { done, stop }:
    // done resolves to what the job found, or to { stopped: true } once
    // stop() has ended the Worker.
    function start(job, hear = () => {}) {
      let worker = null, stopped = false, finish;
      const done = new Promise((resolve) => { finish = resolve; });
      const end = (found) => {
        if (worker) worker.terminate();
        finish(found);
      };
      modules.then((compiled) => {
        if (stopped) return;
        worker = take();
        worker.onmessage = ({ data }) => (data.type === 'done' ? end(data.found) : hear(data));
        worker.onerror = (e) => {
          e.preventDefault();
          end({ refused: `The run failed: ${e.message}` });
        };
        worker.postMessage({ modules: compiled, job });
      }, (error) => end({ refused: `The programs cannot be compiled here: ${error}` }));
      return {
        done,
        stop() {
          stopped = true;
          end({ stopped: true });
        },
      };
    }

    return { start };
  }

  return { create };
})();
