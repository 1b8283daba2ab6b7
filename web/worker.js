// The Worker's half of the browser backend (the game module's pre-js, with
// store.js for the saved games): input queued for the game's waits, frames,
// tones and files posted to the page (kestrix-page.js).
var kxQueue = [];          // [kind, a, b, c] as webpc.cpp reads them
var kxWake = null;         // ends the game's current wait
var kxDir = '/kestrix';    // the game's current folder (store.js keeps it)

function kxPost(m, transfer) { postMessage(m, transfer || []); }

// Only what changed goes to the page: the rectangles' pixels one after the
// other, and the screen's text when it differs from the last sent; nothing
// at all when the game drew the same pixels again.
var kxText = '', kxCursor = '';
function kxFrame(ptr, w, h, mode, col, row, fg, text, rects, n) {
  var all = String.fromCharCode.apply(null, HEAPU8.subarray(text, text + 25 * 80)), cur = [mode, col, row, fg].join();
  if (n === 0 && all === kxText && cur === kxCursor) return;
  kxCursor = cur;
  var r = Array.from(HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * n)), size = 0, i, j;
  for (i = 0; i < n; i++) size += r[4 * i + 2] * r[4 * i + 3] * 4;
  var data = new Uint8Array(size), o = 0;
  for (i = 0; i < n; i++) {
    var x = r[4 * i], y = r[4 * i + 1], rw = r[4 * i + 2] * 4, rh = r[4 * i + 3];
    for (j = 0; j < rh; j++, o += rw) data.set(HEAPU8.subarray(ptr + ((y + j) * w + x) * 4, ptr + ((y + j) * w + x) * 4 + rw), o);
  }
  var rows;
  if (all !== kxText) {
    kxText = all;
    rows = [];
    for (i = 0; i < 25; i++) rows.push(all.slice(i * 80, i * 80 + 80));
  }
  kxPost({t: 'frame', w: w, h: h, mode: mode, col: col, row: row, fg: fg, text: rows, rects: r, data: data.buffer},
         [data.buffer]);
}

// A zero wait still lets messages in: a message to ourselves comes after
// those already waiting, without the clamp of setTimeout.
var kxChannel = new MessageChannel();
var kxTick = null;
kxChannel.port1.onmessage = function () { if (kxTick) { var f = kxTick; kxTick = null; f(); } };

function kxWait(ms) {
  return new Promise(function (resolve) {
    if (ms <= 0) {
      kxTick = resolve;
      kxChannel.port2.postMessage(0);
      return;
    }
    var timer = setTimeout(function () { kxWake = null; resolve(); }, ms);
    kxWake = function () { clearTimeout(timer); kxWake = null; resolve(); };
  });
}

function kxFiles() {
  var out = [];
  try {
    FS.readdir(kxDir).forEach(function (n) {
      if (n === '.' || n === '..' || /~$/.test(n)) return;
      var st = FS.stat(kxDir + '/' + n);
      if (FS.isFile(st.mode)) out.push({name: n, size: st.size});
    });
  } catch (e) {}
  return out;
}

// An uploaded file's name as the game can type it: no folders, printable.
function kxSafeName(name) {
  name = String(name || '').replace(/^.*[\\\/]/, '').replace(/[^\x21-\x7e]/g, '_');
  if (name === '' || name === '.' || name === '..') name = 'upload.kxg';
  // The game's name field takes 14 characters: keep the ending.
  if (name.length > 14) {
    var dot = name.lastIndexOf('.');
    var end = dot > 0 && name.length - dot <= 5 ? name.slice(dot) : '';
    name = name.slice(0, 14 - end.length) + end;
  }
  return name;
}

self.onmessage = function (e) {
  var m = e.data;
  switch (m.t) {
  case 'key':
    // Ctrl-C goes before whatever the game has not taken yet.
    if (m.c === 3 && !m.ext) kxQueue.unshift([1, 3, 0, 0]);
    else kxQueue.push([m.ext ? 2 : 1, m.c, 0, 0]);
    break;
  case 'move': {
    // Only the latest place counts while the game is busy.
    var last = kxQueue[kxQueue.length - 1];
    if (last && last[0] === 3) { last[1] = m.x; last[2] = m.y; } else kxQueue.push([3, m.x, m.y, 0]);
    break;
  }
  case 'down': kxQueue.push([4, m.b, m.x, m.y]); break;
  case 'up': kxQueue.push([5, m.b, m.x, m.y]); break;
  case 'release': kxQueue.push([6, 0, 0, 0]); break;
  case 'refuse': self.kxRefuseStore = !!m.on; break;
  case 'upload': kxUpload(m); break;
  case 'share': kxTakeShared(m); break;
  case 'refresh':
    kxRefresh().then(function (changed) { if (changed) kxPost({t: 'files', files: kxFiles()}); });
    break;
  case 'get': {
    // A name from the page's list of the folder, spaces and all.
    var data = /^[^\/]+$/.test(m.name) && m.name !== '.' && m.name !== '..' ? kxRead(m.name) : null;
    if (data) kxPost({t: 'file', name: m.name, why: m.why, data: data.buffer}, [data.buffer]);
    else kxPost({t: 'file', name: m.name, why: m.why, error: 'no such game here'});
    break;
  }
  }
  if (kxWake) kxWake();
};

Module.print = function (text) { kxPost({t: 'log', text: text}); };
Module.printErr = function (text) { kxPost({t: 'log', text: text}); };
Module.onExit = function (status) { kxPost({t: 'end', status: status}); };
// The program's end unwinds its stack with an ExitStatus thrown out of the
// wait it was in: the end, not an error.
self.addEventListener('unhandledrejection', function (e) {
  if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
});
self.addEventListener('error', function (e) {
  if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
});
Module.preRun = [function () {
  FS.mkdir(kxDir);
  FS.chdir(kxDir);
  addRunDependency('kestrix-files');
  kxStoreStart().then(function (error) {
    kxPost({t: 'files', files: kxFiles(), error: error});
    removeRunDependency('kestrix-files');
  });
}];
Module.onRuntimeInitialized = function () { kxStoreRunning(); };
