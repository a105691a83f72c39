// One run of a program, off the page's thread: the page starts a worker for
// each run and posts it `start` (the program's module script and compiled
// code, the files of its directory). The program's imports
// (platform/web/page_library.js) call the `page` below, which posts what the
// program shows, plays and writes back to the page. The keys and pointer
// changes come in one of two ways, with the program's build (below).
import { InputReader } from './input_ring.mjs';
import { OutputWriter, RUNS, SLEEPS, WAITS } from './output_ring.mjs';

// The build a run of NAME runs, chosen here alone: the page asks, to fetch and
// compile it and to send the input its way.
//   - On a cross-origin isolated page, NAME-isolated: its input comes, and its
//     output goes, in shared memory (input_ring.mjs, output_ring.mjs; the page
//     makes the blocks), and it blocks this worker while it waits.
//   - Elsewhere NAME, built with Asyncify: its input comes as messages, and its
//     blocking calls are turns of this worker, in which the messages arrive.
export const sharedInput = self.crossOriginIsolated === true;
export function programFiles(name) {
  const build = sharedInput ? `${name}-isolated` : name;
  return { script: `${build}.js`, code: `${build}.wasm` };
}

const WIDTH = 640;
// The status bar's rows and width, whose pixels a traced frame sums (below).
const BAR = { width: 560, height: 38 };

let pageTimeOrigin = 0;
// Moments on the page's clock, for its speaker and its trace.
const pageNow = () => performance.timeOrigin + performance.now() - pageTimeOrigin;
const post = (message, transfer = []) => self.postMessage(message, transfer);
// Set by a page that traces (its tests and benchmarks): each key taken is
// stamped, each frame carries its status bar's sum.
let tracing = false;

// ---- Input by message: each key as the page's widget sent it, whole, queued
// for the program, and the pointer's last change.
const messages = {
  keys: [],
  // Buttons pressed since the last read, and where the first of them was.
  pointer: { x: 0, y: 0, held: 0, pressed: 0, pressX: 0, pressY: 0, inside: false, changed: false },
  waiter: null, // {wakeUp, timer} while the program waits

  // The oldest key's bytes, taken; their count when more than `capacity` (kept).
  take(capacity) {
    const { keys } = this;
    if (keys.length === 0) return null;
    return keys[0].length > capacity ? keys[0].length : keys.shift();
  },
  readPointer() {
    const { pointer } = this;
    const reading = { ...pointer };
    pointer.changed = false;
    pointer.pressed = 0;
    return reading;
  },
  // Until input or a pointer change arrives or `milliseconds` pass, as a turn:
  // `wakeUp(arrived)`.
  wait(milliseconds, wakeUp) {
    if (this.keys.length > 0 || this.pointer.changed) {
      wakeUp(true);
      return;
    }
    this.waiter = { wakeUp, timer: setTimeout(() => this.wake(false), milliseconds) };
  },
  // Ends the program's wait: `arrived` when input or a pointer change came.
  wake(arrived = true) {
    if (this.waiter === null) return;
    const { wakeUp, timer } = this.waiter;
    this.waiter = null;
    clearTimeout(timer);
    wakeUp(arrived);
  },
  heard(data) {
    if (data.type === 'key') {
      this.keys.push(data.bytes);
    } else if (data.type === 'pointer') {
      const { pointer } = this;
      pointer.x = data.x;
      pointer.y = data.y;
      pointer.held = data.held;
      if (data.pressed !== 0 && pointer.pressed === 0) [pointer.pressX, pointer.pressY] = [data.x, data.y];
      pointer.pressed |= data.pressed;
      pointer.inside = data.inside;
      pointer.changed = true;
    }
    this.wake();
  },
};

// Where the run's input comes from: `messages`, or an InputReader over the
// page's shared block (sharedInput); where its output goes: messages, or an
// OutputWriter over another.
let input = messages;
let output = null;

// ---- Turns: a MessageChannel task runs after the messages that wait, far
// sooner than a timer.
let turns = null;
const turnQueue = [];
function yieldTurn(wakeUp) {
  if (turns === null) {
    turns = new MessageChannel();
    turns.port1.onmessage = () => turnQueue.shift()?.();
  }
  turnQueue.push(wakeUp);
  turns.port2.postMessage(null);
}

// The run's directory in Emscripten's file system, and the names of its files
// the page keeps.
const DIR = '/dos';
let fs = null;
let keptNames = [];

