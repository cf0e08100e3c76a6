// The page's panel "a student's trace beside the search's": the student's
// trace pasted or read from a file chosen, held line by line to the trace
// the page plays (page/compare.js), the lines around the first difference
// side by side, what the search does at that line in the page's words, and
// the two trees.  Nothing leaves the page: a file is read where it is.
'use strict';

const PageComparer = (() => {
  const { $, el } = PageDom;
  const C = PageCompare;

  // The panel's heading, text box, file, buttons and the places for what it
  // finds, appended to #compare-panel.
  function buildPanel() {
    const panel = $('compare-panel');
    panel.setAttribute('aria-labelledby', 'compare-heading');
    const heading = el('h2', '', 'A student\u2019s trace beside the search\u2019s');
    heading.id = 'compare-heading';
    const intro = el('p', '', 'Paste the trace that a student\u2019s program writes for this problem, or choose its file: '
      + 'the page holds it line by line to the trace it plays and shows where the two part.');
    const box = el('textarea');
    box.id = 'compare-text';
    box.rows = 5;
    box.spellcheck = false;
    const boxLabel = el('label', '', 'the student\u2019s trace');
    boxLabel.htmlFor = 'compare-text';
    const file = el('input');
    file.type = 'file';
    file.id = 'compare-file';
    const fileLabel = el('label', '', 'or its file ');
    fileLabel.append(file);
    const go = el('button', '', 'compare');
    go.id = 'compare-go';
    go.type = 'button';
    const close = el('button', '', 'close');
    close.id = 'compare-close';
    close.type = 'button';
    const buttons = el('p', 'compare-buttons');
    buttons.append(fileLabel, go, close);
    const said = el('p');
    said.id = 'compare-said';
    said.setAttribute('role', 'status');
    const out = el('div');
    out.id = 'compare-out';
    panel.append(heading, intro, boxLabel, box, buttons, said, out);
    return { panel, box, file, go, close, said, out };
  }

  const searchLines = (trace) => {
    const lines = [];
    for (let n = 1; n <= trace.held; ++n) lines.push(PageState.lineText(trace, n));
    return lines;
  };
  const quoted = (line) => (line === null ? 'nothing (the trace has ended)' : `\u201c${line}\u201d`);

  // A trace's tree as nested lists, the node where the traces part marked;
  // a complete assignment written as its line, by the trace's labels.
  function treeList(tree, here, labels) {
    const list = (node) => {
      const ul = el('ul');
      for (const child of node.children) {
        const li = el('li', child === here ? 'here' : '');
        li.append(child.kind === 'take' ? `row ${child.row} \u2192 column ${child.column}` : `${labels.complete}${child.total}`);
        li.append(el('span', 'at', ` line ${child.line}`));
        if (child === here) li.append(el('span', 'visually-hidden', ', where the traces part'));
        if (child.children.length > 0) li.append(list(child));
        ul.append(li);
      }
      return ul;
    };
    return tree.root.children.length === 0 ? el('p', '', 'No row takes a column in it.') : list(tree.root);
  }

  // The lines around the first difference, side by side ({ line, search,
  // student } each, as PageCompare.sideBySide gives them), in a table that
  // scrolls.
  function sideBySideTable(rows) {
    const scroll = el('div', 'compare-scroll');
    scroll.tabIndex = 0;
    scroll.setAttribute('role', 'region');
    scroll.setAttribute('aria-label', 'The two traces side by side (scrolls)');
    const table = el('table');
    table.id = 'compare-table';
    const caption = el('caption', '', `Lines ${rows[0].line} to ${rows[rows.length - 1].line}, the first difference marked`);
    table.append(caption);
    const head = table.createTHead().insertRow();
    for (const words of ['line', 'the search writes', 'the student\u2019s program writes']) {
      const th = el('th', '', words);
      th.scope = 'col';
      head.append(th);
    }
    const body = table.createTBody();
    for (const row of rows) {
      const tr = body.insertRow();
      const th = el('th', '', String(row.line));
      th.scope = 'row';
      if (row.search !== row.student) {
        tr.className = 'differs';
        th.append(el('span', 'visually-hidden', ', differs'));
      }
      tr.append(th);
      for (const line of [row.search, row.student]) {
        const td = tr.insertCell();
        if (line === null) td.append(el('span', 'ended', '(ended)'));
        else td.append(el('code', '', line));
      }
    }
    scroll.append(table);
    return scroll;
  }

  // The two trees, each read from its lines by the trace's labels, with the
  // node where the traces part, at line `at` (from 0).
  function trees(search, student, at, labels) {
    const both = el('div', 'compare-trees');
    for (const [name, lines] of [['the search\u2019s tree', search], ['the student\u2019s tree', student]]) {
      const tree = C.treeOf(lines, labels);
      const section = el('section');
      section.append(el('h3', '', name));
      const holder = el('div', 'compare-tree');
      holder.tabIndex = 0;
      holder.setAttribute('role', 'region');
      holder.setAttribute('aria-label', `${name} (scrolls)`);
      holder.append(treeList(tree, C.nodeAt(tree, at + 1), labels));
      if (!tree.whole) holder.append(el('p', '', 'The tree is cut short here: it is large.'));
      section.append(holder);
      both.append(section);
    }
    return both;
  }

  // page: { trace() (the decoded trace played), stateAt(line), go(line) }.
  function create(page) {
    const { panel, box, file, go, close, said, out } = buildPanel();
    const toggle = $('compare');

    function compare(text) {
      const trace = page.trace();
      const search = searchLines(trace);
      const student = C.linesOf(text);
      const { first, same } = C.firstDifference(search, student);
      out.replaceChildren();
      // A page that holds only the start of a long trace (--max-lines) can
      // hold a student's to it as far as that, and no further: the search's
      // trace goes on past its last line.
      const partial = trace.ending === 'capped';
      const held = partial ? ` (the page holds the first ${trace.held} lines of the search\u2019s trace)` : '';
      if (first === -1 && !partial) {
        said.textContent = `The two traces are the same: ${same} lines.`;
        return;
      }
      if (partial && first === search.length && student.length > search.length) {
        said.textContent = `The two traces are the same as far as the page holds the search\u2019s: ${same} lines${held}; `
          + 'the student\u2019s goes on, and the page cannot say whether the rest is the same.';
        return;
      }
      const at = first === -1 ? search.length : first;
      const searchWrites = at < search.length ? quoted(search[at]) : partial ? 'more, which the page does not hold' : quoted(null);
      const words = at < search.length ? ` Here the search: ${PageWords.step(trace, page.stateAt(at + 1))
        .map((part) => (typeof part === 'string' ? part : part.fate)).join('')}` : '';
      said.textContent = `The traces agree for ${same} lines${held}; line ${at + 1} differs: the search writes ${searchWrites}, `
        + `the student\u2019s program ${quoted(student[at] ?? null)}.${words}`;
      // The lines around it, side by side.
      const { rows } = C.sideBySide(search, student, at);
      // Past the search's last line there is nothing of it to play.
      const play = el('button', '', `play the search from line ${at + 1}`);
      play.id = 'compare-play';
      play.type = 'button';
      play.hidden = at >= search.length;
      play.addEventListener('click', () => page.go(at + 1));
      out.append(sideBySideTable(rows), play, trees(search, student, at, trace.labels));
    }

    go.addEventListener('click', () => compare(box.value));
    file.addEventListener('change', async () => {
      const chosen = file.files && file.files[0];
      if (!chosen) return;
      box.value = await chosen.text();
      compare(box.value);
    });
    const show = (on) => {
      panel.hidden = !on;
      toggle.setAttribute('aria-expanded', String(on));
      if (on) box.focus();
    };
    toggle.addEventListener('click', () => show(panel.hidden));
    close.addEventListener('click', () => {
      show(false);
      toggle.focus();
    });

    return { compare };
  }

  return { create };
})();
