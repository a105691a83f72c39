// The site's service worker: every file of the site cached under the build's
// version, so that the page opens and runs every program offline. The build
// writes the next line: the site's files, by the build's own list, and a
// version made from their contents.
const SITE = { version: 'unbuilt', files: [] };
// Each site on the origin keeps its own copy, named by its path (its scope):
// the root site's as every earlier version named it, one under /a/ as
// `dosprogs/a/VERSION`.
const PATH = new URL(self.registration.scope).pathname;
const PREFIX = PATH === '/' ? 'dosprogs-' : `dosprogs${PATH}`;
const CACHE = PREFIX + SITE.version;
const ours = (name) => name.startsWith(PREFIX) && !name.slice(PREFIX.length).includes('/');

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      // Past the browser's HTTP cache: the files of this version, not older copies.
      await cache.addAll(['./', ...SITE.files].map((file) => new Request(file, { cache: 'no-cache' })));
    })(),
  );
});

// A new version waits until no page of the older one is open (or a page asks
// for it, below), so that a page never mixes the files of two versions.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (ours(name) && name !== CACHE) await caches.delete(name); // an older version of this site
      }
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fromSite(request));
});

// What the page gets for a request of the site: this version's file, else
// the network's answer, cross-origin isolated whatever the server sent, so that
// the page can hand its programs their input in shared memory (page.js).
async function fromSite(request) {
  const response = (await caches.match(request, { cacheName: CACHE, ignoreSearch: true })) ?? (await fetch(request));
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}
