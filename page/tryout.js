// The page's panel "Try a problem of your own": the box that holds a problem
// (as text, or as a table with page/editor.js), Run and Stop, what a run has
// done so far, and the result.  A run goes to the page's Worker
// (page/runner.js): the answer shows as soon as the run without a trace has
// it, the lines of the trace count up as they come, and Stop ends the run at
// once and keeps the trace written until then as a cut trace.  The page
// plays what a run found through play(); this panel never draws the search.
'use strict';

const PageTry = (() => {
  const { $ } = PageDom;
  const LINES_A_STRETCH = 20000;  // lines of a trace read between two turns of the page

  // Gives the page a turn (its keys, clicks and drawing) before more work.
  const turn = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });

  // The states and the tree of a trace that the Worker read, built a
  // stretch at a time; null where wanted() says, between two stretches,
  // that the page no longer wants it.
  async function prepare(trace, wanted) {
    const grown = PageTree.grower(trace);
    const states = PageState.timeliner(trace, grown.visit);
    while (!states.advance(LINES_A_STRETCH)) {
      await turn();
      if (!wanted()) return null;
    }
    return { trace, time: states.time(), tree: grown.tree() };
  }

  const milliseconds = (ms) => (ms < 10 ? ms.toFixed(1) : String(Math.round(ms)));
  const count = (n) => n.toLocaleString('en');

  function say(text, isError) {
    $('run-status').textContent = text;
    $('run-status').classList.toggle('error', Boolean(isError));
  }

  function showResult(result) {
    $('result').textContent = result === null ? '' : result;
    $('result-box').hidden = result === null;
  }

  function progress(text) {
    $('run-progress').textContent = text;
    $('run-progress').hidden = text === '';
  }

  // Run and Stop: one of them at a time, the focus going with them.
  function buttons(isRunning) {
    const focused = document.activeElement;
    $('run').disabled = isRunning;
    $('stop').hidden = !isRunning;
    if (isRunning && focused === $('run')) $('stop').focus();
    if (!isRunning && focused === $('stop')) $('run').focus();
  }

  // What the Worker says of run as it goes: its result, the trace's lines;
  // the page holds maxLines of them at most.
  function hear(run, message, maxLines) {
    if (message.type === 'result') {
      run.result = message.result;
      showResult(message.result);
      say(`The answer came in ${milliseconds(performance.now() - run.started)} ms, from the program run without its trace; `
        + 'the trace is being written (Stop ends the run and keeps what has come).');
    } else if (message.type === 'trace') {
      run.chunks.push(message.bytes);
      run.lines = message.lines;
      // The bytes the page takes can hold more lines than it reads.
      progress(message.full
        ? `${count(Math.min(run.lines, maxLines))} trace lines, all the page holds: the program finishes its search without the rest.`
        : `${count(run.lines)} trace lines so far.`);
    }
  }

  // What a run that ended as ending says, after took milliseconds, of the
  // trace it plays; known: whether its result came before it was stopped.
  function ranWords(ending, took, trace, known) {
    if (ending === 'stopped') {
      return `Stopped after ${milliseconds(took)} ms: the trace written by then, ${count(trace.held)} lines, is played as a cut trace`
        + (known ? '.' : '; the answer was not known yet.');
    }
    return ending === 'capped'
      ? `Ran in ${milliseconds(took)} ms. The trace is longer than the page holds: it is played as far as line ${trace.held}, and the result is the program's, whole.`
      : `Ran in ${milliseconds(took)} ms: ${trace.lines} trace lines.`;
  }

  // runner: the page's PageRunner; maxLines: the lines the page holds;
  // play(prepared, how): plays a search found, how = { problem, line,
  // ending: 'whole', 'capped' or 'stopped' }.
  function create({ runner, maxLines, play }) {
    let played = '';      // the text of the problem whose search the page plays
    let running = null;   // the run going on: { text, job, started, chunks, lines, result }
    let runs = 0;         // runs started: a run that a later one replaced gives up

    // The table editor asks the program for the table of the box's text; a
    // text it refuses is a new problem, and the result of the one before goes.
    const editor = PageEditor.create(async (text) => {
      const found = await runner.start({ kind: 'table', text }).done;
      if (found.refused !== undefined) showResult(null);
      return found;
    }, say);

    // Runs the problem in text and plays its search from line (1 when
    // null); a run going on gives way.  A problem the program refuses
    // leaves the search played as it was, says why, marks the cell it
    // names, and clears the result of the problem before.  Resolves to
    // whether the page plays the problem's search.
    async function run(text, line) {
      drop();
      const id = ++runs;
      const current = () => id === runs;
      const started = performance.now();
      const thisRun = { text, started, chunks: [], lines: 0, result: null, job: null };
      thisRun.job = runner.start({ kind: 'search', text, maxLines }, (message) => hear(thisRun, message, maxLines));
      running = thisRun;
      buttons(true);
      showResult(null);
      progress('');
      say('Running: the answer comes first, then the trace (Stop ends the run and keeps what has come).');
      let found = await thisRun.job.done;
      if (!current()) return false;
      let ending = found.capped ? 'capped' : 'whole';
      if (found.stopped) {
        ending = 'stopped';
        const trace = new Uint8Array(await new Blob(thisRun.chunks).arrayBuffer());
        found = trace.length === 0 ? { refused: '' } : await runner.start({ kind: 'replay', trace, maxLines }).done;
        if (!current()) return false;
      }
      const took = performance.now() - started;
      const prepared = found.refused === undefined ? await prepare(found.trace, current) : null;
      if (!current()) return false;
      if (running === thisRun) running = null;
      buttons(false);
      progress('');
      if (found.refused !== undefined) {
        if (ending === 'stopped') {
          say('Stopped before the program wrote a line of its trace: the page plays the search it played before.');
          return false;
        }
        showResult(null);
        const where = editor.markCell(found.refused);
        say(`${found.refused}${where}. The table, the trace and the tree still show the problem run before.`, true);
        $('restore').hidden = false;
        return false;
      }
      editor.clearMarks();
      $('restore').hidden = true;
      played = text;
      showResult(ending === 'stopped' ? thisRun.result : found.result);
      if (editor.isOn()) await editor.refresh();
      say(ranWords(ending, took, prepared.trace, thisRun.result !== null));
      play(prepared, { problem: text, line, ending });
      return true;
    }

    // Stop: ends the run going on at once; run() plays the trace it wrote.
    function stop() {
      if (running === null) return;
      running.job.stop();
      running = null;
      buttons(false);
      progress('');
      say('Stopped: the page reads the trace written so far\u2026');
    }

    // Ends the run going on, if any, and keeps nothing of it: another
    // replaces it, or the page plays another search.
    function drop() {
      if (running === null) return;
      const gone = running;
      running = null;
      ++runs;
      gone.job.stop();
      buttons(false);
      progress('');
    }

    // The box holds the problem the page plays again, the result of a run
    // gone: the page plays its own trace, of the problem in text.
    function playsOwn(text) {
      drop();
      played = text;
      $('problem').value = text;
      showResult(null);
      $('restore').hidden = true;
      editor.clearMarks();
      if (editor.isOn()) editor.refresh();
    }

    const runBox = () => {
      if (!$('run').disabled) run($('problem').value, null);
    };
    $('run').addEventListener('click', runBox);
    $('stop').addEventListener('click', stop);
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && running !== null) {
        e.preventDefault();
        stop();
      }
    });
    $('edit-mode').addEventListener('click', editor.toggle);
    $('restore').addEventListener('click', () => {
      $('problem').value = played;
      $('restore').hidden = true;
      editor.clearMarks();
      say('The box holds the problem played again.');
      if (editor.isOn()) editor.refresh();
    });
    $('grid-scroll').addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        runBox();
      } else {
        editor.moveInGrid(e);
      }
    });
    $('problem').addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        runBox();
      }
    });

    return { run, stop, say, playsOwn };
  }

  return { create };
})();
