// Follows the nodes of a traced program in its own memory, in the worker
// that runs it. The traced copy calls env.* for every load and store (as
// wasm-opt --instrument-memory made it) and trace.* for every block that
// operator new hands out and operator delete takes back (trace_heap.cpp).
// Which bytes are a node the program's stores tell (storing). Each call of
// the project's functions reports its frame base through trace.entered, so
// that a step's stack can show each frame's variables as memory holds them.
// Each step is sent as it ends, with what every node holds then: as nodes,
// all of them, or as changes, [place, node] for each node that changed
// since the step sent before it, or with neither where none changed.
//
// The table (trace-table.mjs) gives the layout of Node and, for each of the
// project's functions, its source and the line of each instruction; a
// statement is found from the browser's own stack, whose wasm frames name
// the function's index and the module offset of the call.
//
// The nodes of a step are those made after the same read as the last node
// made, in the order made: a program makes a ring while it handles one
// line, so for ring-lab they are the ring its last new made (or its
// first), and a node's place among them is the number the lab gives it.
import { hex } from './hex.js';

// The frames a call's start looks at for a caller it knows.
const NEAR = 4;
const SITES = (_error, sites) => sites;
const FRAME = /wasm-function\[(\d+)\]:0x([0-9a-f]+)/;
const PRINTERS = 'ring/print.cpp';


// The index in list, sorted by address, of the first entry at address or
// above it.
function firstAtOrAbove(list, address) {
  let [from, to] = [0, list.length];
  while (from < to) {
    const middle = (from + to) >> 1;
    if (list[middle].address < address) {
      from = middle + 1;
    } else {
      to = middle;
    }
  }
  return from;
}

// The source line of a function's code at offset: that of the last row at
// or before it, or the function's first line.
function lineAt(info, offset) {
  let line = info.first;
  for (const [at, row] of info.rows) {
    if (at > offset) break;
    line = row;
  }
  return line;
}

export class Recorder {
  // Steps before the index known are counted but not emitted: a run started
  // again repeats them, and the page has them already. replay, if given, is
  // the entries of the run before, which this one repeats; remember, whether
  // to keep this run's for the run after it.
  constructor(table, emit, known = 0, replay = null, remember = false) {
    this.layout = table.layout;
    this.functions = table.functions;
    this.code = table.code;
    this.emit = emit;
    this.known = known;
    this.fields = new Map([
      [table.layout.value, 'value'],
      [table.layout.next, 'next'],
      [table.layout.prev, 'prev'],
    ]);
    // Every node made, in the order made; those not yet released; those
    // made after the same read as the last one made, and the reads so far.
    this.nodes = [];
    this.live = [];
    this.batch = [];
    this.reads = 0;
    // The live nodes by address, in address order, for nodeAt.
    this.sorted = [];
    // The live blocks that have room for a node, in address order; the
    // copies being made into them, by the address of the copy, each with
    // its source and the members copied so far; and where the last load
    // read and how many bytes, which a store of as many may copy.
    this.blocks = [];
    this.copies = new Map();
    this.loadAddress = 0;
    this.loadBytes = 0;
    // Nodes made on the stack, of which only where they lie is known, to be
    // copied from: the stores of Node's constructors, the last values they
    // stored (its this among them), and the constructor's store under way.
    this.constructorStores = new Set(table.constructorStores);
    this.stackNodes = [];
    this.spilled = [];
    this.stackStore = -1;
    // No block handed out lies below low: most loads and stores, those of
    // the stack and of static data, are passed over at once.
    this.low = Infinity;
    // A store's address, from store_ptr, until its value comes to store_val.
    this.stores = new Map();
    // By the instrumented load's id, the function it lies in.
    this.loadSites = new Map();
    // The nodes changed since the step sent last, and the nodes it held.
    this.altered = new Set();
    this.sent = null;
    this.pending = null;
    this.pendingHead = null;
    this.pendingNode = null;
    this.count = 0;
    this.head = null;
    this.walked = false;
    this.compared = [];
    // The calls of the project's functions that may still run, outermost
    // first: each with its depth in the wasm stack, its function, its frame
    // base and the offsets in its frame stored into since it began.
    this.calls = [];
    // Each call's base, depth and function, three numbers a call, for a run
    // started again: it makes the same calls up to where this one stopped,
    // and so takes them from here rather than from the stack.
    this.entries = remember ? [] : null;
    this.replay = replay;
    this.entriesMade = 0;
    this.memory = null;
    // The statement may be many frames below the call that reports it.
    Error.stackTraceLimit = 200;
  }

