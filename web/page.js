// The page around the programs: the terminal widget, the canvas, the speaker
// and the file store. Each run is a fresh module (createProgram, from NAME.js)
// in a worker of its own (program_worker.mjs), so that the page draws while the
// program works: the page posts it the keys and the pointer, and shows, plays
// and keeps what it posts back (on a cross-origin isolated page, the keys, the
// pointer and what the program shows go in shared memory).
import { Terminal } from './xterm.mjs';
import { mirrorConsole } from './console_text.mjs';
import { openFileStore } from './files.mjs';
import { InputWriter, newInputBlock } from './input_ring.mjs';
import { OutputReader, RUNS, WAITS, newOutputBlock } from './output_ring.mjs';
import { keepOffline, outdated } from './offline.mjs';
import { ANSWER_FRAMES_MS, ANSWER_WAIT_MS, TONE_LEAD_S } from './pacing.mjs';
import { programFiles, sharedInput } from './program_worker.mjs';

const PROGRAMS = ['talumo', 'kevrid', 'vortell', 'stackdemo'];
// Files the programs write that the page keeps between visits and offers as downloads.
const KEPT_FILES = ['TALUMO.TXT', 'KEVRID.TXT'];
// The graphics platform's run-time files, made by the build beside this page.
const GRAPHICS_FILES = ['EGAVGA.BGI', 'LITT.CHR'];
const WIDTH = 640;
const HEIGHT = 480;

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A page traces when `window.dosprogs = { tracing: true }` is set before it
// loads (its tests and benchmarks do): then it keeps the tones played, its
// speaker's output and the moments of a run, for them to look at.
const tracing = window.dosprogs?.tracing === true;

// What tests and curious users can look at: the widget, the state of the run;
// traced, the rest.
const dosprogs = {
  tracing,
  term: null,
  run: null, // {name, state: 'running'|'ended', code}
  loaded: false, // every program fetched and compiled
  // Traced:
  tones: [], // {hertz, at} as the program switched the speaker
  analyser: null, // the speaker's output, once audio runs
  // When set to an array, moments of the run as {what, at, detail} (key
  // queued, key taken, output posted by the worker and heard by the page,
  // pointer moved, frame shown with its status bar's sum, run ended).
  trace: null,
};
function stamp(what, detail, at = performance.now()) {
  if (tracing && dosprogs.trace) dosprogs.trace.push({ what, at, detail });
}
window.dosprogs = dosprogs;

// ---- The terminal widget: 80x25, rows in the page as text (DOM renderer).
const term = new Terminal({
  cols: 80,
  rows: 25,
  scrollback: 0,
  cursorStyle: 'underline',
  cursorBlink: false, // a blinking cursor redraws the page twice a second
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 16,
  theme: { background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa' },
});
dosprogs.term = term;
mirrorConsole(term, $('console-text')); // for screen readers

// Hands the running program, if one runs, a key's bytes or the pointer's change.
function tell(message) {
  if (current === null || current.ended) return;
  if (current.input) {
    if (message.type === 'key') current.input.key(message.bytes);
    else current.input.pointer(message, message.pressed);
  } else if (current.worker) {
    current.worker.postMessage(message);
  } else {
    current.early.push(message); // for the worker once it is there
  }
}

// ---- Input: each key as the widget sends it, whole.
term.onData((data) => {
  if (current === null || current.ended) return;
  tell({ type: 'key', bytes: encoder.encode(data) });
  stamp('key queued');
  answerInFrames();
});

// ---- A key's answer in the key's own frame, where the output comes in shared
// memory. The browser runs none of the page's tasks after a key until it has
// drawn the next frame, so an answer heard as a message waits a frame more.
// From a key on, for a while, each animation frame takes the output and draws
// it in that frame; the key's first frame waits a little for the answer, while
// the program has the key still to take or runs. (The widget parses at once
// the first write after a key, the rest of the output later.)
const answering = { until: -Infinity, asked: false, keyFrame: false };

function answerInFrames() {
  if (!current?.output) return;
  answering.until = performance.now() + ANSWER_FRAMES_MS;
  answering.keyFrame = true;
  if (!answering.asked) {
    answering.asked = true;
    requestAnimationFrame(answerFrame);
  }
}

function answerFrame() {
  answering.asked = false;
  const run = current;
  if (run === null || run.ended || !run.output) return;
  if (performance.now() < answering.until) {
    answering.asked = true;
    requestAnimationFrame(answerFrame);
  }
  // Taken as it comes while waiting, so that a full ring never holds the program.
  const deadline = answering.keyFrame ? performance.now() + ANSWER_WAIT_MS : -Infinity;
  answering.keyFrame = false;
  const answers = () => {
    const state = run.output.state();
    return state === RUNS || (state === WAITS && run.input.untaken());
  };
  const pieces = [];
  for (let more = true; more;) {
    more = performance.now() < deadline && answers(); // before the take: it has all written until then
    const bytes = run.output.take();
    if (bytes) pieces.push(bytes);
  }
  if (pieces.length === 0) return;
  if (show(run, pieces.length === 1 ? pieces[0] : joined(pieces))) drawNow();
}

function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((length, piece) => length + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    all.set(piece, at);
    at += piece.length;
  }
  return all;
}

