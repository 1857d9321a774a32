// Writes what the page needs to follow a traced program, from that program's
// own debug information, at build time:
//   node trace-table.mjs DWARFDUMP PROGRAM.wasm SERVED.wasm SOURCE_DIR BINARY_DIR OUT.json
// where SERVED.wasm is PROGRAM.wasm stripped: the same code, at other
// offsets in the module. For each function defined in the project's own files: its source lines and
// the line of each of its instructions, keyed by the function's index, as a
// browser names a frame ("wasm-function[N]:0xOFFSET", a module offset), and
// its parameters and locals in its frame. Where each function's body starts.
// The layout of Node, from its class; and the ids of the stores in Node's
// constructors, as --instrument-memory numbered them.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { relative, resolve } from 'node:path';

const [dwarfdump, program, served, sourceDir, binaryDir, out] = process.argv.slice(2);
const top = resolve(sourceDir);
const built = resolve(binaryDir);
let bytes;

function leb(at) {
  let value = 0;
  let shift = 0;
  for (;;) {
    const byte = bytes[at++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
    if (byte < 0x80) {
      return [value, at];
    }
  }
}

// The name section's function names: subsection 1.
function readNames(from, to) {
  for (let at = from; at < to; ) {
    const kind = bytes[at];
    const [size, payload] = leb(at + 1);
    if (kind === 1) {
      let [count, p] = leb(payload);
      for (; count > 0; --count) {
        let index;
        let length;
        [index, p] = leb(p);
        [length, p] = leb(p);
        names[index] = bytes.toString('utf8', p, p + length);
        p += length;
      }
    }
    at = payload + size;
  }
}

// The module's sections: where the code section's payload starts (DWARF's
// addresses count from there), how many functions are imported, where each
// function body lies, and the functions' names.
let codeStart = 0;
let imported = 0;
let storePtr = -1;
let bodies = [];
const names = {};
function readSections(file) {
  bytes = readFileSync(file);
  codeStart = 0;
  imported = 0;
  bodies = [];
  for (let at = 8; at < bytes.length; ) {
    const id = bytes[at];
    const [size, payload] = leb(at + 1);
    if (id === 0) {
      const [length, p] = leb(payload);
      if (bytes.toString('utf8', p, p + length) === 'name') {
        readNames(p + length, payload + size);
      }
    } else if (id === 2) {
      let [count, p] = leb(payload);
      for (; count > 0; --count) {
        let length;
        [length, p] = leb(p);
        const from = bytes.toString('utf8', p, p + length);
        p += length;
        [length, p] = leb(p);
        const what = bytes.toString('utf8', p, p + length);
        p += length;
        const kind = bytes[p++];
        if (kind === 0) {
          if (from === 'env' && what === 'store_ptr') storePtr = imported;
          imported += 1;
          [, p] = leb(p);
        } else if (kind === 1) {
          p += 1;
          const flags = bytes[p++];
          [, p] = leb(p);
          if (flags & 1) [, p] = leb(p);
        } else if (kind === 2) {
          const flags = bytes[p++];
          [, p] = leb(p);
          if (flags & 1) [, p] = leb(p);
        } else {
          p += 2;
        }
      }
    } else if (id === 10) {
      codeStart = payload;
      let [count, p] = leb(payload);
      for (; count > 0; --count) {
        const [length, body] = leb(p);
        bodies.push([p, body + length]);
        p = body + length;
      }
    }
    at = payload + size;
  }
}
readSections(program);
readSections(served);

const dump = (what) =>
  execFileSync(dwarfdump, [what, program], { encoding: 'utf8', maxBuffer: 1 << 30 });

// Line rows, each [module offset, project file, line], for the project's files.
const rows = [];
let dirs = [];
let files = [];
let file = null;
for (const line of dump('--debug-line').split('\n')) {
  let m;
  if (line.startsWith('debug_line[')) {
    dirs = [];
    files = [];
  } else if ((m = line.match(/^include_directories\[\s*(\d+)\] = "(.*)"$/))) {
    dirs[Number(m[1])] = m[2];
  } else if ((m = line.match(/^file_names\[\s*(\d+)\]:$/))) {
    file = { index: Number(m[1]) };
  } else if ((m = line.match(/^\s+name: "(.*)"$/)) && file) {
    file.name = m[1];
  } else if ((m = line.match(/^\s+dir_index: (\d+)$/)) && file) {
    const dir = dirs[Number(m[1])] ?? '';
    const full = resolve(dir, file.name);
    const path = relative(top, full);
    const ours = !path.startsWith('..') && !path.startsWith('/') && relative(built, full).startsWith('..');
    files[file.index] = ours ? path : null;
    file = null;
  } else if ((m = line.match(/^0x([0-9a-f]{16})\s+(\d+)\s+\d+\s+(\d+)\s/))) {
    const path = files[Number(m[3])];
    if (path && !line.includes('end_sequence')) {
      rows.push([codeStart + parseInt(m[1], 16), path, Number(m[2])]);
    }
  }
}
rows.sort((a, b) => a[0] - b[0]);

// A demangled name without its return type, scopes, template arguments,
// parameters or the suffix the linker gives a copy: "printRing", "Node".
function unqualified(name) {
  let depth = 0;
  let plain = '';
  for (const c of name.replaceAll('(anonymous namespace)', '')) {
    if (c === '(' && depth === 0) break;
    if (c === '<') depth += 1;
    if (depth === 0) plain += c;
    if (c === '>') depth -= 1;
  }
  return plain.split(' ').at(-1).split('::').at(-1).replace(/\.\d+$/, '');
}

// Each function whose first row lies in a project file: its rows, and the
// span of lines from its first to its last.
const functions = {};
const sources = {};
let r = 0;
bodies.forEach(([start, end], i) => {
  while (r < rows.length && rows[r][0] < start) ++r;
  const own = [];
  for (let k = r; k < rows.length && rows[k][0] < end; ++k) own.push(rows[k]);
  if (own.length === 0) return;
  const path = own[0][1];
  const lines = own.filter((row) => row[1] === path).map((row) => row[2]);
  const first = Math.min(...lines);
  const last = Math.max(...lines);
  sources[path] ??= readFileSync(resolve(top, path), 'utf8').split('\n');
  const name = names[imported + i] ?? '';
  functions[imported + i] = {
    // WASI's start calls main through __original_main, the name main's
    // body is given.
    name: name === '__original_main' ? 'main' : name.replace(/^ringlib::v1::(\(anonymous namespace\)::)?|^\(anonymous namespace\)::/, ''),
    short: name === '__original_main' ? 'main' : unqualified(name),
    // The library's own helpers, which a step is not said to be made by.
    helper: path.startsWith('ring/') && /\(anonymous namespace\)|(^|::)detail::/.test(name),
    isConstructor: /(^|::)Node::Node\(/.test(name),
    file: path,
    first,
    text: sources[path].slice(first - 1, last),
    rows: own.filter((row) => row[1] === path).map((row) => [row[0], row[2]]),
  };
});

// Each function's parameters and locals that live in its frame on the
// shadow stack (DW_OP_fbreg, from the frame base, which is the stack
// pointer its prologue set), of the types the page can show.
const info = dump('--debug-info');
const KINDS = [
  [/(^|::)Node \*( ?const)?$/, 'node', 4],
  [/^(const )?(int|long)$/, 'int', 4],
  [/^(const )?(unsigned int|unsigned long|size_t|std::size_t)$/, 'unsigned', 4],
  [/^(const )?bool$/, 'bool', 1],
  [/ \*( ?const)?$/, 'pointer', 4],
];
{
  let owner = null;
  let ownerLevel = -1;
  let die = null;
  const finish = () => {
    if (!die) return;
    if (die.tag === 'DW_TAG_subprogram') {
      const at = die.DW_AT_low_pc && codeStart + parseInt(die.DW_AT_low_pc, 16);
      const index = at ? bodies.findIndex(([start, end]) => at >= start && at < end) : -1;
      owner = index >= 0 ? functions[imported + index] ?? null : null;
      ownerLevel = die.level;
      if (owner) owner.variables = [];
    } else if (owner && die.level > ownerLevel && (die.tag === 'DW_TAG_formal_parameter' || die.tag === 'DW_TAG_variable')) {
      const offset = die.DW_AT_location?.match(/^DW_OP_fbreg ([+-]\d+)$/);
      const type = die.DW_AT_type?.match(/"(.*)"$/)?.[1];
      const kind = type && KINDS.find(([pattern]) => pattern.test(type));
      if (offset && kind && die.DW_AT_name) {
        owner.variables.push({ name: JSON.parse(die.DW_AT_name), offset: Number(offset[1]), kind: kind[1], size: kind[2] });
      }
    }
    die = null;
  };
  for (const line of info.split('\n')) {
    const start = line.match(/^0x[0-9a-f]+:(\s+)(DW_TAG_\w+|NULL)/);
    if (start) {
      finish();
      const level = start[1].length;
      if (owner && level <= ownerLevel) owner = null;
      die = { tag: start[2], level };
      continue;
    }
    const attribute = line.match(/^\s+(DW_AT_\w+)\s+\((.*)\)$/);
    if (attribute && die) die[attribute[1]] = attribute[2];
  }
  finish();
}

// Node's size and the offset of each member, from the class's own entry.
const layout = {};
let depth = -1;
let inNode = false;
let pending = null;
for (const line of info.split('\n')) {
  const die = line.match(/^0x[0-9a-f]+:(\s+)(DW_TAG_\w+|NULL)/);
  if (die) {
    const level = die[1].length;
    if (inNode && level <= depth) {
      inNode = layout.value !== undefined;
      if (inNode) break;
    }
    pending = { tag: die[2], level };
    continue;
  }
  const attribute = line.match(/^\s+(DW_AT_\w+)\s+\((.*)\)$/);
  if (!attribute || !pending) continue;
  const [, name, value] = attribute;
  pending[name] = value;
  if (pending.tag === 'DW_TAG_class_type' && name === 'DW_AT_byte_size' && pending.DW_AT_name === '"Node"') {
    inNode = true;
    depth = pending.level;
    layout.size = parseInt(value, 16);
  } else if (inNode && pending.tag === 'DW_TAG_member' && name === 'DW_AT_data_member_location') {
    layout[JSON.parse(pending.DW_AT_name)] = parseInt(value, 16);
  }
}
if (!['size', 'value', 'next', 'prev'].every((key) => Number.isInteger(layout[key]))) {
  throw new Error(`${program}: no class Node with value, next and prev in its debug information`);
}

// The ids of the stores in Node's constructors, each as the instrumented
// code calls store_ptr: i32.const id, bytes and offset, local.get of the
// base, call. A node made on the stack is then seen too, to be copied.
const constructorStores = [];
for (const [index, { isConstructor }] of Object.entries(functions)) {
  if (!isConstructor) continue;
  const [start, end] = bodies[index - imported];
  for (let at = start; at < end; ++at) {
    let p = at;
    const operands = [];
    for (const opcode of [0x41, 0x41, 0x41, 0x20, 0x10]) {
      if (bytes[p] !== opcode) break;
      let operand;
      [operand, p] = leb(p + 1);
      operands.push(operand);
    }
    if (operands.length === 5 && operands[4] === storePtr) constructorStores.push(operands[0]);
  }
}

// Every function of the traced sources calls the hook that reports its
// frame base, those the C++ library's headers made there too, and they
// make most calls; only the project's own that have variables to show are
// wanted, so in the others the call is overwritten with nops of its
// length, which moves no offset. A project function so left quiet is
// marked as such.
// The call comes in the prologue; the prologue is read from the function's
// start, and left as it is at an instruction not met there.
const hook = Number(Object.entries(names).find(([, name]) => name === '__cyg_profile_func_enter_bare')?.[0] ?? -1);
const IMMEDIATES = new Map([
  ...[0x20, 0x21, 0x22, 0x23, 0x24, 0x41, 0x42].map((opcode) => [opcode, 1]),
  ...[0x01, 0x1a, 0x6a, 0x6b].map((opcode) => [opcode, 0]),
  ...Array.from({ length: 0x3e - 0x28 + 1 }, (_, k) => [0x28 + k, 2]),
]);
let unreported = 0;
bodies.forEach(([start], i) => {
  const info = functions[imported + i];
  if (hook < 0 || (info && !info.file.startsWith('web/') && info.variables?.length > 0)) return;
  let [, p] = leb(start);
  let locals;
  [locals, p] = leb(p);
  for (; locals > 0; --locals) p = leb(p)[1] + 1;
  for (;;) {
    const at = p;
    const opcode = bytes[p++];
    if (opcode === 0x10) {
      let callee;
      [callee, p] = leb(p);
      if (callee !== hook) continue;
      bytes.fill(0x01, at, p);
      unreported += 1;
      if (info) info.quiet = true;
      break;
    }
    if (!IMMEDIATES.has(opcode)) break;
    for (let k = IMMEDIATES.get(opcode); k > 0; --k) p = leb(p)[1];
  }
});
if (unreported > 0) writeFileSync(served, bytes);

// Where each function's body starts in the served module, in order, for a
// frame that gives only its offset: the function at index imported + i.
const code = { imported, starts: bodies.map(([start]) => start) };

writeFileSync(out, JSON.stringify({ layout, functions, constructorStores, code }));