  imports() {
    const same = (_id, value) => value;
    return {
      env: {
        load_ptr: (id, bytes, offset, address) => {
          if (address + offset >= this.low) {
            this.loaded(id, bytes, address + offset);
          } else if (this.stackNodes.length > 0) {
            this.loadedBelow(bytes, address + offset);
          }
          return address;
        },
        load_val_i32: same,
        load_val_i64: same,
        load_val_f32: same,
        load_val_f64: same,
        store_ptr: (id, bytes, offset, address) => {
          if (address + offset >= this.low) {
            this.storing(id, bytes, address, offset);
          } else {
            if (this.constructorStores.has(id)) this.storingBelow(id, address);
            if (this.calls.length > 0 && address + offset >= this.calls.at(-1).base) this.framed(address + offset);
          }
          return address;
        },
        store_val_i32: (id, value) => {
          this.stored(id, value, 0);
          return value;
        },
        store_val_i64: (id, value) => {
          this.stored(id, Number(BigInt.asIntN(32, value)), Number(BigInt.asIntN(32, value >> 32n)));
          return value;
        },
        store_val_f32: same,
        store_val_f64: same,
      },
      trace: {
        allocated: (address, size) => {
          if (size >= this.layout.size) {
            this.blocks.splice(firstAtOrAbove(this.blocks, address), 0, { address, size });
            this.low = Math.min(this.low, address);
          }
        },
        released: (address) => this.released(address),
        entered: (base) => this.entered(base),
      },
    };
  }

  // The program's memory, for the values of its variables.
  attach(memory) {
    this.memory = memory;
  }

  // A call of one of the project's functions has begun: frames[0] is the
  // hook that reports it and frames[1] the call. A call as deep or deeper
  // has returned. Its depth is that of the nearest of its callers among
  // the project's functions, plus the frames between them, where that
  // caller is the only call kept of its function whose base is at or above
  // this one's; else the whole stack is taken.
  entered(base) {
    const at = 3 * this.entriesMade++;
    let depth;
    let fn;
    if (this.replay?.[at] === base) {
      [depth, fn] = [this.replay[at + 1], this.replay[at + 2]];
    } else {
      this.replay = null;
      [depth, fn] = this.depthOf(base);
    }
    this.entries?.push(base, depth, fn);
    const calls = this.calls;
    while (calls.length > 0 && calls.at(-1).depth >= depth) calls.pop();
    calls.push({ depth, fn, base, stored: new Set() });
  }

  // The depth in the wasm stack of the call just begun, and its function.
  // The project's functions that have no variables to show report no call.
  depthOf(base) {
    const near = this.frames(NEAR);
    const calls = this.calls;
    let depth = -1;
    for (let k = 2; k < near.length && depth < 0; ++k) {
      const info = this.functions[near[k].fn];
      if (!info || info.file.startsWith('web/') || info.quiet) continue;
      let parent = -1;
      for (let i = calls.length - 1; i >= 0; --i) {
        if (calls[i].fn !== near[k].fn || calls[i].base < base) continue;
        if (parent >= 0) {
          parent = -1;
          break;
        }
        parent = i;
      }
      if (parent < 0) break;
      depth = calls[parent].depth + k - 1;
    }
    if (depth < 0) depth = this.frames().length - 1;
    return [depth, near[1]?.fn ?? -1];
  }

  // A store into the stack is one into the frame that holds its address:
  // that of the innermost call whose base is at or below it and whose
  // caller's base is above it. A call that has returned lies below the
  // frames that still run, so its frame takes none of their stores.
  framed(address) {
    const calls = this.calls;
    for (let i = calls.length - 1; i >= 0; --i) {
      if (address < calls[i].base) return;
      if (i === 0 || address < calls[i - 1].base) {
        calls[i].stored.add(address - calls[i].base);
        return;
      }
    }
  }

