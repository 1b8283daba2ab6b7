#!/usr/bin/env node
// The board's squares on the page, in CSS pixels, on a phone both ways up
// and on a tablet, 8 x 8 and 19 x 19, with the board zoom on and off. A
// measurement: it prints a table and fails on nothing.
//
//   node web/test/measure_layout.mjs [BUILD-WEB]   (default: build-web/)
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webdir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web'));

// Through chromium.sh, which finds the browser and puppeteer-core.
if (!process.env.KESTRIX_CHROMIUM) {
  const r = spawnSync('bash', [path.join(here, 'chromium.sh'), webdir, fileURLToPath(import.meta.url)], {stdio: 'inherit'});
  if (r.status !== 0) console.log('measure_layout: no figures (the page or the browser is missing)');
  process.exit(0);
}

const {serve, launch, screens, player} = await import('./pagelib.mjs');
const sizes = [
  ['phone, portrait', screens.portrait],
  ['phone, landscape', screens.landscape],
  ['tablet, landscape', screens.tablet],
];
const rows = [];
let srv = null, browser = null;
try {
  srv = await serve(webdir);
  browser = await launch(webdir);
  for (const [name, screen] of sizes) {
    const page = await browser.newPage();
    await page.emulate({viewport: screen, userAgent: 'Mozilla/5.0 (Linux; Android 13) Mobile'});
    const k = player(page, srv.url);
    await k.fresh();
    await k.key('V');
    await k.at('title');
    for (const n of [8, 19]) {
      while (!new RegExp(`Board Size: ${n} `).test(await k.text())) await k.key('+');
      await k.key('SPACE');
      await k.at('game');
      const got = {};
      for (const zoom of [true, false]) {
        if ((await k.touch()).zoom !== zoom) await k.key('Zoom');
        await k.until(z => kestrix.touch().zoom === z, zoom);
        const s = (await k.touch()).square;
        got[zoom] = s ? `${s.w.toFixed(1)} x ${s.h.toFixed(1)}` : '-';
      }
      if (!(await k.touch()).zoom) await k.key('Zoom');
      rows.push([`${name} ${screen.width} x ${screen.height}`, `${n} x ${n}`, got[true], got[false]]);
      await k.key('Quit');
      await k.at('title');
    }
    await page.close();
  }
} catch (e) {
  console.log('measure_layout: stopped: ' + (e && e.message || e));
} finally {
  if (browser) await browser.close();
  if (srv) srv.close();
}

const head = ['screen (CSS px)', 'board', 'square, zoomed', 'square, whole screen'];
const width = head.map((h, i) => Math.max(h.length, ...rows.map(r => r[i].length)));
const line = r => r.map((c, i) => c.padEnd(width[i])).join('   ');
console.log('Board squares on the page, width x height in CSS pixels:');
console.log(line(head));
for (const r of rows) console.log(line(r));
process.exit(0);
