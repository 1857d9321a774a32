// Runs a traced copy of a program as cmake/wasi-run.mjs runs a program,
// with the page's recorder (web/common/trace.js) answering every load, store and
// allocation it reports:
//   node traced_run.mjs NAME.wasm
// with NAME.trace.json beside it. Its output must be the program's own; a
// run in which no node was seen being made fails.
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { WASI } from 'node:wasi';

import { Recorder } from '../../web/common/trace.js';

const [program] = process.argv.slice(2);
const table = JSON.parse(await readFile(program.replace(/\.wasm$/, '.trace.json'), 'utf8'));
const kinds = new Map();
const recorder = new Recorder(table, (_index, step) => kinds.set(step.kind, (kinds.get(step.kind) ?? 0) + 1));
const wasi = new WASI({ version: 'preview1', args: [program], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, { ...wasi.getImportObject(), ...recorder.imports() });
process.exitCode = wasi.start(instance);
recorder.flush();
if (!kinds.get('made')) {
  process.stderr.write(`${program}: no node was seen being made\n`);
  process.exitCode = 1;
}