  // The parameters and locals of the call at depth, each once the call has
  // stored into it, with the value its frame holds now.
  variables(fn, depth) {
    const call = this.calls.findLast((c) => c.depth === depth && c.fn === fn);
    const declared = this.functions[fn].variables ?? [];
    if (!call || !this.memory) return [];
    const view = new DataView(this.memory.buffer);
    const shown = [];
    for (const { name, offset, kind, size } of declared) {
      let stored = false;
      for (let k = 0; k < size && !stored; ++k) stored = call.stored.has(offset + k);
      if (!stored) continue;
      const at = call.base + offset;
      const value = kind === 'int' ? view.getInt32(at, true) : kind === 'bool' ? view.getUint8(at) !== 0 : view.getUint32(at, true);
      shown.push({ name, kind, value });
    }
    return shown;
  }

  // The wasm frames of the current stack, innermost first. Where the
  // engine hands over its frames unformatted (V8), each names its module
  // offset, and the function is the one whose body holds it: that spares
  // writing out the stack as text, which a call's start would pay for.
  frames(most = Infinity) {
    const found = [];
    const starts = this.code?.starts;
    if (starts && typeof Error.captureStackTrace === 'function') {
      const [saved, limit] = [Error.prepareStackTrace, Error.stackTraceLimit];
      Error.prepareStackTrace = SITES;
      // Above the wasm frames: this method, entered and the import.
      if (most < limit) Error.stackTraceLimit = most + 3;
      const holder = {};
      Error.captureStackTrace(holder);
      const sites = holder.stack;
      [Error.prepareStackTrace, Error.stackTraceLimit] = [saved, limit];
      if (Array.isArray(sites)) {
        for (const site of sites) {
          if (found.length >= most) break;
          if (!site.getFileName()?.startsWith('wasm://')) continue;
          const offset = site.getColumnNumber() - 1;
          let [from, to] = [0, starts.length];
          while (to - from > 1) {
            const middle = (from + to) >> 1;
            if (starts[middle] <= offset) from = middle;
            else to = middle;
          }
          found.push({ fn: this.code.imported + from, offset });
        }
        return found;
      }
    }
    for (const line of new Error().stack.split('\n')) {
      const m = line.match(FRAME);
      if (m) {
        found.push({ fn: Number(m[1]), offset: parseInt(m[2], 16) });
      }
    }
    return found;
  }

  // The function a load or store lies in, the same at every run of it.
  own(sites, id) {
    if (!sites.has(id)) sites.set(id, this.frames()[0]?.fn);
    return this.functions[sites.get(id)];
  }

  // Whether the step begun last is one the page is given.
  get emitting() {
    return this.count >= this.known;
  }

  // The innermost frame in one of the project's programs or its library,
  // with its line, passing over Node's constructor.
  statement(frames) {
    for (const { fn, offset } of frames) {
      const info = this.functions[fn];
      if (!info || info.file.startsWith('web/') || info.isConstructor) {
        continue;
      }
      return { fn, line: lineAt(info, offset) };
    }
    return null;
  }

  // The frames of the project's own functions, innermost first, each with
  // its line: the current one, or for a caller the line of its call.
  stack(frames) {
    const found = [];
    frames.forEach(({ fn, offset }, i) => {
      const info = this.functions[fn];
      if (!info || info.file.startsWith('web/')) return;
      found.push({ fn, name: info.short, line: lineAt(info, offset), variables: this.variables(fn, frames.length - i) });
    });
    return found;
  }

  // Sets where the step begun last was made: its statement, its stack, and
  // the function it is said to be made by, the innermost that is not one
  // of the library's helpers.
  locate(frames, at = this.statement(frames)) {
    const stack = this.stack(frames);
    const by = stack.find(({ fn }) => !this.functions[fn].helper && !this.functions[fn].isConstructor) ?? stack[0];
    Object.assign(this.pending, { at, stack, by: by?.name ?? null });
  }

  // The live block that holds a whole node from start on, if any.
  blockFor(start) {
    const block = this.blocks[firstAtOrAbove(this.blocks, start + 1) - 1];
    return block && start + this.layout.size <= block.address + block.size ? block : null;
  }

  nodeAt(address) {
    const at = firstAtOrAbove(this.sorted, address + 1) - 1;
    const node = this.sorted[at];
    return node && address < node.address + this.layout.size ? node : null;
  }

  name(node) {
    const twin = this.live.some((other) => other !== node && other.value === node.value);
    return twin ? `${node.value} (${hex(node.address)})` : String(node.value);
  }

  target(address) {
    if (address === 0) return 'null';
    const node = this.nodes.findLast((n) => n.address === address);
    if (!node) return hex(address);
    return node.freed ? `released ${this.name(node)}` : this.name(node);
  }

