// One run of a program, off the page's thread: the page starts a worker for
// each run and posts it `start` (the program's module script and compiled
// code, the files of its directory). The program's imports
// (platform/web/page_library.js) call the `page` below, which posts what the
// program shows, plays and writes back to the page. The keys and pointer
// changes come in one of two ways, as the page can:
//   - on a cross-origin isolated page, in shared memory (input_ring.mjs), and
//     the program, built without Asyncify, blocks this worker while it waits;
//   - elsewhere, as messages, and the program's blocking calls are turns of
//     this worker (Asyncify), in which the messages arrive.
import { InputReader } from './input_ring.mjs';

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
// for the program.
const input = [];
const pointer = { x: 0, y: 0, held: 0, pressed: 0, inside: false, changed: false };
let waiter = null; // {wakeUp, timer} while the program waits

// Ends the program's wait: `arrived` when input or a pointer change came.
function wake(arrived = true) {
  if (waiter === null) return;
  const { wakeUp, timer } = waiter;
  waiter = null;
  clearTimeout(timer);
  wakeUp(arrived);
}

// ---- Turns: a MessageChannel task runs after the messages that wait, far
// sooner than a timer.
const turns = new MessageChannel();
const turnQueue = [];
turns.port1.onmessage = () => turnQueue.shift()?.();

// Input in shared memory, when the page gives it.
let shared = null;

// The run's directory in Emscripten's file system, and the names of its files
// the page keeps.
const DIR = '/dos';
let fs = null;
let keptNames = [];

const page = {
  write(bytes) {
    post({ type: 'write', bytes }, [bytes.buffer]);
  },
  // The oldest key's bytes, taken; their count when more than `capacity` (kept).
  takeInput(capacity) {
    let key;
    if (shared) {
      key = shared.take(capacity);
    } else if (input.length > 0) {
      key = input[0].length > capacity ? input[0].length : input.shift();
    }
    if (tracing && key instanceof Uint8Array) post({ type: 'stamp', what: 'key taken', at: pageNow() });
    return key ?? null;
  },
  yieldTurn(wakeUp) {
    turnQueue.push(wakeUp);
    turns.port2.postMessage(null);
  },
  wait(milliseconds, wakeUp) {
    if (input.length > 0 || pointer.changed) {
      wakeUp(true);
      return;
    }
    waiter = { wakeUp, timer: setTimeout(() => wake(false), milliseconds) };
  },
  // The same, blocking the worker (shared memory only).
  waitBlocking(milliseconds) {
    return shared.wait(milliseconds);
  },
  sleepBlocking(milliseconds) {
    shared.sleep(milliseconds);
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
    if (shared) return shared.readPointer();
    const reading = { ...pointer };
    pointer.changed = false;
    pointer.pressed = 0;
    return reading;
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

async function start({ script, code, files, kept, timeOrigin, inputBlock, trace }) {
  pageTimeOrigin = timeOrigin;
  keptNames = kept;
  tracing = trace;
  if (inputBlock) shared = new InputReader(inputBlock);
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

self.onmessage = ({ data }) => {
  switch (data.type) {
    case 'start':
      start(data);
      break;
    case 'key':
      input.push(data.bytes);
      wake();
      break;
    case 'pointer':
      pointer.x = data.x;
      pointer.y = data.y;
      pointer.held = data.held;
      pointer.pressed |= data.pressed;
      pointer.inside = data.inside;
      pointer.changed = true;
      wake();
      break;
  }
};
