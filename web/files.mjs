// The kept files: what the programs wrote, kept between visits and offered as
// downloads. A file counts once the program closed it, with the time of that
// write; the newest write wins, in this tab and across the site's open tabs
// (a BroadcastChannel carries each write's bytes), and in the browser's
// IndexedDB (a read-compare-put in one transaction, so an older write never
// replaces a newer one). Where IndexedDB is full or refused, a write is still
// the tab's newest and is offered for this visit, and `unkept` names it; the
// older stored copy goes, and until it has (or the write is kept) a mark in
// localStorage says a newer write was seen, so no later visit offers that copy.
import { FILE_STORE_WAIT_MS } from './pacing.mjs';

// Sites on one origin (under /a/ and /b/ of one host) each keep their own:
// the site at the root under the names every earlier version used, one under
// a path under names that end with the path (see siteNames).
const DATABASE = 'dosprogs';
const STORE = 'files';
const CHANNEL = 'dosprogs-files';
// Where earlier versions of the page kept files: one byte per character.
const LEGACY_PREFIX = 'dosprogs:';
// name -> {at, tab} of the newest write seen that may not be kept yet.
const MARK_PREFIX = 'dosprogs-newest:';

// The names the site at `path` ('/', '/a/') keeps its files under.
function siteNames(path) {
  const own = path === '/' ? '' : path;
  return { database: DATABASE + own, channel: CHANNEL + own, mark: `${MARK_PREFIX}${own}` };
}

// Each tab's writes are told apart by its id where two share a millisecond.
const TAB = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;

// Whether write `a` ({at, tab}) is newer than `b` (or there is no `b`).
function newer(a, b) {
  return !b || a.at > b.at || (a.at === b.at && a.tab > b.tab);
}

// Resolves a request (or a transaction, on its completion) as a promise.
function done(request) {
  return new Promise((resolve, reject) => {
    if ('oncomplete' in request) {
      request.oncomplete = () => resolve();
      request.onabort = request.onerror = () => reject(request.error ?? new Error('transaction aborted'));
    } else {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    }
  });
}

