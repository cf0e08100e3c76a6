// The program's own source, read, so that the page's tests hold the page and
// the companion to the program rather than to a copy of it: the cut and the
// improvement as lib/problem.hpp writes them (overTheBound, improves), and
// main.cpp's search, function by function.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const top = join(dirname(fileURLToPath(import.meta.url)), '../..');
const header = readFileSync(join(top, 'lib/problem.hpp'), 'utf8');

const cut = /overTheBound\(std::int64_t koltsegLehetoseg, std::int64_t cost, std::int64_t minKoltseg\) \{\s*return koltsegLehetoseg \+ cost (>=?) minKoltseg;/.exec(header);
if (!cut) throw new Error('lib/problem.hpp: overTheBound is not one comparison of koltsegLehetoseg + cost with minKoltseg');
const better = /improves\(std::int64_t koltsegLehetoseg, std::int64_t minKoltseg\) \{\s*return koltsegLehetoseg (<=?) minKoltseg;/.exec(header);
if (!better) throw new Error('lib/problem.hpp: improves is not one comparison of koltsegLehetoseg with minKoltseg');

// The comparisons: the cut's '>' or '>=', the improvement's '<' or '<='.
export const cutOperator = cut[1];
export const improvesOperator = better[1];

// Whether the cut turns down a row whose cost takes the running total past
// the bound.
export const overTheBound = cutOperator === '>'
  ? (running, cost, bound) => running + cost > bound
  : (running, cost, bound) => running + cost >= bound;

// The statements of each function that main.cpp defines, by name: the lines
// of its body, comments and the spaces around them left out, the lines of a
// closing brace alone too.  A function's body runs from the line that
// defines it, which ends with "{", to the "}" that begins a line.
export function functionsOf(text = readFileSync(join(top, 'main.cpp'), 'utf8')) {
  const functions = new Map();
  const lines = text.split('\n');
  for (let n = 0; n < lines.length; ++n) {
    const head = /^[A-Za-z].*?\b([A-Za-z_]\w*)\([^;]*\)\s*\{$/.exec(lines[n]);
    if (!head) continue;
    const body = [];
    for (++n; n < lines.length && !lines[n].startsWith('}'); ++n) {
      const statement = lines[n].replace(/\/\/.*$/, '').trim();
      if (statement !== '' && statement !== '}') body.push(statement);
    }
    functions.set(head[1], body);
  }
  return functions;
}
