// The keys and the pointer on their way from the page to a program's worker
// that blocks (a cross-origin isolated page), in shared memory: the page
// writes (InputWriter), the worker reads (InputReader), and every arrival
// bumps a counter the worker waits on (Atomics.wait), so a key ends a wait at
// once. Each key's bytes are one record of the ring, as the widget sent them
// (a lone Esc stays the Esc key); a key longer than the ring goes in pieces.
// The program's keyboard takes each record as one arrival, as a terminal's
// read: of a flood it keeps what its bound holds, and drops the rest whole
// with one beep (platform/model/key_buffer.h).
import { INPUT_RETRY_MS } from './pacing.mjs';

// Words before the ring: counters that only grow (modulo 2^32), the pointer.
const ARRIVALS = 0;
const WRITTEN = 1; // bytes written into the ring
const TAKEN = 2; // bytes taken from it
const X = 3;
const Y = 4;
const HELD = 5;
// Buttons pressed since the last read, and where the first of them was:
// x | y << 10 | buttons << 20, in one word so that a read takes them together.
const PRESSED = 6;
const INSIDE = 7;
const CHANGED = 8;
const SLEEP = 9; // never set: a sleep waits on it
const WORDS = 16;
const RING = 1 << 20; // a power of 2, so positions wrap with the counters
const LENGTH = 4; // a record's length, before its bytes

export const newInputBlock = () => new SharedArrayBuffer(WORDS * 4 + RING);

function views(block) {
  return { words: new Int32Array(block, 0, WORDS), ring: new Uint8Array(block, WORDS * 4, RING) };
}

export class InputWriter {
  constructor(block) {
    Object.assign(this, views(block));
    this.pending = []; // keys waiting for room
    this.timer = null;
  }

  key(bytes) {
    for (let at = 0; at < bytes.length; at += RING - LENGTH) {
      this.pending.push(bytes.subarray(at, at + RING - LENGTH));
    }
    this.flush();
  }

  // The pointer's change: where it is, what it holds, the buttons it pressed.
  pointer({ x, y, held, inside }, pressed) {
    const { words } = this;
    Atomics.store(words, X, x);
    Atomics.store(words, Y, y);
    Atomics.store(words, HELD, held);
    Atomics.store(words, INSIDE, inside ? 1 : 0);
    if (pressed !== 0) {
      for (let seen = Atomics.load(words, PRESSED); ;) {
        const next = seen !== 0 ? seen | (pressed << 20) : x | (y << 10) | (pressed << 20);
        const found = Atomics.compareExchange(words, PRESSED, seen, next);
        if (found === seen) break;
        seen = found;
      }
    }
    Atomics.store(words, CHANGED, 1);
    this.arrived();
  }

  // Moves the waiting keys into the ring as far as it has room; looks again
  // soon for the rest.
  flush() {
    const { words, ring, pending } = this;
    let written = Atomics.load(words, WRITTEN) >>> 0;
    const taken = Atomics.load(words, TAKEN) >>> 0;
    const moved = pending.length;
    while (pending.length > 0 && RING - ((written - taken) >>> 0) >= LENGTH + pending[0].length) {
      const bytes = pending.shift();
      for (let i = 0; i < LENGTH; ++i) ring[(written + i) % RING] = (bytes.length >>> (8 * i)) & 0xff;
      written = (written + LENGTH) >>> 0;
      const start = written % RING;
      const first = Math.min(bytes.length, RING - start);
      ring.set(bytes.subarray(0, first), start);
      ring.set(bytes.subarray(first), 0);
      written = (written + bytes.length) >>> 0;
    }
    if (pending.length !== moved) {
      Atomics.store(words, WRITTEN, written | 0);
      this.arrived();
    }
    if (pending.length > 0 && this.timer === null) {
      this.timer = setTimeout(() => {
        this.timer = null;
        this.flush();
      }, INPUT_RETRY_MS);
    }
  }

  // Whether a key waits for the program to take it.
  untaken() {
    const { words } = this;
    return this.pending.length > 0 || Atomics.load(words, WRITTEN) !== Atomics.load(words, TAKEN);
  }

  // No more keys: those still waiting for room are dropped with the run.
  close() {
    clearTimeout(this.timer);
    this.timer = null;
    this.pending.length = 0;
  }

  arrived() {
    Atomics.add(this.words, ARRIVALS, 1);
    Atomics.notify(this.words, ARRIVALS);
  }
}

export class InputReader {
  constructor(block) {
    Object.assign(this, views(block));
  }

  // The oldest key's bytes, taken; their count when more than `capacity`
  // (kept); null when none waits.
  take(capacity) {
    const { words, ring } = this;
    const taken = Atomics.load(words, TAKEN) >>> 0;
    if (taken === Atomics.load(words, WRITTEN) >>> 0) return null;
    let length = 0;
    for (let i = 0; i < LENGTH; ++i) length |= ring[(taken + i) % RING] << (8 * i);
    if (length > capacity) return length;
    const bytes = new Uint8Array(length);
    const start = (taken + LENGTH) % RING;
    const first = Math.min(length, RING - start);
    bytes.set(ring.subarray(start, start + first));
    bytes.set(ring.subarray(0, length - first), first);
    Atomics.store(words, TAKEN, (taken + LENGTH + length) | 0);
    return bytes;
  }

  // Until a key or a pointer change waits, or `ms` have passed; true when one does.
  wait(ms) {
    const { words } = this;
    const seen = Atomics.load(words, ARRIVALS);
    if (this.waiting()) return true;
    return Atomics.wait(words, ARRIVALS, seen, ms) !== 'timed-out' || this.waiting();
  }

  waiting() {
    const { words } = this;
    return Atomics.load(words, WRITTEN) !== Atomics.load(words, TAKEN) || Atomics.load(words, CHANGED) !== 0;
  }

  sleep(ms) {
    Atomics.wait(this.words, SLEEP, 0, ms);
  }

  // The pointer as the page last told it, the buttons pressed since the last
  // read and where, and whether it changed since the last read.
  readPointer() {
    const { words } = this;
    const changed = Atomics.exchange(words, CHANGED, 0) !== 0;
    const press = Atomics.exchange(words, PRESSED, 0);
    return {
      x: Atomics.load(words, X),
      y: Atomics.load(words, Y),
      held: Atomics.load(words, HELD),
      pressed: press >>> 20,
      pressX: press & 0x3ff,
      pressY: (press >>> 10) & 0x3ff,
      inside: Atomics.load(words, INSIDE) !== 0,
      changed,
    };
  }
}
