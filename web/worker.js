// The Worker's half of the browser backend (the game module's pre-js): the
// game's folder in IndexedDB, input queued for the game's waits, frames,
// tones and files posted to the page (kestrix-page.js).
var kxQueue = [];          // [kind, a, b, c] as webpc.cpp reads them
var kxWake = null;         // ends the game's current wait
var kxDir = '/kestrix';    // the game's current folder, kept in IndexedDB

function kxPost(m, transfer) { postMessage(m, transfer || []); }

function kxFrame(ptr, w, h, mode, col, row, fg, text) {
  var data = HEAPU8.slice(ptr, ptr + w * h * 4);
  var rows = [];
  for (var r = 0; r < 25; r++) rows.push(String.fromCharCode.apply(null, HEAPU8.subarray(text + r * 80, text + r * 80 + 80)));
  kxPost({t: 'frame', w: w, h: h, mode: mode, col: col, row: row, fg: fg, text: rows, data: data.buffer}, [data.buffer]);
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

function kxSync() {
  return new Promise(function (resolve) {
    FS.syncfs(false, function (err) { resolve(!err); });
  });
}

// After a save: into IndexedDB, then the bytes to the page for its download
// button. 1 when stored.
async function kxStore(name) {
  if (self.kxRefuseStore) return 0;   // tests: a store that says no
  var ok = await kxSync();
  if (!ok) return 0;
  try {
    var path = name.charAt(0) === '/' ? name : FS.cwd() + '/' + name;
    var data = FS.readFile(path);
    kxPost({t: 'saved', name: path.replace(/^.*\//, ''), data: data.buffer, files: kxFiles()}, [data.buffer]);
  } catch (e) {}
  return 1;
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
  case 'upload': {
    var name = kxSafeName(m.name);
    try {
      FS.writeFile(kxDir + '/' + name, new Uint8Array(m.data));
      kxSync().then(function (ok) {
        kxPost({t: 'uploaded', name: name, stored: ok, files: kxFiles()});
      });
    } catch (err) {
      kxPost({t: 'uploaded', name: name, stored: false, error: String(err), files: kxFiles()});
    }
    break;
  }
  case 'get': {
    try {
      var data = FS.readFile(kxDir + '/' + kxSafeName(m.name));
      kxPost({t: 'file', name: kxSafeName(m.name), data: data.buffer}, [data.buffer]);
    } catch (err) {
      kxPost({t: 'file', name: m.name, error: String(err)});
    }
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
  FS.mount(IDBFS, {}, kxDir);
  FS.chdir(kxDir);
  addRunDependency('kestrix-files');
  FS.syncfs(true, function (err) {
    kxPost({t: 'files', files: kxFiles(), error: err ? String(err) : ''});
    removeRunDependency('kestrix-files');
  });
}];
