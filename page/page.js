// The script of the page of hozzarendeles-fa --html: what draws and what
// answers the keys and the pointer.  The pure parts come before it in the
// page: page/state.js (the state at a line), page/words.js (what a line
// says), page/code.js (the statement that wrote it), page/tree.js (the search
// tree), page/moves.js (the steps and the keys), page/exercise.js (the page
// as an exercise), page/problem.js (the problem and the address),
// page/tour.js (tours) and page/bounds.js (the bounds compared); then
// page/dom.js (its helpers), page/stage.js (the stage fitted to the window
// at the type's size), page/editor.js (the table editor of a problem
// typed in), page/runner.js (the Worker that runs the programs built for
// WebAssembly), page/tryout.js (the panel that runs a problem typed in) and
// page/lesson.js, which draws the tour and the bounds.  Nothing here
// searches: every decision was made by the replay, and is shown when its
// line comes.
'use strict';

(function () {
  // The page as it opened, before anything here changes it: what a tour
  // saved with the page is written into (page/lesson.js).
  const pageSource = '<!DOCTYPE html>\n' + document.documentElement.outerHTML;
  const TREE_LIMIT = 300;  // nodes drawn whole; past it, finished subtrees are one node each
  const { $, el } = PageDom;

  // ---- The trace the page plays: its own, or that of a problem run in the page.
  let trace, time, tree;
  let current = 1;   // the line shown
  let horizon = 1;   // the furthest line seen since the last new trace: the tree shows it, greyed
  let problemShown = null;  // the text of the problem run in the page, null for the page's own trace
  let ending = 'whole';     // how that problem's run ended: 'whole', 'capped' (longer than the page holds) or 'stopped'
  let playing = null;       // while the page plays: the frame asked for and the time owed
  let searches = 0;         // the searches played: a new one is fitted to the stage anew
  let typeStep = 0;         // the step of the panels' type (page/stage.js)

  // The address of the line shown: the problem, the tour, the settings of
  // "you be the search" where given, the type's step (page/problem.js).
  const address = (perform = '') => PageProblem.fragment(problemShown, current, lesson.text(), perform, typeStep);

  // The search the page plays: { trace, time, tree }.
  function use(searched) {
    ({ trace, time, tree } = searched);
    horizon = 1;
    ++searches;
  }

  // The page's own trace, read once.
  const ownData = JSON.parse(document.getElementById('trace-data').textContent);
  const own = (() => {
    const ownTrace = PageState.traceOf(ownData);
    const grown = PageTree.grower(ownTrace);
    return { trace: ownTrace, time: PageState.timeline(ownTrace, grown.visit), tree: grown.tree() };
  })();
  use(own);
  const stateAt = (n) => PageState.stateAt(trace, time, n);

  // ---- The cost table: built once for each trace (and each row the echo
  // adds), its cells' classes and names set at each line, so that a step
  // changes what it shows and no more.
  let tableBuilt = { trace: null, echoRows: -1 };

  function buildTable(s) {
    const table = $('costs');
    table.replaceChildren();
    tableBuilt = { trace, echoRows: s.echoRows };
    if (trace.width === 0) return;
    const head = table.createTHead().insertRow();
    head.append(el('th', 'rowhead', 'row'));
    for (let c = 0; c < trace.width; ++c) {
      const th = el('th', c === 0 ? 'pairs' : '', c === 0 ? 'pairs' : String(c));
      th.scope = 'col';
      head.append(th);
    }
    const body = table.createTBody();
    const rows = trace.N >= 0 ? trace.N : trace.echo.length - 1;
    for (let r = 1; r <= rows; ++r) {
      const tr = body.insertRow();
      const th = el('th', 'rowhead', String(r));
      th.scope = 'row';
      tr.append(th);
      for (let c = 0; c < trace.width; ++c) {
        const td = tr.insertCell();
        td.dataset.row = r;
        td.dataset.column = c;
        // A cost the echo has not come to yet holds its place unseen, so
        // that the table keeps its widths from the first line.
        const cost = PageState.costOf(trace, r, c);
        const text = c === 0 ? String(cost) : cost === 0 ? '\u2013' : String(cost);
        if (r >= s.echoRows) td.append(el('span', 'unread', text));
        else td.textContent = text;
      }
    }
  }

  // Sets what an element says, where it says something else.
  function setClass(e, className) { if (e.className !== className) e.className = className; }
  function setLabel(e, label) { if (e.getAttribute('aria-label') !== label) e.setAttribute('aria-label', label); }

  function drawTable(s) {
    if (tableBuilt.trace !== trace || tableBuilt.echoRows !== s.echoRows) buildTable(s);
    const table = $('costs');
    if (trace.width === 0) return;
    const assigned = Math.min(s.i - 1, trace.M);  // columns 1..i-1 hold their rows
    // The cheaper assignment that the cut lost, where the words name it:
    // at the line where it is lost and at the end.
    const cheaper = PageWords.missed(trace) && (current === trace.held || current === trace.cheapest.lostAt) ? trace.cheapest.rows : null;
    const heads = table.tHead.rows[0].cells;
    for (let c = 1; c < trace.width; ++c) setClass(heads[c + 1], c === s.i && s.i <= trace.M ? 'current' : '');
    const rows = table.tBodies[0].rows;
    for (let r = 1; r <= rows.length; ++r) {
      const cells = rows[r - 1].cells;
      let taken = false;
      for (let c = 1; c <= assigned; ++c) taken = taken || s.X[c] === r;
      setClass(cells[0], taken ? 'rowhead taken' : 'rowhead');
      for (let c = 0; c < trace.width; ++c) {
        const td = cells[c + 1];
        if (r >= s.echoRows) {
          setClass(td, 'pending' + (c === 0 ? ' pairs' : ''));
          setLabel(td, `row ${r}, column ${c}: not read yet`);
          continue;
        }
        const cost = PageState.costOf(trace, r, c);
        if (c === 0) {
          setClass(td, 'pairs');
          setLabel(td, `row ${r}: ${cost} pairs`);
          continue;
        }
        const classes = [];
        const states = [];
        if (cost === 0) classes.push('none');
        if (c <= assigned && s.X[c] === r) { classes.push('held'); states.push('held'); }
        if (s.best && s.best[c - 1] === r) { classes.push('best'); states.push('in the best so far'); }
        if (cheaper && cheaper[c - 1] === r) { classes.push('cheaper'); states.push('in the cheaper assignment the search lost'); }
        if (s.j === r && s.i === c && s.status !== '' && s.status !== 'none') {
          classes.push('candidate');
          if (s.status === 'rejected') { classes.push('rejected'); states.push('turned down'); }
          else if (s.status === 'takes') { classes.push('takes'); states.push('takes the column'); }
          else states.push('being checked');
        }
        setClass(td, classes.join(' '));
        setLabel(td, `row ${r}, column ${c}: ${cost === 0 ? 'no cost' : String(cost)}${states.length > 0 ? ', ' + states.join(', ') : ''}`);
      }
    }
  }

  // Scrolls the table inside its box so that the candidate's cell, or the
  // current column, is in view beside the row and pair headers and below
  // the column headers, which stay: by whole columns and rows where the
  // stage fitted the box to them (page/stage.js).
  function keepCandidateInView() {
    if (stage.fitted()) return stage.keepCandidateInView();
    const box = $('table-scroll');
    const target = box.querySelector('td.candidate') || box.querySelector('th.current');
    if (!target) return;
    const sticky = box.querySelector('thead .pairs');
    const head = box.querySelector('thead');
    const edge = box.getBoundingClientRect().left + box.clientLeft;
    PageDom.keepInBox(box, target, {
      left: sticky ? sticky.getBoundingClientRect().right - edge : 0,
      top: target.tagName === 'TD' && head ? head.getBoundingClientRect().height : 0,
      margin: 8,
    });
  }

  // ---- What happens at this line, in words (page/words.js); announced to
  // a screen reader as it changes, but not while the page plays.
  function drawStep(s) {
    const p = $('step-text');
    p.setAttribute('aria-live', playing === null ? 'polite' : 'off');
    p.replaceChildren();
    for (const part of PageWords.step(trace, s)) {
      p.append(typeof part === 'string' ? part : el('span', 'fate ' + (part.good ? 'yes' : 'no'), part.fate));
    }
  }

  function drawFigures(s) {
    $('running').textContent = s.cost === null ? '\u2013' : String(s.cost);
    $('bound').textContent = String(s.bound);
    $('best').textContent = s.best ? `total ${s.bestTotal}: ${PageWords.assignmentShort(s.best)}` : 'none yet';
  }

  // ---- The code panel (page/code.js): drawn once, marked at each line.
  function buildCode() {
    const box = $('code');
    box.replaceChildren();
    for (const f of PageCode.FUNCTIONS) {
      const heading = el('p', 'fn');
      heading.append(el('b', '', f.fn), ` \u2014 ${f.gloss}`);
      box.append(heading);
      const list = el('ol');
      PageCode.STATEMENTS.forEach((st, index) => {
        if (st.fn !== f.fn) return;
        const li = el('li');
        li.dataset.statement = index;
        li.append(el('span', 'stmt', '  '.repeat(st.depth) + PageCode.codeOf(st, trace.labels)), el('span', 'gloss', st.gloss));
        list.append(li);
      });
      box.append(list);
    }
  }

  function drawCode(s) {
    const box = $('code');
    const at = current >= 1 && trace.held > 0 ? PageCode.statementAt(trace, current) : -1;
    for (const li of box.querySelectorAll('li[aria-current]')) li.removeAttribute('aria-current');
    const li = box.querySelector(`li[data-statement="${at}"]`);
    if (li) li.setAttribute('aria-current', 'step');
    fillVariables(s);
  }

  function fillVariables(state) {
    const vars = $('variables');
    vars.replaceChildren();
    for (const v of PageCode.variables(trace, state)) {
      vars.append(el('dt', '', v.name), el('dd', '', v.value === '' ? '\u2013' : v.value), el('dd', 'gloss', v.gloss));
    }
  }

  // The variables keep the height of the most they can show, every column
  // holding the widest row, so that the code above them keeps its box from
  // one line to the next; the stage holds them so as it fits (below).
  function holdVariables() {
    const vars = $('variables');
    const rows = trace.N >= 1 ? trace.N : 1;
    const last = trace.lastColumn;
    vars.style.minHeight = '';
    fillVariables(Object.assign({}, stateAt(current >= 1 ? current : 1), { phase: 'search', i: last, j: rows, k: last,
      cost: trace.ceiling, bound: trace.ceiling, X: Array.from({ length: last + 2 }, () => rows) }));
    vars.style.minHeight = vars.offsetHeight + 'px';
    // The figures too, for the longest best assignment.
    const figures = $('figures');
    figures.style.minHeight = '';
    const total = -Math.abs(trace.ceiling) * (last + 1);
    $('best').textContent = `total ${total}: ${PageWords.assignmentShort(Array.from({ length: last }, () => rows))}`;
    figures.style.minHeight = figures.offsetHeight + 'px';
  }

  // Scrolls the code so that the statement marked is in view, with a
  // statement's height of room around it for what comes before and after.
  function keepStatementInView() {
    const li = $('code').querySelector('li[aria-current]');
    if (li) PageDom.keepInBox($('code'), li, { margin: li.getBoundingClientRect().height });
  }

  // ---- The search tree up to this line (page/tree.js), with what the page
  // has shown past it greyed: a node clicked leaves the rest in view.  The
  // tree is one Tab stop, its nodes a tree of the usual keys (treeKey,
  // below): the node last moved to keeps the focus and the Tab stop from
  // one drawing to the next, else the node where the search is.
  const treeView = { focus: -1, closed: new Set() };  // tree node ids
  function drawTree(s) {
    const box = $('tree');
    box.replaceChildren();
    const upTo = hidesAhead() ? current : horizon;
    const view = PageTree.visible(tree, current, TREE_LIMIT, upTo);
    if (!view.whole) box.append(el('p', 'note', 'Finished subtrees are drawn as one node each, with their counts.'));
    const greyNote = lesson.treeNote(current);
    if (greyNote) box.append(el('p', 'note', greyNote));
    // One list, each node with its level, and its place among its siblings,
    // so that a node is named by what it shows and nothing of its subtree.
    const ul = el('ul');
    ul.setAttribute('role', 'tree');
    ul.setAttribute('aria-label', 'The search tree up to this line: the arrow keys move, Enter goes to the line of a node');
    const add = (items, level) => items.forEach((item, place) => {
      const id = item.node;
      const li = el('li');
      const kind = tree.kind[id];
      const upToLine = item.future ? upTo : current;
      const greyed = item.collapsed ? lesson.greyedIn(id) : '';
      const text = PageTree.label(tree, id, upToLine) + (item.collapsed ? ` \u2014 ${PageTree.summary(tree, id)}` : '');
      const node = el('span', 'node ' + ['start', 'forward', 'complete', 'rejected'][kind], text);
      node.dataset.line = tree.line[id];
      const states = [];
      if (greyed) {
        node.append('; ', el('span', 'greyed', greyed.short));
        states.push(greyed.long);
      }
      if (item.collapsed) node.classList.add('collapsed');
      if (kind === PageTree.KIND.complete && tree.best[id] && tree.value[id] === s.bestTotal && !item.future) node.classList.add('best');
      if (kind === PageTree.KIND.forward && view.open.has(id)) { node.classList.add('open'); states.push('on the search\u2019s path'); }
      if (id === view.current) { node.classList.add('now'); states.push('where the search is'); }
      if (item.future) { node.classList.add('future'); states.push('later in the search'); }
      const unvisited = lesson.unvisited(id);
      if (unvisited) { node.classList.add('unvisited'); states.push(unvisited); }
      // Named by what the node shows, then its states in words.
      node.id = `tree-node-${id}`;
      const said = el('span', 'visually-hidden', `${states.length > 0 ? ', ' + states.join(', ') : ''}: go to line ${tree.line[id]}`);
      said.id = `tree-said-${id}`;
      li.setAttribute('role', 'treeitem');
      li.setAttribute('aria-labelledby', `${node.id} ${said.id}`);
      li.setAttribute('aria-level', String(level));
      li.setAttribute('aria-setsize', String(items.length));
      li.setAttribute('aria-posinset', String(place + 1));
      li.style.setProperty('--level', String(level - 1));
      if (item.children.length > 0) li.setAttribute('aria-expanded', String(!treeView.closed.has(id)));
      if (id === view.current) li.setAttribute('aria-current', 'step');
      li.dataset.node = id;
      li.tabIndex = -1;
      li.append(node, said);
      ul.append(li);
      add(item.children, level + 1);
    });
    if (view.children.length === 0) {
      box.append(el('p', 'note', 'No step of the search yet: the tree grows from here as rows take columns.'));
      return;
    }
    add(view.children, 1);
    box.append(ul);
    showOpen();
    const stop = treeItems().find((li) => Number(li.dataset.node) === treeView.focus)
      || box.querySelector('li[aria-current="step"]') || treeItems()[0];
    if (stop) stop.tabIndex = 0;
  }

  // Hides the nodes under a node closed.
  function showOpen() {
    let closedAt = Infinity;  // the level of the closed node whose subtree this is
    for (const li of $('tree').querySelectorAll('[role="treeitem"]')) {
      const level = Number(li.getAttribute('aria-level'));
      if (level <= closedAt) closedAt = Infinity;
      li.hidden = level > closedAt;
      if (closedAt === Infinity && li.getAttribute('aria-expanded') === 'false') closedAt = level;
    }
  }

  // The tree's nodes that show, in order.
  const treeItems = () => [...$('tree').querySelectorAll('[role="treeitem"]:not([hidden])')];

  function focusTreeItem(li) {
    if (!li) return;
    for (const other of $('tree').querySelectorAll('[role="treeitem"][tabindex="0"]')) other.tabIndex = -1;
    li.tabIndex = 0;
    treeView.focus = Number(li.dataset.node);
    li.focus();
    PageDom.keepInBox($('tree'), li.querySelector('.node'), { margin: 8 });
  }

  // The keys of a tree: up and down the nodes that show, Home and End the
  // first and last, right opens a node or goes to its first child, left
  // closes it or goes to its parent; Enter goes to the node's line and
  // leaves the focus where it is.
  function treeKey(e) {
    const li = e.target.closest('[role="treeitem"]');
    if (!li || e.altKey || e.ctrlKey || e.metaKey) return;
    const items = treeItems();
    const at = items.indexOf(li);
    const level = Number(li.getAttribute('aria-level'));
    const expanded = li.getAttribute('aria-expanded');
    let to = null;
    switch (e.key) {
      case 'ArrowDown': to = items[at + 1]; break;
      case 'ArrowUp': to = items[at - 1]; break;
      case 'Home': to = items[0]; break;
      case 'End': to = items[items.length - 1]; break;
      case 'ArrowRight':
        if (expanded === 'false') setTreeOpen(li, true);
        else if (expanded === 'true') to = items[at + 1];
        break;
      case 'ArrowLeft':
        if (expanded === 'true') setTreeOpen(li, false);
        else to = items.slice(0, at).reverse().find((p) => Number(p.getAttribute('aria-level')) === level - 1);
        break;
      case 'Enter':
        treeView.focus = Number(li.dataset.node);
        pause();
        go(Number(li.querySelector('.node').dataset.line), true);
        break;
      default: return;
    }
    e.preventDefault();
    e.stopPropagation();
    if (to) focusTreeItem(to);
  }

  function setTreeOpen(li, open) {
    const id = Number(li.dataset.node);
    if (open) treeView.closed.delete(id); else treeView.closed.add(id);
    li.setAttribute('aria-expanded', String(open));
    showOpen();
  }

  // Scrolls the tree so that the node where the search is, when it is out
  // of view, comes to the middle of the box.
  function keepNodeInView() {
    const box = $('tree');
    const now = box.querySelector('.now');
    if (now && now.offsetParent !== null) PageDom.keepInBox(box, now, { margin: box.clientHeight / 2 });
  }

  function drawBranch(s) {
    const list = $('branch');
    list.replaceChildren();
    const upTo = Math.min(s.i, trace.lastColumn);
    for (let c = 1; c <= upTo; ++c) {
      const li = el('li');
      li.append(`column ${c}: `);
      if (s.tried[c].length === 0) li.append(el('span', 'empty', 'no row tried yet'));
      for (const t of s.tried[c]) {
        // Green only for a row that holds its column (as in the table) or
        // takes the current one now; a row that took the column earlier in
        // this scan was stepped back from.
        const takingNow = c === s.i && t.row === s.j && s.status === 'takes';
        const state = t.fate === '' ? 'checking' : PageState.rejects(trace, t.fate) ? 'no'
          : (c < s.i && t.row === s.X[c]) || takingNow ? 'yes' : 'past';
        const why = { checking: 'being checked', past: 'took the column, stepped back from',
          yes: takingNow ? 'takes the column' : 'holds the column' }[state] || `turned down: ${trace.fateOf[t.fate].name}`;
        // The number shows; a screen reader hears the row and why.
        const span = el('span', 'row ' + state);
        span.append(el('span', 'visually-hidden', 'row '), String(t.row), el('span', 'visually-hidden', `, ${why}; `));
        span.title = why;
        li.append(span);
      }
      list.append(li);
    }
    if (upTo === 0) list.append(el('li', 'empty', s.phase === 'over' ? 'The search is over.' : 'The search has not begun: it starts at column 1 once the echo has ended.'));
  }

  // ---- The trace, drawn only where it is in view: a long trace has a
  // million lines.  The height of a line is measured, not assumed.
  const traceBox = $('trace');
  const traceLines = $('trace-lines');
  const measureLine = () => {
    const probe = el('div', 'tl', 'x');
    probe.style.visibility = 'hidden';
    traceLines.append(probe);
    const h = probe.getBoundingClientRect().height || 20;
    probe.remove();
    return h;
  };
  let lineHeight = measureLine();  // anew when the window's width changes the layout
  // What comes after the line is hidden while a question waits for its
  // answer: the exercise's, or a tour stop's.
  const hidesAhead = () => exercise.isOn() || lesson.hidesAhead();
  const lastShownLine = () => (hidesAhead() ? current : trace.held);

  function drawTrace() {
    const last = Math.min(lastShownLine(), Math.ceil((traceBox.scrollTop + traceBox.clientHeight) / lineHeight) + 10);
    const first = Math.max(1, Math.floor(traceBox.scrollTop / lineHeight) - 10);
    traceLines.replaceChildren();
    const lost = PageWords.missed(trace) ? trace.cheapest.lostAt : 0;
    for (let n = first; n <= last; ++n) {
      const div = el('div', 'tl');
      div.dataset.line = n;
      div.style.top = (n - 1) * lineHeight + 'px';
      div.append(el('span', 'no', String(n)), PageState.lineText(trace, n));
      if (n === current) { div.classList.add('current'); div.setAttribute('aria-current', 'true'); }
      const code = trace.codes[n - 1];
      if (code === trace.kinds.complete || code === trace.kinds.improves) div.classList.add('itt');
      if (n === lost && (!hidesAhead() || n <= current)) div.classList.add('lost');
      traceLines.append(div);
    }
  }

  // Scrolls the trace so that line n is in view, the trace's height first
  // set to the lines it shows.
  function keepInView(n) {
    traceLines.style.height = lastShownLine() * lineHeight + 'px';
    traceLines.style.setProperty('--number-width', `${String(trace.held).length}ch`);
    const top = (n - 1) * lineHeight;
    if (top < traceBox.scrollTop || top + lineHeight > traceBox.scrollTop + traceBox.clientHeight) {
      traceBox.scrollTop = Math.max(0, top - Math.max(0, traceBox.clientHeight - lineHeight) / 2);
    }
  }

  function drawWhere() {
    $('line-number').textContent = String(current);
    $('line-count').textContent = String(trace.held);
    $('line-text').textContent = trace.held > 0 ? PageState.lineText(trace, current) : '';
  }

  function drawNotice() {
    const notes = [];
    if (ending === 'capped') {
      notes.push(`This search is longer than the page holds: it is played as far as line ${trace.held}; the program went on without the rest of its trace, and its result is whole.`);
    } else if (ending === 'stopped') {
      notes.push(`This run was stopped: its trace is played as far as line ${trace.held}, where it had come.`);
    } else if (trace.ending === 'capped') {
      notes.push(`This page holds the first ${trace.held} lines of the trace (hozzarendeles-fa --max-lines) and read no further: it stops at line ${trace.held}.`);
    }
    // The program's answer where the page read no further, from the
    // companion, as the program's --json gives it; a Run shows its own.
    const answer = trace.cappedAnswer;
    if (answer && ending === 'whole') {
      notes.push(answer.status === 'found'
        ? `The program's answer: ${answer.total}, rows ${answer.rows.join(', ')} for columns 1 to ${answer.rows.length}.`
        : answer.status === 'none' ? 'The program\'s answer: -1, no assignment exists.'
          : 'The program\'s answer: -1, no assignment below the ceiling.');
    }
    if (trace.ending === 'cut' && ending === 'whole') notes.push(`The trace stops at line ${trace.lines}, before the search ended.`);
    if (trace.ending === 'cut in echo') notes.push(`The trace stops inside the table echo, at line ${trace.lines}.`);
    $('notice').textContent = notes.join(' ');
    $('notice').hidden = notes.length === 0;
  }

  // The strip a phone pins under its controls: what the panels say of this
  // line, at a glance (the panels themselves are what a screen reader hears).
  function drawGlance() {
    if (getComputedStyle($('glance')).display === 'none') return;
    $('glance-line').textContent = `line ${current}`;
    $('glance-trace').textContent = trace.held > 0 ? PageState.lineText(trace, current) : '';
    const cell = $('costs').querySelector('td.candidate');
    $('glance-cell').textContent = cell ? cell.getAttribute('aria-label') : '';
    const statement = $('code').querySelector('li[aria-current] .stmt');
    $('glance-statement').textContent = statement ? statement.textContent.trim() : '';
    $('glance-step').textContent = $('step-text').textContent;
  }

  // A button that can do nothing now is disabled.
  function drawButtons() {
    for (const move of PageMoves.MOVES) {
      const button = $(move.id);
      const to = PageMoves.target(move, current, trace.held, time.marks);
      button.disabled = to === current;
    }
    $('play').disabled = trace.held <= 1;
  }

  function draw() {
    // A redraw replaces the tree's nodes and the exercise's choices; the
    // focus, if it was on one, stays in its panel (below).
    const focused = document.activeElement;
    const focusIn = focused ? focused.closest('#tree, #quiz') : null;
    const s = stateAt(current);
    drawWhere();
    drawTable(s);
    fitStage();
    drawStep(s);
    drawFigures(s);
    drawCode(s);
    drawBranch(s);
    drawTree(s);
    drawButtons();
    exercise.draw(s);
    lesson.draw();
    drawGlance();
    $('slider').value = current;
    // Once every panel is drawn and its boxes have the sizes they keep, the
    // boxes scroll (a layout, once) and the trace draws the lines in view.
    keepCandidateInView();
    keepStatementInView();
    keepNodeInView();
    keepInView(current);
    keepQuestionInView();
    drawTrace();
    // In the exercise the focus goes on to what asks next from an answer
    // given, the next question or a new problem, not from the list of what
    // it asks about.
    const answered = focusIn && focusIn.id === 'quiz' && (['quiz-next', 'quiz-new'].includes(focused.id) || focused.closest('#quiz-form'));
    if (focusIn && (answered || !focusIn.contains(document.activeElement))) keepFocusIn(focusIn);
    if (focused && focused.tagName === 'BUTTON' && focused.disabled) handOnFocus(focused);
  }

  // The exercise's box scrolls inside the table's panel: it shows the
  // question with all its choices (or the box for its number), or else what
  // the answer was worth with the way on, each from its start where the box
  // is too short for both.
  function keepQuestionInView() {
    if ($('quiz').hidden) return;
    const asked = $('quiz-choices').firstElementChild ? $('quiz-choices') : $('quiz-form').hidden ? null : $('quiz-form');
    const summed = $('quiz-summary').firstElementChild;
    const shown = asked ? [$('quiz-question'), asked]
      : [$('quiz-feedback').textContent ? $('quiz-feedback') : $('quiz-question'), summed || $('quiz-next')];
    for (const e of shown.reverse()) PageDom.keepInBox($('quiz'), e, { margin: 4 });
    // On a phone, a question or an answer's feedback new on the screen
    // comes into the window; stepping on leaves the page where it is.
    const now = shown.map((e) => e.textContent).join('\n');
    if (now !== quizShown) for (const e of shown) PageDom.keepInWindow(e);
    quizShown = now;
  }
  let quizShown = '';

  // A button that the line drawn disabled (a step that can go no further,
  // the tour's last stop, its exercise started) hands the focus to the
  // nearest button of its group that still works, so that the focus is not
  // dropped on the page, unseen and out of the keys' order.
  function handOnFocus(button) {
    const group = button.closest('[role="group"], .tour-buttons');
    const buttons = group ? [...group.querySelectorAll('button')] : [];
    const at = buttons.indexOf(button);
    for (let d = 1; d < buttons.length; ++d) {
      const near = [buttons[at - d], buttons[at + d]].find((b) => b && !b.disabled && !b.hidden);
      if (near) {
        near.focus({ preventScroll: true });
        return;
      }
    }
  }

  // Gives the focus back to the panel whose focused element a redraw
  // replaced: to the tree's node where the search now is; in the exercise,
  // to the first choice of a question asked, or else its next question.
  function keepFocusIn(panel) {
    const target = panel.id === 'tree' ? panel.querySelector('[role="treeitem"][tabindex="0"]') || panel
      : panel.querySelector('#quiz-choices button, #quiz-form:not([hidden]) input, #quiz-summary a') || $('quiz-next');
    target.focus({ preventScroll: true });
    // The exercise's box scrolls inside its panel: what has the focus is in
    // its view.
    if (panel.id === 'quiz') PageDom.keepInBox(panel, target, { margin: 4 });
  }

  // ---- Moving.  A jump goes into the browser's history, so that Back
  // returns to where it came from; a step replaces the address.
  function go(n, jump = false) {
    if (trace.held === 0) return;
    // A class held at a stop shows no line of its own trace past it.
    const to = Math.min(Math.max(1, Math.round(n) || 1), trace.held, problemShown === null ? lesson.furthest() : Infinity);
    const moved = to !== current;
    current = to;
    horizon = Math.max(horizon, current);
    draw();
    const here = address();
    if (location.hash !== here) {
      if (jump && moved) history.pushState(null, '', here);
      else history.replaceState(null, '', here);
    }
  }

  function move(m) {
    pause();
    go(PageMoves.target(m, current, trace.held, time.marks), Boolean(m.jump));
  }

  function pause() {
    if (playing === null) return;
    cancelAnimationFrame(playing.frame);
    playing = null;
    $('play-symbol').textContent = '\u25B6';
    $('play-word').textContent = 'play';
    $('play').setAttribute('aria-pressed', 'false');
    draw();
  }
  function play() {
    if (playing !== null) return pause();
    if (current >= trace.held) go(1);
    playing = { last: performance.now(), owed: 0, frame: 0 };
    $('play-symbol').textContent = '\u23F8';
    $('play-word').textContent = 'pause';
    $('play').setAttribute('aria-pressed', 'true');
    const tick = (now) => {
      playing.owed += (now - playing.last) / 1000 * Number($('speed').value);
      playing.last = now;
      const lines = Math.floor(playing.owed);
      if (lines > 0) {
        playing.owed -= lines;
        const from = current;
        go(current + lines);
        if (current === from) return pause();
      }
      if (current >= trace.held) return pause();
      playing.frame = requestAnimationFrame(tick);
    };
    playing.frame = requestAnimationFrame(tick);
  }

  for (const m of PageMoves.MOVES) {
    const button = $(m.id);
    const words = PageMoves.wordsOf(m, trace.labels);
    // The name says in words what the button does, after what it shows.
    const visible = button.textContent.replace(/[^\p{L}\p{N}\u2190\u2192 ]/gu, ' ').replace(/\s+/g, ' ').trim();
    button.setAttribute('aria-label', visible ? `${visible}: ${words}` : words);
    button.setAttribute('aria-keyshortcuts', m.key.length === 1 && m.key !== m.key.toLowerCase() ? `Shift+${m.key}` : m.key);
    button.title = `${words} (${m.key})`;
    button.addEventListener('click', () => move(m));
  }
  $('play').setAttribute('aria-keyshortcuts', 'Space');
  $('play').addEventListener('click', play);
  $('slider').addEventListener('input', (e) => { pause(); go(Number(e.target.value)); });
  $('slider').addEventListener('change', (e) => go(Number(e.target.value), true));
  // The line box starts empty each time it is used: a number typed after
  // one gone to is a line of its own, not digits added to it.
  $('goto-form').addEventListener('submit', (e) => {
    e.preventDefault();
    pause();
    const typed = $('goto').value;
    if (typed === '') return;
    go(Number(typed), true);
    $('goto').value = '';
  });
  $('goto').addEventListener('focus', (e) => e.target.select());
  traceBox.addEventListener('scroll', drawTrace);
  $('tree').addEventListener('click', (e) => {
    const node = e.target.closest('[data-line]');
    if (!node) return;
    treeView.focus = Number(node.closest('[role="treeitem"]').dataset.node);
    pause();
    go(Number(node.dataset.line), true);
  });
  $('tree').addEventListener('keydown', treeKey);
  traceLines.addEventListener('click', (e) => {
    const line = e.target.closest('.tl');
    if (line) { pause(); go(Number(line.dataset.line), true); }
  });

  // What has the focus, as the keys see it (page/moves.js).
  function focusKind(target) {
    const tag = target.tagName;
    if (tag === 'TEXTAREA' || (tag === 'INPUT' && target.type !== 'range')) return 'text';
    if (tag === 'INPUT') return 'slider';
    if (tag === 'SELECT') return 'select';
    if (tag === 'BUTTON' || target.getAttribute('role') === 'button') return 'button';
    return 'other';
  }

  document.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const focus = focusKind(e.target);
    // While the learner performs, the keys are theirs, but for the type's size.
    if (perform.isOn() && e.key !== '+' && e.key !== '-') {
      if (perform.key(e.key, focus)) e.preventDefault();
      return;
    }
    if (exercise.isOn() && (e.key === 'n' || e.key === 'N') && !['text', 'select', 'slider'].includes(focus)) {
      e.preventDefault();
      exercise.next();
      return;
    }
    if ((e.key === '+' || e.key === '-') && !['text', 'select', 'slider'].includes(focus)) {
      e.preventDefault();
      setType(typeStep + (e.key === '+' ? 1 : -1));
      return;
    }
    if (lesson.key(e.key, focus)) {
      e.preventDefault();
      return;
    }
    const m = PageMoves.moveOfKey(e.key, focus);
    if (m) {
      e.preventDefault();
      move(m);
    } else if (e.key === ' ' && focus === 'other') {
      e.preventDefault();
      play();
    }
  });

  // The address changed (Back, Forward, a link): the page plays the search
  // and the line it names, its own trace where it names no problem.
  function followAddress() {
    const wanted = PageProblem.parse(location.hash);
    lesson.follow(wanted);
    pause();
    if (wanted.type !== null && wanted.type !== typeStep) {
      typeStep = wanted.type;
      setHeights();
    }
    // An address without the settings of "you be the search" leaves it.
    if (wanted.perform === null && perform.isOn()) perform.leave();
    let ran = null;
    if (wanted.problem !== null && wanted.problem !== problemShown && tryout) {
      $('problem').value = wanted.problem;
      ran = tryout.run(wanted.problem, wanted.line);
    } else if (wanted.problem === null && problemShown !== null) {
      playOwn(wanted.line);
    } else if (wanted.line !== null) {
      go(wanted.line);
    }
    if (wanted.perform !== null && !perform.isOn()) perform.openFrom(wanted.perform, ran);
  }
  window.addEventListener('popstate', followAddress);
  window.addEventListener('hashchange', followAddress);

  // ---- Running a problem typed in (page/tryout.js): the programs built for
  // WebAssembly, where the page holds them, run by its Worker.
  function readPrograms() {
    const block = (id) => document.getElementById(id);
    const bytes = (id) => Uint8Array.from(atob(block(id).textContent.trim()), (c) => c.charCodeAt(0));
    if (!block('page-worker') || !block('wasm-hozzarendeles') || !block('wasm-companion') || typeof Worker === 'undefined') return null;
    return PageRunner.create(block('page-worker').textContent, { hozzarendeles: bytes('wasm-hozzarendeles'), companion: bytes('wasm-companion') });
  }
  const runner = readPrograms();
  const tryout = runner && PageTry.create({ runner, maxLines: ownData.maxLines, play: playRun });

  // ---- The page as an exercise (page/quiz.js, page/exercise.js): the
  // learner says what the search decides before the page shows it; a new
  // problem, where the page runs problems, starts it afresh.
  // A class's part of the page (page/class/student.js), where the page is
  // a class's: the parts that ask tell it each answer.
  let classroom = null;
  const answered = typeof PageClassroom === 'undefined' ? null : (a) => classroom && classroom.answered(a);
  const exercise = PageQuiz.create({
    view: () => ({ trace, time, current, problem: problemShown }),
    stateAt, go, draw, answered,
    newProblem: tryout && (() => {
      const text = PageProblem.random();
      $('problem').value = text;
      return tryout.run(text, null);
    }),
  });

  // ---- "You be the search" (page/perform.js, page/performer.js): the
  // learner makes the search's decisions, the playback hidden meanwhile.
  const perform = PagePerformer.create({
    trace: () => trace,
    run: tryout && ((text) => {
      $('problem').value = text;
      return tryout.run(text, null);
    }),
    watch: (line) => {
      go(line, true);
      play();
    },
    shown: (on) => {
      document.body.classList.toggle('performing', !on);
      if (on) draw();
    },
    address: (settings) => history.replaceState(null, '', address(settings || '')),
    problem: () => problemShown,
    answered,
  });

  // A student's trace beside the search's (page/compare.js, page/comparer.js).
  PageComparer.create({ trace: () => trace, stateAt, go: (n) => { pause(); go(n, true); } });

  // Plays the search of a problem run in the page.
  function playRun(prepared, how) {
    use(prepared);
    problemShown = how.problem;
    ending = how.ending;
    show(how.line, true);
  }

  // Plays the page's own trace again (Back from a run), at line.
  // What the Run said is of a run no longer played: the panel says again
  // what it said of the page's own problem.
  function playOwn(line) {
    use(own);
    problemShown = null;
    ending = 'whole';
    if (tryout) {
      tryout.playsOwn(ownText);
      tryout.say(ownSaid.text, ownSaid.error);
    }
    show(line);
  }

  // Draws the trace just loaded, from line.
  function show(line, jump = false) {
    $('slider').max = Math.max(trace.held, 1);
    $('goto').max = Math.max(trace.held, 1);
    drawNotice();
    exercise.reset();
    lesson.loaded();
    if (classroom && problemShown === null) classroom.shown();
    treeView.focus = -1;
    treeView.closed.clear();
    current = 0;
    go(lesson.startLine(line) ?? 1, jump);
  }

  // The problem of the page's own trace, as the box offers it: written
  // back from the echo where that is exact, and said to be otherwise.
  function ownProblem() {
    const own = PageProblem.fromTrace(trace);
    if (!own.exact) {
      ownSaid = { text: `This problem cannot be edited from its trace exactly: ${own.why}. The box holds what the echo gives, which searches differently.`, error: true };
      tryout.say(ownSaid.text, true);
    }
    return own.text;
  }

  // ---- The lesson (page/lesson.js): the tour and the bounds compared.
  const lesson = PageLesson.create({
    trace: () => trace, tree: () => tree, data: () => trace.data, line: () => current, stateAt, problem: () => problemShown,
    go: (n, jump) => { pause(); go(n, jump); },
    readdress: () => history.replaceState(null, '', address()),
    typeStep: () => typeStep,
    redraw: () => draw(),
    quizOn: () => exercise.isOn(),
    exercise: () => { if (!exercise.isOn()) exercise.startHere(); },
    source: pageSource,
    answered,
  });
  if (answered) classroom = PageClassroom.create({ lesson });

  // ---- The page opens.
  // The trace's words where the page names them (data-label: a label as
  // written, data-word too: its word alone), from the trace's labels, and
  // the ceiling (data-ceiling), from its data too.
  for (const e of document.querySelectorAll('[data-label]')) {
    const label = trace.labels[e.dataset.label];
    e.textContent = e.dataset.word !== undefined ? label.trim().replace(/:$/, '') : label.replace(/ /g, '\u00a0');
  }
  for (const e of document.querySelectorAll('[data-ceiling]')) e.textContent = String(trace.ceiling);
  buildCode();
  // The controls stay at the top: the panels below keep out from under
  // them.  The stage (page/stage.js) is the height that the window leaves
  // under what comes before the panels, fitted at the type's size to what
  // the panels hold: the search played, the exercise's box; the panels
  // that scroll bring what they mark into view anew when it changes.
  const stage = PageStage.create({ hold: () => { holdVariables(); exercise.reserve(); } });
  function fitStage(force = false) {
    const key = `${searches} ${exercise.isOn() ? exercise.kind() : 'off'}`;
    if (!stage.fit(typeStep, key, force)) return false;
    lineHeight = measureLine();
    return true;
  }
  function setHeights() {
    if (fitStage(true) && current >= 1) draw();
  }
  window.addEventListener('resize', setHeights);
  // What comes before the panels changes its height with the width, the
  // type, a tour or a panel opened, or a notice.
  const above = new ResizeObserver(setHeights);
  for (const e of document.body.children) {
    if (e.tagName === 'MAIN') break;
    above.observe(e);
  }

  // The panels' type a step larger for the back of the room (the button,
  // or +) or smaller (-), up to twice its size: the panels' sizes follow
  // it, and the address keeps it.
  function setType(step) {
    const to = Math.min(Math.max(step, 0), PageStage.STEPS.length - 1);
    if (to === typeStep) return;
    typeStep = to;
    setHeights();
    if (current >= 1) history.replaceState(null, '', address(perform.isOn() ? perform.settings() : ''));
  }
  $('larger').addEventListener('click', () => setType(typeStep + 1));
  $('smaller').addEventListener('click', () => setType(typeStep - 1));
  current = 0;  // nothing drawn before the line to open at is known
  const opened = PageProblem.parse(location.hash);
  // The type's step of the address, or else of a page saved with it.
  typeStep = opened.type ?? (Number.isInteger(ownData.typeStep) ? Math.min(Math.max(ownData.typeStep, 0), PageStage.STEPS.length - 1) : 0);
  setHeights();
  lesson.open(opened, Boolean(tryout) && opened.problem !== null);
  let ownText = '';  // the problem of the page's own trace, in the box
  let ownSaid = { text: $('run-status').textContent, error: false };  // and what the panel says of it
  if (tryout) {
    $('problem-panel').hidden = false;
    ownText = ownProblem();
    tryout.playsOwn(ownText);
    if (opened.problem !== null) $('problem').value = opened.problem;
  }
  show(opened.line);
  if (opened.bad && tryout) tryout.say('The problem in the address cannot be read: the page plays its own trace.', true);
  const ran = tryout && opened.problem !== null ? tryout.run(opened.problem, opened.line) : null;
  if (opened.perform !== null) perform.openFrom(opened.perform, ran);
})();
