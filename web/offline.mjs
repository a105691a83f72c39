// The page offline: the site's service worker (service-worker.js) keeps every
// file of this version, and a line offers a newer version once one is ready
// (it takes over only when asked, so a page never runs on two versions' files).
// Once another tab of the site has taken the newer version, this page is the
// older one while the site's files are the newer's: the line offers a reload,
// and outdated() says so, for the next run to reload the page instead, which
// then starts on the newer version's files alone.
const workers = 'serviceWorker' in navigator && /^https?:$/.test(location.protocol) ? navigator.serviceWorker : null;
const line = document.getElementById('update');
let asked = false;
let stale = false;

export const outdated = () => stale;

function offer(text, act) {
  line.querySelector('span').textContent = text;
  line.querySelector('button').onclick = act;
  line.hidden = false;
}

if (workers) {
  // The worker that serves the page: none on a first visit until it claims it.
  let serving = workers.controller;
  workers.addEventListener('controllerchange', () => {
    if (asked) {
      location.reload();
    } else if (serving !== null) {
      stale = true;
      offer('A newer version of the page was opened in another tab.', () => location.reload());
    }
    serving = workers.controller;
  });
}

export function keepOffline() {
  if (!workers) return;
  const offerWaiting = (worker) => {
    // A worker waiting while another serves the page: a newer version.
    if (!worker || !workers.controller || stale) return;
    offer('A newer version of the page is ready.', () => {
      asked = true;
      worker.postMessage('take over');
    });
  };
  workers
    .register('service-worker.js')
    .then((registration) => {
      offerWaiting(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => worker.state === 'installed' && offerWaiting(worker));
      });
    })
    .catch((e) => console.warn(`the page will not open offline: ${e}`));
}
