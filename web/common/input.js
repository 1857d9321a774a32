// The standard input a page shares with its worker: eight Int32 words, a
// ring of bytes, then a ring of as many Int32 stops. WRITTEN and TAKEN count
// the bytes put in and taken out; ENDED is 1 once input has ended; STOPS
// counts the stops put in, each the count of bytes at which a piece sent
// without a line end (by Ctrl+D) ends, so that a read does not take past
// it. CHANGES moves whenever WRITTEN or ENDED does, so a reader that waits
// on it misses neither.
export const WRITTEN = 0;
export const TAKEN = 1;
export const ENDED = 2;
export const CHANGES = 3;
export const STOPS = 4;
export const HEADER_BYTES = 32;
export const RING_BYTES = 65536;
export const STOPS_AT = HEADER_BYTES + RING_BYTES;

// The page's end: what is typed goes in, and a reader waiting is woken.
export class SharedInputWriter {
  constructor() {
    this.buffer = new SharedArrayBuffer(STOPS_AT + 4 * RING_BYTES);
    this.counts = new Int32Array(this.buffer, 0, 8);
    this.ring = new Uint8Array(this.buffer, HEADER_BYTES, RING_BYTES);
    this.stops = new Int32Array(this.buffer, STOPS_AT, RING_BYTES);
  }

  // Puts in as many of the bytes as the reader has left room for, and
  // returns how many that was. stops holds the counts of bytes, from the
  // first ever written, at which a piece ends without a line end; those
  // among the bytes put in go in first, so a reader that sees the bytes
  // sees them too. No more stops wait than bytes, so they always fit.
  write(bytes, stops = []) {
    const written = Atomics.load(this.counts, WRITTEN);
    const room = RING_BYTES - (written - Atomics.load(this.counts, TAKEN));
    const count = Math.min(room, bytes.length);
    for (const stop of stops) {
      if (stop > written && stop <= written + count) {
        const made = Atomics.load(this.counts, STOPS);
        this.stops[made % RING_BYTES] = stop;
        Atomics.store(this.counts, STOPS, made + 1);
      }
    }
    for (let i = 0; i < count; ++i) {
      this.ring[(written + i) % RING_BYTES] = bytes[i];
    }
    if (count > 0) {
      Atomics.store(this.counts, WRITTEN, written + count);
      this.wake();
    }
    return count;
  }

  // Once what was written before is taken, every read returns no bytes.
  end() {
    Atomics.store(this.counts, ENDED, 1);
    this.wake();
  }

  wake() {
    Atomics.add(this.counts, CHANGES, 1);
    Atomics.notify(this.counts, CHANGES);
  }
}
