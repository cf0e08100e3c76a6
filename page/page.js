// The script of the page of hozzarendeles-fa --html: what draws and moves.
// hozzarendeles-fa replays the trace and hands this page one step for each
// trace line (see fa/page.hpp for the letters).  The pure parts come before
// this file in the page: page/state.js decodes the steps and builds the state
// of a line (the phase, the assignment, the running cost, the bound, the
// best so far, the rows tried at each column), page/words.js says what happens
// at a line, page/tree.js builds the search tree, page/problem.js writes the
// problem and the address, page/run.js runs the programs built for
// WebAssembly.  This script draws them at the current line, and moves; Run
// plays the search of the problem typed in, as the programs themselves
// found it.  Nothing here searches: every decision was made by the replay.
'use strict';

(function () {
  const LINE_HEIGHT = 20.8;  // px: 1.3rem, as .tl in the style
  const SNAPSHOT_EVERY = 1024;

  // ---- The steps and the state they build (page/state.js), for the trace
  // the page plays: its own, or that of a problem run in the page.
  let data, trace, held, codes, values, echo, N, M, width, lastColumn, snapshots, tree;
  const REJECTED = PageState.REJECTED;
  const initial = () => PageState.initial(trace);
  const copy = PageState.copy;
  const apply = (s, n) => PageState.apply(trace, s, n);

  // Takes the page's data: decodes it, and keeps states at every
  // SNAPSHOT_EVERY lines, so that any line is reached quickly:
  // snapshots[t] is the state after line t * SNAPSHOT_EVERY.
  function load(newData) {
    data = newData;
    trace = PageState.decode(data);
    ({ held, codes, values, echo, N, M, width, lastColumn } = trace);
    snapshots = [initial()];
    const s = initial();
    for (let n = 1; n <= held; ++n) {
      apply(s, n);
      if (n % SNAPSHOT_EVERY === 0) snapshots.push(copy(s));
    }
    tree = PageTree.build(codes, values, held);
  }

  function stateAt(n) {
    const s = copy(snapshots[Math.floor(n / SNAPSHOT_EVERY)]);
    for (let m = s.line + 1; m <= n; ++m) apply(s, m);
    return s;
  }

  // ---- The text of a trace line, as the program wrote it.
  const lineText = (n) => PageState.lineText(trace, n);

  // ---- Drawing.
  const $ = (id) => document.getElementById(id);
  const el = (tag, className, text) => {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  };

  const costOf = (row, column) => PageState.costOf(trace, row, column);

  // Scrolls the table sideways, where it is wider than its panel, so that
  // the current column is in view; the page itself does not move.
  function keepColumnInView() {
    const box = $('table-scroll');
    const th = box.querySelector('th.current');
    if (!th) return;
    const left = th.getBoundingClientRect().left - box.getBoundingClientRect().left + box.scrollLeft;
    const right = left + th.offsetWidth;
    if (left < box.scrollLeft + 60) box.scrollLeft = Math.max(0, left - 60);
    else if (right > box.scrollLeft + box.clientWidth) box.scrollLeft = right - box.clientWidth + 20;
  }

  function drawTable(s) {
    const table = $('costs');
    table.replaceChildren();
    if (width === 0) return;
    const head = table.insertRow();
    head.appendChild(el('th', '', 'row'));
    for (let c = 0; c < width; ++c) {
      const th = el('th', c === 0 ? 'pairs' : '', c === 0 ? 'pairs' : String(c));
      if (c >= 1 && c === s.i && s.i <= M) th.classList.add('current');
      head.appendChild(th);
    }
    const assigned = Math.min(s.i - 1, M);  // columns 1..i-1 hold their rows
    const rows = N >= 0 ? N : echo.length - 1;
    for (let r = 1; r <= rows; ++r) {
      const tr = table.insertRow();
      const th = el('th', '', String(r));
      for (let c = 1; c <= assigned; ++c) if (s.X[c] === r) th.classList.add('taken');
      tr.appendChild(th);
      for (let c = 0; c < width; ++c) {
        const td = tr.insertCell();
        td.dataset.row = r;
        td.dataset.column = c;
        if (r >= s.echoRows) {
          td.className = 'pending';
          continue;
        }
        const cost = costOf(r, c);
        if (c === 0) {
          td.className = 'pairs';
          td.textContent = String(cost);
          continue;
        }
        td.textContent = cost === 0 ? '\u2013' : String(cost);
        if (cost === 0) td.classList.add('none');
        if (c <= assigned && s.X[c] === r) td.classList.add('held');
        if (s.best && s.best[c - 1] === r) td.classList.add('best');
        if (s.j === r && s.i === c && s.fate && s.fate !== 'x') {
          td.classList.add('candidate', REJECTED.includes(s.fate) ? 'rejected' : 'takes');
        }
      }
    }
  }

  // What happens at this line, in words (page/words.js).
  function drawStep(s) {
    const p = $('step-text');
    p.replaceChildren();
    for (const part of PageWords.step(trace, s)) {
      p.append(typeof part === 'string' ? part : el('span', 'fate ' + (part.good ? 'yes' : 'no'), part.fate));
    }
  }

  function drawFigures(s) {
    $('running').textContent = s.cost === null ? '\u2013' : String(s.cost);
    $('bound').textContent = String(s.bound);
    $('best').textContent = s.best ? `total ${s.bestTotal}: rows ${s.best.join(' ')}` : 'none yet';
  }

  // ---- The search tree up to the current line (page/tree.js).
  const TREE_LIMIT = 300;  // nodes drawn whole; past it, finished subtrees are one node each

  function drawTree(s) {
    const box = $('tree');
    box.replaceChildren();
    const view = PageTree.visible(tree, current, TREE_LIMIT);
    if (!view.whole) box.append(el('p', 'note', 'Finished subtrees are drawn as one node each, with their counts.'));
    const list = (items) => {
      const ul = el('ul');
      for (const item of items) {
        const id = item.node;
        const li = el('li');
        const kind = tree.kind[id];
        const span = el('span', 'node ' + ['start', 'forward', 'complete', 'rejected'][kind],
          PageTree.label(tree, id, current) + (item.collapsed ? ` \u2014 ${PageTree.summary(tree, id)}` : ''));
        span.dataset.line = tree.line[id];
        if (item.collapsed) span.classList.add('collapsed');
        if (kind === PageTree.KIND.complete && tree.best[id] && tree.value[id] === s.bestTotal) span.classList.add('best');
        if (kind === PageTree.KIND.forward && isOpen(id)) span.classList.add('open');
        if (id === view.current) span.classList.add('now');
        li.append(span);
        if (item.children.length > 0) li.append(list(item.children));
        ul.append(li);
      }
      return ul;
    };
    const isOpen = (id) => { for (let p = view.current; p !== 0; p = tree.parent[p]) if (p === id) return true; return false; };
    box.append(list(view.children));
    const now = box.querySelector('.now');
    if (now) {
      const top = now.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
      if (top < box.scrollTop || top + now.offsetHeight > box.scrollTop + box.clientHeight) {
        box.scrollTop = Math.max(0, top - box.clientHeight / 2);
      }
    }
  }

  function drawBranch(s) {
    const list = $('branch');
    list.replaceChildren();
    const upTo = Math.min(s.i, lastColumn);
    for (let c = 1; c <= upTo; ++c) {
      const li = el('li');
      li.append(`column ${c}: `);
      if (s.tried[c].length === 0) li.append(el('span', 'empty', 'no row tried yet'));
      for (const t of s.tried[c]) {
        // Green only for a row that holds its column (as in the table) or
        // takes the current one now; a row that took the column earlier in
        // this scan was stepped back from.
        const takingNow = c === s.i && t.row === s.j && s.fate === 'a';
        const state = REJECTED.includes(t.fate) ? 'no' : (c < s.i && t.row === s.X[c]) || takingNow ? 'yes' : 'past';
        const span = el('span', 'row ' + state, String(t.row));
        if (c === s.i && t.row === s.j) span.classList.add('now');
        span.title = { n: 'no cost', o: 'over the bound', t: 'taken', u: 'no cost or over the bound',
          a: state === 'past' ? 'took the column, stepped back from' : 'takes the column' }[t.fate];
        li.append(span);
      }
      list.append(li);
    }
    if (upTo === 0) list.append(el('li', 'empty', s.phase === 'over' ? 'the search is over' : 'the search has not begun'));
  }

  // The trace, drawn only where it is in view: a long trace has a million lines.
  const traceBox = $('trace');
  const traceLines = $('trace-lines');
  let current = 1;

  function drawTrace() {
    const first = Math.max(1, Math.floor(traceBox.scrollTop / LINE_HEIGHT) - 10);
    const last = Math.min(held, Math.ceil((traceBox.scrollTop + traceBox.clientHeight) / LINE_HEIGHT) + 10);
    traceLines.replaceChildren();
    for (let n = first; n <= last; ++n) {
      const div = el('div', 'tl');
      div.dataset.line = n;
      div.style.top = (n - 1) * LINE_HEIGHT + 'px';
      div.append(el('span', 'no', String(n)), lineText(n));
      if (n === current) div.classList.add('current');
      if (codes[n - 1] === 'I' || codes[n - 1] === 'B') div.classList.add('itt');
      traceLines.append(div);
    }
  }

  function keepInView(n) {
    const top = (n - 1) * LINE_HEIGHT;
    if (top < traceBox.scrollTop || top + LINE_HEIGHT > traceBox.scrollTop + traceBox.clientHeight) {
      traceBox.scrollTop = Math.max(0, top - traceBox.clientHeight / 2);
    }
  }

  function drawWhere() {
    $('line-number').textContent = String(current);
    $('line-count').textContent = String(held);
    $('line-text').textContent = held > 0 ? lineText(current) : '';
  }

  function drawNotice() {
    const notes = [];
    if (capped) {
      notes.push(`This search is longer than the page holds: it is played as far as line ${held}, and the result is that of the program run without its trace.`);
    } else if (held < data.lines) notes.push(`This page holds the first ${held} of the trace's ${data.lines} lines (hozzarendeles-fa --max-lines): it stops at line ${held}.`);
    if (data.ending === 'cut' && !capped) notes.push(`The trace stops at line ${data.lines}, before the search ended.`);
    if (data.ending === 'cut in echo') notes.push(`The trace stops inside the table echo, at line ${data.lines}.`);
    $('notice').textContent = notes.join(' ');
    $('notice').hidden = notes.length === 0;
  }

  function draw() {
    const s = stateAt(current);
    drawWhere();
    drawTable(s);
    keepColumnInView();
    drawStep(s);
    drawFigures(s);
    drawBranch(s);
    drawTree(s);
    keepInView(current);
    drawTrace();
    $('slider').value = current;
  }

  // ---- Moving.
  function go(n) {
    if (held === 0) return;
    current = Math.min(Math.max(1, Math.round(n) || 1), held);
    draw();
    const address = PageProblem.fragment(problemShown, current);
    if (location.hash !== address) history.replaceState(null, '', address);
  }

  function find(from, step, wanted) {
    for (let n = from + step; n >= 1 && n <= held; n += step) if (wanted.includes(codes[n - 1])) return n;
    return from;
  }

  let playing = null;
  function pause() {
    if (playing === null) return;
    cancelAnimationFrame(playing.frame);
    playing = null;
    $('play').textContent = '\u25B6 play';
    $('play').setAttribute('aria-pressed', 'false');
  }
  function play() {
    if (playing !== null) return pause();
    if (current >= held) go(1);
    playing = { last: performance.now(), owed: 0, frame: 0 };
    $('play').textContent = '\u23F8 pause';
    $('play').setAttribute('aria-pressed', 'true');
    const tick = (now) => {
      playing.owed += (now - playing.last) / 1000 * Number($('speed').value);
      playing.last = now;
      const lines = Math.floor(playing.owed);
      if (lines > 0) {
        playing.owed -= lines;
        go(current + lines);
      }
      if (current >= held) return pause();
      playing.frame = requestAnimationFrame(tick);
    };
    playing.frame = requestAnimationFrame(tick);
  }

  const moves = {
    start: () => go(1),
    end: () => go(held),
    prev: () => go(current - 1),
    next: () => go(current + 1),
    'prev-improvement': () => go(find(current, -1, 'B')),
    'prev-complete': () => go(find(current, -1, 'IB')),
    'next-complete': () => go(find(current, 1, 'IB')),
    'next-improvement': () => go(find(current, 1, 'B')),
  };
  for (const [id, move] of Object.entries(moves)) {
    $(id).addEventListener('click', () => { pause(); move(); });
  }
  $('play').addEventListener('click', play);
  $('slider').addEventListener('input', (e) => { pause(); go(Number(e.target.value)); });
  traceBox.addEventListener('scroll', drawTrace);
  $('tree').addEventListener('click', (e) => {
    const node = e.target.closest('[data-line]');
    if (node) { pause(); go(Number(node.dataset.line)); }
  });
  traceLines.addEventListener('click', (e) => {
    const line = e.target.closest('.tl');
    if (line) { pause(); go(Number(line.dataset.line)); }
  });
  document.addEventListener('keydown', (e) => {
    if (['SELECT', 'INPUT', 'TEXTAREA'].includes(e.target.tagName) || e.altKey || e.ctrlKey || e.metaKey) return;
    const keys = { ArrowRight: moves.next, ArrowLeft: moves.prev, Home: moves.start, End: moves.end };
    if (keys[e.key]) {
      e.preventDefault();
      pause();
      keys[e.key]();
    } else if (e.key === ' ') {
      e.preventDefault();
      play();
    }
  });
  window.addEventListener('hashchange', () => {
    const wanted = PageProblem.parse(location.hash);
    if (wanted.problem !== null && wanted.problem !== problemShown && programs) {
      $('problem').value = wanted.problem;
      runProblem(wanted.problem, wanted.line);
    } else if (wanted.line !== null) {
      go(wanted.line);
    }
  });

  // ---- Running a problem typed in: the programs built for WebAssembly
  // (page/run.js), where the page holds them.
  function readPrograms() {
    const bytes = (id) => {
      const block = document.getElementById(id);
      if (!block || typeof Hozzarendeles === 'undefined' || typeof HozzarendelesFa === 'undefined') return null;
      return Uint8Array.from(atob(block.textContent.trim()), (c) => c.charCodeAt(0));
    };
    const program = bytes('wasm-hozzarendeles');
    const companion = bytes('wasm-companion');
    if (!program || !companion) return null;
    return { hozzarendeles: { factory: Hozzarendeles, wasm: program }, companion: { factory: HozzarendelesFa, wasm: companion } };
  }
  const programs = readPrograms();
  let problemShown = null;  // the text of the problem run in the page, null for the page's own trace
  let capped = false;       // that problem's trace is longer than the page holds

  function say(text, isError) {
    $('run-status').textContent = text;
    $('run-status').classList.toggle('error', Boolean(isError));
  }

  // Runs the problem in text and plays its search from line (1 when null);
  // a problem the program refuses leaves the page as it was, with the
  // program's message.
  async function runProblem(text, line) {
    pause();
    $('run').disabled = true;
    say('Running\u2026');
    // Let the page show that it runs before the run holds it.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const started = performance.now();
    let found;
    try {
      found = await PageRun.search(programs, text);
    } catch (error) {
      found = { refused: `The run failed: ${error}` };
    }
    const took = performance.now() - started;
    $('run').disabled = false;
    if (found.refused !== undefined) {
      say(found.refused, true);
      return;
    }
    load(found.data);
    problemShown = text;
    capped = found.capped;
    $('result').textContent = found.result;
    $('result-box').hidden = false;
    if (editingTable) await showTable();
    const ms = took < 10 ? took.toFixed(1) : Math.round(took);
    say(capped ? `Ran in ${ms} ms: the trace is longer than the page holds, and is played as far as line ${held}.`
      : `Ran in ${ms} ms: ${data.lines} trace lines.`);
    show(line);
  }

  // ---- The table editor: the costs of the problem in the box, as the
  // program reads them (its echo), a cell each; an edit writes the problem
  // out again in the box.
  let editingTable = false;

  async function showTable() {
    const grid = $('problem-grid');
    const table = await PageRun.tableOf(programs, $('problem').value);
    if (table.refused !== undefined) {
      say(`${table.refused} (the table shows what the program reads: mend the text first)`, true);
      return false;
    }
    const { echo: rows, n, m } = table;
    grid.replaceChildren();
    if (n < 1 || m < 1) {
      grid.append(el('p', '', 'No rows or no columns: change N and M in the text.'));
      return true;
    }
    const cells = Array.from({ length: n + 1 }, (_, r) => Array.from({ length: m + 1 }, (_, c) =>
      (r >= 1 && c >= 1 && rows[r][c] !== 0 ? String(rows[r][c]) : '')));
    const t = el('table');
    const head = t.insertRow();
    head.append(el('th', '', 'row'));
    for (let c = 1; c <= m; ++c) head.append(el('th', '', String(c)));
    for (let r = 1; r <= n; ++r) {
      const tr = t.insertRow();
      tr.append(el('th', '', String(r)));
      for (let c = 1; c <= m; ++c) {
        const input = el('input');
        input.value = cells[r][c];
        input.dataset.row = r;
        input.dataset.column = c;
        input.setAttribute('aria-label', `row ${r}, column ${c}`);
        input.addEventListener('input', () => {
          cells[r][c] = input.value;
          $('problem').value = PageProblem.fromCells(n, m, cells);
        });
        tr.insertCell().append(input);
      }
    }
    grid.append(t);
    return true;
  }

  async function toggleTable() {
    if (!editingTable && !(await showTable())) return;
    editingTable = !editingTable;
    $('problem-grid').hidden = !editingTable;
    $('problem').hidden = editingTable;
    $('edit-mode').textContent = editingTable ? 'edit as text' : 'edit as a table';
    $('edit-mode').setAttribute('aria-pressed', String(editingTable));
  }

  // Draws the trace just loaded, from line.
  function show(line) {
    traceLines.style.height = held * LINE_HEIGHT + 'px';
    $('slider').max = Math.max(held, 1);
    drawNotice();
    current = 1;
    go(line === null ? 1 : line);
  }

  load(JSON.parse(document.getElementById('trace-data').textContent));
  const opened = PageProblem.parse(location.hash);
  if (programs) {
    document.querySelector('main').classList.add('with-problem');
    $('problem-panel').hidden = false;
    $('problem').value = opened.problem !== null ? opened.problem : PageProblem.fromEcho(echo, N, M);
    $('run').addEventListener('click', () => runProblem($('problem').value, null));
    $('edit-mode').addEventListener('click', toggleTable);
    // Enter in a cell runs the problem.
    $('problem-grid').addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !$('run').disabled) {
        e.preventDefault();
        runProblem($('problem').value, null);
      }
    });
    $('problem').addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && (e.ctrlKey || e.metaKey) && !$('run').disabled) {
        e.preventDefault();
        runProblem($('problem').value, null);
      }
    });
  }
  show(opened.line);
  if (opened.bad) say('The problem in the address cannot be read: the page plays its own trace.', true);
  if (programs && opened.problem !== null) runProblem(opened.problem, opened.line);
})();
