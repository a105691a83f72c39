// The page offline: the site's service worker (service-worker.js) keeps every
// file of this version, and a line offers a newer version once one is ready
// (it takes over only when asked, so a page never runs on two versions' files).
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const line = document.getElementById('update');
  let asked = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (asked) location.reload();
  });
  const offer = (worker) => {
    // A worker waiting while another serves the page: a newer version.
    if (!worker || !navigator.serviceWorker.controller) return;
    line.hidden = false;
    line.querySelector('button').onclick = () => {
      asked = true;
      worker.postMessage('take over');
    };
  };
  navigator.serviceWorker
    .register('service-worker.js')
    .then((registration) => {
      offer(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => worker.state === 'installed' && offer(worker));
      });
    })
    .catch((e) => console.warn(`the page will not open offline: ${e}`));
}
