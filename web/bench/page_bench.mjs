// The page against the native build, in one run: node bench/page_bench.mjs
// (after ./test, or tools/build-web and the native build with its benchmarks);
// DOSPROGS_PAGE=turns measures the page without cross-origin isolation.
//   - talumo 2^49813, kevrid 4639! and talumo 1^100000000 from the last Enter
//     to the listing, against the native program in a pseudo-terminal
//     (bigcalc_run_bench, the same measure), alternately, with when the
//     worker posted its last output and the page heard it;
//   - the calculators' arithmetic alone in the browser against the native
//     build's (product_arith_bench, both builds);
//   - CPU of all the browser's processes at rest at a prompt and in stackdemo
//     with the pointer still;
//   - a key from the page to the program at a prompt, and into a calculation
//     until it ends; the pointer's move until the status bar shows a new title.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { serve } from '../serve.mjs';
import {
  NATIVE_BIN,
  SITE,
  TURNS,
  answerTalumo,
  canvas,
  openProgram,
  row,
  screen,
  sleep,
  startBrowser,
  until,
  waitForRow,
} from '../tests/harness.mjs';

const RUNS = Number(process.env.RUNS ?? 7);
const ONLY = process.env.ONLY; // runs, arith, rest, keys or stackdemo: that part alone
const part = (name) => !ONLY || ONLY === name;
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(1)} ms`;
// One frame interval at 60 Hz: the page shows what it got at its next frame.
const FRAME_MS = 1000 / 60;

// CPU seconds used so far by the process `root` and all its descendants.
function treeCpuSeconds(root) {
  const parent = new Map();
  const cpu = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / 100); // utime + stime in ticks
    } catch {
      // ended meanwhile
    }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

async function cpuShare(session, seconds) {
  const pid = session.browser.process().pid;
  const start = treeCpuSeconds(pid);
  await sleep(seconds * 1000);
  return (treeCpuSeconds(pid) - start) / seconds;
}

// The calculators' whole runs, each from the Enter of the last answer until
// the listing shows the result's last row, in the page and natively
// (bigcalc_run_bench's run of the same name, in a pseudo-terminal).
const factorial = (n) => {
  let x = 1n;
  for (let k = 2n; k <= n; ++k) x *= k;
  return x;
};
const WHOLE_RUNS = [
  { name: 'talumo 2^49813', native: 'talumo_2_49813', answers: ['2'], last: '49813', result: 2n ** 49813n },
  { name: 'kevrid 4639!', native: 'kevrid_4639', answers: [], last: '4639', result: factorial(4639n) },
  { name: 'talumo 1^100000000', native: 'talumo_1_100000000', answers: ['1'], last: '100000000', result: 1n },
];

// The native program's runs in one batch of bigcalc_run_bench: from the Enter
// to the listing (median, min and max in milliseconds) and the median from
// exec to exit.
function nativeRun(run) {
  const out = execFileSync(
    join(NATIVE_BIN, 'bigcalc_run_bench'),
    [`--benchmark_filter=^WholeRun/${run.native}/`, '--benchmark_format=json'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const b = JSON.parse(out).benchmarks[0];
  return { median: b.listing_median_ms, min: b.listing_min_ms, max: b.listing_max_ms, whole: b.run_median_ms };
}

async function pageRunMs(session, run) {
  const program = run.native.split('_')[0];
  const digits = run.result.toString();
  const lastRow = digits.slice(Math.floor((digits.length - 1) / 80) * 80);
  const listingRow = Math.min(24, 4 + Math.floor((digits.length - 1) / 80));
  const page = await openProgram(session, program);
  if (program === 'talumo') {
    await answerTalumo(page, run.answers[0], run.last);
  } else {
    await waitForRow(page, 3, 'Podaj argument :');
    await page.keyboard.type(run.last);
  }
  // The listing shows once the widget has drawn its last row.
  await page.evaluate(
    (lastRow, listingRow, file) => {
      const { term } = window.dosprogs;
      window.listingShown = null;
      const watch = term.onRender(() => {
        const b = term.buffer.active;
        if (
          b.getLine(listingRow).translateToString(true).trimEnd() === lastRow &&
          b.getLine(3).translateToString(true).includes(file)
        ) {
          window.listingShown = performance.now();
          watch.dispose();
        }
      });
      window.dosprogs.trace = [];
    },
    lastRow,
    listingRow,
    `${program.toUpperCase()}.TXT`,
  );
  await page.keyboard.press('Enter');
  const shown = await until(() => page.evaluate(() => window.listingShown), 'the listing', 120000);
  const trace = await page.evaluate(() => window.dosprogs.trace);
  await page.close();
  const entered = trace.find((e) => e.what === 'key queued').at;
  // The worker's last output before the listing showed, and when the page heard it.
  const posted = trace.findLast((e) => e.what === 'output posted' && e.at <= shown)?.at ?? shown;
  const heard = trace.findLast((e) => e.what === 'output heard' && e.at <= shown)?.at ?? shown;
  return { whole: shown - entered, posted: posted - entered, heard: heard - entered };
}

// The arithmetic benchmark built for the page, run in a page of its own
// (served from beside the site); resolves to its JSON line.
async function pageArithmetic(session) {
  const { server, url } = await serve(join(dirname(SITE), 'bench'));
  try {
    const page = await session.browser.newPage();
    const line = new Promise((done) =>
      page.on('console', (m) => {
        if (m.text().startsWith('{')) done(m.text());
      }),
    );
    await page.goto(`${url}product_arith_bench.js`);
    await page.addScriptTag({ url: `${url}product_arith_bench.js` });
    const result = JSON.parse(await line);
    await page.close();
    return result;
  } finally {
    server.close();
  }
}

async function keyLatencies(session) {
  const page = await openProgram(session, 'vortell');
  // At the prompt once the cursor is after it: keys before it are flushed.
  await until(async () => {
    const { rows, cursor } = await screen(page);
    return rows[9] === 'Podaj haslo:' && cursor.row === 10 && cursor.column === 14;
  }, 'the prompt');
  await page.evaluate(() => {
    window.dosprogs.trace = [];
  });
  for (const key of 'abcdefghijklmnop') {
    await page.keyboard.press(key);
    await sleep(50);
  }
  const trace = await page.evaluate(() => window.dosprogs.trace);
  const queued = trace.filter((e) => e.what === 'key queued').map((e) => e.at);
  const taken = trace.filter((e) => e.what === 'key taken').map((e) => e.at);
  await page.close();
  return taken.map((t, i) => t - queued[i]);
}

async function interruptLatency(session) {
  const page = await openProgram(session, 'talumo');
  await answerTalumo(page, 1, 100000000);
  await page.keyboard.press('Enter');
  await until(async () => (await row(page, 2)).includes('%'), 'progress');
  await sleep(500);
  await page.evaluate(() => {
    window.dosprogs.trace = [];
  });
  await page.keyboard.press('x');
  await until(() => page.evaluate(() => window.dosprogs.run.state === 'ended'), 'the end');
  const trace = await page.evaluate(() => window.dosprogs.trace);
  await page.close();
  const at = (what) => trace.find((e) => e.what === what).at;
  return { taken: at('key taken') - at('key queued'), ended: at('run ended') - at('key queued') };
}

async function stackdemo(session) {
  const page = await openProgram(session, 'stackdemo');
  const { move } = await canvas(page);
  await move(600, 30);
  // The scene is built once the status bar shows its own title.
  await until(
    () =>
      page.evaluate(() => {
        const rgba = document.getElementById('graphics').getContext('2d').getImageData(0, 0, 560, 38).data;
        let white = 0;
        for (let i = 0; i < rgba.length; i += 4) white += rgba[i] === 255 && rgba[i + 1] === 255 && rgba[i + 2] === 255;
        return white > 20;
      }),
    'the scene',
    60000,
  );
  await sleep(3000);
  const still = await cpuShare(session, 10);
  const latencies = [];
  let title = null; // the status bar as last shown
  for (let i = 0; i < 12; ++i) {
    await page.evaluate(() => {
      window.dosprogs.trace = [];
    });
    await move(60 + i * 45, 100 + (i % 5) * 70);
    await sleep(150);
    const trace = await page.evaluate(() => window.dosprogs.trace);
    const moved = trace.findLast((e) => e.what === 'pointer moved');
    const frames = trace.filter((e) => e.what === 'frame shown');
    const retitled = frames.find((e) => e.at > moved.at && title !== null && e.detail !== title);
    if (retitled) latencies.push(retitled.at - moved.at);
    if (frames.length > 0) title = frames.at(-1).detail;
  }
  await page.close();
  return { still, latencies };
}

const session = await startBrowser();
try {
  console.log(
    TURNS
      ? 'the page without cross-origin isolation: the builds that take turns (Asyncify), input as messages'
      : 'the page cross-origin isolated: the builds that block their worker, input in shared memory',
  );
  if (part('runs')) {
    // Page and native alternately: a page run, then a native batch.
    for (const run of WHOLE_RUNS) {
      const page = [];
      const native = [];
      for (let i = 0; i < RUNS; ++i) {
        page.push(await pageRunMs(session, run));
        if (i % 3 === 0) native.push(nativeRun(run));
      }
      const nativeMedian = median(native.map((n) => n.median));
      const nativeWhole = median(native.map((n) => n.whole));
      const web = page.map((p) => p.whole);
      const spread = (v) => `min ${ms(Math.min(...v))}, max ${ms(Math.max(...v))}`;
      const goal = 2 * nativeMedian + FRAME_MS;
      console.log(
        `${run.name}, last Enter to the listing: page ${ms(median(web))} (${spread(web)}), native ${ms(nativeMedian)} (${spread(native.flatMap((n) => [n.min, n.max]))}; exec to exit ${ms(nativeWhole)}): ${(median(web) / nativeMedian).toFixed(2)}x; goal 2x native + a frame, ${ms(goal)}: ${median(web) <= goal ? 'holds' : 'missed'}`,
      );
      console.log(
        `  the worker's last output posted after ${ms(median(page.map((p) => p.posted)))}, heard by the page after ${ms(median(page.map((p) => p.heard)))} (medians)`,
      );
    }
  }
  if (part('arith')) {
    const native = JSON.parse(execFileSync(join(NATIVE_BIN, 'product_arith_bench'), { encoding: 'utf8' }));
    const web = await pageArithmetic(session);
    for (const [name, n] of Object.entries(native)) {
      const w = web[name];
      console.log(
        `${name} arithmetic, medians: steps page ${ms(w.steps_median_ms)} vs native ${ms(n.steps_median_ms)} (${(w.steps_median_ms / n.steps_median_ms).toFixed(2)}x; goal at most 2.2x: ${w.steps_median_ms <= 2.2 * n.steps_median_ms ? 'holds' : 'missed'}), digits page ${ms(w.digits_median_ms)} vs native ${ms(n.digits_median_ms)}`,
      );
    }
  }
  if (part('rest')) {
    const opened = Date.now();
    const atPrompt = await openProgram(session, 'vortell');
    await waitForRow(atPrompt, 10, 'Podaj haslo:');
    // Past the browser's own start-up work: the service worker's copy of the
    // site (written by the browser's process) and compiling what was fetched.
    await atPrompt.evaluate(() =>
      Promise.race([navigator.serviceWorker.ready, new Promise((done) => setTimeout(done, 20000))]),
    );
    await sleep(10000);
    const rest = await cpuShare(session, 10);
    // Keys typed (the first starts the page's audio), the program ended on
    // screen; measured past the browser's own work of its first 35 s or so
    // after a page opens (1.8% of a core from 20 to 35 s, keys or none).
    await atPrompt.keyboard.type('ab');
    await atPrompt.keyboard.press('Escape');
    await until(() => atPrompt.evaluate(() => window.dosprogs.run.state === 'ended'), 'the end');
    await sleep(Math.max(3000, opened + 45000 - Date.now()));
    const afterKeys = await cpuShare(session, 10);
    const audio = await atPrompt.evaluate(() => window.dosprogs.analyser?.context.state ?? 'none');
    await atPrompt.close();
    console.log(
      `at rest at a prompt: ${(rest * 100).toFixed(2)}% of a core for all the browser's processes (goal: under 1%)`,
    );
    console.log(
      `at rest after keys, the program ended: ${(afterKeys * 100).toFixed(2)}% of a core, audio ${audio} (goal: 0.6% or less)`,
    );
  }
  if (part('keys')) {
    const keys = await keyLatencies(session);
    console.log(
      `a key at a prompt, page to program: median ${ms(median(keys))}, max ${ms(Math.max(...keys))} (goal: within 16 ms)`,
    );
    const interrupt = await interruptLatency(session);
    console.log(
      `a key into talumo 1^100000000: taken after ${ms(interrupt.taken)}, the run ended after ${ms(interrupt.ended)} (goal: within 50 ms)`,
    );
  }
  if (part('stackdemo')) {
    const sd = await stackdemo(session);
    console.log(`stackdemo, pointer still: ${(sd.still * 100).toFixed(2)}% of a core (goal: under 5%)`);
    console.log(
      `stackdemo, pointer move to a new title shown: median ${ms(median(sd.latencies))}, max ${ms(Math.max(...sd.latencies))} over ${sd.latencies.length} moves (goal: within 16 ms)`,
    );
  }
} finally {
  await session.close();
}