// The widget draws the rows it parsed at its next animation frame; in one, it
// draws them now, through its render debouncer's own step (xterm.js 6, not
// public API); without that, they wait for the next frame.
function drawNow() {
  const debouncer = term._core?._renderService?._renderDebouncer;
  if (typeof debouncer?._innerRefresh === 'function') debouncer._innerRefresh();
}

// What the program wrote into the shared output since the last take, shown.
function takeOutput(run) {
  const bytes = run.output?.take();
  if (bytes) show(run, bytes);
}

// Whether the widget parsed them at once.
function show(run, bytes) {
  if (tracing) {
    stamp('output posted', undefined, run.output.writtenAt());
    stamp('output heard');
  }
  let parsed = false;
  term.write(bytes, () => (parsed = true));
  return parsed;
}

// Text that reaches the widget's input box other than by a key it handles (an
// on-screen keyboard's insert, an input method's composition and commit) is
// the page's: sent as typed once committed, and the box emptied at once, so
// that what is typed (vortell's password) is never in the box, the page or
// the accessibility tree. The widget never sees a composition, so its
// composition view never draws one at the cursor nor keeps it. Emptying the
// box ends a composition: the input method's commit (its insertText) brings
// the whole text. A dead key's accent alone stays until the next key composes
// it, as the keyboard layout needs. Seen before the widget sees them.
let accent = false; // a dead key composes with the next key
let pressed = false; // the widget sends a key press's text itself
function takeText(e) {
  const box = term.textarea;
  if (e.target !== box) return;
  e.stopPropagation();
  if (e.type === 'keydown') {
    if (e.key === 'Dead') accent = true;
    return;
  }
  if (e.type === 'compositionend' || (e.type === 'input' && !e.isComposing)) {
    if (e.data && !(pressed && e.type === 'input')) term.input(e.data); // committed or inserted: typed
    if (e.type === 'compositionend') accent = false;
    pressed = false;
  }
  if (!accent) box.value = '';
}
for (const type of ['compositionstart', 'compositionupdate', 'compositionend', 'input'])
  $('screen').addEventListener(type, takeText, { capture: true });
// A dead key, and the keys an input method takes (229), are its; composed text follows.
$('screen').addEventListener(
  'keydown',
  (e) => {
    pressed = false;
    if (e.isComposing || e.keyCode === 229 || e.key === 'Dead') takeText(e);
    else accent = false;
  },
  { capture: true },
);
$('screen').addEventListener('keypress', () => (pressed = true), { capture: true });

// ---- The canvas and the pointer over it, in 640x480 pixels.
const canvas = $('graphics');
const context2d = canvas.getContext('2d');
const pointer = { x: 0, y: 0, held: 0, inside: false };

function buttonBit(button) {
  return button === 0 ? 1 : button === 2 ? 2 : button === 1 ? 4 : 0;
}

