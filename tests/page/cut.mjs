// The cut as the program makes it: the comparison of lib/problem.hpp's
// overTheBound, read from its source, so that the page's tests hold the page
// and the companion to the rule the program has, not to a copy of it.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const header = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../lib/problem.hpp'), 'utf8');
const found = /overTheBound\(std::int64_t koltsegLehetoseg, std::int64_t cost, std::int64_t minKoltseg\) \{\s*return koltsegLehetoseg \+ cost (>=?) minKoltseg;/.exec(header);
if (!found) throw new Error('lib/problem.hpp: overTheBound is not one comparison of koltsegLehetoseg + cost with minKoltseg');

// The comparison: '>' or '>='.
export const cutOperator = found[1];

// Whether the cut turns down a row whose cost takes the running total past
// the bound.
export const overTheBound = cutOperator === '>'
  ? (running, cost, bound) => running + cost > bound
  : (running, cost, bound) => running + cost >= bound;
