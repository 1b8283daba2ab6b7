// The Worker's half of the browser backend (the game module's pre-js, with
// store.js for the saved games): input queued for the game's waits, frames,
// tones and files posted to the page (kestrix-page.js).
var kxQueue = [];          // [kind, a, b, c] as webpc.cpp reads them
var kxWake = null;         // ends the game's current wait
var kxDir = '/kestrix';    // the game's current folder (store.js keeps it)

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
  case 'key': kxQueue.push([m.ext ? 2 : 1, m.c, 0, 0]); break;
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
    try {
      var data = FS.readFile(kxDir + '/' + kxSafeName(m.name));
      kxPost({t: 'file', name: kxSafeName(m.name), why: m.why, data: data.buffer}, [data.buffer]);
    } catch (err) {
      kxPost({t: 'file', name: m.name, why: m.why, error: String(err)});
    }
    break;
  }
  }
  if (kxWake) kxWake();
};

Module.print = function (text) { kxPost({t: 'log', text: text}); };
Module.printErr = function (text) { kxPost({t: 'log', text: text}); };
Module.onExit = function (status) { kxPost({t: 'end', status: status}); };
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
