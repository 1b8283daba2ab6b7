// The page in a real headless Chromium, played by key and mouse events as a
// player would, in real time (the game's clock is the page's clock):
//
//   node page_test.mjs BUILD-WEB NATIVE-BUILD SOURCE-DIR
//
// Compares the canvas with the native headless screenshots, plays a move
// with a click, takes a resize and a click while the computer thinks,
// saves, reloads and loads, refuses a store, uploads a bad file.
// Screenshots of the page go to BUILD-WEB/screens/.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {execFileSync} from 'node:child_process';
import {player, runtest, samepos, shots as shotdir, sleep} from './pagelib.mjs';

const [webdir, nativedir, srcdir] = process.argv.slice(2).map(p => path.resolve(p));
const shots = shotdir(webdir);

// ---------------------------------------------------------------- PNG
// The native screenshots: 8-bit RGB, not interlaced (as libpng writes them).
function readpng(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, w = 0, h = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(file + ': not 8-bit RGB');
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * 3, out = Buffer.alloc(w * h * 3);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0, b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return {w, h, rgb: out};
}

// ---------------------------------------------------------------- the page
await runtest(webdir, async ({browser, url, check}) => {
  const page = await browser.newPage();
  page.on('pageerror', e => check(false, 'page error: ' + e.message));
  await page.setViewport({width: 1024, height: 800});
  const k = player(page, url);
  const {text, until, settle, press, type} = k;

  async function framergb() {
    const f = await page.evaluate(() => {
      const f = kestrix.frame(), n = f.width * f.height, rgb = new Uint8Array(n * 3);
      for (let i = 0; i < n; i++) {
        rgb[i * 3] = f.data[i * 4];
        rgb[i * 3 + 1] = f.data[i * 4 + 1];
        rgb[i * 3 + 2] = f.data[i * 4 + 2];
      }
      let s = '';
      for (let i = 0; i < rgb.length; i += 32768) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
      return {w: f.width, h: f.height, s: btoa(s)};
    });
    return {w: f.w, h: f.h, rgb: Buffer.from(f.s, 'base64')};
  }
  // The help screens' border is laid from random tiles (seeded by the
  // clock): those cells are left out, every other pixel must match. (The
  // title screen moves on by itself and is not compared.)
  async function compare(name, chary = 0) {
    const want = readpng(path.join(nativedir, 'screens', name + '.png'));
    const got = await framergb();
    const ring = (x, y) => chary > 0 && x >= 8 && x < 632 && y >= 2 && y < 2 + 19 * chary &&
                           !(x >= 32 && x < 608 && y >= 2 + chary && y < 2 + 18 * chary);
    let diff = 0, compared = 0;
    if (got.w === want.w && got.h === want.h)
      for (let y = 0; y < want.h; y++)
        for (let x = 0; x < want.w; x++) {
          if (ring(x, y)) continue;
          const i = (y * want.w + x) * 3;
          compared++;
          if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) diff++;
        }
    check(got.w === want.w && got.h === want.h && diff === 0,
          `canvas equals the native screenshot ${name} (${got.w}x${got.h}, ${diff} of ${compared} pixels differ)`);
  }
  const shot = name => page.screenshot({path: path.join(shots, name + '.png')});
  const fresh = () => k.fresh();

  const board = () => k.position();
  const pieces = b => b.white + b.black;
  const counts = () => k.pieces();

  // ------------------------------------------------------------ the start screen, CGA
  await fresh();
  check((await text()).length > 0, 'the start screen is there');
  await compare('start');
  await shot('web_start');
  await press('c');
  await until(() => kestrix.mode() === 6);
  await settle();
  await shot('web_title_cga');
  await press('F10');
  await settle();
  await compare('help1_cga', 10);
  await shot('web_help_cga');

  // ------------------------------------------------------------ text mode
  await fresh();
  await press('t');
  await settle();
  check(/KESTRIX|K E S T R I X/.test(await text()), 'text mode: the title screen');
  await shot('web_title_text');

  // ------------------------------------------------------------ VGA: a move by a click
  await fresh();
  await press('v');
  await until(() => kestrix.mode() === 16);
  await settle();
  await shot('web_title_vga');
  await press('F10');
  await settle();
  await compare('help1_vga', 18);
  await press(' ');
  await settle();
  await press(' ');
  await settle();
  await press(' ');   // the game starts
  await settle(800);
  const b0 = await board();
  check(pieces(b0) === 4, `a game started with four pieces (${pieces(b0)} counted)`);
  await press('/');
  await press('b');   // no opening book: the computer searches
  // The longest time a move, so that it still thinks while the page is
  // tried however slow or fast the machine; Ctrl-F then has it play its best
  // so far. The search reads keys between its moves at the root, which deep
  // in a search may come many seconds apart.
  const timeis = async () => +((await text()).match(/Time:\s*(\d+)/) || [0, -1])[1];
  for (let i = 0; i < 40 && (await timeis()) < 200; i++) await press('+');
  check((await timeis()) === 200, `the time per move set to ${await timeis()} s`);
  await k.click(4, 3);
  for (const t1 = Date.now(); Date.now() - t1 < 30000 && (await counts()) < 5;) await sleep(50);
  // Meanwhile a player resizes the tab, clicks in bursts and looks at
  // another tab for a while.
  await page.setViewport({width: 700, height: 560});
  const thinking = () => page.evaluate(() => {
    const t = kestrix.text(), w = t.match(/# White:(\d+)/), b = t.match(/# Black:(\d+)/);
    return {pieces: w && b ? +w[1] + +b[1] : -1, width: document.getElementById('screen').getBoundingClientRect().width,
            sound: document.getElementById('b-sound').textContent};
  });
  {
    const box = await (await page.$('#screen')).boundingBox();
    for (let i = 0; i < 20; i++) await page.mouse.click(box.x + box.width * 0.3, box.y + box.height * 0.3, {delay: 5});
  }
  await until(() => document.getElementById('screen').getBoundingClientRect().width < 700);
  const resized = await thinking();
  check(resized.pieces === 5 && resized.width < 700,
        `while the computer thinks the page takes a resize: the board is ${resized.width} px wide, ${resized.pieces} pieces`);
  await page.click('#b-sound');
  const clicked = await thinking();
  check(clicked.pieces === 5 && clicked.sound === 'Sound: off',
        `and a click on a button: "${clicked.sound}", ${clicked.pieces} pieces`);
  await page.click('#b-sound');
  await page.setViewport({width: 1024, height: 800});
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(800);
  await page.bringToFront();
  await other.close();
  check((await counts()) === 5, 'the computer still thinks');
  await page.keyboard.down('Control');
  await page.keyboard.press('f');
  await page.keyboard.up('Control');
  let n = 0;
  for (const t1 = Date.now(); Date.now() - t1 < 120000 && (n = await counts()) < 6;) await sleep(100);
  const b1 = await board();
  check(b1.sig[2 * 8 + 3] !== b0.sig[2 * 8 + 3], 'D3 played by a click on its square');
  check(n === 6, `Ctrl-F: the computer played its best move so far (${n} pieces)`);
  for (let i = 0; i < 40 && (await timeis()) > 5; i++) await press('-');
  check((await timeis()) === 5, `the time per move set back to ${await timeis()} s`);
  await settle();
  await shot('web_game_vga');
  const sound = await page.evaluate(() => ({tones: kestrix.tones(), audio: kestrix.audio()}));
  check(sound.tones > 0 && sound.audio !== 'none', `the speaker sounded ${sound.tones} times (Web Audio ${sound.audio})`);
  // Silent for a while, the audio rests; the next tone (the save prompt's
  // click) wakes it.
  {
    let rested = true, woke = true;
    await until(() => kestrix.audio() === 'suspended').catch(() => { rested = false; });
    await press('s');
    await until(() => kestrix.audio() === 'running', null, 5000).catch(() => { woke = false; });
    await press('Escape');
    await settle();
    check(rested && woke, `the audio rests while the game is silent (${rested}) and the next tone wakes it (${woke})`);
  }

  // A key held down: the cursor runs on and the game still answers.
  {
    const before = (await text()).match(/Cursor:[A-H][1-8]/);
    for (let i = 0; i < 12; i++) {
      await page.keyboard.down('ArrowDown');
      await sleep(15);
    }
    await page.keyboard.up('ArrowDown');
    await settle();
    const after = (await text()).match(/Cursor:[A-H][1-8]/);
    check(before && after && before[0] !== after[0], `a held key moves the cursor (${before} to ${after})`);
  }

  // The menu on the right button, let go off it (nothing chosen).
  {
    const box = await (await page.$('#screen')).boundingBox();
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.5);
    await page.mouse.down({button: 'right'});
    await settle();
    await shot('web_menu');
    await page.mouse.up({button: 'right'});
    await settle();
  }

  // A listing to the printer: text for the Printout button.
  await press('o');
  await press('p');
  await press('l');
  await settle();
  check((await text()).includes('Printout button'), 'the listing screen says where the printout went');
  await press(' ');
  await settle();
  const printed = await page.evaluate(() => kestrix.printed());
  check(/D3/.test(printed), `the printout holds the moves (${JSON.stringify(printed.slice(0, 60))}...)`);

  // ------------------------------------------------------------ save, reload, load
  const saved = await board();
  await press('s');
  await type('webtest');
  await press('Enter');
  await until(() => kestrix.lastsaved() && kestrix.lastsaved().name === 'webtest');
  const bytes = Buffer.from(await page.evaluate(() => Array.from(kestrix.lastsaved().data)));
  fs.writeFileSync(path.join(webdir, 'webtest.kxg'), bytes);
  const nat = execFileSync(path.join(nativedir, 'kestrix'), ['--bench', path.join(webdir, 'webtest.kxg')]).toString();
  check(/^bench .* move [A-Hp]/m.test(nat), 'the native game reads the saved file: ' + nat.split('\n')[0]);

  // A store that says no: "Save Error!", and the saved game stays.
  await page.evaluate(() => kestrix.refusestore(true));
  await press('F2');   // the computer moves for us: the board is not the saved one
  for (const t1 = Date.now(); Date.now() - t1 < 30000 && (await counts()) === pieces(saved);) await sleep(200);
  check((await counts()) > pieces(saved), 'F2: the computer moved for the player');
  await press('s');
  await type('webtest');
  await press('Enter');
  await settle();
  check((await text()).includes('Save Error!'), 'a refused store shows "Save Error!"');

  await fresh();
  await press('v');
  await until(() => kestrix.mode() === 16);
  await settle();
  await press(' ');
  await settle(800);
  await press('l');
  await type('webtest');
  await press('Enter');
  await settle(800);
  const loaded = await board();
  check(samepos(loaded, saved), 'after a reload the game loads back with the same board');

  // ------------------------------------------------------------ a file that is no game
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#b-load')]);
  await chooser.accept([path.join(srcdir, 'tests', 'fixtures', 'not-square.kxg')]);
  await until(() => /not-square\.kxg is here/.test(document.getElementById('status').textContent));
  await press('l');
  await type('not-square.kxg');
  await press('Enter');
  await settle(800);
  check(samepos(await board(), saved), 'a bad uploaded file leaves the game as it was');
  await press('ArrowRight');
  await settle();
  check(!(await page.evaluate(() => kestrix.ended())), 'the game goes on after the bad file');

  // The browser's own meaning of the game's keys, and its context menu over
  // the canvas, stay away.
  const kept = await page.evaluate(() => {
    const keys = [['F1', 'F1'], ['F3', 'F3'], ['F5', 'F5'], ['F7', 'F7'], ['F10', 'F10'], ['Backspace', 'Backspace'],
                  ['f', 'KeyF', true], ['Tab', 'Tab'], ['Home', 'Numpad7']];
    const out = keys.filter(([key, code, ctrl]) => {
      const e = new KeyboardEvent('keydown', {key, code, ctrlKey: !!ctrl, cancelable: true, bubbles: true});
      window.dispatchEvent(e);
      return !e.defaultPrevented;
    }).map(k => k[0]);
    const m = new MouseEvent('contextmenu', {cancelable: true, bubbles: true});
    document.getElementById('screen').dispatchEvent(m);
    if (!m.defaultPrevented) out.push('contextmenu');
    return out;
  });
  check(kept.length === 0, 'the browser keeps none of the game\'s keys nor its context menu' +
        (kept.length ? ` (kept: ${kept.join(', ')})` : ''));
});