// The pointer's change for the program: where it is, what it holds, the
// buttons this change pressed.
function tellPointer(pressed = 0) {
  tell({ type: 'pointer', ...pointer, pressed });
}

function pointAt(event, pressed = 0) {
  stamp('pointer moved');
  const box = canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - box.left) * WIDTH) / box.width);
  const y = Math.floor(((event.clientY - box.top) * HEIGHT) / box.height);
  pointer.x = Math.max(0, Math.min(WIDTH - 1, x));
  pointer.y = Math.max(0, Math.min(HEIGHT - 1, y));
  tellPointer(pressed);
}

canvas.addEventListener('pointermove', (e) => {
  pointer.inside = true;
  pointAt(e);
});
canvas.addEventListener('pointerdown', (e) => {
  e.preventDefault(); // the keys stay with the terminal widget
  canvas.setPointerCapture(e.pointerId);
  pointer.held |= buttonBit(e.button);
  pointAt(e, buttonBit(e.button));
});
canvas.addEventListener('pointerup', (e) => {
  pointer.held &= ~buttonBit(e.button);
  pointAt(e);
});
canvas.addEventListener('pointerleave', () => {
  pointer.inside = false;
  tellPointer();
});
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

// ---- The speaker: a square wave while it is on. Audio starts at the first
// user gesture, as browsers require; until then, and where it is refused,
// tones are silent. The audio runs only while it has something to play: once
// the speaker has been off a second it is suspended (running, it keeps the
// browser's audio busy at rest), and the next tone resumes it, its changes
// waiting for that and then played as they came.
const speaker = {
  context: null,
  oscillator: null,
  gain: null,
  hertz: 0,
  offset: NaN,
  last: 0,
  awake: false, // running, or asked to
  waiting: [], // changes made while it resumes
  quiet: 0, // the timer that suspends it
};
const QUIET = 1000; // ms of silence before the audio is suspended

function startAudio() {
  if (speaker.context !== null) return;
  try {
    const audio = new AudioContext();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    Object.assign(speaker, { context: audio, oscillator, gain, awake: audio.state === 'running' });
    if (tracing) {
      const analyser = audio.createAnalyser();
      analyser.fftSize = 32768; // the last 0.7 s, for a look at what played
      gain.connect(analyser);
      dosprogs.analyser = analyser;
    }
    setTone(speaker.hertz);
  } catch (e) {
    speaker.context = false; // no audio here: stay silent
  }
}
for (const gesture of ['keydown', 'pointerdown']) {
  window.addEventListener(gesture, startAudio, { capture: true });
}

// Each change sounds a fixed lead after the moment the program made it, so a
// beep keeps its length however late, or bunched, its messages reach the page.
// A change that would fall in the past, or a tone starting far ahead of its
// moment after a stall, sets the lead afresh.

function setTone(hertz, at = performance.now()) {
  const starting = speaker.hertz === 0 && hertz > 0;
  speaker.hertz = hertz;
  if (!speaker.context) return;
  clearTimeout(speaker.quiet);
  // Suspended by the browser (another tab's audio, the system): resumed too.
  if (speaker.context.state !== 'running' && speaker.waiting.length === 0) speaker.awake = false;
  if (speaker.awake) play(hertz, at, starting);
  else if (hertz > 0 || speaker.waiting.length > 0) wake({ hertz, at, starting });
  if (hertz === 0) speaker.quiet = setTimeout(rest, QUIET);
}

function play(hertz, at, starting) {
  try {
    const now = speaker.context.currentTime;
    let when = at / 1000 + speaker.offset;
    if (!(when >= now) || (starting && when > now + 2 * TONE_LEAD_S)) {
      speaker.offset = now + TONE_LEAD_S - at / 1000;
      when = now + TONE_LEAD_S;
    }
    when = Math.max(when, speaker.last);
    speaker.last = when;
    if (hertz > 0) speaker.oscillator.frequency.setValueAtTime(hertz, when);
    speaker.gain.gain.setValueAtTime(hertz > 0 ? 0.08 : 0, when);
  } catch (e) {
    // a refused or closed audio context stays silent
  }
}