const page = {
  write(bytes) {
    if (output) output.write(bytes, tracing ? pageNow() : 0);
    else post({ type: 'write', bytes, at: tracing ? pageNow() : undefined }, [bytes.buffer]);
  },
  takeInput(capacity) {
    const key = input.take(capacity);
    if (tracing && key instanceof Uint8Array) post({ type: 'stamp', what: 'key taken', at: pageNow() });
    return key;
  },
  yieldTurn,
  wait(milliseconds, wakeUp) {
    messages.wait(milliseconds, wakeUp);
  },
  // The same, blocking the worker (shared memory only).
  waitBlocking(milliseconds) {
    output.state(WAITS);
    const arrived = input.wait(milliseconds);
    output.state(RUNS);
    return arrived;
  },
  sleepBlocking(milliseconds) {
    output.state(SLEEPS);
    input.sleep(milliseconds);
    output.state(RUNS);
  },
  tone(hertz) {
    post({ type: 'tone', hertz, at: pageNow() });
  },
  openGraphics() {
    post({ type: 'graphics', shown: true });
    return true;
  },
  closeGraphics() {
    post({ type: 'graphics', shown: false });
  },
  graphicsText(utf8) {
    post({ type: 'text', utf8 }, [utf8.buffer]);
  },
  // The rectangles that changed, each its own pixels, for the page to draw.
  showFrame(rgba, rects) {
    const pieces = [];
    for (let i = 0; i < rects.length; i += 4) {
      const [x, y, width, height] = rects.subarray(i, i + 4);
      if (width <= 0 || height <= 0) continue;
      const pixels = new Uint8ClampedArray(width * height * 4);
      for (let row = 0; row < height; ++row) {
        const from = ((y + row) * WIDTH + x) * 4;
        pixels.set(rgba.subarray(from, from + width * 4), row * width * 4);
      }
      pieces.push({ x, y, width, height, pixels });
    }
    // Traced, the status bar's pixels, summed: tells a new title from a moved pointer.
    let bar;
    if (tracing) {
      bar = 0;
      for (let y = 0; y < BAR.height; ++y) {
        for (let x = 0; x < BAR.width; ++x) bar = (bar * 31 + rgba[(y * WIDTH + x) * 4]) | 0;
      }
    }
    post(
      { type: 'frame', pieces, bar },
      pieces.map((p) => p.pixels.buffer),
    );
  },
  readPointer() {
    return input.readPointer();
  },
  // The program finished the file `name` (whole, under its name): one the page
  // keeps goes to it.
  fileFinished(name) {
    let full;
    try {
      full = fs.getPath(fs.lookupPath(name).node);
    } catch {
      return;
    }
    const slash = full.lastIndexOf('/');
    const base = full.slice(slash + 1);
    if (full.slice(0, slash) === DIR && keptNames.includes(base)) {
      const bytes = fs.readFile(full);
      post({ type: 'wrote', name: base, bytes }, [bytes.buffer]);
    }
  },
  programEnded(code) {
    output?.state(WAITS);
    post({ type: 'ended', code });
  },
};

// The run's directory: the files the page gave (the graphics files and the
// newest kept files).
function fillDirectory(FS, files) {
  fs = FS;
  FS.mkdir(DIR);
  FS.chdir(DIR);
  for (const [name, bytes] of files) FS.writeFile(name, bytes);
}

async function start({ script, code, files, kept, timeOrigin, inputBlock, outputBlock, trace }) {
  pageTimeOrigin = timeOrigin;
  keptNames = kept;
  tracing = trace;
  if (sharedInput) {
    input = new InputReader(inputBlock);
    output = new OutputWriter(outputBlock, () => post({ type: 'output' }));
  }
  let running = false;
  const failed = (e) => post({ type: 'failed', why: String(e) });
  try {
    const factory = (await import(script)).default;
    await factory({
      page,
      // A module its script cannot instantiate, or start, could not start.
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(code, imports)
          .then((instance) => receive(instance, code))
          .catch((e) => {
            if (running) throw e; // the program's own: its abort says so
            failed(e);
          });
        return {};
      },
      preRun: [(module) => fillDirectory(module.FS, files)],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => post({ type: 'abort', what: String(what) }),
      // Just before the program starts, which may block this worker until it ends.
      onRuntimeInitialized: () => {
        running = true;
        post({ type: 'running' });
      },
    });
  } catch (e) {
    failed(e);
  }
}

// Run as a worker (the page imports this module too, to ask which build runs).
if (typeof WorkerGlobalScope !== 'undefined') {
  self.onmessage = ({ data }) => {
    if (data.type === 'start') start(data);
    else messages.heard(data); // a key or a pointer change
  };
}
