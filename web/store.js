// The game's folder in the browser (a pre-js of the game module, beside
// worker.js): the game reads and writes an in-memory folder; each file is
// also its own IndexedDB record, written alone when it is saved, so saves
// from any number of tabs all stay. Tabs tell each other of new files, and
// a tab reads the records again when it comes to the front.
var kxDB = null;           // the open database, or null where there is none
var kxReady = false;       // the folder is loaded and the module runs
var kxWaiting = [];        // share links that came before that
var kxTabs = null;         // BroadcastChannel to the other tabs

var kxDBName = 'kestrix', kxDBStore = 'games';
// The folder of the page's first versions (Emscripten's IDBFS, one record a
// path): read at every start, so nothing saved there is left behind.
var kxOldDB = '/kestrix', kxOldStore = 'FILE_DATA';

function kxRequest(req) {
  return new Promise(function (resolve, reject) {
    req.onsuccess = function () { resolve(req.result); };
    req.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); reject(req.error); };
  });
}

// Resolves when the transaction is written; rejects when the browser
// refuses it (quota, private mode) or a request in it fails (a record of
// that name for add): the transaction then aborts, with that error.
function kxDone(tx) {
  return new Promise(function (resolve, reject) {
    tx.oncomplete = function () { resolve(true); };
    tx.onabort = function () { reject(tx.error || new Error('the browser refused the store')); };
  });
}

function kxOpenStore() {
  return new Promise(function (resolve, reject) {
    var req = indexedDB.open(kxDBName, 1);
    req.onupgradeneeded = function () { req.result.createObjectStore(kxDBStore, {keyPath: 'name'}); };
    req.onsuccess = function () {
      var db = req.result;
      db.onversionchange = function () { db.close(); kxDB = null; };
      resolve(db);
    };
    req.onerror = function () { reject(req.error); };
    req.onblocked = function () { reject(new Error('the saved games are locked by another tab')); };
  });
}

// The old folder's files as records; none when it was never made (and
// then it is not made now either).
function kxOldFiles() {
  return new Promise(function (resolve) {
    var req;
    try { req = indexedDB.open(kxOldDB); } catch (e) { resolve([]); return; }
    req.onupgradeneeded = function () { req.transaction.abort(); };
    req.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); resolve([]); };
    req.onsuccess = function () {
      var db = req.result, out = [];
      if (!db.objectStoreNames.contains(kxOldStore)) { db.close(); resolve(out); return; }
      var tx = db.transaction(kxOldStore, 'readonly');
      var cur = tx.objectStore(kxOldStore).openCursor();
      cur.onsuccess = function () {
        var c = cur.result;
        if (!c) return;
        var key = String(c.key), v = c.value, m = key.match(/^\/kestrix\/([^\/]+)$/);
        if (m && !/~$/.test(m[1]) && v && v.contents && (v.mode & 0xF000) === 0x8000)
          out.push({name: m[1], data: new Uint8Array(v.contents), time: +new Date(v.timestamp) || 0});
        c.continue();
      };
      tx.oncomplete = tx.onabort = function () { db.close(); resolve(out); };
    };
  });
}

function kxAllRecords() {
  if (!kxDB) return Promise.resolve([]);
  return kxRequest(kxDB.transaction(kxDBStore, 'readonly').objectStore(kxDBStore).getAll());
}

function kxRecord(name) {
  if (!kxDB) return Promise.resolve(null);
  return kxRequest(kxDB.transaction(kxDBStore, 'readonly').objectStore(kxDBStore).get(name))
    .then(function (r) { return r || null; });
}

// One file's record, over the one of that name. true when written.
async function kxPut(rec) {
  if (self.kxRefuseStore || !kxDB) return false;   // kxRefuseStore: tests, a store that says no
  try {
    var tx = kxDB.transaction(kxDBStore, 'readwrite');
    tx.objectStore(kxDBStore).put(rec);
    return await kxDone(tx);
  } catch (e) {
    return false;
  }
}

// A new record only where none has the name: 'added', 'taken' or 'refused'.
async function kxAdd(rec) {
  if (self.kxRefuseStore || !kxDB) return 'refused';
  try {
    var tx = kxDB.transaction(kxDBStore, 'readwrite');
    tx.objectStore(kxDBStore).add(rec);
    await kxDone(tx);
    return 'added';
  } catch (e) {
    return e && e.name === 'ConstraintError' ? 'taken' : 'refused';
  }
}

function kxPath(name) { return kxDir + '/' + name; }

// The in-memory file's bytes, or null.
function kxRead(name) {
  try { return FS.readFile(kxPath(name)); } catch (e) { return null; }
}

