// The kept files: the link offers the newest finished write, with storage
// full, across two tabs, and with the browser refusing to store anything.
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { answerTalumo, exitCode, openProgram, startBrowser, until, waitForRow } from './harness.mjs';

// talumo's whole run: base^exponent into TALUMO.TXT, offered by the link
// once finished, then the key that ends the run.
async function runTalumo(page, base, exponent) {
  await answerTalumo(page, base, exponent);
  await page.keyboard.press('Enter');
  await until(async () => (await calculation(page)) === `${base}^${exponent}`, `the file of ${base}^${exponent}`);
  await page.keyboard.press('x');
  assert.equal(await exitCode(page), 0);
}

async function again(page) {
  await page.click('#again');
  await until(() => page.evaluate(() => window.dosprogs.run.state === 'running'), 'a new run');
}

// The bytes the page's TALUMO.TXT link offers, as text; null without a link.
function offered(page) {
  return page.evaluate(async () => {
    const a = document.querySelector('#file-links a[download="TALUMO.TXT"]');
    return a && (await fetch(a.href)).text();
  });
}

// The calculation a TALUMO.TXT is the result of, as its second line says.
async function calculation(page) {
  return (await offered(page))?.split('\r\n')[1].replace(/^Dzialanie +: /, '') ?? null;
}

const note = (page) => page.$eval('#files-note', (p) => (p.hidden ? '' : p.textContent));

// Waits until the page is done keeping its last write of `name`, kept or not:
// its mark of a newest write not yet kept (localStorage) is gone.
function settled(page, name) {
  return until(
    () => page.evaluate((name) => localStorage.getItem(`dosprogs-newest:${name}`) === null, name),
    `the write of ${name} kept or refused`,
  );
}

test('storage full: the new file is offered, a line says it was not kept, here and in another tab, the older copy is gone', async () => {
  const session = await startBrowser();
  try {
    // Room for a small file, not for a large one.
    const page = await session.browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(session.url).origin, quotaSize: 8000 });
    await page.goto(`${session.url}#talumo`);
    await until(() => page.evaluate(() => window.dosprogs?.run?.state === 'running'), 'talumo to run');
    await runTalumo(page, 2, 100);
    assert.equal(await calculation(page), '2^100');
    await settled(page, 'TALUMO.TXT');
    assert.equal(await note(page), '');

    // A second tab offers the write it hears of, with the same line.
    const other = await openProgram(session, 'vortell');
    await page.bringToFront();
    await again(page);
    await runTalumo(page, 2, 30000);
    assert.equal(await calculation(page), '2^30000');
    assert.match(await until(() => note(page), 'the line'), /^TALUMO\.TXT could not be kept/);
    assert.equal(await calculation(other), '2^30000');
    assert.match(await until(() => note(other), "the other tab's line"), /^TALUMO\.TXT could not be kept/);
    await other.close();

    // The older file does not come back in its place.
    await page.reload();
    await until(() => page.evaluate(() => window.dosprogs?.run?.state === 'running'), 'talumo again');
    assert.equal(await calculation(page), null);
    await page.close();
  } finally {
    await session.close();
  }
});

test('storage full and the older copy not removed: no later visit offers it, one says the file was not kept', async () => {
  const session = await startBrowser();
  try {
    // Room for a small file only, and the database refusing every removal.
    const refuseRemovals = () => {
      IDBObjectStore.prototype.delete = () => {
        throw new DOMException('removal refused', 'UnknownError');
      };
    };
    const page = await session.browser.newPage();
    await page.evaluateOnNewDocument(refuseRemovals);
    const cdp = await page.createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(session.url).origin, quotaSize: 8000 });
    await page.goto(`${session.url}#talumo`);
    await until(() => page.evaluate(() => window.dosprogs?.run?.state === 'running'), 'talumo to run');
    await runTalumo(page, 2, 100);
    await again(page);
    await runTalumo(page, 2, 30000);
    assert.match(await until(() => note(page), 'the line'), /^TALUMO\.TXT could not be kept.*this visit only\.$/);

    // The next visit, the removal refused again: the older file is not offered, the line is shown.
    await page.reload();
    await until(() => page.evaluate(() => window.dosprogs?.run?.state === 'running'), 'talumo again');
    assert.equal(await calculation(page), null);
    assert.match(await note(page), /^TALUMO\.TXT could not be kept.*: no older copy is offered\.$/);
    await page.close();

    // A visit where the removal works: the older file goes, the line with it.
    for (const visit of ['removed', 'gone']) {
      const fresh = await openProgram(session, 'kevrid');
      assert.equal(await calculation(fresh), null, visit);
      assert.equal(await note(fresh), '', visit);
      await fresh.close();
    }
  } finally {
    await session.close();
  }
});

