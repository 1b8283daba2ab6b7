// The page on a phone, played by taps alone (no keyboard event at all): the
// on-screen keys of each screen, a move tapped on its square, the menu
// opened and an item tapped, a name typed into the text field the game's
// prompt brings up, a reload and the game loaded back; then a 19 x 19
// board, where every tap must land on the square the finger was on.
//
//   node touch_test.mjs BUILD-WEB
// Screenshots go to BUILD-WEB/screens/.
import path from 'node:path';
import {runtest, samepos, screens, shots as shotdir, player, sleep} from './pagelib.mjs';

const webdir = path.resolve(process.argv[2]);
const shots = shotdir(webdir);

await runtest(webdir, async ({browser, url, check}) => {
  const page = await browser.newPage();
  page.on('pageerror', e => check(false, 'page error: ' + e.message));
  await page.emulate({viewport: screens.portrait, userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile'});
  // A phone has no keyboard: a key event reaching the page fails the test.
  let keyevents = 0;
  await page.exposeFunction('kxkeyseen', () => { keyevents++; });
  await page.evaluateOnNewDocument(() => {
    for (const type of ['keydown', 'keyup']) window.addEventListener(type, () => window.kxkeyseen(), true);
  });
  const k = player(page, url);
  const shot = name => page.screenshot({path: path.join(shots, name + '.png')});

  // The keys a screen shows: its names, and each big enough for a finger.
  async function keysare(want, where) {
    const t = await k.touch();
    const small = await page.evaluate(() => {
      const out = [];
      document.querySelectorAll('#keys button, #prompt:not([hidden]) button').forEach(b => {
        const r = b.getBoundingClientRect();
        if (r.width < 44 || r.height < 44) out.push(`${b.getAttribute('aria-label')} ${r.width}x${r.height}`);
      });
      return out;
    });
    const missing = want.filter(n => !t.keys.includes(n));
    check(missing.length === 0 && small.length === 0,
          `${where}: keys ${t.keys.join(' ')}` + (missing.length ? `; missing ${missing.join(' ')}` : '') +
          (small.length ? `; under 44 x 44: ${small.join(', ')}` : ''));
  }
  const setupline = async () => ((await k.text()).match(/Corner Shape: \d+ .*Board Size: \d+/) || [''])[0];

  // ------------------------------------------------------------ start, title
  await k.fresh();
  await keysare(['T', 'C', 'E', 'V', 'SPACE'], 'the start screen');
  await shot('touch_start');
  await k.key('V');
  await k.at('title');
  await keysare(['F1', 'F2', '+', '-', 'F10', 'SPACE', 'ESC'], 'the title screen');
  const before = await setupline();
  await k.key('F1');
  await k.key('+');
  await k.key('+');
  await k.key('-');
  await k.settle();
  const after = await setupline();
  check(/Corner Shape: 0 /.test(before) && /Board Size: 8/.test(before) &&
        /Corner Shape: 1 /.test(after) && /Board Size: 9/.test(after),
        `F1, +, +, - tapped on the title: "${before}" became "${after}"`);
  await k.key('-');
  await k.until(() => /Board Size: 8 /.test(kestrix.text()));
  await shot('touch_title');

  // ------------------------------------------------------------ a game
  await k.key('SPACE');
  await k.at('game', '# White:2');
  await k.settle();
  await keysare(['Menu', 'F1', 'F2', 'F3', 'u', 'r', 's', 'l', 'o', 'F10', 'RETURN', 'ESC', 'Quit', 'more'], 'a game');
  const t0 = await k.touch();
  check(t0.zoom && t0.square && t0.square.w >= 36 && t0.square.h >= 36,
        `8 x 8 on a 390 x 844 phone: squares ${t0.square && t0.square.w.toFixed(1)} x ${t0.square && t0.square.h.toFixed(1)} CSS px`);
  // The time to 0 (the computer at a low fixed strength) from the more keys.
  await k.key('more');
  await keysare(['F4', 'F5', 'F7', 'F9', 'c', 'v', 'e', 'k', 'w', 'b', 'x', 'Ctrl-B', 'Up', 'Down'], 'the more keys');
  for (let i = 0; i < 5; i++) await k.key('-');
  await k.until(() => /Time:0 /.test(kestrix.text()));
  await k.key('more');
  await shot('touch_game');

  const b0 = await k.board();
  await k.square(4, 3);   // D3 for black
  await k.until(() => /# White:\d+/.test(kestrix.text()) &&
                      +kestrix.text().match(/# White:(\d+)/)[1] + +kestrix.text().match(/# Black:(\d+)/)[1] === 6);
  await k.at('game');
  await k.settle();
  const b1 = await k.board(), p1 = await k.panel();
  check(b1[2 * 8 + 3] !== b0[2 * 8 + 3], 'a tap on D3 played there');
  // Black's move made five pieces; the computer's, for white, the sixth.
  check(p1.white + p1.black === 6 && p1.white >= 2,
        `the computer answered (${p1.white} white, ${p1.black} black)`);
  await shot('touch_move');

  // Landscape, the same game: the squares keep their size.
  await page.setViewport(screens.landscape);
  await k.settle();
  const tl = await k.touch();
  check(tl.square && tl.square.w >= 36 && tl.square.h >= 36,
        `8 x 8 on an 844 x 390 phone: squares ${tl.square && tl.square.w.toFixed(1)} x ${tl.square && tl.square.h.toFixed(1)} CSS px`);
  await shot('touch_landscape');
  await page.setViewport(screens.portrait);
  await k.settle();

  // ------------------------------------------------------------ the menu
  await k.key('Menu');
  await k.at('menu');
  await k.settle();
  await keysare(['Cancel'], 'the open menu');
  await shot('touch_menu');
  await k.tapat(6 * 8 / 640, 2.5 / 25);   // item 2: Pass/Show
  await k.at('shown');
  check((await k.text()).includes('Try THESE!'), 'the menu\'s Pass/Show, tapped, marks the moves');
  await keysare(['SPACE'], 'the marked moves');
  await k.key('SPACE');
  await k.at('game');

  // The right button's way: a finger held on the board opens the menu,
  // slides to an item and is lifted there.
  {
    const from = await page.evaluate(() => kestrix.square(8, 8));
    const to = await page.evaluate(() => kestrix.onscreen(6 * 8 / 640, 2.5 / 25));
    await page.touchscreen.touchStart(from.x + from.w / 2, from.y + from.h / 2);
    await shot('touch_finger');   // the square under the finger, framed (until the menu opens)
    await k.at('menu');
    await page.touchscreen.touchMove(to.x, to.y);
    await sleep(300);
    await page.touchscreen.touchEnd();
    await k.at('shown');
    check((await k.text()).includes('Try THESE!'), 'a long press opens the menu; lifted over Pass/Show, it marks the moves');
    await k.key('SPACE');
    await k.at('game');
  }

  // ------------------------------------------------------------ the text field
  // A name longer than the game takes, then ESC: the field holds what the
  // line holds, and nothing is loaded.
  await k.key('l');
  await k.at('name');
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  check(focused === 'prompt-text', `the prompt's text field has the focus (${focused})`);
  await page.keyboard.sendCharacter('abcdefghijklmnopqrst');   // as a phone's keyboard puts text in
  await k.until(() => /Load:abcdefghijklmn/.test(kestrix.text()));
  const held = await page.$eval('#prompt-text', f => f.value);
  check(held === 'abcdefghijklmn' && !/Load:abcdefghijklmno/.test(await k.text()),
        `20 letters typed: the field and the game's line hold the first 14 ("${held}")`);
  await k.key('ESC');
  await k.at('game');
  check(await page.$eval('#prompt', f => f.hidden), 'ESC: the field goes, the game goes on');

  const saved = await k.position();
  await k.key('s');
  await k.at('name');
  await page.keyboard.sendCharacter('touchgamexy');
  // The phone's delete key: the game's own backspace.
  await page.evaluate(() => { document.execCommand('delete'); document.execCommand('delete'); });
  await k.until(() => /Save:touchgame/.test(kestrix.text()) && !/Save:touchgamex/.test(kestrix.text()));
  await shot('touch_save');
  await k.key('RETURN');
  await k.until(() => kestrix.lastsaved() && kestrix.lastsaved().name === 'touchgame');
  await k.at('game');
  const said = await page.$eval('#status', s => s.textContent);
  check(said === 'Saved touchgame in this browser.', `the game saved under the name typed into the field ("${said}")`);

  // ------------------------------------------------------------ reload, load
  await k.fresh();
  await k.key('V');
  await k.at('title');
  await k.key('SPACE');
  await k.at('game', '# White:2');
  await k.key('l');
  await k.at('name');
  await page.keyboard.sendCharacter('touchgame');
  await k.key('RETURN');
  await k.at('game');
  await k.settle();
  const loaded = await k.position();
  check(samepos(loaded, saved),
        `after a reload the game loads back by taps: same board (${loaded.white} white, ${loaded.black} black)`);
  await shot('touch_loaded');

  // ------------------------------------------------------------ 19 x 19, shape 3
  // Squares away from the middle, where no move is legal: each tap only
  // moves the game's cursor, which the status column names.
  for (const [name, screen] of [['portrait', screens.portrait], ['landscape', screens.landscape]]) {
    await page.setViewport(screen);
    await k.key('Quit');
    await k.at('title');
    for (let i = 0; i < 11; i++) await k.key('+');
    while (!/Corner Shape: 3 /.test(await setupline())) await k.key('F1');
    await k.key('SPACE');
    await k.at('game', 'Cursor:I9');
    await k.settle();
    const t = await k.touch();
    const missed = [];
    const targets = [];
    for (let i = 1; i <= 19; i += 2) targets.push([i, 20 - i], [i, 1 + (i + 6) % 19], [20 - i, i]);
    for (const [c, r] of targets) {
      if (Math.abs(c - 9.5) < 4 && Math.abs(r - 9.5) < 4) continue;
      await k.square(c, r);
      const want = String.fromCharCode(64 + c) + r;
      try {
        await k.until(w => kestrix.text().includes('Cursor:' + w + ' '), want, 3000);
      } catch (e) {
        missed.push(`${want} (cursor ${(await k.panel()).cursor})`);
      }
    }
    check(missed.length === 0 && t.n === 19,
          `19 x 19 shape 3, ${name}: ${targets.length} taps, squares ${t.square.w.toFixed(1)} x ${t.square.h.toFixed(1)} CSS px` +
          (missed.length ? `; missed ${missed.join(', ')}` : ', none missed'));
    await shot('touch_19_' + name);
  }
  await page.setViewport(screens.portrait);

  check(keyevents === 0, `no key event reached the page (${keyevents} did)`);
});