function kxSame(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// A record into the game's folder, unless the name could reach outside it
// or it is there already. true when the folder changed.
function kxInstall(rec) {
  if (!rec || typeof rec.name !== 'string' || !/^[^\/]+$/.test(rec.name) || rec.name === '.' ||
      rec.name === '..' || !(rec.data instanceof Uint8Array)) return false;
  if (kxSame(kxRead(rec.name), rec.data)) return false;
  try {
    FS.writeFile(kxPath(rec.name), rec.data);
    return true;
  } catch (e) {
    return false;
  }
}

// Every record into the folder (new ones and newer ones; nothing is taken
// away). true when the folder changed.
async function kxRefresh() {
  var recs = [];
  try { recs = await kxAllRecords(); } catch (e) {}
  var changed = false;
  recs.forEach(function (r) { if (kxInstall(r)) changed = true; });
  return changed;
}

function kxTell(rec) {
  try { if (kxTabs) kxTabs.postMessage({t: 'saved', name: rec.name, data: rec.data}); } catch (e) {}
}

// At start: the database, what the old folder kept, then every record into
// the game's folder. Resolves with '' or what went wrong.
async function kxStoreStart() {
  var error = '';
  try {
    kxDB = await kxOpenStore();
    var old = await kxOldFiles();
    for (var i = 0; i < old.length; i++) {
      var have = await kxRecord(old[i].name);
      if (!have || (have.time || 0) < old[i].time) await kxPut(old[i]);
    }
  } catch (e) {
    error = String(e && e.message || e);
  }
  await kxRefresh();
  try {
    kxTabs = new BroadcastChannel('kestrix-games');
    kxTabs.onmessage = function (e) {
      var m = e.data;
      if (m && m.t === 'saved' && kxInstall({name: m.name, data: m.data})) kxPost({t: 'files', files: kxFiles()});
    };
  } catch (e) {}
  return error;
}

// After a save: the file's own record, then the bytes to the page for its
// download and share buttons. 1 when stored.
async function kxStore(name) {
  var path = name.charAt(0) === '/' ? name : FS.cwd() + '/' + name;
  var data;
  try { data = FS.readFile(path); } catch (e) { return 0; }
  var base = path.replace(/^.*\//, '');
  var rec = {name: base, data: data, time: Date.now()};
  if (path !== kxPath(base) || !(await kxPut(rec))) return 0;
  kxTell(rec);
  var copy = data.slice();
  kxPost({t: 'saved', name: base, data: copy.buffer, files: kxFiles()}, [copy.buffer]);
  return 1;
}

// A file from the player's computer, under a name the game can type.
async function kxUpload(m) {
  var rec = {name: kxSafeName(m.name), data: new Uint8Array(m.data), time: Date.now()};
  var stored = false, error = '';
  try {
    FS.writeFile(kxPath(rec.name), rec.data);
    stored = await kxPut(rec);
    if (stored) kxTell(rec);
  } catch (e) {
    error = String(e);
  }
  kxPost({t: 'uploaded', name: rec.name, stored: stored, error: error, files: kxFiles()});
}

// ------------------------------------------------------------ share links

// NAME with -2, -3 ... before its ending, still within the prompt's 14
// characters.
function kxBeside(name, k) {
  var dot = name.lastIndexOf('.');
  var end = dot > 0 && name.length - dot <= 5 ? name.slice(dot) : '';
  var tag = '-' + k, stem = name.slice(0, name.length - end.length);
  return stem.slice(0, Math.max(1, 14 - end.length - tag.length)) + tag + end;
}

// A game from a share link: checked by the game's own loader code (in the
// module, kxweb_checkshared), then kept under its cleaned name, or beside a
// different game of that name, never over it.
async function kxShared(m) {
  var data = new Uint8Array(m.data || new ArrayBuffer(0));
  var enc = new TextEncoder().encode(String(m.name || ''));
  var nameat = _kxweb_sharename(), dataat = _kxweb_sharedata();
  HEAPU8.set(enc.subarray(0, 255), nameat);
  HEAPU8[nameat + Math.min(enc.length, 255)] = 0;
  HEAPU8.set(data.subarray(0, _kxweb_sharecapacity()), dataat);
  var why = _kxweb_checkshared(data.length);
  if (why) {
    kxPost({t: 'shared', error: UTF8ToString(why)});
    return;
  }
  var name = UTF8ToString(nameat);
  for (var k = 1; k < 100; k++) {
    var n = k === 1 ? name : kxBeside(name, k);
    var have = kxRead(n);
    if (!have) {
      var rec = {name: n, data: data, time: Date.now()};
      var r = await kxAdd(rec);
      if (r === 'refused') {
        kxPost({t: 'shared', error: 'this browser keeps no saved games here'});
        return;
      }
      if (r === 'added') {
        kxInstall(rec);
        kxTell(rec);
        kxPost({t: 'shared', name: n, asked: name, files: kxFiles()});
        return;
      }
      var other = await kxRecord(n);
      have = other && other.data;
      if (other) kxInstall(other);
    }
    if (kxSame(have, data)) {
      kxPost({t: 'shared', name: n, asked: name, same: true, files: kxFiles()});
      return;
    }
  }
  kxPost({t: 'shared', error: 'no free name is left beside ' + name});
}

function kxTakeShared(m) {
  if (kxReady) kxShared(m);
  else kxWaiting.push(m);
}

function kxStoreRunning() {
  kxReady = true;
  kxWaiting.splice(0).forEach(kxShared);
}
