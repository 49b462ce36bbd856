// The page's service worker: every file of the page is kept in a cache named after this build,
// so a second visit plays with no network. A new build has a new name here (the build writes it),
// so the browser installs the new worker, which fills its own cache and, once it takes over,
// removes the caches of builds before it.
'use strict';
const CACHE = 'orbivane-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('orbivane-') && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (any query: ?seed=... is the same page); the others of the
// site from the network, kept in the cache as they arrive (the records' engine, the large icons).
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const page = request.mode === 'navigate' ? './' : request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(page, { ignoreSearch: true })
    .then((hit) => hit || fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    }))));
});
