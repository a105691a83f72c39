// What the page's tests share: the site served as a static host would, one
// headless Chromium, the 80x25 screen read from the page's text, the native
// programs for comparison.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
// The web build's site and the native build's programs (./test builds both).
export const SITE = process.env.DOSPROGS_SITE ?? join(root, 'build-web/site');
export const NATIVE_BIN = process.env.DOSPROGS_NATIVE_BIN ?? join(root, 'build/bin');
export const ROOT = root;
// DOSPROGS_PAGE=turns: the site served without cross-origin isolation and the
// programs' pages past its service worker (which would isolate them), so that
// they run the builds that take turns and get their input as messages.
export const TURNS = process.env.DOSPROGS_PAGE === 'turns';

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// How long a wait may take before it fails: a safety net for a machine busy
// with other work (a page's first start compiles every program), never a
// measure of speed.
export const WAIT_MS = 60000;

// Polls `check` until it returns something truthy; fails after `ms`, saying it
// waited for `what`.
export async function until(check, what, ms = WAIT_MS) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${ms / 1000} s waiting for ${what}`);
    await sleep(10);
  }
}

// The site (or another copy of it) on 127.0.0.1 and a browser; close() ends
// both. `launch`: more of puppeteer's launch options (a profile of its own: userDataDir).
export async function startBrowser(launch = {}, site = SITE) {
  const { server, url } = await serve(site, 0, { isolated: !TURNS });
  const browser = await puppeteer.launch({
    ...launch,
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    // Chromium's sandbox refuses to run as root; a container's small /dev/shm
    // is not used for shared memory.
    args: ['--disable-dev-shm-usage', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  return {
    browser,
    url,
    // Ends the server alone: the network is gone for the browser.
    stopServer() {
      server.close();
      server.closeAllConnections();
    },
    async close() {
      await browser.close();
      if (server.listening) server.close();
    },
  };
}

// A page that started `name` from its address; requests that leave the site are counted.
// `beforeLoad` runs in the page before its own scripts; `state`: the run's state waited for.
// The page traces (page.js: its tones, its speaker's output, its trace) unless
// `tracing` is false.
export async function openProgram(
  session,
  name,
  { viewport = { width: 1400, height: 1200 }, beforeLoad, state = 'running', tracing = true } = {},
) {
  const page = await session.browser.newPage();
  if (tracing) await page.evaluateOnNewDocument(() => (window.dosprogs = { tracing: true }));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport(viewport);
  page.foreign = [];
  page.errors = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(session.url) && !r.url().startsWith('blob:') && !r.url().startsWith('data:')) {
      page.foreign.push(r.url());
    }
  });
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (TURNS) await page.setBypassServiceWorker(true);
  await page.goto(`${session.url}#${name}`);
  await until(() => page.evaluate((state) => window.dosprogs?.run?.state === state, state), `${name}: ${state}`);
  if ((await page.evaluate(() => self.crossOriginIsolated)) === TURNS)
    throw new Error(`${name}: not the page asked for`);
  return page;
}

// The 25 rows as the page shows them as text (the widget's DOM rows, once
// they show what the widget holds, with all it was given written), right
// trimmed, and the cursor (1-based row and column).
export async function screen(page) {
  return until(
    () =>
      page.evaluate(async () => {
        const { term } = window.dosprogs;
        await new Promise((done) => term.write('', done));
        const rows = [...document.querySelectorAll('#screen .xterm-rows > div')].map((row) =>
          row.textContent.replace(/\u00a0/g, ' ').trimEnd(),
        );
        const buffer = term.buffer.active;
        for (let i = 0; i < 25; ++i) {
          if (rows[i] !== buffer.getLine(i).translateToString(true).trimEnd()) return null;
        }
        return { rows, cursor: { row: buffer.cursorY + 1, column: buffer.cursorX + 1 } };
      }),
    'the page to show the screen',
  );
}

export async function row(page, n) {
  return (await screen(page)).rows[n - 1] ?? '';
}

export async function waitForRow(page, n, text) {
  return until(async () => (await row(page, n)).includes(text), `row ${n} to show "${text}"`);
}

// The keys the program took from the page since `countKeys` (the page's trace):
// `keysTaken` waits until there are `n`.
export function countKeys(page) {
  return page.evaluate(() => {
    window.dosprogs.trace = [];
  });
}
export async function keysTaken(page, n) {
  await until(
    () => page.evaluate((n) => window.dosprogs.trace.filter((e) => e.what === 'key taken').length >= n, n),
    `the program to take ${n} keys`,
  );
}

