// The page's service worker: keeps the page's files so the game starts with
// no network after the first visit. The network comes first while there is
// one (a new version of the page is never hidden behind an old copy); the
// copy answers only when the network does not. Every URL is relative to
// this file, so the page works from any folder of any host.
'use strict';

var cachename = 'kestrix-page';
var files = ['./', 'index.html', 'kestrix-touch.js', 'kestrix-page.js', 'kestrix.js', 'kestrix.wasm',
             'kestrix.webmanifest', 'icons/kestrix-32.png', 'icons/kestrix-180.png', 'icons/kestrix-192.png', 'icons/kestrix-512.png'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(cachename).then(function (c) {
    return c.addAll(files.map(function (f) { return new Request(f, {cache: 'reload'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(fetch(req).then(function (res) {
    // Whatever the page loads from its own folder is kept for the next
    // time without network: the files above and any the page grows.
    if (res.ok && res.type === 'basic' && req.url.indexOf(self.registration.scope) === 0 && req.url.indexOf('?') < 0) {
      var copy = res.clone();
      caches.open(cachename).then(function (c) { return c.put(req, copy); });
    }
    return res;
  }, function () {
    return caches.match(req, {ignoreSearch: true}).then(function (hit) {
      if (hit) return hit;
      // The page itself under another address of its folder (a share
      // link's, say): the page is the same.
      if (req.mode === 'navigate') return caches.match('./');
      return Response.error();
    });
  }));
});