test('two tabs: the newest write is kept and both offer it, whatever ends last', async () => {
  const session = await startBrowser();
  try {
    const a = await openProgram(session, 'talumo');
    const b = await openProgram(session, 'vortell'); // started before any file
    await a.bringToFront(); // a tab in the background draws no frames
    await runTalumo(a, 2, 20);
    await until(async () => (await calculation(b)) === '2^20', "tab B to offer A's file");

    // B's vortell ends after A wrote: it wrote nothing, so nothing changes.
    await b.bringToFront();
    await waitForRow(b, 10, 'Podaj haslo:');
    await b.keyboard.press('Escape');
    assert.equal(await exitCode(b), 0);

    await b.goto(`${session.url}#talumo`);
    await until(() => b.evaluate(() => window.dosprogs?.run?.state === 'running'), 'talumo in tab B');
    await a.bringToFront();
    await again(a); // A's run starts with B's run still going
    await b.bringToFront();
    await runTalumo(b, 2, 30);
    await until(async () => (await calculation(a)) === '2^30', "tab A to offer B's file");

    const c = await openProgram(session, 'kevrid'); // a fresh visit reads what is kept
    await until(async () => (await calculation(c)) === '2^30', 'the kept file');
    for (const page of [a, b, c]) assert.equal(await note(page), '');
  } finally {
    await session.close();
  }
});

test('a file an earlier version of the page kept in localStorage is offered and moved', async () => {
  const session = await startBrowser();
  try {
    const page = await openProgram(session, 'kevrid');
    const earlier = 'TALUMO v1.1\r\nDzialanie           : 2^7\r\n\u00ff';
    await page.evaluate((text) => localStorage.setItem('dosprogs:TALUMO.TXT', text), earlier);
    for (const visit of ['moved', 'kept']) {
      await page.reload();
      await until(async () => (await calculation(page)) === '2^7', visit);
      const bytes = await page.$eval('#file-links a', (a) =>
        fetch(a.href)
          .then((r) => r.arrayBuffer())
          .then((b) => [...new Uint8Array(b)]),
      );
      assert.deepEqual(
        bytes,
        [...earlier].map((c) => c.charCodeAt(0)),
        visit,
      );
      assert.equal(await page.evaluate(() => localStorage.getItem('dosprogs:TALUMO.TXT')), null, visit);
    }
  } finally {
    await session.close();
  }
});

test('storage blocked: the program runs and its file is offered for the visit, with the line', async () => {
  const profile = await mkdtemp(join(tmpdir(), 'dosprogs-profile-'));
  // The browser's "don't allow sites to save data".
  await mkdir(join(profile, 'Default'));
  await writeFile(
    join(profile, 'Default/Preferences'),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }),
  );
  const session = await startBrowser({ userDataDir: profile });
  try {
    const page = await openProgram(session, 'talumo');
    const refused = () => {
      try {
        return localStorage.length < 0;
      } catch (e) {
        return e.name;
      }
    };
    assert.equal(await page.evaluate(refused), 'SecurityError');
    await runTalumo(page, 2, 100);
    assert.equal(await calculation(page), '2^100');
    assert.match(await until(() => note(page), 'the line'), /^TALUMO\.TXT could not be kept/);
    assert.deepEqual(page.errors, []);
  } finally {
    await session.close();
    await rm(profile, { recursive: true, force: true });
  }
});