// A resume the browser holds back (a hidden tab) plays, once it comes, the
// changes of the last second, else the speaker's last state alone.
function wake(change) {
  speaker.waiting.push(change);
  if (speaker.waiting.length > 1) return;
  speaker.context.resume().then(
    () => {
      speaker.awake = true;
      const changes = speaker.waiting.splice(0);
      const recent = changes.filter((c) => performance.now() - c.at < 1000);
      for (const { hertz, at, starting } of recent.length > 0 ? recent : changes.slice(-1)) play(hertz, at, starting);
    },
    () => (speaker.waiting.length = 0), // refused: silent
  );
}

function rest() {
  const audio = speaker.context;
  if (!speaker.awake || speaker.hertz !== 0 || speaker.waiting.length > 0) return;
  if (audio.currentTime < speaker.last) {
    speaker.quiet = setTimeout(rest, QUIET); // the last change is still to play
    return;
  }
  speaker.awake = false;
  audio.suspend().catch(() => {});
}

// ---- The kept files (files.mjs), offered as downloads: always the newest write.
// This site's own, by its path; a page its own service worker served (not
// that of a site above it) is of a site open before, whose files an earlier
// version may have kept under the root site's names.
const files = openFileStore(KEPT_FILES, showFiles, {
  path: new URL('./', import.meta.url).pathname,
  adopt: navigator.serviceWorker?.controller?.scriptURL === new URL('service-worker.js', import.meta.url).href,
});
const downloads = new Map(); // name -> {bytes, url}

function showFiles() {
  const links = $('file-links');
  links.textContent = '';
  for (const name of KEPT_FILES) {
    const bytes = files.latest(name)?.bytes;
    if (!bytes) continue;
    if (downloads.get(name)?.bytes !== bytes) {
      if (downloads.has(name)) URL.revokeObjectURL(downloads.get(name).url);
      downloads.set(name, { bytes, url: URL.createObjectURL(new Blob([bytes], { type: 'text/plain' })) });
    }
    const a = document.createElement('a');
    a.href = downloads.get(name).url;
    a.download = name;
    a.textContent = `${name} (${bytes.length} bytes)`;
    links.append(a);
  }
  // A write not kept is offered for this visit; on a later visit, none is.
  const unkept = [...files.unkept];
  const offered = unkept.every((name) => files.latest(name)?.bytes);
  $('files-note').hidden = unkept.length === 0;
  $('files-note').textContent =
    `${unkept.join(' and ')} could not be kept in this browser (its storage is full or refused): ` +
    (offered ? 'the link offers it for this visit only.' : 'no older copy is offered.');
  $('files').hidden = links.childElementCount === 0;
}

// What a run needs, each fetched once: a program's module script and compiled
// code, and the graphics files. The chosen program comes first, so that it starts
// as soon as its own files are in; the others follow, and then the page needs
// its server no more. Every run of a program starts from the same compiled code.
const fetched = new Map(); // what -> promise
function once(what, make) {
  if (!fetched.has(what)) {
    const promise = make();
    fetched.set(what, promise);
    promise.catch(() => fetched.delete(what)); // tried again by the next run
  }
  return fetched.get(what);
}

async function fetchOk(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return response;
}

const fetchBytes = async (name) => (await fetchOk(name)).arrayBuffer();

// A module compiled as it streams in, whose code the browser keeps beside the
// file for the next visit; from its bytes where the server does not call it
// application/wasm.
async function compile(name) {
  try {
    return await WebAssembly.compileStreaming(fetchOk(name));
  } catch (e) {
    if (!(e instanceof TypeError)) throw e;
    return WebAssembly.compile(await fetchBytes(name));
  }
}

// The worker's scripts: imported by this page too (above), so that its start
// is answered by the browser's caches.
const WORKER = new URL('program_worker.mjs', import.meta.url).href;

// A program's module script (fetched for the same reason) and compiled code,
// in the build its worker runs on this page.
const loadProgram = (name) =>
  once(name, async () => {
    const files = programFiles(name);
    const script = new URL(files.script, import.meta.url).href;
    const [, code] = await Promise.all([fetchBytes(script), compile(files.code)]);
    return { script, code };
  });

