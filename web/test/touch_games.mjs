#!/usr/bin/env node
// By hand: whole games on an emulated phone by taps alone, each way up, on
// the 8 x 8 board and on the 19 x 19 board of shape 3, with screenshots of
// each in BUILD-WEB/screens/touchgame_*.png. The player taps F1 to see its
// moves, SPACE, then one of the marked squares; the computer answers at
// strength 10. Prints each game's result; not a test.
//
//   node web/test/touch_games.mjs [BUILD-WEB [ONLY]]   (default: build-web/;
//   ONLY: one game, as 8-portrait or 19-landscape)
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webdir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web'));
const only = process.argv[3] || '';
if (!process.env.KESTRIX_CHROMIUM) {
  const r = spawnSync('bash', [path.join(here, 'chromium.sh'), webdir, fileURLToPath(import.meta.url), only], {stdio: 'inherit'});
  process.exit(r.status === null ? 1 : r.status);
}
const {serve, launch, screens, shots, player} = await import('./pagelib.mjs');

const srv = await serve(webdir);
const browser = await launch(webdir);
const dir = shots(webdir);
let status = 0;
try {
  for (const [n, shape] of [[8, 0], [19, 3]]) {
    for (const way of ['portrait', 'landscape']) {
      if (only && only !== `${n}-${way}`) continue;
      const page = await browser.newPage();
      page.on('pageerror', e => { console.log('page error: ' + e.message); status = 1; });
      await page.emulate({viewport: screens[way], userAgent: 'Mozilla/5.0 (Linux; Android 13) Mobile'});
      const k = player(page, srv.url);
      const shot = what => page.screenshot({path: path.join(dir, `touchgame_${n}_${way}_${what}.png`)});
      await k.fresh();
      await k.key('V');
      await k.at('title');
      while (!new RegExp(`Board Size: ${n} `).test(await k.text())) await k.key('+');
      while (!new RegExp(`Corner Shape: ${shape} `).test(await k.text())) await k.key('F1');
      await k.key('SPACE');
      await k.at('game');
      await k.key('more');
      for (let i = 0; i < 5; i++) await k.key('-');   // time 0: the computer at strength 10
      await k.key('more');
      await k.settle();
      await shot('start');
      const pieces = async () => { const p = await k.panel(); return p.white + p.black; };
      let moves = 0, passes = 0;
      for (let turn = 0; turn < 400; turn++) {
        if (/wins!|draw!/.test(await k.text())) break;
        // The board before F1, then with the moves marked: the marks are
        // the squares that changed (the blinking cursor's square aside).
        const cur = (await k.panel()).cursor;
        const before = await k.board(), count = await pieces();
        await k.key('F1');
        let shown = true;
        try { await k.at('shown', null, 4000); } catch (e) { shown = false; }
        if (!shown) {   // no move: F1 passed, the computer moved
          passes++;
          await k.at('game');
          await k.settle(300);
          continue;
        }
        await k.settle(200);
        const marked = await k.board();
        const ci = (cur.charCodeAt(0) - 65) + n * (+cur.slice(1) - 1);
        let legal = marked.map((v, i) => i).filter(i => i !== ci && marked[i] !== before[i]);
        const mark = legal.length ? marked[legal[0]] : null;
        if (mark !== null && marked[ci] === mark) legal.push(ci);
        if (!legal.length) legal = [ci];
        await k.key('SPACE');
        await k.at('game');
        const i = legal[Math.floor(legal.length / 2)];
        await k.square(i % n + 1, Math.floor(i / n) + 1);
        await k.until(c => {
          const t = kestrix.text(), w = t.match(/# White:(\d+)/), b = t.match(/# Black:(\d+)/);
          return kestrix.touch().place === 'game' && w && b && +w[1] + +b[1] > c;
        }, count, 60000);
        await k.settle(300);
        moves++;
        if (moves === 10) await shot('middle');
      }
      await k.settle();
      await shot('end');
      const p = await k.panel(), t = await k.text();
      const result = (t.match(/(White wins!|Black wins!|Its a draw!)/) || ['not over'])[0];
      console.log(`${n} x ${n} shape ${shape}, ${way}: ${moves} moves tapped, ${passes} passes; ` +
                  `${p.white} white, ${p.black} black: ${result}`);
      if (result === 'not over') status = 1;
      await page.close();
    }
  }
} finally {
  await browser.close();
  srv.close();
}
process.exit(status);
