// The standard input a page shares with its worker: two Int32 counts, then
// a ring of bytes. The page only adds to WRITTEN, the worker only to TAKEN.
export const WRITTEN = 0;
export const TAKEN = 1;
export const HEADER_BYTES = 8;
export const RING_BYTES = 65536;

// The page's end: what is typed goes in, and a reader waiting is woken.
export class SharedInputWriter {
  constructor() {
    this.buffer = new SharedArrayBuffer(HEADER_BYTES + RING_BYTES);
    this.counts = new Int32Array(this.buffer, 0, 2);
    this.ring = new Uint8Array(this.buffer, HEADER_BYTES);
  }

  // Bytes beyond the room the reader has left are refused.
  write(bytes) {
    const written = Atomics.load(this.counts, WRITTEN);
    const room = RING_BYTES - (written - Atomics.load(this.counts, TAKEN));
    if (bytes.length > room) {
      return false;
    }
    bytes.forEach((byte, i) => {
      this.ring[(written + i) % RING_BYTES] = byte;
    });
    Atomics.store(this.counts, WRITTEN, written + bytes.length);
    Atomics.notify(this.counts, WRITTEN);
    return true;
  }
}