const loadGraphics = () =>
  once('graphics files', async () => {
    const graphics = new Map();
    for (const name of GRAPHICS_FILES) graphics.set(name, new Uint8Array(await fetchBytes(name)));
    return graphics;
  });

(async () => {
  const chosen = addressedName();
  if (PROGRAMS.includes(chosen)) await loadProgram(chosen).catch(() => {});
  await Promise.all([loadGraphics(), ...PROGRAMS.map(loadProgram)]);
  dosprogs.loaded = true;
  // Only now, so as not to slow the first program: the service worker's copy
  // of the site mostly asks the browser's cache whether what it has is current.
  keepOffline();
})().catch(() => {}); // a program that could not be fetched says so when started

// The run's directory: the graphics files and the newest kept files.
function directory(graphics) {
  const entries = [...graphics];
  for (const name of KEPT_FILES) {
    const bytes = files.latest(name)?.bytes;
    if (bytes) entries.push([name, bytes]);
  }
  return entries;
}

// ---- Runs.
// The run on the page: its name, its worker, its input in shared memory (or
// the messages waiting for the worker), and how it ended.
let current = null;

function setStatus(text) {
  $('status').textContent = text;
}

// What the run's worker posts. A run left behind (another program chosen, or
// ended) is stopped, and only the files it finished, still on their way, are
// taken from it.
function heard(run, message) {
  if (message.type === 'wrote') {
    files.wrote(message.name, message.bytes); // the newest write of the name, kept
    return;
  }
  if (current !== run || run.ended) return;
  takeOutput(run); // what it showed before it posted this
  switch (message.type) {
    case 'write':
      if (message.at !== undefined) {
        stamp('output posted', undefined, message.at);
        stamp('output heard');
      }
      term.write(message.bytes);
      break;
    case 'stamp':
      stamp(message.what, undefined, message.at);
      break;
    case 'tone':
      if (tracing) dosprogs.tones.push({ hertz: message.hertz, at: message.at });
      setTone(message.hertz, message.at);
      break;
    case 'graphics':
      showGraphics(message.shown);
      break;
    case 'text':
      $('canvas-text').textContent = decoder.decode(message.utf8);
      break;
    case 'frame':
      for (const { x, y, width, height, pixels } of message.pieces)
        context2d.putImageData(new ImageData(pixels, width, height), x, y);
      stamp('frame shown', message.bar);
      break;
    case 'running':
      dosprogs.run = { name: run.name, state: 'running', code: null };
      setStatus(`${run.name} is running.`);
      break;
    case 'ended':
      finish(run, message.code);
      break;
    case 'abort':
      term.write(`\r\n${run.name} stopped: ${message.what}\r\n`);
      finish(run, 'abort');
      break;
    case 'failed':
      term.write(`\r\n${run.name} could not start: ${message.why}\r\n`);
      finish(run, 'none');
      break;
  }
}

// A run's end, or its leaving: its worker and its input stop.
function stop(run) {
  run.ended = true;
  run.worker?.terminate();
  run.input?.close();
}

function finish(run, code) {
  stamp('run ended');
  stop(run);
  run.code = code;
  setTone(0);
  dosprogs.run = { name: run.name, state: 'ended', code };
  const ending = { none: 'could not start', abort: 'stopped on an error' }[code];
  setStatus(`${run.name} ${ending ?? `ended with exit code ${code}`}.`);
  $('again').hidden = false;
}

