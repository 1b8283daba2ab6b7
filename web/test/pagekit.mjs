// What the page's browser scripts share: the build folder served on
// 127.0.0.1 (under a folder of the host, as a static host may put it),
// Chromium started with a profile of its own, and a player's hands.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

export const sleep = ms => new Promise(r => setTimeout(r, ms));

// Each check printed as it is made; failed() counts those that did not hold.
let failures = 0;
export function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}
export const failed = () => failures;

// The folder for the screenshots of the page, in the build folder.
export function screens(webdir) {
  const dir = path.join(webdir, 'screens');
  fs.mkdirSync(dir, {recursive: true});
  return dir;
}

export function puppeteer(webdir) {
  return createRequire(path.join(webdir, 'npm', 'package.json'))('puppeteer-core');
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.webmanifest': 'application/manifest+json', '.png': 'image/png'};

// Serves dir at http://127.0.0.1:PORT{prefix}; resolves to {url, server}.
// extra(name, res) may answer a path first (true when it did).
export async function serve(dir, {prefix = '/', cache = 'no-store', extra = null} = {}) {
  const server = http.createServer((req, res) => {
    const whole = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (extra && extra(whole, res)) return;
    if (!whole.startsWith(prefix)) {
      res.writeHead(404);
      res.end();
      return;
    }
    const name = whole.slice(prefix.length);
    const file = path.join(dir, name === '' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': cache});
    fs.createReadStream(file).pipe(res);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  return {url: `http://127.0.0.1:${server.address().port}${prefix}`, server};
}

// Debian's Chromium, headless, with a new profile (a fresh browser, as a
// new player's) unless one is given.
export function launch(pptr, {width = 1024, height = 800, profile = null, args = []} = {}) {
  return pptr.launch({
    executablePath: process.env.KESTRIX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile || fs.mkdtempSync(path.join(os.tmpdir(), 'kestrix-profile-')),
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--mute-audio', '--disable-gpu',
           `--window-size=${width},${height}`, ...args],
  });
}

// A player at the page: keys, the panel's counts, waits.
export function hands(page) {
  const h = {
    until: (fn, arg, ms = 20000) => page.waitForFunction(fn, {timeout: ms, polling: 50}, arg),
    text: () => page.evaluate(() => kestrix.text()),
    status: () => page.$eval('#status', e => e.textContent),
    async press(key) { await page.keyboard.press(key); await sleep(120); },
    async type(s) { for (const c of s) await h.press(c); },
    // The pieces on the board as the side panel counts them, -1 without one.
    pieces: () => page.evaluate(() => {
      const t = kestrix.text(), w = t.match(/# White:(\d+)/), b = t.match(/# Black:(\d+)/);
      return w && b ? +w[1] + +b[1] : -1;
    }),
    // Waits for the picture to stay unchanged for quiet ms (at most 1.5 s).
    async settle(quiet = 400) {
      const frames = () => page.evaluate(() => kestrix.frames());
      let n = await frames(), since = Date.now();
      for (const t0 = Date.now(); Date.now() - t0 < 1500;) {
        await sleep(50);
        const m = await frames();
        if (m !== n) { n = m; since = Date.now(); } else if (Date.now() - since >= quiet) return;
      }
    },
  };
  return h;
}
