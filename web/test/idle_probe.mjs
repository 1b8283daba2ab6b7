// What the page costs while nobody plays, in a real headless Chromium:
//
//   node idle_probe.mjs BUILD-WEB [SECONDS]
//
// For a desktop window and an emulated phone (390 x 844, touch), the CPU of
// every Chromium process (percent of one core) on the start screen, the
// title screen and a game waiting for a key, less an about:blank page
// measured the same way; the audio process on its own; the frames the
// game sent a second. Then, while the computer thinks, the longest gap
// between timer ticks on the page's main thread. It prints figures and
// fails on nothing: a busy machine makes them larger, not wrong.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launch, player, serve, sleep} from './pagelib.mjs';

const webdir = path.resolve(process.argv[2] || 'build-web');
const seconds = +(process.argv[3] || 10);
const {url, server} = await serve(webdir, {cache: 'max-age=3600'});

// ---------------------------------------------------------------- processes
const hz = 100;   // USER_HZ: the unit of utime and stime on Linux
function procs() {
  const out = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const s = fs.readFileSync(`/proc/${d}/stat`, 'latin1');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      out.set(+d, {ppid: +f[1], cpu: +f[11] + +f[12]});
    } catch (e) {}
  }
  return out;
}
function tree(root) {
  const all = procs(), mine = new Map([[root, all.get(root)]]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of all)
      if (!mine.has(pid) && mine.has(p.ppid)) { mine.set(pid, p); grew = true; }
  }
  return mine;
}
// What a Chromium process does, from its command line.
function kind(pid) {
  let cmd = '';
  try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'); } catch (e) {}
  if (/audio\.mojom\.AudioService/.test(cmd)) return 'audio';
  const t = cmd.match(/--type=([a-z-]+)/);
  return t ? t[1] : 'browser';
}
// CPU of the browser's processes over the next `seconds`: all, and audio.
async function cpu(browser, page) {
  const root = browser.process().pid;
  const a = tree(root), f0 = page ? await page.evaluate(() => window.kestrix ? kestrix.frames() : 0) : 0;
  const t0 = performance.now();
  await sleep(seconds * 1000);
  const b = tree(root), wall = (performance.now() - t0) / 1000;
  const f1 = page ? await page.evaluate(() => window.kestrix ? kestrix.frames() : 0) : 0;
  let all = 0;
  const by = {};
  for (const [pid, p] of b) {
    const d = p.cpu - (a.has(pid) ? a.get(pid).cpu : 0), k = kind(pid);
    all += d;
    by[k] = (by[k] || 0) + d;
  }
  const pct = ticks => 100 * ticks / hz / wall;
  for (const k in by) by[k] = pct(by[k]);
  return {all: pct(all), audio: by.audio || 0, by, fps: (f1 - f0) / wall};
}

// ---------------------------------------------------------------- the runs
const profiles = [
  {name: 'desktop', view: {width: 1024, height: 768}},
  {name: 'phone', view: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
];
const rows = [];
let gapline = '';
for (const prof of profiles) {
  const browser = await launch(webdir, {width: prof.view.width, height: prof.view.height,
                                      args: ['--autoplay-policy=no-user-gesture-required']});
  try {
    const page = await browser.newPage();
    await page.setViewport(prof.view);
    await sleep(3000);
    const blank = await cpu(browser, null);
    const k = player(page, url), press = k.press;
    const until = fn => k.until(fn, null, 30000);
    // With what the page showed beside the picture: the on-screen keys,
    // the board zoomed (more than one view of the picture).
    const row = async (what, m) => {
      const t = await page.evaluate(() => kestrix.touch());
      const shown = [t.keyson ? 'keys' : '', t.views > 1 ? 'zoom' : ''].filter(x => x).join('+') || '-';
      rows.push({profile: prof.name, what, ...m, net: m.all - blank.all, blank: blank.all, shown});
    };

    await page.goto(url, {waitUntil: 'load'});
    await until(() => window.kestrix && kestrix.frames() > 0 && kestrix.mode() === 3);
    // The start's own work done first: the module's optimizing compile and
    // the service worker keeping the page's files.
    await sleep(8000);
    await row('start screen', await cpu(browser, page));

    await press('v');
    await until(() => kestrix.mode() === 16);
    await sleep(3000);
    await row('title screen', await cpu(browser, page));

    await press(' ');
    await until(() => /# Black:\s*2/.test(kestrix.text()));
    // A move by a click: the speaker sounds, the computer answers.
    const pieces = () => k.pieces();
    await k.click(4, 3);
    for (const t0 = Date.now(); Date.now() - t0 < 60000 && (await pieces()) < 6;) await sleep(250);
    await sleep(3000);
    await row('waiting game', await cpu(browser, page));

    // The computer searches its seconds (no book) for the side to move.
    await press('/');
    await press('b');
    const before = await pieces();
    await page.evaluate(() => kestrix.resetgap());
    await press('F2');
    for (const t0 = Date.now(); Date.now() - t0 < 60000 && (await pieces()) <= before;) await sleep(250);
    const gap = await page.evaluate(() => ({gap: kestrix.maxgap(), tasks: kestrix.longtasks()}));
    gapline += `${prof.name}: while the computer thought, the longest main-thread timer gap was ` +
               `${gap.gap.toFixed(1)} ms` + (gap.tasks ? `, ${gap.tasks.count} task(s) of 50 ms or more` +
               (gap.tasks.count ? ` (longest ${gap.tasks.longest.toFixed(1)} ms)` : '') : '') + '\n';
  } catch (e) {
    console.log(`${prof.name}: the run stopped: ${e && e.message || e}`);
  } finally {
    await browser.close();
  }
}
server.close();

const pad = (s, n) => String(s).padEnd(n);
const num = v => v.toFixed(1).padStart(6);
console.log(`Idle CPU of the page, percent of one core over ${seconds} s (all Chromium processes, ` +
            `less about:blank measured the same way); ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
console.log(pad('profile', 9) + pad('screen', 14) + '  page   audio  blank  frames/s  beside');
for (const r of rows)
  console.log(pad(r.profile, 9) + pad(r.what, 14) + num(r.net) + '  ' + num(r.audio).slice(1) + ' ' +
              num(r.blank) + '  ' + r.fps.toFixed(1).padStart(6) + '    ' + r.shown);
console.log('by process (percent of one core, about:blank not taken off):');
for (const r of rows)
  console.log('  ' + pad(r.profile, 9) + pad(r.what, 14) +
              Object.keys(r.by).sort().map(k => `${k} ${r.by[k].toFixed(1)}`).join(', '));
process.stdout.write(gapline);
process.exit(0);
