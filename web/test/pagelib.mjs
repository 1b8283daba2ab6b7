// What the page's scripts share: build-web/ served on 127.0.0.1 (under a
// folder of the host, as a static host may put it), Debian's Chromium
// through puppeteer-core, a phone's or a tablet's screen, the page's own
// readings (window.kestrix) and a player's hands.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {createRequire} from 'node:module';

export const sleep = ms => new Promise(r => setTimeout(r, ms));

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png'};

// Serves dir at http://127.0.0.1:PORT{prefix}; resolves to {url, server,
// close}. extra(path, res) may answer a request first (true when it did).
export async function serve(dir, {prefix = '/', cache = 'no-store', extra = null} = {}) {
  const server = http.createServer((req, res) => {
    const whole = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (extra && extra(whole, res)) return;
    const name = whole.startsWith(prefix) ? whole.slice(prefix.length) : null;
    const file = name === null ? '' : path.join(dir, name === '' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': cache});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  return {url: `http://127.0.0.1:${server.address().port}${prefix}`, server, close: () => server.close()};
}

// Debian's Chromium, headless, with a new profile of its own (a new
// player's browser) unless one is given.
export function launch(webdir, {width = 1024, height = 800, profile = null, args = []} = {}) {
  const puppeteer = createRequire(path.join(webdir, 'npm', 'package.json'))('puppeteer-core');
  return puppeteer.launch({
    executablePath: process.env.KESTRIX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    ...(profile ? {userDataDir: profile} : {}),
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--mute-audio', '--disable-gpu',
           `--window-size=${width},${height}`, ...args],
  });
}

// The folder for the screenshots of the page, in the build folder.
export function shots(webdir) {
  const dir = path.join(webdir, 'screens');
  fs.mkdirSync(dir, {recursive: true});
  return dir;
}

// A test: body({browser, url, server, check}) with build-web/ served (with
// the options serve takes) and a browser up (launch's). check(ok, what)
// prints a line a check; the process exits 1 when one failed or the body
// threw.
export async function runtest(webdir, body, {served = {}, browser: options = {}} = {}) {
  let failures = 0;
  const check = (ok, what) => {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures++;
    return ok;
  };
  const srv = await serve(webdir, served);
  const browser = await launch(webdir, options);
  try {
    await body({browser, url: srv.url, server: srv.server, check});
  } catch (e) {
    check(false, 'the script ran to its end: ' + (e && e.stack || e));
  } finally {
    await browser.close();
    srv.close();
  }
  console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

// Screens to try the page on: a phone both ways up, a tablet, by touch.
export const screens = {
  portrait: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false},
  landscape: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true},
  tablet: {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true},
};

// The page's readings and the ways a player's keys, mouse and finger play it.
export function player(page, url) {
  const k = {
    until: (fn, arg, ms = 20000) => page.waitForFunction(fn, {timeout: ms, polling: 50}, arg),
    text: () => page.evaluate(() => kestrix.text()),
    touch: () => page.evaluate(() => kestrix.touch()),
    frames: () => page.evaluate(() => kestrix.frames()),
    status: () => page.$eval('#status', e => e.textContent),
    async press(key) { await page.keyboard.press(key); await sleep(120); },
    async type(s) { for (const c of s) await k.press(c); },
    // Until the picture has not changed for quiet ms (1.5 s at most: the
    // title screen's border never stops).
    async settle(quiet = 400) {
      let n = await k.frames(), since = Date.now();
      for (const t0 = Date.now(); Date.now() - t0 < 1500;) {
        await sleep(50);
        const m = await k.frames();
        if (m !== n) { n = m; since = Date.now(); } else if (Date.now() - since >= quiet) return;
      }
    },
    // Until the game waits at place (and, when given, with its screen
    // showing the text).
    async at(place, shows = null, ms = 20000) {
      await k.until(([p, s]) => kestrix.touch().place === p && (!s || kestrix.text().includes(s)), [place, shows], ms);
    },
    // The start screen: the page opened at to (its own address unless
    // given), or, with to null, as it is being opened.
    async fresh(to = url) {
      if (to !== null) await page.goto(to, {waitUntil: 'load'});
      await k.at('start');
      await k.settle();
    },
    // Taps the on-screen key named name (its aria-label), in the row or
    // beside the text field, whichever is shown.
    async key(name) {
      let b = null;
      for (const h of await page.$$(`#keys button[aria-label="${name}"], #prompt button[aria-label="${name}"]`))
        if (!b && await h.boundingBox()) b = h;
      if (!b) throw new Error(`no key ${name} on the screen (${(await k.touch()).keys.join(' ')})`);
      await b.tap();
      await sleep(150);
    },
    // Board square (col, row) as the page shows it, in client CSS pixels.
    async where(col, row) {
      const s = await page.evaluate((c, r) => kestrix.square(c, r), col, row);
      if (!s) throw new Error('no board on the screen');
      return {x: s.x + s.w / 2, y: s.y + s.h / 2};
    },
    // Taps the middle of a square; click does it with the mouse.
    async square(col, row) {
      const p = await k.where(col, row);
      await page.touchscreen.tap(p.x, p.y);
      await sleep(150);
    },
    async click(col, row) {
      const p = await k.where(col, row);
      await page.mouse.click(p.x, p.y);
    },
    // Taps a place of the picture given as fractions of its width and height.
    async tapat(fx, fy) {
      const p = await page.evaluate((x, y) => kestrix.onscreen(x, y), fx, fy);
      await page.touchscreen.tap(p.x, p.y);
      await sleep(150);
    },
    // The counts and the cursor from the status column.
    async panel() {
      const t = await k.text();
      const num = re => { const m = t.match(re); return m ? +m[1] : -1; };
      const cur = t.match(/Cursor:([A-S])(\d+)/);
      return {white: num(/# White:(\d+)/), black: num(/# Black:(\d+)/), cursor: cur ? cur[1] + cur[2] : ''};
    },
    // The pieces on the board as the status column counts them, -1 without one.
    async pieces() {
      const p = await k.panel();
      return p.white < 0 || p.black < 0 ? -1 : p.white + p.black;
    },
    // The board, the counts and the cursor's square (its place in board(),
    // -1 without one): a position to compare with samepos.
    async position() {
      const p = await k.panel(), sig = await k.board(), n = sig ? Math.round(Math.sqrt(sig.length)) : 0;
      const at = p.cursor ? (p.cursor.charCodeAt(0) - 65) + n * (+p.cursor.slice(1) - 1) : -1;
      return {sig, white: p.white, black: p.black, cursor: at};
    },
    // Every square as the game's own frame draws it: a hash of nine of its
    // pixels, row by row from A1.
    async board() {
      return page.evaluate(() => {
        const f = kestrix.frame(), t = kestrix.touch(), b = t.geometry;
        if (!f || !b) return null;
        const out = [], w = b.w / b.n, h = b.h / b.n;
        for (let r = 0; r < b.n; r++)
          for (let c = 0; c < b.n; c++) {
            let sig = 0;
            for (const fy of [0.3, 0.5, 0.7])
              for (const fx of [0.3, 0.5, 0.7]) {
                const i = (Math.floor(b.y + (r + fy) * h) * f.width + Math.floor(b.x + (c + fx) * w)) * 4;
                sig = (sig * 31 + ((f.data[i] << 16) | (f.data[i + 1] << 8) | f.data[i + 2])) >>> 0;
              }
            out.push(sig);
          }
        return out;
      });
    },
  };
  return k;
}

// Two positions alike: the same counts and squares, the cursor's square of
// either left out (it blinks).
export function samepos(a, b) {
  if (!a.sig || !b.sig || a.sig.length !== b.sig.length || a.white !== b.white || a.black !== b.black) return false;
  return a.sig.every((v, i) => v === b.sig[i] || i === a.cursor || i === b.cursor);
}