// The database `name`, or a failure: refused, broken, or no answer within
// `ms` (a run must not wait on it for ever). One that answers later is handed
// to `late`. `existing`: one that is not there fails, and is not made.
function openDatabase(name, ms, late, { existing = false } = {}) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(name, 1);
    request.onupgradeneeded = () => {
      if (existing) {
        request.transaction.abort();
        return;
      }
      request.result.createObjectStore(STORE);
      request.result.created = true; // new: nothing kept yet
    };
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      reject(new Error('no answer from IndexedDB'));
    }, ms);
    done(request).then(
      (database) => {
        clearTimeout(timer);
        // A later version of the page asking for the database gets it.
        database.onversionchange = () => database.close();
        if (timedOut) late(database);
        else resolve(database);
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

function legacyFiles(names) {
  const found = [];
  try {
    for (const name of names) {
      const text = localStorage.getItem(LEGACY_PREFIX + name);
      if (text === null) continue;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      found.push({ name, bytes, at: 0, tab: '' });
    }
  } catch {
    // storage refused: nothing earlier to bring over
  }
  return found;
}

function forgetLegacy(name) {
  try {
    localStorage.removeItem(LEGACY_PREFIX + name);
  } catch {
    // storage refused
  }
}

function readMark(prefix, name) {
  try {
    const mark = JSON.parse(localStorage.getItem(prefix + name));
    return typeof mark?.at === 'number' && typeof mark.tab === 'string' ? { at: mark.at, tab: mark.tab } : null;
  } catch {
    return null; // storage refused, or not a mark
  }
}

// Marks `write` as the newest seen of `name`, unless a newer one is marked.
function mark(prefix, name, write) {
  try {
    if (newer(write, readMark(prefix, name))) {
      localStorage.setItem(prefix + name, JSON.stringify({ at: write.at, tab: write.tab }));
    }
  } catch {
    // storage full or refused: a failed removal of the older copy goes unrecorded
  }
}

// `name` is kept as `write` or newer, or nothing older is stored: the mark
// goes unless it is of a newer write.
function unmark(prefix, name, write) {
  const marked = readMark(prefix, name);
  if (!marked || newer(marked, write)) return;
  try {
    localStorage.removeItem(prefix + name);
  } catch {
    // storage refused
  }
}

// The store of `names`; `changed()` is called whenever what it offers changes.
// `path`: the site's ('/', '/a/'); `adopt`: a site under a path that was open
// before (so under an earlier version, which kept its files under the root
// site's names) takes those into its new database.
export function openFileStore(names, changed, { path = '/', adopt = false } = {}) {
  const site = siteNames(path);
  const latest = new Map(); // name -> {bytes, at, tab}
  const unkept = new Set(); // names whose newest write here could not be kept
  let database = null;
  // The newest writes earlier visits saw and may not have kept: no older
  // copy of these is offered.
  const seen = new Map(names.map((name) => [name, readMark(site.mark, name)]));
  const outdated = (name, write) => seen.get(name) !== null && newer(seen.get(name), write);

  // A write seen here (this tab's, another's, or the stored one): the newest stays.
  function offer(name, write) {
    if (!names.includes(name) || !newer(write, latest.get(name))) return false;
    latest.set(name, write);
    if (write.tab !== TAB) unkept.delete(name);
    changed();
    return true;
  }

  let channel = null;
  try {
    channel = new BroadcastChannel(site.channel);
    channel.onmessage = ({ data }) => {
      // Another tab could not keep its write: so says this tab if it offers it.
      if (data.unkept) {
        const shown = latest.get(data.name);
        if (shown && shown.at === data.at && shown.tab === data.tab && !unkept.has(data.name)) {
          unkept.add(data.name);
          changed();
        }
      } else {
        offer(data.name, data);
      }
    };
  } catch {
    // no other tabs to hear from
  }

  // Calls `act(files, stored)` with `name`'s stored write, in one transaction.
  async function update(name, act) {
    const transaction = database.transaction(STORE, 'readwrite');
    const files = transaction.objectStore(STORE);
    files.get(name).onsuccess = (e) => act(files, e.target.result);
    await done(transaction);
  }

  // Keeps `write` unless the stored one is newer; resolves once it is kept
  // (or superseded by a newer one kept there).
  const keep = (name, write) =>
    update(name, (files, stored) => {
      if (newer(write, stored)) files.put(write, name);
      else offer(name, stored);
    });

  // An older stored copy must not come back on the next visit in place of a
  // write that could not be kept: it goes (a removal frees space, so it can
  // succeed where the write could not).
  const dropOlder = (name, write) =>
    update(name, (files, stored) => {
      if (stored && newer(write, stored)) files.delete(name);
    });

  // What the database holds is offered, save a copy older than a write an
  // earlier visit saw: that one goes, or where it cannot, the note says the
  // newest write was not kept. Resolves to the stored writes, by name.
  async function takeStored() {
    const files = database.transaction(STORE).objectStore(STORE);
    const stored = await Promise.all(names.map((name) => done(files.get(name))));
    for (const [i, name] of names.entries()) {
      if (!stored[i]) {
        unmark(site.mark, name, seen.get(name)); // nothing older to withhold
      } else if (outdated(name, stored[i])) {
        try {
          await dropOlder(name, seen.get(name));
          unmark(site.mark, name, seen.get(name));
        } catch {
          unkept.add(name);
          changed();
        }
      } else {
        offer(name, stored[i]);
        unmark(site.mark, name, stored[i]);
      }
    }
    return stored;
  }

  // A database that answered after the run stopped waiting: what it holds is
  // offered, and the writes not kept meanwhile are kept now, each note going.
  async function adoptLate(late) {
    database = late;
    try {
      await takeStored();
    } catch {
      database = null;
      late.close();
      return;
    }
    for (const name of [...unkept]) {
      const write = latest.get(name);
      if (write.tab !== TAB) continue;
      try {
        await keep(name, write);
        unmark(site.mark, name, write);
        if (latest.get(name) === write) unkept.delete(name);
      } catch {
        continue; // still full or refused: the note stays
      }
      changed();
    }
  }

  // What the root names' database holds, where earlier versions kept every
  // site's files, kept in this site's new one.
  async function adoptShared() {
    const shared = await openDatabase(DATABASE, 3000, (late) => late.close(), { existing: true });
    try {
      const files = shared.transaction(STORE).objectStore(STORE);
      const stored = await Promise.all(names.map((name) => done(files.get(name))));
      for (const [i, name] of names.entries()) if (stored[i]) await keep(name, stored[i]);
    } finally {
      shared.close();
    }
  }

  // The legacy entries are the root site's: a site under a path takes them
  // too, and leaves them for the others.
  const forget = (name) => path === '/' && forgetLegacy(name);

  const ready = (async () => {
    try {
      database = await openDatabase(site.database, FILE_STORE_WAIT_MS, adoptLate);
      if (database.created && adopt && path !== '/') await adoptShared().catch(() => {});
      const stored = await takeStored();
      for (const { name, ...write } of legacyFiles(names)) {
        if (!outdated(name, write)) {
          if (!stored[names.indexOf(name)]) await keep(name, write);
          offer(name, write);
        }
        forget(name);
      }
    } catch {
      database = null; // refused or broken: files last for the visit
      for (const { name, ...write } of legacyFiles(names)) {
        if (outdated(name, write)) forget(name);
        else offer(name, write);
      }
    }
  })();

  return {
    ready,
    unkept,
    // The newest write of `name` known here, {bytes, at}, or undefined.
    latest: (name) => latest.get(name),
    // A program closed `name` with these bytes, just now.
    wrote(name, bytes) {
      const write = { bytes, at: Date.now(), tab: TAB };
      const previous = latest.get(name);
      // This tab's own writes follow each other: the later one is newest even
      // where the clock stepped back.
      if (previous && !newer(write, previous)) write.at = previous.at + 1;
      unkept.delete(name);
      offer(name, write);
      mark(site.mark, name, write);
      try {
        channel?.postMessage({ name, ...write });
      } catch {
        // the other tabs learn of it at their next visit
      }
      ready
        .then(() => {
          if (database === null) throw new Error('no storage');
          return keep(name, write);
        })
        .then(() => unmark(site.mark, name, write))
        .catch(async () => {
          if (latest.get(name) !== write) return;
          unkept.add(name);
          changed();
          try {
            channel?.postMessage({ name, at: write.at, tab: write.tab, unkept: true });
          } catch {
            // the other tabs keep offering it without the note
          }
          if (database === null) return; // the mark stays: the next visit withholds an older copy
          try {
            await dropOlder(name, write);
            unmark(site.mark, name, write);
          } catch {
            // the mark stays
          }
        });
    },
  };
}
