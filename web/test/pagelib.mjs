// What the page's scripts share: build-web/ served on 127.0.0.1, Debian's
// Chromium through puppeteer-core, a phone's or a tablet's screen, and the
// page's own readings (window.kestrix).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {createRequire} from 'node:module';

export const sleep = ms => new Promise(r => setTimeout(r, ms));

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json'};

// Serves dir; resolves to {url, close}.
export async function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

export async function launch(webdir) {
  const require = createRequire(path.join(webdir, 'npm', 'package.json'));
  const puppeteer = require('puppeteer-core');
  return puppeteer.launch({
    executablePath: process.env.KESTRIX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--mute-audio', '--disable-gpu'],
  });
}

// A test: body(browser, url, check) with build-web/ served and a browser
// up. check(ok, what) prints a line a check; the process exits 1 when one
// failed or the body threw.
export async function runtest(webdir, body) {
  let failures = 0;
  const check = (ok, what) => {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures++;
    return ok;
  };
  const srv = await serve(webdir);
  const browser = await launch(webdir);
  try {
    await body(browser, srv.url, check);
  } catch (e) {
    check(false, e && e.stack || String(e));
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

// The page's readings and the ways a finger plays it.
export function player(page, url) {
  const k = {
    until: (fn, arg, ms = 20000) => page.waitForFunction(fn, {timeout: ms, polling: 50}, arg),
    text: () => page.evaluate(() => kestrix.text()),
    touch: () => page.evaluate(() => kestrix.touch()),
    frames: () => page.evaluate(() => kestrix.frames()),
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
    async fresh() {
      await page.goto(url, {waitUntil: 'load'});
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
    // Taps the middle of board square (col, row) as the page shows it.
    async square(col, row) {
      const s = await page.evaluate((c, r) => kestrix.square(c, r), col, row);
      if (!s) throw new Error('no board on the screen');
      await page.touchscreen.tap(s.x + s.w / 2, s.y + s.h / 2);
      await sleep(150);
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
