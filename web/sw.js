// The page's service worker: it keeps the page, its program (afterglow.js,
// afterglow.wasm), its icons and the built-in cartridges, and the last
// cartridge and system ROM image a ?cart= or ?system= link opened, so that
// the page installs on a phone's home screen or a desktop and plays with no
// network. The build writes its version into the cache's name; a new build
// is a new service worker, which keeps the new files, takes over and drops
// the old ones, so the next visit runs the new version.
const VERSION = '@AFTERGLOW_WEB_VERSION@';
const CACHE = 'afterglow-page-' + VERSION;
const PAGE_FILES = [@AFTERGLOW_WEB_FILES@];
// The last file of each kind a link opened (the page marks its requests).
const LINKED = { cart: 'afterglow-linked-cart', system: 'afterglow-linked-system' };

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(PAGE_FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('afterglow-page-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (the page itself whatever its query);
// a linked file from the network, kept as the last of its kind, or from the
// cache when there is no network; anything else as the network answers.
async function respond(request) {
  const kept = await caches.match(request, { cacheName: CACHE, ignoreSearch: true });
  if (kept) return kept;
  const kind = request.headers.get('X-Afterglow-Linked');
  if (!LINKED[kind]) return fetch(request);
  try {
    const response = await fetch(request);
    if (response.ok) {
      const cache = await caches.open(LINKED[kind]);
      for (const old of await cache.keys()) await cache.delete(old);
      await cache.put(request, response.clone());
    }
    return response;
  } catch (error) {
    const last = await caches.match(request, { cacheName: LINKED[kind] });
    if (last) return last;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request));
});
