// The search as the program has it, for the page's code panel: a short
// pseudocode of main.cpp's traced search, statement by statement, with the
// program's own (Hungarian) names and an English gloss, and which statement
// wrote each trace line.  Each statement names the lines of main.cpp it
// stands for (cpp), so that tests/page/ holds the panel to the real code: the
// same lines in the same order, every line of the search shown, and the
// same trace lines written; and every line of every whole-run case to the
// statement that writes its label.  Pure code, no DOM.
//
// The statements write what main.cpp writes, in its order: main's loop over
// the columns, Jo_eset_kereses ("search for a good case") that finds the next
// row for a column, and Rossz_eset ("bad case") that checks a row against
// the rows of the columns before.  The run without a trace also passes rows
// by that cannot change its result; the traced run, which the page plays,
// is this search and nothing else.
'use strict';

const PageCode = (() => {
  const State = typeof PageState !== 'undefined' ? PageState : require('./state.js');
  // Each statement: its function, how deep it is indented, its code, what
  // it means in English, and the kinds of trace line it writes (those of
  // page/state.js's trace.kinds, and 'candidate' for a " j:" line).
  const STATEMENTS = [
    { fn: 'main', depth: 0, code: 'trace({banner})', gloss: 'the banner', writes: ['banner'],
      cpp: ['trace(traceformat::Banner);'] },
    { fn: 'main', depth: 0, code: 'read N, M, tabla; echo tabla', gloss: 'the problem, and the table as read', writes: ['echoRow', 'echoEnd'],
      cpp: ['echoTable(s.tabla, s.N, s.M);'] },
    { fn: 'main', depth: 0, code: 'i = 1; trace({column}, i)', gloss: 'i: the column position', writes: ['column'],
      cpp: ['s.i = 1;', 'watch.column(s.i);'] },
    { fn: 'main', depth: 0, code: 'koltsegLehetoseg = 0; trace(...)', gloss: 'the running cost', writes: ['running'],
      cpp: ['s.koltsegLehetoseg = 0;', 'watch.running(s.koltsegLehetoseg);'] },
    { fn: 'main', depth: 0, code: 'while (i > 0) {', gloss: 'until the search steps back past column 1', writes: [],
      cpp: ['searchOn(s, watch);', 'bool VAN = false;', 'int melyik = 0;', 'while (s.i > until && watch.goesOn()) {'] },
    { fn: 'main', depth: 1, code: 'Jo_eset_kereses(i, VAN, melyik)', gloss: 'find the next row for column i', writes: [],
      cpp: ['watch.beforeScan(s);', 'Jo_eset_kereses(s, watch, VAN, melyik);'] },
    { fn: 'main', depth: 1, code: 'if (VAN) {', gloss: '"there is" a row: step forward', writes: [], cpp: ['if (VAN) {'] },
    { fn: 'main', depth: 2, code: 'trace({which}, melyik)', gloss: '"which": the row found', writes: ['which'],
      cpp: ['watch.which(melyik);'] },
    { fn: 'main', depth: 2, code: 'X[i] = melyik', gloss: 'column i takes the row', writes: [], cpp: ['s.X[s.i] = melyik;'] },
    { fn: 'main', depth: 2, code: 'koltsegLehetoseg += tabla[X[i]][i]; trace(...)', gloss: 'add its cost', writes: ['running'],
      cpp: ['s.koltsegLehetoseg += s.tabla[s.X[s.i]][s.i];', 'watch.running(s.koltsegLehetoseg);'] },
    { fn: 'main', depth: 2, code: 'i = i + 1; trace({column}, i)', gloss: 'on to the next column', writes: ['column'],
      cpp: ['++s.i;', 'watch.column(s.i);'] },
    { fn: 'main', depth: 1, code: '} else {', gloss: 'no row left: step back', writes: [], cpp: ['} else {'] },
    { fn: 'main', depth: 2, code: 'trace({back})', gloss: '"back"', writes: ['back'], cpp: ['watch.back();'] },
    { fn: 'main', depth: 2, code: 'X[i] = 0', gloss: 'the column is cleared', writes: [], cpp: ['s.X[s.i] = 0;'] },
    { fn: 'main', depth: 2, code: 'i = i - 1; trace({column}, i)', gloss: 'back to the column before', writes: ['column'],
      cpp: ['stepBack(s, watch);', '--s.i;', 'watch.column(s.i);'] },
    { fn: 'main', depth: 2, code: 'koltsegLehetoseg -= tabla[X[i]][i]; trace(...)', gloss: 'take off its row\'s cost', writes: ['running'],
      cpp: ['s.koltsegLehetoseg -= s.tabla[s.X[s.i]][s.i];', 'watch.running(s.koltsegLehetoseg);'] },
    { fn: 'main', depth: 1, code: '}', gloss: '', writes: [], cpp: [] },
    { fn: 'main', depth: 1, code: 'if (i > M) {', gloss: 'every column has a row', writes: [], cpp: ['if (s.i > s.M) {'] },
    { fn: 'main', depth: 2, code: 'trace({complete}, koltsegLehetoseg)', gloss: '"here": a complete assignment', writes: ['complete', 'improves'],
      cpp: ['const bool improves = problem::improves(s.koltsegLehetoseg, s.minKoltseg);', 'watch.complete(s.koltsegLehetoseg, improves);'] },
    { fn: 'main', depth: 2, code: 'if (koltsegLehetoseg < minKoltseg) { minKoltseg = koltsegLehetoseg; masolForrasCel(X, Y) }',
      gloss: 'below the best: it becomes the best ("copy source to target")', writes: [],
      cpp: ['if (improves) {', 's.minKoltseg = s.koltsegLehetoseg;', 'masolForrasCel(s.M, s.X, s.Y);'] },
    { fn: 'main', depth: 2, code: 'i = i - 1; trace({column}, i)', gloss: 'back to the last column', writes: ['column'],
      cpp: ['stepBack(s, watch);', '--s.i;', 'watch.column(s.i);'] },
    { fn: 'main', depth: 2, code: 'koltsegLehetoseg -= tabla[X[i]][i]; trace(...)', gloss: 'take off its row\'s cost', writes: ['running'],
      cpp: ['s.koltsegLehetoseg -= s.tabla[s.X[s.i]][s.i];', 'watch.running(s.koltsegLehetoseg);'] },
    { fn: 'main', depth: 1, code: '}', gloss: '', writes: [], cpp: [] },
    { fn: 'main', depth: 0, code: '}', gloss: '', writes: [], cpp: [] },
    { fn: 'main', depth: 0, code: 'write minKoltseg and Y, or -1', gloss: 'the result', writes: [],
      cpp: ['return writeResult(s, maxOsszeg, arguments.options.json) ? 0 : 1;'] },
    { fn: 'Jo_eset_kereses', depth: 0, code: 'j = X[i] + 1; trace({candidate}, j)', gloss: 'from the row after the one column i held', writes: ['candidate'],
      cpp: ['j = s.X[s.i] + 1;', 'watch.candidate(j);'] },
    { fn: 'Jo_eset_kereses', depth: 0, code: 'while (j <= N && (tabla[j][i] == 0', gloss: 'no cost', writes: [],
      cpp: ['while (j <= s.N && turnDownOrSettle(s, watch, j)) {', 'Decision decision = Decision::Takes;',
        'if (s.tabla[j][s.i] == 0) decision = Decision::NoCost;'] },
    { fn: 'Jo_eset_kereses', depth: 0, code: '    || koltsegLehetoseg + tabla[j][i] > minKoltseg', gloss: 'over the bound', writes: [],
      cpp: ['else if (watch.overTheBound(s, j)) decision = Decision::OverTheBound;'] },
    // Without a trace the run decides here instead of Rossz_eset (passBy);
    // the page plays a traced run, where it never does.
    { fn: 'Jo_eset_kereses', depth: 0, code: '    || Rossz_eset(i, X, j))) {', gloss: 'taken', writes: [],
      cpp: ['else if (watch.passesRowsBy()) decision = watch.passBy(s, j);',
        'else if (Rossz_eset(s.i, s.X, j, watch)) decision = Decision::Taken;', 'watch.decided(j, decision);',
        'return decision != Decision::Takes;'] },
    { fn: 'Jo_eset_kereses', depth: 1, code: 'j = j + 1; trace({candidate}, j)', gloss: 'turned down: the next row', writes: ['candidate'],
      cpp: ['++j;', 'watch.candidate(j);'] },
    { fn: 'Jo_eset_kereses', depth: 0, code: '}', gloss: '', writes: [], cpp: [] },
    { fn: 'Jo_eset_kereses', depth: 0, code: 'VAN = j <= N; melyik = j', gloss: 'a row, or N+1 for none', writes: [], cpp: ['VAN = j <= s.N;'] },
    { fn: 'Rossz_eset', depth: 0, code: 'k = 1; trace({check}, k)', gloss: 'k: the column compared', writes: ['check'],
      cpp: ['int k = 1;', 'watch.check(k);'] },
    { fn: 'Rossz_eset', depth: 0, code: 'while (k < i && X[k] != j) {', gloss: 'until a column holds row j, or k reaches i', writes: [],
      cpp: ['while (k < i && X[k] != j) {'] },
    { fn: 'Rossz_eset', depth: 1, code: 'k = k + 1; trace({check}, k)', gloss: 'the next column', writes: ['check'],
      cpp: ['++k;', 'watch.check(k);'] },
    { fn: 'Rossz_eset', depth: 0, code: '}', gloss: '', writes: [], cpp: [] },
    { fn: 'Rossz_eset', depth: 0, code: 'return k < i', gloss: 'taken by column k, or free', writes: [], cpp: ['return k < i;'] },
  ];
  const FUNCTIONS = [
    { fn: 'main', gloss: 'the search over the columns' },
    { fn: 'Jo_eset_kereses', gloss: '"search for a good case": the next row for column i' },
    { fn: 'Rossz_eset', gloss: '"bad case": is row j taken by a column before i?' },
  ];
  // The first statement of fn after statement from that starts with code.
  const at = (fn, code, from = -1) => STATEMENTS.findIndex((s, n) => n > from && s.fn === fn && s.code.startsWith(code));
  const back = at('main', 'trace({back})');
  const complete = at('main', 'trace({complete}');
  const STATEMENT = {
    banner: at('main', 'trace({banner})'), echo: at('main', 'read'), which: at('main', 'trace({which}'), back, complete,
    firstCandidate: at('Jo_eset_kereses', 'j = X[i] + 1'), nextCandidate: at('Jo_eset_kereses', 'j = j + 1'),
    firstCheck: at('Rossz_eset', 'k = 1'), nextCheck: at('Rossz_eset', 'k = k + 1'), result: at('main', 'write'),
    // The "i:" and running cost statements, by where the line comes from (PageState.origin).
    column: { start: at('main', 'i = 1'), forward: at('main', 'i = i + 1'), back: at('main', 'i = i - 1', back),
      complete: at('main', 'i = i - 1', complete) },
    running: { start: at('main', 'koltsegLehetoseg = 0'), forward: at('main', 'koltsegLehetoseg +='),
      back: at('main', 'koltsegLehetoseg -=', back), complete: at('main', 'koltsegLehetoseg -=', complete) },
  };

  // A statement's code as the panel shows it, with the trace's labels (from
  // the page's data: lib/trace_format.hpp's) where it writes them.
  const codeOf = (statement, labels) => statement.code.replace(/\{(\w+)\}/g, (_, kind) => JSON.stringify(labels[kind]));

  // The kind of trace line n, as the statements name them.
  function kindOf(trace, n) {
    const code = trace.codes[n - 1];
    if (trace.fateOf[code]) return 'candidate';
    for (const [kind, letter] of Object.entries(trace.kinds)) if (letter === code) return kind;
    return '';
  }

  // The statement that wrote trace line n: the index in STATEMENTS.  Which
  // "i:" or running cost statement it was, the lines before tell: the
  // search's start, a step forward, a step back, or a complete assignment.
  function statementAt(trace, n) {
    const kind = kindOf(trace, n);
    switch (kind) {
      case 'banner': return STATEMENT.banner;
      case 'echoRow': case 'echoEnd': return STATEMENT.echo;
      case 'which': return STATEMENT.which;
      case 'back': return STATEMENT.back;
      case 'complete': case 'improves': return STATEMENT.complete;
      case 'check': return trace.values[n - 1] === 1 ? STATEMENT.firstCheck : STATEMENT.nextCheck;
      case 'candidate':
        return State.startsScan(trace, n) ? STATEMENT.firstCandidate : STATEMENT.nextCandidate;
      case 'column': case 'running': return STATEMENT[kind][State.origin(trace, n)];
      default: return -1;
    }
  }

  // The variables a learner watches, with their values after the line s
  // stands at: [{name, gloss, value}], '' for one that has none yet.
  function variables(trace, s) {
    const searching = s.phase !== 'echo';
    const inScan = s.j > 0;
    const upTo = Math.min(Math.max(s.i, 0), trace.lastColumn);
    const rows = [];
    for (let c = 1; c <= upTo; ++c) rows.push(s.X[c] === 0 ? '\u00b7' : String(s.X[c]));
    return [
      { name: 'i', gloss: 'column position', value: searching ? String(s.i) : '' },
      { name: 'j', gloss: 'row considered', value: inScan ? String(s.j) : '' },
      { name: 'k', gloss: 'column compared', value: s.k > 0 ? String(s.k) : '' },
      { name: 'koltsegLehetoseg', gloss: 'running cost', value: s.cost === null ? '' : String(s.cost) },
      { name: 'minKoltseg', gloss: 'best total, the bound', value: searching ? String(s.bound) : '' },
      upTo === 0 ? { name: 'X', gloss: 'rows taken, by column', value: 'no column yet' }
        : { name: `X[1..${upTo}]`, gloss: 'rows taken, by column', value: rows.join(' ') },
    ];
  }

  return { STATEMENTS, FUNCTIONS, codeOf, kindOf, statementAt, variables };
})();

if (typeof module !== 'undefined') module.exports = PageCode;
