// web/'s folders are the page's layers, in order: common/ (no DOM: the input
// protocol, the recorder and its tables), panels/ (what draws) and entry/
// (the page's and the worker's modules). A module imports from its own layer
// or one before it, never after; common/'s modules load under Node.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const web = fileURLToPath(new URL('../../web/', import.meta.url));
const LAYERS = ['common', 'panels', 'entry'];
// What the build puts beside the layers: the WASI shim from npm.
const OUTSIDE = ['browser_wasi_shim'];

const modules = LAYERS.flatMap((layer) =>
  readdirSync(join(web, layer))
    .filter((name) => /\.m?js$/.test(name))
    .map((name) => ({ layer, file: join(web, layer, name) })));

// Every name a module loads: by import or export ... from, a bare import, a
// dynamic import, or a URL made from import.meta.url (as a worker's is).
function imported(file) {
  const text = readFileSync(file, 'utf8');
  const quoted = `(['"])([^'"]+)\\1`;
  const forms = [
    `^\\s*(?:import|export)\\b[^'"]*?\\bfrom\\s+${quoted}`,
    `^\\s*import\\s*${quoted}`,
    `\\bimport\\(\\s*${quoted}`,
    `\\bnew\\s+URL\\(\\s*${quoted}\\s*,\\s*import\\.meta\\.url`,
  ];
  return forms.flatMap((form) => [...text.matchAll(new RegExp(form, 'gm'))].map((match) => match[2]));
}

test('each module of web/ imports from its own layer or one before it', () => {
  assert.ok(modules.length > 0);
  for (const { layer, file } of modules) {
    for (const name of imported(file).filter((name) => name.startsWith('.'))) {
      const target = resolve(dirname(file), name);
      const [folder] = relative(web, target).split(sep);
      const where = `${relative(web, file)} imports ${name}`;
      if (OUTSIDE.includes(folder)) {
        assert.equal(layer, 'entry', `${where}: only entry/ takes in what the build puts beside it`);
        continue;
      }
      assert.ok(existsSync(target), `${where}, which is not there`);
      assert.ok(LAYERS.includes(folder), `${where}, which is in no layer`);
      assert.ok(LAYERS.indexOf(folder) <= LAYERS.indexOf(layer), `${where}, from a layer after its own`);
    }
  }
});

// trace-table.mjs, the build's script, runs when it is loaded: it is left out.
test("common/'s modules load under Node, where there is no DOM", async () => {
  for (const { file } of modules.filter(({ layer, file }) => layer === 'common' && file.endsWith('.js'))) {
    await assert.doesNotReject(import(pathToFileURL(file)), relative(web, file));
    assert.doesNotMatch(readFileSync(file, 'utf8'), /\b(document|window|HTMLElement)\b/, relative(web, file));
  }
});