  // The links read since the last step are those a printed line may compare.
  // The head is the one walked from by then: a printer's loads come before
  // the line they make.
  begin(step, node = null) {
    this.flush();
    this.pending = step;
    this.pendingHead = this.head;
    this.pendingNode = node;
    this.compared = [];
  }

  flush() {
    if (this.pending === null) return;
    const step = this.pending;
    this.pending = null;
    const index = this.count++;
    if (index < this.known) return;
    const head = this.pendingHead;
    step.head = head && !head.freed ? head.address : null;
    step.batch = this.batch[0]?.read ?? 0;
    // The node changed is named by its place, which a node released and one
    // made later at its address do not share.
    const node = this.pendingNode;
    if (step.changed && node) step.changed.place = this.batch.includes(node) ? node.place : -1;
    const copy = ({ address, value, next, prev, freed }) => ({ address, value, next, prev, freed });
    if (this.sent !== this.batch) {
      step.nodes = this.batch.map(copy);
    } else if (this.altered.size > 0) {
      step.changes = [...this.altered].filter((node) => node.read === this.batch[0].read).map((node) => [node.place, copy(node)]);
    }
    this.sent = this.batch;
    this.altered.clear();
    this.emit(index, step);
  }

  // A printer reads the node it walks from in print.cpp's own code, before
  // any helper walks on from it: so the first load there after a line is of
  // the head.
  loaded(id, bytes, address) {
    const node = this.nodeAt(address);
    this.loadAddress = address;
    this.loadBytes = bytes;
    if (node === null) return;
    const own = this.own(this.loadSites, id);
    if (own?.file === PRINTERS) {
      if (!this.walked) {
        this.head = node;
        this.walked = true;
      }
      return;
    }
    // Any other load of a link shows only in the links the next step
    // compares, if the page is given it.
    const field = this.fields.get(address - node.address);
    if (field !== 'next' && field !== 'prev') return;
    if (this.count + (this.pending ? 1 : 0) < this.known) return;
    this.compared.push({ fn: this.loadSites.get(id), to: node[field] });
  }

  // A node is made where Node's constructor stores into a block, at its
  // this, which each of its stores has for base (at the start of a block of
  // its own, in an array or inside another object alike); or where a store
  // copies what the load before it read from a node to the same place from
  // another start, once every member is copied so (stored).
  storing(id, bytes, base, offset) {
    const address = base + offset;
    const node = this.nodeAt(address);
    if (node) {
      this.stores.set(id, { node, address, bytes });
      return;
    }
    if (this.constructorStores.has(id)) {
      if (this.blockFor(base)) this.stores.set(id, { node: this.make(base), address, bytes });
      return;
    }
    this.stores.set(id, { address, bytes });
  }

  // The load may come before the store's address or between it and its
  // value; each of its words may be of another node.
  copying({ address, bytes }, words) {
    if (this.loadBytes !== bytes || bytes < 4) return;
    words.forEach((word, i) => {
      const node = this.nodeAt(this.loadAddress + 4 * i) ?? this.stackAt(this.loadAddress + 4 * i);
      const offset = this.loadAddress + 4 * i - node?.address;
      const field = this.fields.get(offset);
      if (field && (node.onStack || word === (node[field] | 0))) this.copyMember(address + 4 * i - offset, node, field, word);
    });
  }

  copyMember(start, node, field, word) {
    if (!this.blockFor(start)) return;
    let copy = this.copies.get(start);
    if (copy?.node !== node) {
      copy = { node, members: {} };
      this.copies.set(start, copy);
    }
    copy.members[field] = word;
    const { value, next, prev } = copy.members;
    if (value === undefined || next === undefined || prev === undefined) return;
    this.copies.delete(start);
    const made = this.make(start);
    Object.assign(made, { value: value | 0, next: next >>> 0, prev: prev >>> 0, source: node });
    this.describeMade(made);
  }

  describeMade(node) {
    const copied = node.source ? `, a copy of the node${node.source.onStack ? ' on the stack' : ''} at ${hex(node.source.address)}` : '';
    this.pending.text = `new node ${node.value} at ${hex(node.address)}${copied}, next ${this.target(node.next)}, prev ${this.target(node.prev)}`;
  }