async function start(name) {
  // Another tab took the site's newer version: this page's files are the
  // older's, so the run starts on a fresh page of the newer.
  if (outdated()) {
    location.reload();
    return;
  }
  leaveRun();
  showRun();
  Object.assign(pointer, { held: 0, inside: false });
  term.reset();
  showGraphics(false);
  $('again').hidden = true;
  const inputBlock = sharedInput ? newInputBlock() : null;
  const outputBlock = sharedInput ? newOutputBlock() : null;
  const run = {
    name,
    worker: null,
    input: inputBlock && new InputWriter(inputBlock),
    output: outputBlock && new OutputReader(outputBlock),
    early: [],
    ended: false,
    code: null,
  };
  current = run;
  term.focus(); // keys typed from now on are the program's
  dosprogs.run = { name, state: 'starting', code: null };
  setStatus(`${name} is starting...`);
  try {
    const [{ script, code }, graphics] = await Promise.all([loadProgram(name), loadGraphics(), files.ready]);
    if (current !== run) return;
    run.worker = new Worker(WORKER, { type: 'module' });
    run.worker.onmessage = ({ data }) => heard(run, data);
    run.worker.onerror = (e) => heard(run, { type: 'failed', why: e.message ?? 'the worker stopped' });
    run.worker.postMessage({
      type: 'start',
      script,
      code,
      files: directory(graphics),
      kept: KEPT_FILES,
      timeOrigin: performance.timeOrigin,
      inputBlock,
      outputBlock,
      trace: tracing,
    });
    for (const message of run.early) run.worker.postMessage(message);
  } catch (e) {
    if (current === run && !run.ended) {
      term.write(`\r\n${name} could not start: ${e}\r\n`);
      finish(run, 'none');
    }
  }
  term.focus();
}

// The run on the page, if any, left: its worker is stopped.
function leaveRun() {
  if (current !== null) stop(current);
  setTone(0);
}

// The name the address holds after its '#'.
function addressedName() {
  const name = location.hash.slice(1);
  try {
    return decodeURIComponent(name);
  } catch (e) {
    return name; // a malformed escape: the name as it stands
  }
}

// The address names the program to run; none (Back) shows the list.
function startFromHash() {
  const name = addressedName();
  if (PROGRAMS.includes(name)) {
    start(name);
  } else {
    showList(name === '' ? '' : `There is no program called "${name}". Choose one of these:`);
  }
}

// ---- The page around a run: the list or the run, the console and canvas
// fitted to the window, the keys a touch keyboard lacks, the way out of the console.
const root = document.documentElement;
const screenBox = $('screen-box');

function showList(notice) {
  leaveRun();
  $('run').hidden = true;
  document.body.classList.remove('running');
  $('notice').textContent = notice;
  $('notice').hidden = notice === '';
  dosprogs.run = null;
}

function showRun() {
  $('notice').hidden = true;
  document.body.classList.add('running');
  $('run').hidden = false;
  // The widget measures its font as it opens: once its place is shown.
  if (!term.element) {
    term.open($('screen'));
    term.textarea.setAttribute('aria-describedby', 'help'); // how to leave it
    term.textarea.addEventListener('focus', () => (term.textarea.tabIndex = 0)); // back in the Tab order
    new ResizeObserver(fitConsole).observe($('screen'));
  }
  fitConsole();
}

// The canvas, while the program draws on it, in the console's place; the
// console stays under it, unseen, with the keys.
function showGraphics(shown) {
  canvas.hidden = !shown;
  $('canvas-title').hidden = !shown;
  $('canvas-text').textContent = '';
  screenBox.classList.toggle('behind', shown);
  if (shown) fitCanvas();
  else fitConsole();
}

// The room inside the page's margins from `box`'s top edge down.
function room(box) {
  const style = getComputedStyle(document.body);
  const width = document.body.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const top = box.getBoundingClientRect().top + window.scrollY;
  return { width, height: root.clientHeight - top - parseFloat(style.paddingBottom) };
}

// The whole console in the window: shrunk where 80x25 do not fit.
function fitConsole() {
  if ($('run').hidden || screenBox.classList.contains('behind')) return;
  const screen = $('screen');
  const { width, height } = room(screenBox);
  const scale = Math.min(1, width / screen.offsetWidth, height / screen.offsetHeight);
  screen.style.transform = scale < 1 ? `scale(${scale})` : '';
  screenBox.style.width = `${screen.offsetWidth * scale}px`;
  screenBox.style.height = `${screen.offsetHeight * scale}px`;
}

