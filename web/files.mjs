// The kept files: what the programs wrote, kept between visits and offered as
// downloads. A file counts once the program closed it, with the time of that
// write; the newest write wins, in this tab and across the site's open tabs
// (a BroadcastChannel carries each write's bytes), and in the browser's
// IndexedDB (a read-compare-put in one transaction, so an older write never
// replaces a newer one). Where IndexedDB is full or refused, a write is still
// the tab's newest and is offered for this visit, and `unkept` names it; the
// older stored copy goes, and until it has (or the write is kept) a mark in
// localStorage says a newer write was seen, so no later visit offers that copy.

const DATABASE = 'dosprogs';
const STORE = 'files';
const CHANNEL = 'dosprogs-files';
// Where earlier versions of the page kept files: one byte per character.
const LEGACY_PREFIX = 'dosprogs:';
// name -> {at, tab} of the newest write seen that may not be kept yet.
const MARK_PREFIX = 'dosprogs-newest:';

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

// The database, or a failure: refused, broken, or no answer within `ms` (a
// run must not wait on it for ever). One that answers later is handed to
// `late`.
function openDatabase(ms, late) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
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

function readMark(name) {
  try {
    const mark = JSON.parse(localStorage.getItem(MARK_PREFIX + name));
    return typeof mark?.at === 'number' && typeof mark.tab === 'string' ? { at: mark.at, tab: mark.tab } : null;
  } catch {
    return null; // storage refused, or not a mark
  }
}

// Marks `write` as the newest seen of `name`, unless a newer one is marked.
function mark(name, write) {
  try {
    if (newer(write, readMark(name))) {
      localStorage.setItem(MARK_PREFIX + name, JSON.stringify({ at: write.at, tab: write.tab }));
    }
  } catch {
    // storage full or refused: a failed removal of the older copy goes unrecorded
  }
}

// `name` is kept as `write` or newer, or nothing older is stored: the mark
// goes unless it is of a newer write.
function unmark(name, write) {
  const marked = readMark(name);
  if (!marked || newer(marked, write)) return;
  try {
    localStorage.removeItem(MARK_PREFIX + name);
  } catch {
    // storage refused
  }
}

// The store of `names`; `changed()` is called whenever what it offers changes.
export function openFileStore(names, changed) {
  const latest = new Map(); // name -> {bytes, at, tab}
  const unkept = new Set(); // names whose newest write here could not be kept
  let database = null;
  // The newest writes earlier visits saw and may not have kept: no older
  // copy of these is offered.
  const seen = new Map(names.map((name) => [name, readMark(name)]));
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
    channel = new BroadcastChannel(CHANNEL);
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
        unmark(name, seen.get(name)); // nothing older to withhold
      } else if (outdated(name, stored[i])) {
        try {
          await dropOlder(name, seen.get(name));
          unmark(name, seen.get(name));
        } catch {
          unkept.add(name);
          changed();
        }
      } else {
        offer(name, stored[i]);
        unmark(name, stored[i]);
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
        unmark(name, write);
        if (latest.get(name) === write) unkept.delete(name);
      } catch {
        continue; // still full or refused: the note stays
      }
      changed();
    }
  }

  const ready = (async () => {
    try {
      database = await openDatabase(3000, adoptLate);
      const stored = await takeStored();
      for (const { name, ...write } of legacyFiles(names)) {
        if (!outdated(name, write)) {
          if (!stored[names.indexOf(name)]) await keep(name, write);
          offer(name, write);
        }
        forgetLegacy(name);
      }
    } catch {
      database = null; // refused or broken: files last for the visit
      for (const { name, ...write } of legacyFiles(names)) {
        if (outdated(name, write)) forgetLegacy(name);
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
      mark(name, write);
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
        .then(() => unmark(name, write))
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
            unmark(name, write);
          } catch {
            // the mark stays
          }
        });
    },
  };
}
