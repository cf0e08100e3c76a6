// The elements of "you be the search"'s panel, built once (page/performer.js
// draws and answers them): the settings, the work (what is asked, the cost
// table whose cells of the current column decide, the decisions, the sums,
// the best so far, the log of decisions) and the result after the grading.
'use strict';

const PagePerformPanel = (() => {
  const { el } = PageDom;

  const option = (value, text) => {
    const o = el('option', '', text);
    o.value = value;
    return o;
  };
  const radio = (name, value, text) => {
    const label = el('label');
    const input = el('input');
    input.type = 'radio';
    input.name = name;
    input.value = value;
    label.append(input, ' ' + text);
    return label;
  };
  const check = (id, text) => {
    const label = el('label');
    const input = el('input');
    input.type = 'checkbox';
    input.id = id;
    label.append(input, ' ' + text);
    return label;
  };
  const button = (id, text, key) => {
    const b = el('button', '', text);
    b.id = id;
    b.type = 'button';
    if (key) {
      b.append(' ', el('kbd', '', key));
      b.setAttribute('aria-keyshortcuts', key);
    }
    return b;
  };
  const withId = (e, id) => {
    e.id = id;
    return e;
  };

  // The settings: the problem (the page's, or a fresh random one of a size
  // and kinds of cost) and the grading.
  function setup(sizes) {
    const box = withId(el('div'), 'perform-setup');
    const source = el('fieldset');
    source.append(el('legend', '', 'The problem'), radio('perform-source', 'page', 'the page\u2019s problem'),
      radio('perform-source', 'random', 'a fresh random one'));
    const size = el('p', 'perform-sizes');
    for (const [id, words] of [['perform-n', 'rows'], ['perform-m', 'columns']]) {
      const label = el('label', '', words + ' ');
      const select = withId(el('select'), id);
      for (let v = sizes.least; v <= sizes.most; ++v) select.append(option(String(v), String(v)));
      label.append(select);
      size.append(label, ' ');
    }
    source.append(size, check('perform-negative', 'negative costs'), check('perform-forbidden', 'pairs without a cost'),
      check('perform-ceiling', 'costs that reach the ceiling'));
    const grading = el('fieldset');
    grading.append(el('legend', '', 'Grading'), radio('perform-grading', 'each', 'at each step'),
      radio('perform-grading', 'end', 'at the end'));
    const buttons = el('p', 'perform-buttons');
    buttons.append(button('perform-begin', 'begin'), ' ', button('perform-leave', 'back to the search played'));
    const note = withId(el('p'), 'perform-note');
    note.setAttribute('role', 'status');
    box.append(source, grading, buttons, note);
    return { setup: box, note };
  }

  // The work: what was said and what is asked, the table, the decisions.
  function work() {
    const area = withId(el('div'), 'perform-work');
    const said = withId(el('p'), 'perform-said');
    said.setAttribute('role', 'status');
    const feedback = withId(el('span'), 'perform-feedback');
    const ask = withId(el('span'), 'perform-ask');
    said.append(feedback, ' ', ask);
    const scroll = withId(el('div', 'perform-scroll'), 'perform-scroll');
    scroll.setAttribute('role', 'region');
    scroll.setAttribute('aria-label', 'The cost table: a cell of the current column says that its row takes it');
    scroll.tabIndex = 0;
    const table = withId(el('table'), 'perform-table');
    scroll.append(table);
    const decide = el('p', 'perform-buttons');
    decide.setAttribute('role', 'group');
    decide.setAttribute('aria-label', 'Your decision');
    decide.append(button('perform-back', 'no row left: step back', 'x'), ' ',
      button('perform-improves', 'it improves the best', 'y'), ' ',
      button('perform-no-better', 'it does not improve the best', 'n'), ' ',
      button('perform-sums', 'the sums, please', 's'), ' ', button('perform-grade', 'grade what I have done'), ' ',
      button('perform-stop', 'other settings'));
    const colours = el('p', 'perform-key');
    colours.append(el('span', 'swatch held', 'green'), ' the rows the columns before hold; ', el('span', 'swatch held-last', 'framed'),
      ' the row the current column held last; ', el('span', 'swatch best', 'gold'), ' the best so far.');
    const sums = withId(el('p'), 'perform-sums-text');
    sums.setAttribute('aria-live', 'polite');
    const best = withId(el('p'), 'perform-best');
    const logHeading = withId(el('h3', '', 'Your decisions'), 'perform-log-heading');
    const log = withId(el('ol'), 'perform-log');
    log.setAttribute('aria-labelledby', 'perform-log-heading');
    log.tabIndex = 0;  // it scrolls
    area.append(said, scroll, colours, decide, sums, best, logHeading, log);
    return { area, feedback, ask, table, decide, sums, best, log };
  }

  // The result: the score, the first departure, and the ways on.
  function result() {
    const box = withId(el('div'), 'perform-result');
    const score = withId(el('p'), 'perform-score');
    score.setAttribute('role', 'status');
    const departure = withId(el('p'), 'perform-departure');
    const buttons = el('p', 'perform-buttons');
    buttons.append(button('perform-watch', 'watch the search from there'), ' ',
      button('perform-again', 'a new try: fresh data of the same size'), ' ', button('perform-settings', 'other settings'), ' ',
      button('perform-done', 'back to the search played'));
    box.append(score, departure, buttons);
    return { result: box, score, departure };
  }

  // Builds the panel's parts into panel: returns its elements by name.
  function build(panel, sizes) {
    const heading = withId(el('h2', '', 'You be the search'), 'perform-heading');
    panel.setAttribute('aria-labelledby', 'perform-heading');
    // The page's main part while it is open: the playback's is hidden.
    panel.setAttribute('role', 'main');
    const parts = { ...setup(sizes), ...work(), ...result() };
    panel.append(heading, parts.setup, parts.result, parts.area);
    return parts;
  }

  return { build };
})();
