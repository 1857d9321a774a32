// The standard input a page shares with its worker: four Int32 words, then
// a ring of bytes. WRITTEN and TAKEN count the bytes put in and taken out;
// ENDED is 1 once input has ended. CHANGES moves whenever WRITTEN or ENDED
// does, so a reader that waits on it misses neither.
export const WRITTEN = 0;
export const TAKEN = 1;
export const ENDED = 2;
export const CHANGES = 3;
export const HEADER_BYTES = 16;
export const RING_BYTES = 65536;

// The page's end: what is typed goes in, and a reader waiting is woken.
export class SharedInputWriter {
  constructor() {
    this.buffer = new SharedArrayBuffer(HEADER_BYTES + RING_BYTES);
    this.counts = new Int32Array(this.buffer, 0, 4);
    this.ring = new Uint8Array(this.buffer, HEADER_BYTES);
  }

  // Puts in as many of the bytes as the reader has left room for, and
  // returns how many that was.
  write(bytes) {
    const written = Atomics.load(this.counts, WRITTEN);
    const room = RING_BYTES - (written - Atomics.load(this.counts, TAKEN));
    const count = Math.min(room, bytes.length);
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
