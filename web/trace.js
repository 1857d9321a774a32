// Follows the nodes of a traced program in its own memory, in the worker
// that runs it. The traced copy calls env.* for every load and store (as
// wasm-opt --instrument-memory made it) and trace.* for every block that
// operator new hands out and operator delete takes back (trace_heap.cpp).
// A block is a node once Node's constructor stores into it. Each step is
// sent as it ends, with what every node holds then.
//
// The table (trace-table.mjs) gives the layout of Node and, for each of the
// project's functions, its source and the line of each instruction; a
// statement is found from the browser's own stack, whose wasm frames name
// the function's index and the module offset of the call.

const FRAME = /wasm-function\[(\d+)\]:0x([0-9a-f]+)/;

export function hex(address) {
  return `0x${(address >>> 0).toString(16)}`;
}

export class Recorder {
  constructor(table, emit) {
    this.layout = table.layout;
    this.functions = table.functions;
    this.emit = emit;
    this.fields = new Map([
      [table.layout.value, 'value'],
      [table.layout.next, 'next'],
      [table.layout.prev, 'prev'],
    ]);
    // Every node made, in the order made; those not yet released.
    this.nodes = [];
    this.live = [];
    // Blocks not yet stored into: the first store says whether one is a node.
    this.fresh = [];
    // A store's address, from store_ptr, until its value comes to store_val.
    this.stores = new Map();
    this.pending = null;
    this.count = 0;
    this.head = null;
    this.walked = false;
    this.compared = [];
    // The statement may be many frames below the call that reports it.
    Error.stackTraceLimit = 200;
  }

  imports() {
    const same = (_id, value) => value;
    return {
      env: {
        load_ptr: (_id, _bytes, offset, address) => {
          this.loaded(address + offset);
          return address;
        },
        load_val_i32: same,
        load_val_i64: same,
        load_val_f32: same,
        load_val_f64: same,
        store_ptr: (id, bytes, offset, address) => {
          this.storing(id, bytes, address + offset);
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
            this.fresh.push({ address, size });
          }
        },
        released: (address) => this.released(address),
      },
    };
  }

  // The wasm frames of the current stack, innermost first.
  frames() {
    const found = [];
    for (const line of new Error().stack.split('\n')) {
      const m = line.match(FRAME);
      if (m) {
        found.push({ fn: Number(m[1]), offset: parseInt(m[2], 16) });
      }
    }
    return found;
  }

  // The innermost frame in one of the project's programs or its library,
  // with its line, passing over Node's constructor.
  statement(frames) {
    for (const { fn, offset } of frames) {
      const info = this.functions[fn];
      if (!info || info.file.startsWith('web/') || info.constructor) {
        continue;
      }
      let line = info.first;
      for (const [at, row] of info.rows) {
        if (at > offset) break;
        line = row;
      }
      return { fn, line };
    }
    return null;
  }

  nodeAt(address) {
    for (const node of this.live) {
      if (address >= node.address && address < node.address + this.layout.size) {
        return node;
      }
    }
    return null;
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

  // The links read since the last step are those a printed line compared.
  begin(step) {
    this.flush();
    this.pending = step;
    this.compared = [];
  }

  flush() {
    if (this.pending === null) return;
    const step = this.pending;
    this.pending = null;
    step.head = this.head && !this.head.freed ? this.head.address : null;
    step.nodes = this.nodes.map(({ address, value, next, prev, freed }) => ({
      address,
      value,
      next,
      prev,
      freed,
    }));
    this.emit(this.count++, step);
  }

  loaded(address) {
    const node = this.nodeAt(address);
    if (node === null) return;
    const field = this.fields.get(address - node.address);
    const frames = this.frames();
    // A printer may walk in a helper of another file: any frame of
    // print.cpp's makes the load the printer's.
    if (frames.some(({ fn }) => this.functions[fn]?.file === 'ring/print.cpp')) {
      // The first node a printer reads after a line is the one it walks from.
      if (!this.walked) {
        this.head = node;
        this.walked = true;
      }
    } else if (this.statement(frames) && field !== 'value') {
      this.compared.push(node[field]);
    }
  }

  storing(id, bytes, address) {
    const node = this.nodeAt(address);
    if (node) {
      this.stores.set(id, { node, address, bytes });
      return;
    }
    const block = this.fresh.findIndex((b) => address >= b.address && address < b.address + b.size);
    if (block < 0) return;
    const [{ address: start }] = this.fresh.splice(block, 1);
    // Only Node's constructor makes a node; any other first store, a block
    // of something else.
    const frames = this.frames();
    if (!this.functions[frames[0]?.fn]?.constructor) return;
    this.begin({ kind: 'made', at: this.statement(frames), changed: { address: start } });
    const made = { address: start, value: 0, next: 0, prev: 0, freed: false };
    this.nodes.push(made);
    this.live.push(made);
    this.stores.set(id, { node: made, address, bytes });
  }

  stored(id, low, high) {
    const store = this.stores.get(id);
    if (!store) return;
    this.stores.delete(id);
    const { node, address, bytes } = store;
    const words = bytes === 8 ? [low, high] : [low];
    words.forEach((word, i) => {
      const field = this.fields.get(address + 4 * i - node.address);
      if (field) this.write(node, field, bytes < 4 ? word & ((1 << (8 * bytes)) - 1) : word);
    });
  }

  write(node, field, word) {
    const value = field === 'value' ? word | 0 : word >>> 0;
    const frames = this.frames();
    const inConstructor = this.functions[frames[0]?.fn]?.constructor;
    if (inConstructor && this.pending?.kind === 'made' && this.pending.changed.address === node.address) {
      node[field] = value;
      this.pending.text = `new node ${node.value} at ${hex(node.address)}, next ${this.target(node.next)}, prev ${this.target(node.prev)}`;
      return;
    }
    this.begin({ kind: 'store', at: this.statement(frames), changed: { address: node.address, field } });
    node[field] = value;
    this.pending.text =
      field === 'value'
        ? `the node at ${hex(node.address)} now holds ${value}`
        : `${this.name(node)}'s ${field} now ${value === 0 ? 'is null' : `points at ${this.target(value)}`}`;
  }

  released(address) {
    this.fresh = this.fresh.filter((b) => b.address !== address);
    const node = this.live.find((n) => n.address === address);
    if (!node) return;
    this.begin({
      kind: 'released',
      at: this.statement(this.frames()),
      changed: { address },
      text: `${this.name(node)} released: its memory is the allocator's again`,
    });
    node.freed = true;
    this.live = this.live.filter((n) => n !== node);
  }

  printed(bytes) {
    const text = new TextDecoder().decode(bytes);
    const at = this.statement(this.frames());
    for (const line of text.split('\n')) {
      if (line === '') continue;
      this.begin({ kind: 'print', at, printed: line, text: `prints "${line.trimEnd()}"`, compared: this.compared });
      this.walked = false;
    }
  }

  read(bytes) {
    const text = new TextDecoder().decode(bytes);
    this.begin({
      kind: 'read',
      at: this.statement(this.frames()),
      text: `reads ${JSON.stringify(text)} from standard input`,
    });
  }
}
