// The page's saved games, share links and offline play, in a real headless
// Chromium, the page served from a folder of the host as a static host may:
//
//   node store_test.mjs BUILD-WEB
//
// Games saved by the page's first versions are still there; two tabs each
// save a game and both stay; a share link carries a game to a new browser,
// a damaged one stores nothing, one named like a saved game keeps both; the
// page is installable and plays with the network gone.
import path from 'node:path';
import {launch, player, runtest, samepos, shots as shotdir, sleep} from './pagelib.mjs';

const webdir = path.resolve(process.argv[2]);
const shots = shotdir(webdir);

// A game file as the native program writes it: 8 x 8 from the standard
// start, black D3 then white C5, the comment "abc".
const native = Uint8Array.from([0x8a, 0x13, 0x64, 0x08, 0xa3, 0x04, 0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00,
                                0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00]);

const prefix = '/games/kestrix/';
let live = true;
const served = {
  prefix,
  // A page of the same site that is no game: where the old folder is planted.
  extra(name, res) {
    if (!live) {
      res.destroy();   // the network is gone
      return true;
    }
    if (name !== '/other.html') return false;
    res.writeHead(200, {'Content-Type': 'text/html'});
    res.end('<!doctype html><title>other</title>');
    return true;
  },
};

const at = (col, row) => (row - 1) * 8 + col.charCodeAt(0) - 65;
// The position after D3 and C5, the cursor on A1 (as a load leaves it).
function afterd3c5(b) {
  const black = b[at('D', 3)], white = b[at('C', 5)], empty = b[at('H', 8)];
  return black !== white && black !== empty && white !== empty &&
         b[at('D', 4)] === black && b[at('E', 4)] === black && b[at('D', 5)] === white && b[at('E', 5)] === white &&
         b.filter((v, i) => i !== 0 && v === empty).length === 64 - 7;
}