// Answers talumo's two prompts, all but the last Enter (the caller's, which
// starts the calculation).
export async function answerTalumo(page, base, exponent) {
  await waitForRow(page, 3, 'Podaj podstawe potegi  :');
  await page.keyboard.type(`${base}`);
  await page.keyboard.press('Enter');
  await waitForRow(page, 4, 'Podaj wykladnik potegi :');
  await page.keyboard.type(`${exponent}`);
}

// The canvas once shown: its place, its whole-number scale, and a pointer
// move to a pixel of the 640x480 screen (to its centre).
export async function canvas(page) {
  const box = await until(async () => {
    const shown = await page.$('#graphics:not([hidden])');
    return shown && shown.boundingBox();
  }, 'the canvas');
  const scale = box.width / 640;
  const move = (x, y) => page.mouse.move(box.x + (x + 0.5) * scale, box.y + (y + 0.5) * scale);
  return { box, scale, move };
}

// The run's exit code once it ended.
export async function exitCode(page) {
  return until(
    () => page.evaluate(() => (window.dosprogs.run.state === 'ended' ? { code: window.dosprogs.run.code } : null)),
    'the program to end',
  ).then((r) => r.code);
}

// Downloads the page's link for `name` into a fresh directory; its bytes.
export async function download(page, name) {
  const dir = await mkdtemp(join(tmpdir(), 'dosprogs-download-'));
  try {
    const cdp = await page.createCDPSession();
    // The file may show under its name before its bytes are written: the
    // browser's own word that the download completed is waited for.
    let completed = false;
    cdp.on('Browser.downloadProgress', (e) => {
      if (e.state === 'completed') completed = true;
    });
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    await page.click(`#file-links a[download="${name}"]`);
    await until(() => completed, `${name} to download`);
    const data = await readFile(join(dir, name));
    await cdp.detach();
    return data;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// Runs a native program in `cwd` in a pseudo-terminal (the native build's
// pty_driver, tests/e2e), taking `steps` in turn: {row, text} waits for row
// `row` to hold `text`, {file} for `file` in `cwd`, {send} types its bytes.
// Resolves to the exit code once the program ended.
export function runNative(program, cwd, steps) {
  const args = ['--cwd', cwd, '--timeout', `${WAIT_MS / 1000}`, join(NATIVE_BIN, program)];
  for (const step of steps) {
    if ('send' in step) args.push('--send', step.send);
    else if ('file' in step) args.push('--file', step.file);
    else args.push('--row', `${step.row}`, step.text);
  }
  const driver = join(NATIVE_BIN, 'pty_driver');
  return new Promise((done, fail) => {
    execFile(driver, args, { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } }, (error, stdout, stderr) => {
      if (error?.code === 'ENOENT') fail(new Error(`no ${driver}: the native build with its tests makes it`));
      else if (error) fail(new Error(`native ${program}: ${stderr || error.message}`));
      else done(Number(stdout.match(/^exit (-?\d+)$/m)[1]));
    });
  });
}

// A screen the native tests expect too: `program`/expected_screens/`name`.txt,
// rows 1 to 25 each ended by a line end.
export function expectedScreen(program, name) {
  return readFile(join(root, program, 'expected_screens', `${name}.txt`), 'utf8');
}

// Watches the page's audio output (its analyser holds the last 0.7 s) for
// the first look that holds a whole beep, silence on both sides; resolves to
// its pitch (from its sign changes) and length once one is heard.
export async function listenForBeep(page, ms = 5000) {
  await page.evaluate(() => {
    window.heardBeep = null;
    const watch = setInterval(() => {
      const a = window.dosprogs.analyser;
      if (!a) return;
      const samples = new Float32Array(a.fftSize);
      a.getFloatTimeDomainData(samples);
      const loud = samples.map((s, i) => (Math.abs(s) > 0.01 ? i : -1)).filter((i) => i >= 0);
      if (loud.length < 2 || loud[0] === 0 || loud[loud.length - 1] === samples.length - 1) return;
      let changes = 0;
      for (let i = loud[0] + 1; i <= loud[loud.length - 1]; ++i) {
        if (Math.sign(samples[i]) !== Math.sign(samples[i - 1]) && samples[i] !== 0) ++changes;
      }
      const seconds = (loud[loud.length - 1] - loud[0] + 1) / a.context.sampleRate;
      window.heardBeep = { hertz: changes / 2 / seconds, seconds };
      clearInterval(watch);
    }, 50);
  });
  return () => until(() => page.evaluate(() => window.heardBeep), 'the beep in the audio output', ms);
}
