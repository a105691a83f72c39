// What a program's worker that blocks (a cross-origin isolated page) shows,
// on its way to the page in shared memory: the worker writes (OutputWriter),
// the page takes (OutputReader). So the page can take it at any moment it
// runs, an animation frame's callback too, where no message is heard. The
// first bytes into an empty ring send one nudge (a message), for the page to
// take them then; a full ring holds the worker until the page took some.
// The worker also says here whether the program runs, waits for input or
// sleeps, so that the page can tell whether an answer is still coming.

// Words before the ring: counters that only grow (modulo 2^32), flags.
const WRITTEN = 0; // bytes written into the ring
const TAKEN = 1; // bytes taken from it
const NUDGED = 2; // set with the nudge, cleared by the page as it takes
const STATE = 3; // what the program does: RUNS, WAITS (for input) or SLEEPS
const WORDS = 4;
// Then, when the page traces: the moment of the last write, on the page's clock.
const AT = WORDS * 4;
const RING_AT = AT + 8;
const RING = 1 << 16; // a power of 2, so positions wrap with the counters

export const RUNS = 1;
export const WAITS = 0;
export const SLEEPS = 2;

export const newOutputBlock = () => new SharedArrayBuffer(RING_AT + RING);

function views(block) {
  return {
    words: new Int32Array(block, 0, WORDS),
    at: new Float64Array(block, AT, 1),
    ring: new Uint8Array(block, RING_AT, RING),
  };
}

export class OutputWriter {
  // `nudge()` tells the page that bytes wait in a ring it had emptied.
  constructor(block, nudge) {
    Object.assign(this, views(block), { nudge });
    this.state(RUNS);
  }

  // All of `bytes`, in order; `at`, the moment (traced).
  write(bytes, at = 0) {
    const { words, ring } = this;
    let written = Atomics.load(words, WRITTEN) >>> 0;
    for (let from = 0; from < bytes.length;) {
      const taken = Atomics.load(words, TAKEN);
      const room = RING - ((written - (taken >>> 0)) >>> 0);
      if (room === 0) {
        Atomics.wait(words, TAKEN, taken);
        continue;
      }
      const start = written % RING;
      const length = Math.min(room, bytes.length - from, RING - start);
      ring.set(bytes.subarray(from, from + length), start);
      from += length;
      written = (written + length) >>> 0;
      this.at[0] = at;
      Atomics.store(words, WRITTEN, written | 0);
      if (Atomics.exchange(words, NUDGED, 1) === 0) this.nudge();
    }
  }

  // The program runs, waits for input or sleeps, from now on.
  state(doing) {
    Atomics.store(this.words, STATE, doing);
  }
}

export class OutputReader {
  constructor(block) {
    Object.assign(this, views(block));
  }

  // The bytes written since the last take, taken; null when none were.
  take() {
    const { words, ring } = this;
    Atomics.store(words, NUDGED, 0);
    const taken = Atomics.load(words, TAKEN) >>> 0;
    const written = Atomics.load(words, WRITTEN) >>> 0;
    const length = (written - taken) >>> 0;
    if (length === 0) return null;
    const bytes = new Uint8Array(length);
    const start = taken % RING;
    const first = Math.min(length, RING - start);
    bytes.set(ring.subarray(start, start + first));
    bytes.set(ring.subarray(0, length - first), first);
    Atomics.store(words, TAKEN, written | 0);
    Atomics.notify(words, TAKEN);
    return bytes;
  }

  // When the last bytes taken were written (traced).
  writtenAt() {
    return this.at[0];
  }

  state() {
    return Atomics.load(this.words, STATE);
  }
}