await runtest(webdir, async ({browser, url, server, check}) => {
  const origin = url.slice(0, url.length - prefix.length);
  // A tab of the page: a player's hands, and the saved games.
  function tab(page) {
    const h = player(page, url);
    page.on('pageerror', e => check(false, 'page error: ' + e.message));
    h.files = () => page.$$eval('#s-files option', os => os.map(o => o.value).sort());
    // Whether the list comes to hold name (another tab's save) in time.
    h.lists = name => h.until(n => Array.from(document.querySelectorAll('#s-files option')).some(o => o.value === n), name)
      .then(() => true, () => false);
    // A VGA game on the 8 x 8 board.
    h.game = async () => {
      await h.press('v');
      await h.at('title');
      await h.settle();
      await h.press(' ');
      await h.at('game', '# Black:2');
      await h.settle(600);
    };
    h.save = async name => {
      await h.press('s');
      await h.type(name);
      await h.press('Enter');
      await h.until(n => document.getElementById('status').textContent === 'Saved ' + n + ' in this browser.', name);
    };
    h.load = async name => {
      await h.press('l');
      await h.type(name);
      await h.press('Enter');
      await h.at('game');
      await h.settle(800);
    };
    // Opens a link in this tab as a player would follow it.
    h.follow = async link => {
      await page.evaluate(l => {
        document.getElementById('status').textContent = '';
        location.href = l;
      }, link);
      await h.until(() => document.getElementById('status').textContent !== '');
      return h.status();
    };
    return h;
  }

  let tabBboard = null, link = '';
  // -------------------------------------------------------------- one browser, two tabs
  {
    // The folder of the page's first versions, with a game in it.
    const plant = await browser.newPage();
    await plant.goto(origin + '/other.html');
    await plant.evaluate(bytes => new Promise((resolve, reject) => {
      const req = indexedDB.open('/kestrix', 21);
      req.onupgradeneeded = () => req.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      req.onsuccess = () => {
        const tx = req.result.transaction('FILE_DATA', 'readwrite'), st = tx.objectStore('FILE_DATA');
        st.put({timestamp: new Date(), mode: 0o40777}, '/kestrix');
        st.put({timestamp: new Date(), mode: 0o100666, contents: Uint8Array.from(bytes)}, '/kestrix/old.kxg');
        tx.oncomplete = () => { req.result.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
      req.onerror = () => reject(req.error);
    }), Array.from(native));
    await plant.close();

    const pa = await browser.newPage(), a = tab(pa);
    await a.fresh();
    check((await a.files()).includes('old.kxg'), `a game saved by the page's first version is listed (${await a.files()})`);
    await a.game();
    await a.load('old.kxg');
    check(afterd3c5(await a.board()), 'it loads: D3 and C5 played');

    const pb = await browser.newPage(), b = tab(pb);
    await b.fresh();
    await b.game();
    await b.press('F2');   // the book's move for black: this board differs from A's
    for (const t0 = Date.now(); Date.now() - t0 < 30000 && (await b.pieces()) !== 5;) await sleep(200);
    await b.settle(600);
    tabBboard = await b.position();

    await pa.bringToFront();
    await a.save('tabA.kxg');
    await pb.bringToFront();
    await b.save('tabB.kxg');
    await pa.bringToFront();
    check(await a.lists('tabB.kxg'), 'tab A lists the game tab B saved, without a reload');
    // Tab A's program ends (Ctrl-C) and starts again: it still hears of
    // the other tab's saves.
    await pa.keyboard.down('Control');
    await pa.keyboard.press('c');
    await pa.keyboard.up('Control');
    await a.until(() => kestrix.restarts() === 1);
    await a.at('start');
    await pb.bringToFront();
    await b.save('tabB2.kxg');
    await pa.bringToFront();
    check(await a.lists('tabB2.kxg'), 'started again, tab A lists the next game tab B saved');
    for (const [h, p, name] of [[a, pa, 'A'], [b, pb, 'B']]) {
      await p.bringToFront();
      await p.reload({waitUntil: 'load'});
      await h.fresh(null);
      const files = await h.files();
      check(['old.kxg', 'tabA.kxg', 'tabB.kxg', 'tabB2.kxg'].every(f => files.includes(f)),
            `after a reload tab ${name} has both tabs' games (${files.join(', ')})`);
    }
    await pa.bringToFront();
    await a.game();
    await a.load('tabB.kxg');
    check(samepos(await a.position(), tabBboard), "tab A loads tab B's game: the same board");
    await a.load('tabA.kxg');
    check(afterd3c5(await a.board()), 'and its own');

    // The Share button: a link that carries the game chosen beside it.
    await pa.select('#s-files', 'tabB.kxg');
    await pa.click('#b-share');
    await a.until(() => !document.getElementById('t-share').hidden);
    link = await pa.$eval('#t-share', e => e.value);
    check(link.startsWith(url + '#name=tabB.kxg&game='), 'Share makes a link to this page: ' + link.slice(0, 70) + '...');
    await pa.screenshot({path: path.join(shots, 'web_share.png')});
    await pa.close();
    await pb.close();
  }

  // -------------------------------------------------------------- a new player's browser
  const fresh = await launch(webdir);
  try {
    const page = await fresh.newPage(), p = tab(page);
    // What the page loads, all of which must be kept for offline play.
    const loaded = new Set();
    page.on('request', r => { if (r.url().startsWith(url)) loaded.add(r.url().replace(/#.*$/, '')); });
    await p.fresh(link);
    await p.until(() => /share link/.test(document.getElementById('status').textContent));
    check(/saved in this browser as tabB\.kxg: press l and type tabB\.kxg/.test(await p.status()),
          'the link is taken: ' + await p.status());
    check(await page.evaluate(() => location.hash === ''), 'and leaves the address, so a reload does not take it again');
    await page.screenshot({path: path.join(shots, 'web_link_taken.png')});
    await p.game();
    await p.load('tabB.kxg');
    check(samepos(await p.position(), tabBboard), 'the shared game loads: the board of the tab that saved it');

    // The native program's file, shared: the same position, and saved back
    // by the page it is the same bytes.
    const nlink = await page.evaluate(b => kestrix.sharelink('native.kxg', Uint8Array.from(b)), Array.from(native));
    check(/as native\.kxg/.test(await p.follow(nlink)), "a link to the native program's file is taken");
    await p.load('native.kxg');
    check(afterd3c5(await p.board()), 'it loads the same position: D3 and C5 played');
    await p.save('again.kxg');
    const again = await page.evaluate(() => Array.from(kestrix.lastsaved().data));
    check(JSON.stringify(again) === JSON.stringify(Array.from(native)), 'saved again by the page, the bytes are the same');

    // Links that are no game file the game would load: refused, nothing kept.
    const stored = await p.files();
    const made = (name, bytes) => page.evaluate((n, b) => kestrix.sharelink(n, Uint8Array.from(b)), name, Array.from(bytes));
    const game = link.match(/game=([^&]*)/)[1];
    const long = new Uint8Array(5000);
    long.set(native);
    const bad = [
      ['cut short', link.slice(0, link.indexOf('&sum=') - 6) + link.slice(link.indexOf('&sum=')), /damaged/],
      ['tampered', link.replace('game=' + game, 'game=' + game.slice(0, 8) + (game[8] === 'A' ? 'B' : 'A') + game.slice(9)), /checksum/],
      ['without its checksum', link.replace(/&sum=.*$/, ''), /missing/],
      ['not a game', await made('text.kxg', new TextEncoder().encode('hello, world')), /not a game file/],
      ['a game cut short, summed again', await made('cut.kxg', native.subarray(0, 10)), /file ends before/],
      ['longer than a game file', await made('long.kxg', long), /longer than a game file/],
      ['far too long', url + '#name=x&game=' + 'A'.repeat(20000) + '&sum=0', /longer than any game file/],
      ['a name out of the folder', await made('../up.kxg', native), /not a file name/],
      ['a name of control characters', await made('\u0001\u0002', native), /names no file/],
    ];
    for (const [what, l, why] of bad) {
      const said = await p.follow(l);
      check(/refused/.test(said) && why.test(said) && /Nothing was stored/.test(said), `a link ${what}: ${said}`);
    }
    await page.screenshot({path: path.join(shots, 'web_link_refused.png')});
    check(JSON.stringify(await p.files()) === JSON.stringify(stored), 'no refused link added a game');

    // Names as the file prompt takes them; a different game of a name
    // already saved stays beside it; the same game twice is kept once.
    const kept = [
      ['tabB.kxg', native, /saved as tabB-2\.kxg, beside your own tabB\.kxg/, 'tabB-2.kxg'],
      ['tabB.kxg', native, /already in this browser as tabB-2\.kxg/, 'tabB-2.kxg'],
      ['a long name for a game.kxg', native, /as a long name fo:/, 'a long name fo'],
      ['tab\there', native, /as tabhere:/, 'tabhere'],
    ];
    for (const [name, bytes, said, as] of kept) {
      const s = await p.follow(await made(name, bytes));
      check(said.test(s) && (await p.files()).includes(as), `a link named ${JSON.stringify(name)}: ${s}`);
    }
    check(!(await p.files()).includes('tabB-3.kxg'), 'the same game shared twice is kept once');
    // Shared on from the list: a game other than the last saved, its name
    // with spaces.
    await page.select('#s-files', 'a long name fo');
    const before = await page.$eval('#t-share', e => e.value);
    await page.click('#b-share');
    await p.until(b => document.getElementById('t-share').value !== b, before);
    const onward = await page.$eval('#t-share', e => e.value);
    check(onward.includes('#name=a%20long%20name%20fo&game=' + (await made('x', native)).match(/game=([^&]*)/)[1] + '&'),
          'a game chosen in the list is shared on under its own name');
    await p.load('tabB-2.kxg');
    check(afterd3c5(await p.board()), 'the game kept beside loads');
    await p.load('tabB.kxg');
    check(samepos(await p.position(), tabBboard), 'and the one that was there is unchanged');

    // ------------------------------------------------------------ installable, offline
    await p.until(() => kestrix.offline() === 'ready');
    const cdp = await page.createCDPSession();
    const inst = await cdp.send('Page.getInstallabilityErrors');
    check(inst.installabilityErrors.length === 0, 'Chromium finds the page installable' +
          (inst.installabilityErrors.length ? ': ' + JSON.stringify(inst.installabilityErrors) : ''));
    const man = await cdp.send('Page.getAppManifest');
    check(man.errors.length === 0 && /"display": "standalone"/.test(man.data), 'its manifest reads without errors: ' + man.url);
    // The service worker's own script aside, every file is kept from the
    // first visit on: those the page loaded before it took over too.
    const cached = new Set(await page.evaluate(async () => {
      const out = [];
      for (const name of await caches.keys())
        for (const r of await (await caches.open(name)).keys()) out.push(r.url);
      return out;
    }));
    const missing = [...loaded].filter(u => !/kestrix-sw\.js$/.test(u) && !cached.has(u));
    check(missing.length === 0 && loaded.size > 3,
          `the files the page loaded are kept for offline play (${[...loaded].map(u => u.slice(url.length) || './').join(' ')})` +
          (missing.length ? `; not kept: ${missing.join(' ')}` : ''));

    const files = await p.files();
    live = false;   // the server answers nothing any more
    server.closeAllConnections();
    await page.setOfflineMode(true);
    await page.reload({waitUntil: 'load'});
    await p.fresh(null);
    check(true, 'with the network gone, a reload starts the game');
    check(JSON.stringify(await p.files()) === JSON.stringify(files), 'the saved games are all there');
    await p.game();
    await p.load('tabB.kxg');
    check(samepos(await p.position(), tabBboard), 'a saved game loads with no network');
    await page.screenshot({path: path.join(shots, 'web_offline.png')});
  } finally {
    await fresh.close();
  }
}, {served});
