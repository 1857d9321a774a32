// Runs a WASI program under Node as a native program runs: with its
// arguments, the environment and the three standard streams, ending with
// its exit status. It is given no folder: our programs open no files.
import { readFile } from 'node:fs/promises';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: process.env,
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
try {
  process.exitCode = wasi.start(instance);
} catch (error) {
  // abort() is a trap here: report it with the status a shell gives an abort.
  if (!(error instanceof WebAssembly.RuntimeError)) {
    throw error;
  }
  process.stderr.write(`${program}: ${error.message}\n`);
  process.exitCode = 134;
}
