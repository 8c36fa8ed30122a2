// Keeps the page and the engine for offline use: everything of this build
// is stored at installation; requests are answered from the store first.
const version = '__VERSION__';
const files = __FILES__;
const store = `orvek-${version}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('orvek-') && n !== store).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(store).then(async (cache) => {
    // The page under any query is the page; other files only as stored,
    // so that the engine's worker keeps the arguments of its address.
    const kept = (await cache.match(event.request)) || (event.request.mode === 'navigate' && (await cache.match('./')));
    return kept || fetch(event.request);
  }));
});