  make(start) {
    const made = { address: start, value: 0, next: 0, prev: 0, freed: false, read: this.reads };
    this.begin({ kind: 'made', changed: { address: start } }, made);
    if (this.emitting) this.locate(this.frames());
    this.altered.add(made);
    this.nodes.push(made);
    this.live.push(made);
    this.sorted.splice(firstAtOrAbove(this.sorted, start), 0, made);
    if (this.batch[0]?.read !== this.reads) this.batch = [];
    made.place = this.batch.length;
    this.batch.push(made);
    return made;
  }

  // A constructor stores through its this once it has kept it.
  storingBelow(id, base) {
    this.stackStore = id;
    if (!this.spilled.includes(base) || this.stackNodes.some((node) => node.address === base)) return;
    this.stackNodes = [{ address: base, onStack: true }, ...this.stackNodes.slice(0, 15)];
  }

  loadedBelow(bytes, address) {
    if (this.stackAt(address)) {
      this.loadAddress = address;
      this.loadBytes = bytes;
    }
  }

  stackAt(address) {
    return this.stackNodes.find((node) => address >= node.address && address < node.address + this.layout.size) ?? null;
  }

  stored(id, low, high) {
    if (id === this.stackStore) {
      this.stackStore = -1;
      this.spilled = [low, ...this.spilled.slice(0, 3)];
    }
    const store = this.stores.get(id);
    if (!store) return;
    this.stores.delete(id);
    const { node, address, bytes } = store;
    const words = bytes === 8 ? [low, high] : [low];
    if (!node) {
      this.copying(store, words);
      this.loadBytes = 0;
      return;
    }
    this.loadBytes = 0;
    words.forEach((word, i) => {
      const field = this.fields.get(address + 4 * i - node.address);
      if (field) this.write(id, node, field, bytes < 4 ? word & ((1 << (8 * bytes)) - 1) : word);
    });
  }

  write(id, node, field, word) {
    const value = field === 'value' ? word | 0 : word >>> 0;
    const inConstructor = this.constructorStores.has(id);
    if (inConstructor && this.pending?.kind === 'made' && this.pending.changed.address === node.address) {
      this.altered.add(node);
      node[field] = value;
      this.describeMade(node);
      return;
    }
    this.begin({ kind: 'store', changed: { address: node.address, field } }, node);
    if (this.emitting) this.locate(this.frames());
    this.altered.add(node);
    node[field] = value;
    this.pending.text =
      field === 'value'
        ? `the node at ${hex(node.address)} now holds ${value}`
        : `${this.name(node)}'s ${field} now ${value === 0 ? 'is null' : `points at ${this.target(value)}`}`;
  }

  // Each node the block holds is released, a step each.
  released(address) {
    const at = firstAtOrAbove(this.blocks, address);
    const block = this.blocks[at];
    if (block?.address !== address) return;
    this.blocks.splice(at, 1);
    const end = address + block.size;
    for (const start of this.copies.keys()) {
      if (start >= address && start < end) this.copies.delete(start);
    }
    for (const node of this.live.filter((n) => n.address >= address && n.address < end)) this.release(node);
  }

  release(node) {
    this.begin({
      kind: 'released',
      changed: { address: node.address },
      text: `${this.name(node)} released: its memory is the allocator's again`,
    }, node);
    if (this.emitting) this.locate(this.frames());
    this.altered.add(node);
    node.freed = true;
    this.live = this.live.filter((n) => n !== node);
    this.sorted.splice(this.sorted.indexOf(node), 1);
  }

  // A line compares the links that the function printing it read since
  // the step before.
  printed(bytes) {
    const text = new TextDecoder().decode(bytes);
    let frames;
    for (const line of text.split('\n')) {
      if (line === '') continue;
      const read = this.compared;
      this.begin({ kind: 'print', printed: line });
      if (this.emitting) {
        frames ??= this.frames();
        this.locate(frames);
        const { at, by } = this.pending;
        this.pending.text = `${by ? `${by} ` : ''}prints "${line.trimEnd()}"`;
        this.pending.compared = read.filter(({ fn }) => fn === at?.fn).map(({ to }) => to);
      }
      this.walked = false;
    }
  }

  read(bytes) {
    const text = new TextDecoder().decode(bytes);
    this.begin({ kind: 'read' });
    if (this.emitting) this.locate(this.frames());
    this.pending.text = `${this.pending.by ? `${this.pending.by} ` : ''}reads ${JSON.stringify(text)} from standard input`;
    this.reads += 1;
  }
}
