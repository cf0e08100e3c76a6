// The page's table editor: the costs of the problem in the text box, as the
// program reads them (its echo, from page/run.js), a cell each, with the
// number of rows and columns above them.  An edit writes the problem out
// again in the box (page/problem.js), so that the box, which Run reads,
// always holds the table's problem.  It draws into #problem-grid and
// answers its fields; the page decides when it opens and what Run does.
'use strict';

const PageEditor = (() => {
  const { $, el } = PageDom;
  const cellInput = (r, c) => document.querySelector(`#grid-scroll input[data-row="${r}"][data-column="${c}"]`);

  // Moves the focus from a cell by the arrow of e: up and down always,
  // left and right from the ends of its text.
  function moveInGrid(e) {
    const input = e.target;
    if (input.tagName !== 'INPUT' || input.dataset.row === undefined) return;
    const r = Number(input.dataset.row), c = Number(input.dataset.column);
    const atStart = input.selectionStart === 0 && input.selectionEnd === 0;
    const atEnd = input.selectionStart === input.value.length;
    const to = { ArrowUp: [r - 1, c], ArrowDown: [r + 1, c], ArrowLeft: atStart ? [r, c - 1] : null, ArrowRight: atEnd ? [r, c + 1] : null }[e.key];
    const next = to && cellInput(to[0], to[1]);
    if (next) {
      e.preventDefault();
      next.focus();
      next.select();
    }
  }

  // The sizes the program reads, as the page has them from it
  // (PageFormat, lib/problem.hpp's): up to its rows and columns, no columns
  // at all included; a table has no fewer than no rows, which is what the
  // program makes of a negative number of them.
  const SIZES = { 'grid-n': { least: 0, most: PageFormat.rows, words: 'rows', of: 'n' },
    'grid-m': { least: 0, most: PageFormat.columns, words: 'columns', of: 'm' } };

  // The fields of the numbers of rows and columns, which resize the table
  // (resize(n, m)) that grid() gives.  A size out of SIZES is said to be so
  // (say(text, isError)), marked, and changes nothing.
  function watchSizes(grid, resize, say) {
    for (const [id, size] of Object.entries(SIZES)) {
      $(id).min = size.least;
      $(id).max = size.most;
      $(id).addEventListener('change', () => {
        const typed = $(id).value.trim();
        const value = Number(typed);
        if (typed === '' || !Number.isInteger(value) || value < size.least || value > size.most) {
          $(id).setAttribute('aria-invalid', 'true');
          const keeps = `the table keeps its ${grid()[size.of]}.`;
          say(value > size.most ? `A table has at most ${size.most} ${size.words}: ${typed} is too many; ${keeps}`
            : value < size.least ? `A table has at least ${size.least} ${size.least === 1 ? size.words.slice(0, -1) : size.words}: ${typed} is too few; ${keeps}`
              : `A table has a whole number of ${size.words}, ${size.least} to ${size.most}: ${typed === '' ? 'the field is empty' : `${typed} is not one`}; ${keeps}`,
          true);
          return;
        }
        $(id).removeAttribute('aria-invalid');
        resize(size.of === 'n' ? value : grid().n, size.of === 'm' ? value : grid().m);
      });
    }
  }

  // Returns the editor of the box #problem, which asks tableOf(text) for the
  // echo of a text ({ echo, n, m } or { refused }) and tells the learner
  // through say(text, isError).
  function create(tableOf, say) {
    let on = false;
    let grid = null;  // { n, m, cells }: cells[r][c] the text of a cost, '' for none

    function clearMarks() {
      for (const input of document.querySelectorAll('#problem-grid [aria-invalid]')) input.removeAttribute('aria-invalid');
    }

    // Marks the cell, or the size field, that a refusal names, in the
    // table; returns words on where it is ('' with the table closed).
    function markCell(message) {
      clearMarks();
      if (!on || grid === null) return '';
      const at = PageProblem.cellOfMessage(message, grid.n, grid.m, grid.cells);
      if (at === null) return '';
      if (at.field) {
        $(at.field === 'n' ? 'grid-n' : 'grid-m').setAttribute('aria-invalid', 'true');
        return ` (in the table: the number of ${at.field === 'n' ? 'rows' : 'columns'})`;
      }
      const input = cellInput(at.row, at.column);
      if (input) {
        input.setAttribute('aria-invalid', 'true');
        input.focus();
      }
      return ` (in the table: row ${at.row}, column ${at.column})`;
    }

    function writeGrid() {
      $('problem').value = PageProblem.fromCells(grid.n, grid.m, grid.cells);
    }

    // A cell's field: its cost, as wide as the cost, named by its place.
    function cellField(r, c) {
      const input = el('input');
      input.value = grid.cells[r][c];
      input.inputMode = 'numeric';
      input.dataset.row = r;
      input.dataset.column = c;
      input.size = Math.max(3, input.value.length);
      input.setAttribute('aria-label', `row ${r}, column ${c}: cost (empty for none)`);
      input.addEventListener('input', () => {
        grid.cells[r][c] = input.value;
        input.size = Math.max(3, input.value.length);
        input.removeAttribute('aria-invalid');
        writeGrid();
      });
      return input;
    }

    function drawGrid() {
      const box = $('grid-scroll');
      box.replaceChildren();
      $('grid-n').value = grid.n;
      $('grid-m').value = grid.m;
      if (grid.n < 1 || grid.m < 1) {
        box.append(el('p', '', grid.n < 1 ? 'No rows: no column can be given a row. Give the table a row to give it costs.'
          : 'No columns: the program still looks for a row for column 1, and with no costs finds none. '
            + 'Give the table a column to give it costs.'));
        return;
      }
      const t = el('table');
      const head = t.createTHead().insertRow();
      head.append(el('th', 'rowhead', 'row'));
      for (let c = 1; c <= grid.m; ++c) head.append(el('th', '', String(c)));
      const body = t.createTBody();
      for (let r = 1; r <= grid.n; ++r) {
        const tr = body.insertRow();
        const th = el('th', 'rowhead', String(r));
        th.scope = 'row';
        tr.append(th);
        for (let c = 1; c <= grid.m; ++c) tr.insertCell().append(cellField(r, c));
      }
      box.append(t);
    }

    // Sizes the table to n rows and m columns, keeping the costs it has.
    function resizeGrid(n, m) {
      // A change event comes again when the field loses the focus; redrawing
      // then would replace the cell that is taking the focus.
      if (n === grid.n && m === grid.m) return;
      const cells = Array.from({ length: n + 1 }, (_, r) => Array.from({ length: m + 1 }, (_, c) =>
        (r <= grid.n && c <= grid.m && grid.cells[r] ? grid.cells[r][c] : '')));
      grid = { n, m, cells };
      writeGrid();
      drawGrid();
    }
    watchSizes(() => grid, resizeGrid, say);

    // Draws the table of the box's problem; returns false, having said
    // why, where the program refuses the text.
    async function refresh() {
      const table = await tableOf($('problem').value);
      if (table.refused !== undefined) {
        say(`${table.refused}. The table shows what the program reads: mend the text first.`, true);
        return false;
      }
      const { echo: rows, n, m } = table;
      // With no columns the program still gives column 1 a row, from costs
      // that its echo, and so the table, leaves out: the table would lose
      // them.
      if (m === 0 && rows.some((row, r) => r >= 1 && row[0] !== 0)) {
        say('With 0 columns the program still looks for a row for column 1, from the costs the text gives its rows, '
          + 'which the table cannot show: edit them as text.', true);
        return false;
      }
      const cells = Array.from({ length: Math.max(n, 0) + 1 }, (_, r) => Array.from({ length: m + 1 }, (_, c) =>
        (r >= 1 && c >= 1 && rows[r] && rows[r][c] !== 0 && rows[r][c] !== undefined ? String(rows[r][c]) : '')));
      grid = { n: Math.max(n, 0), m, cells };
      drawGrid();
      return true;
    }

    // Opens the table over the box, or closes it back into the text.
    async function toggle() {
      if (!on && !(await refresh())) return;
      on = !on;
      clearMarks();
      if (!on && grid) writeGrid();
      $('problem-grid').hidden = !on;
      $('problem').hidden = on;
      $('edit-mode').textContent = on ? 'edit as text' : 'edit as a table';
      $('edit-mode').setAttribute('aria-pressed', String(on));
      // The focus goes where the editing is: the first cell, or the text.
      const first = on ? document.querySelector('#grid-scroll input') : $('problem');
      if (first) first.focus();
      say(on ? 'The table shows the problem of the text, a cost in each cell: Run plays it.'
        : 'The text shows the problem of the table: Run plays it.');
    }

    return { isOn: () => on, toggle, refresh, markCell, clearMarks, moveInGrid };
  }

  return { create };
})();