// The canvas at the largest whole-number scale at which the page fits the
// window, else at the largest fraction of its size that does.
function fitCanvas() {
  if (canvas.hidden) return;
  const resize = (scale) => {
    canvas.style.width = `${WIDTH * scale}px`;
    canvas.style.height = `${HEIGHT * scale}px`;
  };
  const fits = (scale) => {
    resize(scale);
    return root.scrollHeight <= root.clientHeight && root.scrollWidth <= root.clientWidth;
  };
  const { width, height } = room(canvas);
  const alone = Math.max(0.1, Math.min(width / WIDTH, height / HEIGHT));
  for (let scale = Math.floor(alone); scale >= 1; --scale) if (fits(scale)) return;
  let [low, high] = [0.1, Math.min(1, alone)];
  if (!fits(low)) {
    resize(high); // the page is taller than the window anyway: the canvas alone fits
    return;
  }
  while (high - low > 0.005) {
    const middle = (low + high) / 2;
    if (fits(middle)) low = middle;
    else high = middle;
  }
  resize(low);
}

window.addEventListener('resize', () => {
  fitConsole();
  fitCanvas();
});

// The keys a touch keyboard lacks, as their keys send them (Ctrl-C is Ctrl-Break).
const TOUCH_KEYS = { Esc: '\x1b', 'Ctrl-C': '\x03', Backspace: '\x7f', Enter: '\r' };
const coarse = window.matchMedia('(any-pointer: coarse)');
const showKeys = () => {
  $('keys').hidden = !coarse.matches;
};
coarse.addEventListener('change', showKeys);
showKeys();
for (const button of $('keys').querySelectorAll('button')) {
  // The focus stays where it is (the on-screen keyboard stays open).
  button.addEventListener('pointerdown', (e) => e.preventDefault());
  button.addEventListener('click', () => {
    term.input(TOUCH_KEYS[button.dataset.key]);
    term.focus();
  });
}
// A tap on the console gives it the focus, which opens the on-screen keyboard.
$('screen').addEventListener('click', () => term.focus());

// Tab is a program key: Ctrl+] leaves the console, and Tab does once the
// program has ended. Left so, the console is out of the Tab order, so that
// Tab reaches the rest of the page (the files, the licences) rather than
// the console again, until it has the keys back: a click, or Ctrl+] again
// from anywhere on the page. Seen before the widget sees them.
// Ctrl+Alt is AltGr on Windows, where ']' may be AltGr+9: the program's key.
const wayOut = (e) =>
  e.ctrlKey && !(e.altKey || e.getModifierState('AltGraph')) && (e.key === ']' || e.code === 'BracketRight');
$('screen').addEventListener(
  'keydown',
  (e) => {
    if (wayOut(e)) {
      e.preventDefault();
      e.stopPropagation();
      term.textarea.tabIndex = -1;
      ($('again').hidden ? $('back') : $('again')).focus();
    } else if (e.key === 'Tab' && (current === null || current.ended)) {
      e.stopPropagation(); // the browser moves the focus
    }
  },
  { capture: true },
);
document.addEventListener('keydown', (e) => {
  if (wayOut(e) && !$('run').hidden && !$('screen').contains(e.target)) {
    e.preventDefault();
    term.focus();
  }
});

// A click elsewhere on the page leaves the keys with the program.
document.addEventListener('pointerup', (e) => {
  if (current !== null && !current.ended && !e.target.closest('a, button')) term.focus();
});

$('again').addEventListener('click', () => {
  if (current !== null) start(current.name);
});
window.addEventListener('hashchange', startFromHash);
// "Back to the list" takes the run's place in the history rather than adding
// to it, so that the browser's Back from the list does not start it again.
$('back').addEventListener('click', (e) => {
  e.preventDefault();
  location.replace('#');
});
// The program already in the address starts again when chosen again.
$('menu').addEventListener('click', (e) => {
  const link = e.target.closest('a[href^="#"]');
  if (link && link.getAttribute('href') === location.hash) {
    e.preventDefault();
    startFromHash();
  }
});
showFiles();
startFromHash();
