// The search as the program has it, for the page's code panel: a short
// pseudocode of main.cpp's traced search, statement by statement, with the
// program's own (Hungarian) names and an English gloss, and which statement
// wrote each trace line.  Pure code, no DOM; tests/page/ holds every line of
// every whole-run case to the statement that writes its label.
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
    { fn: 'main', depth: 0, code: 'trace("Feloz")', gloss: 'the banner', writes: ['banner'] },
    { fn: 'main', depth: 0, code: 'read N, M, tabla; echo tabla', gloss: 'the problem, and the table as read', writes: ['echoRow', 'echoEnd'] },
    { fn: 'main', depth: 0, code: 'i = 1; trace("i:", i)', gloss: 'i: the column position', writes: ['column'] },
    { fn: 'main', depth: 0, code: 'koltsegLehetoseg = 0; trace(...)', gloss: 'the running cost', writes: ['running'] },
    { fn: 'main', depth: 0, code: 'while (i > 0) {', gloss: 'until the search steps back past column 1', writes: [] },
    { fn: 'main', depth: 1, code: 'Jo_eset_kereses(i, VAN, melyik)', gloss: 'find the next row for column i', writes: [] },
    { fn: 'main', depth: 1, code: 'if (VAN) {', gloss: '"there is" a row: step forward', writes: [] },
    { fn: 'main', depth: 2, code: 'trace("melyik: ", melyik)', gloss: '"which": the row found', writes: ['which'] },
    { fn: 'main', depth: 2, code: 'X[i] = melyik', gloss: 'column i takes the row', writes: [] },
    { fn: 'main', depth: 2, code: 'koltsegLehetoseg += tabla[X[i]][i]; trace(...)', gloss: 'add its cost', writes: ['running'] },
    { fn: 'main', depth: 2, code: 'i = i + 1; trace("i:", i)', gloss: 'on to the next column', writes: ['column'] },
    { fn: 'main', depth: 1, code: '} else {', gloss: 'no row left: step back', writes: [] },
    { fn: 'main', depth: 2, code: 'trace("vissza")', gloss: '"back"', writes: ['back'] },
    { fn: 'main', depth: 2, code: 'X[i] = 0', gloss: 'the column is cleared', writes: [] },
    { fn: 'main', depth: 2, code: 'i = i - 1; trace("i:", i)', gloss: 'back to the column before', writes: ['column'] },
    { fn: 'main', depth: 2, code: 'koltsegLehetoseg -= tabla[X[i]][i]; trace(...)', gloss: 'take off its row\'s cost', writes: ['running'] },
    { fn: 'main', depth: 1, code: '}', gloss: '', writes: [] },
    { fn: 'main', depth: 1, code: 'if (i > M) {', gloss: 'every column has a row', writes: [] },
    { fn: 'main', depth: 2, code: 'trace("ITT", koltsegLehetoseg)', gloss: '"here": a complete assignment', writes: ['complete', 'improves'] },
    { fn: 'main', depth: 2, code: 'if (koltsegLehetoseg < minKoltseg) { minKoltseg = koltsegLehetoseg; masolForrasCel(X, Y) }',
      gloss: 'below the best: it becomes the best ("copy source to target")', writes: [] },
    { fn: 'main', depth: 2, code: 'i = i - 1; trace("i:", i)', gloss: 'back to the last column', writes: ['column'] },
    { fn: 'main', depth: 2, code: 'koltsegLehetoseg -= tabla[X[i]][i]; trace(...)', gloss: 'take off its row\'s cost', writes: ['running'] },
    { fn: 'main', depth: 1, code: '}', gloss: '', writes: [] },
    { fn: 'main', depth: 0, code: '}', gloss: '', writes: [] },
    { fn: 'main', depth: 0, code: 'write minKoltseg and Y, or -1', gloss: 'the result', writes: [] },
    { fn: 'Jo_eset_kereses', depth: 0, code: 'j = X[i] + 1; trace(" j:", j)', gloss: 'from the row after the one column i held', writes: ['candidate'] },
    { fn: 'Jo_eset_kereses', depth: 0, code: 'while (j <= N && (tabla[j][i] == 0', gloss: 'no cost', writes: [] },
    { fn: 'Jo_eset_kereses', depth: 0, code: '    || koltsegLehetoseg + tabla[j][i] > minKoltseg', gloss: 'over the bound', writes: [] },
    { fn: 'Jo_eset_kereses', depth: 0, code: '    || Rossz_eset(i, X, j))) {', gloss: 'taken', writes: [] },
    { fn: 'Jo_eset_kereses', depth: 1, code: 'j = j + 1; trace(" j:", j)', gloss: 'turned down: the next row', writes: ['candidate'] },
    { fn: 'Jo_eset_kereses', depth: 0, code: '}', gloss: '', writes: [] },
    { fn: 'Jo_eset_kereses', depth: 0, code: 'VAN = j <= N; melyik = j', gloss: 'a row, or N+1 for none', writes: [] },
    { fn: 'Rossz_eset', depth: 0, code: 'k = 1; trace("  k:", k)', gloss: 'k: the column compared', writes: ['check'] },
    { fn: 'Rossz_eset', depth: 0, code: 'while (k < i && X[k] != j) {', gloss: 'until a column holds row j, or k reaches i', writes: [] },
    { fn: 'Rossz_eset', depth: 1, code: 'k = k + 1; trace("  k:", k)', gloss: 'the next column', writes: ['check'] },
    { fn: 'Rossz_eset', depth: 0, code: '}', gloss: '', writes: [] },
    { fn: 'Rossz_eset', depth: 0, code: 'return k < i', gloss: 'taken by column k, or free', writes: [] },
  ];
  const FUNCTIONS = [
    { fn: 'main', gloss: 'the search over the columns' },
    { fn: 'Jo_eset_kereses', gloss: '"search for a good case": the next row for column i' },
    { fn: 'Rossz_eset', gloss: '"bad case": is row j taken by a column before i?' },
  ];
  // The first statement of fn after statement from that starts with code.
  const at = (fn, code, from = -1) => STATEMENTS.findIndex((s, n) => n > from && s.fn === fn && s.code.startsWith(code));
  const back = at('main', 'trace("vissza")');
  const complete = at('main', 'trace("ITT"');
  const STATEMENT = {
    banner: at('main', 'trace("Feloz")'), echo: at('main', 'read'), which: at('main', 'trace("melyik'), back, complete,
    firstCandidate: at('Jo_eset_kereses', 'j = X[i] + 1'), nextCandidate: at('Jo_eset_kereses', 'j = j + 1'),
    firstCheck: at('Rossz_eset', 'k = 1'), nextCheck: at('Rossz_eset', 'k = k + 1'), result: at('main', 'write'),
    // The "i:" and running cost statements, by where the line comes from (PageState.origin).
    column: { start: at('main', 'i = 1'), forward: at('main', 'i = i + 1'), back: at('main', 'i = i - 1', back),
      complete: at('main', 'i = i - 1', complete) },
    running: { start: at('main', 'koltsegLehetoseg = 0'), forward: at('main', 'koltsegLehetoseg +='),
      back: at('main', 'koltsegLehetoseg -=', back), complete: at('main', 'koltsegLehetoseg -=', complete) },
  };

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

  return { STATEMENTS, FUNCTIONS, STATEMENT, kindOf, statementAt, variables };
})();

if (typeof module !== 'undefined') module.exports = PageCode;
