// Runs one program of the page with the WASI shim. Its standard output and
// error go to the page as they are written. Its standard input is either a
// SharedArrayBuffer the page fills as lines are typed, on which a read
// waits (Atomics.wait), or, where the page is not cross-origin isolated, the
// lines typed so far: a read past them stops the run, and the page starts
// it again with more. Either way a read once input has ended returns no
// bytes, the end of file.
import { ConsoleStdout, Fd, WASI, wasi } from '../browser_wasi_shim/index.js';
import { CHANGES, ENDED, HEADER_BYTES, RING_BYTES, STOPS, STOPS_AT, TAKEN, WRITTEN } from '../common/input.js';
import { Recorder } from '../common/trace.js';

class NeedsInput extends Error {}

// What a run writes and the steps it makes go to the page together, when
// it reads, stops or has gathered OUTBOX_LIMIT of them: one message, and
// so one drawing, in place of one for each.
const OUTBOX_LIMIT = 256;
const outbox = [];

function send() {
  if (outbox.length > 0) postMessage({ type: 'batch', messages: outbox.splice(0) });
}

function gather(message) {
  outbox.push(message);
  if (outbox.length === OUTBOX_LIMIT) send();
}

// Anything else goes at once, after what was gathered before it.
function tell(message) {
  send();
  postMessage(message);
}

class Terminal extends Fd {
  fd_fdstat_get() {
    return { ret: 0, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
  }
}

// As a tty in canonical mode, a read takes at most one line: so each line
// is a read of its own, however many were typed before the program read.
function lineLength(bytes, size) {
  const end = bytes.indexOf(10);
  return Math.min(size, end < 0 ? bytes.length : end + 1);
}

// Each piece as it was sent: a line, or what Ctrl+D sent, which a read
// does not take past either.
class TypedLines extends Terminal {
  constructor(pieces, ended) {
    super();
    this.pieces = pieces;
    this.ended = ended;
    this.piece = 0;
    this.at = 0;
  }

  fd_read(size) {
    if (this.piece < this.pieces.length && this.at === this.pieces[this.piece].length) {
      this.piece += 1;
      this.at = 0;
    }
    if (this.piece === this.pieces.length) {
      if (!this.ended) {
        throw new NeedsInput();
      }
      return { ret: 0, data: new Uint8Array(0) };
    }
    const rest = this.pieces[this.piece].subarray(this.at);
    const data = rest.slice(0, lineLength(rest, size));
    this.at += data.length;
    return { ret: 0, data };
  }
}

class SharedInput extends Terminal {
  constructor(buffer) {
    super();
    this.counts = new Int32Array(buffer, 0, 8);
    this.ring = new Uint8Array(buffer, HEADER_BYTES, RING_BYTES);
    this.stops = new Int32Array(buffer, STOPS_AT, RING_BYTES);
    this.stopsPassed = 0;
  }

  // How many bytes from taken a read may take before a piece sent without
  // a line end ends.
  untilStop(taken) {
    const made = Atomics.load(this.counts, STOPS);
    while (this.stopsPassed < made && this.stops[this.stopsPassed % RING_BYTES] <= taken) {
      this.stopsPassed += 1;
    }
    return this.stopsPassed < made ? this.stops[this.stopsPassed % RING_BYTES] - taken : Infinity;
  }

  // The page hears when a read finds nothing to take, and when a read
  // takes bytes and so makes room for more.
  fd_read(size) {
    const taken = Atomics.load(this.counts, TAKEN);
    let told = false;
    for (;;) {
      const changes = Atomics.load(this.counts, CHANGES);
      const written = Atomics.load(this.counts, WRITTEN);
      if (written !== taken) {
        const ready = new Uint8Array(Math.min(size, written - taken, this.untilStop(taken)));
        for (let i = 0; i < ready.length; ++i) {
          ready[i] = this.ring[(taken + i) % RING_BYTES];
        }
        const length = lineLength(ready, size);
        const data = ready.subarray(0, length);
        Atomics.store(this.counts, TAKEN, taken + length);
        tell({ type: 'took', taken: taken + length });
        return { ret: 0, data };
      }
      if (Atomics.load(this.counts, ENDED) === 1) {
        return { ret: 0, data: new Uint8Array(0) };
      }
      if (!told) {
        tell({ type: 'waiting', taken });
        told = true;
      }
      Atomics.wait(this.counts, CHANGES, changes);
    }
  }
}

function output(stream) {
  return new ConsoleStdout((bytes) => gather({ type: stream, bytes }));
}

// A traced program's steps go to the page as each ends; each line it writes
// and each read it makes is a step of its own.
function traced(table, known, replay, input, stdout) {
  const remember = input instanceof TypedLines;
  const recorder = new Recorder(table, (index, step) => gather({ type: 'trace', index, step }), known, replay, remember);
  const read = input.fd_read.bind(input);
  input.fd_read = (size) => {
    // The steps so far are shown while the read waits.
    recorder.flush();
    const result = read(size);
    recorder.read(result.data);
    return result;
  };
  const write = stdout.fd_write.bind(stdout);
  stdout.fd_write = (data) => {
    recorder.printed(data);
    return write(data);
  };
  return recorder;
}

// The calls the last run of a program made, which a run started again
// makes too, up to where that one stopped.
let last = null;

// known is how many steps the page has from the runs before this one.
function run({ name, module, shared, typed, ended, table, known }) {
  const input = shared ? new SharedInput(shared) : new TypedLines(typed, ended);
  const stdout = output('stdout');
  const replay = known > 0 && last?.name === name ? last.entries : null;
  const recorder = table ? traced(table, known, replay, input, stdout) : null;
  if (recorder?.entries) last = { name, entries: recorder.entries };
  const shim = new WASI([name], [], [input, stdout, output('stderr')], { debug: false });
  let instance;
  try {
    instance = new WebAssembly.Instance(module, {
      wasi_snapshot_preview1: shim.wasiImport,
      ...recorder?.imports(),
    });
  } catch (error) {
    tell({ type: 'error', started: false, message: String(error) });
    return;
  }
  recorder?.attach(instance.exports.memory);
  try {
    const status = shim.start(instance);
    recorder?.flush();
    tell({ type: 'exit', status });
  } catch (error) {
    recorder?.flush();
    if (error instanceof NeedsInput) {
      tell({ type: 'needs-input' });
    } else {
      tell({ type: 'error', started: true, message: String(error) });
    }
  }
}

onmessage = (event) => run(event.data);
