// The page's service worker: keeps one build of the page for playing without the network.
//
// Its cache is named by the build, and it answers only from that cache, so a page, its script,
// its WebAssembly and its data always come from one build. A new build's worker (a new file,
// as its name is in it) fills its own cache in the background, checking each file against the
// digest its build wrote here; a file of another build fails its install, and the old worker
// goes on serving. It waits, without skipWaiting, until no page of the old build is open, so
// it takes over at the next start and never in the middle of a run.
'use strict';

const kBuild = '@BUILD@';
const kCache = 'redrun-' + kBuild;
const kFiles = [
@FILES@];

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, '0')).join('');
}

// The file as this build wrote it: from the HTTP cache when that still holds it, else fetched
// anew; anything else is refused.
async function fetchChecked(url, digest) {
  for (const cache of ['no-cache', 'reload']) {
    const response = await fetch(url, { cache });
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    const bytes = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) === digest) return response;
  }
  throw new Error(url + ' is not the one of build ' + kBuild);
}

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const responses = await Promise.all(kFiles.map(([url, digest]) => fetchChecked(url, digest)));
    const cache = await caches.open(kCache);
    await Promise.all(kFiles.map(([url], i) => cache.put(url, responses[i])));
  })());
});

// Once in charge, the caches of earlier builds go.
self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('redrun-') && name !== kCache) await caches.delete(name);
  })());
});

// The page is one file whatever its query (the program's options) or name (./, index.html);
// anything else kept is matched by its address, and what is not kept (a recording beside the
// page) goes to the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length)
                                                      : null;
  if (path === null) return;
  if (path === '') path = 'index.html';
  if (!kFiles.some(([file]) => file === path)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(path);
    return kept ?? fetch(request);
  })());
});
