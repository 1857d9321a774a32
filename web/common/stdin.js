// A program's standard input as the page hands it the lines typed, in one
// of two ways. Each is given run(input), which starts a run of the program
// with input for its worker, and changed(), called whenever what its
// getters say may have changed; each hears every message the worker sends
// that is not output (heard).
import { SharedInputWriter } from './input.js';

// Cross-origin isolated, a read waits in the worker on shared memory for
// what is typed. Bytes the buffer has no room for wait here, in order,
// until the program takes some.
export class SharedStdin {
  constructor({ run, changed }) {
    Object.assign(this, { run, changed });
    this.writer = new SharedInputWriter();
    this.queued = new Uint8Array(0);
    // Where the pieces sent without a line end end, counted from the first
    // byte sent, until the writer has put them in.
    this.stops = [];
    this.sent = 0;
    this.waitingAt = -1;
    this.ending = false;
    this.ended = false;
  }

  start() {
    this.run({ shared: this.writer.buffer });
  }

  send(bytes) {
    const both = new Uint8Array(this.queued.length + bytes.length);
    both.set(this.queued);
    both.set(bytes, this.queued.length);
    this.queued = both;
    if (bytes.length > 0 && bytes.at(-1) !== 10) this.stops.push(this.sent + both.length);
    this.flush();
  }

  end() {
    this.ending = true;
    this.flush();
  }

  flush() {
    const count = this.writer.write(this.queued, this.stops);
    this.sent += count;
    this.stops = this.stops.filter((stop) => stop > this.sent);
    this.queued = this.queued.subarray(count);
    if (this.ending && !this.ended && this.queued.length === 0) {
      this.ended = true;
      this.writer.end();
    }
    this.changed();
  }

  heard(data) {
    if (data.type === 'waiting') {
      this.waitingAt = data.taken;
    }
    this.flush();
  }

  // A read waits, and nothing typed is on its way to it.
  get waiting() {
    return this.waitingAt === this.sent && this.queued.length === 0 && !this.ended;
  }

  get unsent() {
    return this.queued.length;
  }
}

// Not isolated, every read past the lines typed so far ends the run, and
// the next line runs the program again from the start with all of them, in
// the same worker. The programs write the same for the same input, so only
// output beyond what is already shown is new.
export class RerunStdin {
  constructor({ run, changed }) {
    Object.assign(this, { run, changed });
    this.typed = [];
    this.ended = false;
    this.given = null;
    this.running = false;
  }

  start() {
    this.given = { lines: this.typed.length, ended: this.ended };
    this.running = true;
    this.run({ typed: this.typed, ended: this.ended });
  }

  send(bytes) {
    this.typed.push(bytes);
    this.again();
  }

  end() {
    this.ended = true;
    this.again();
  }

  // A run still going will read it; one that stopped for input starts again.
  again() {
    if (this.given !== null && !this.running) {
      this.start();
    }
    this.changed();
  }

  heard(data) {
    if (data.type !== 'needs-input') {
      return;
    }
    this.running = false;
    if (this.typed.length > this.given.lines || this.ended !== this.given.ended) {
      this.start();
    }
    this.changed();
  }

  get waiting() {
    return this.given !== null && !this.running;
  }

  get unsent() {
    return 0;
  }
}
