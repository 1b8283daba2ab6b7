// The page with a keyboard: the browser keeps the Ctrl and Alt keys the game
// does not read, the game keeps its own; ESC on the title screen and Ctrl-C
// end the program, which starts again at the start screen with the saved
// games kept; Ctrl-C gets through keys typed while the computer thinks.
//
//   node keys_test.mjs BUILD-WEB
import path from 'node:path';
import {runtest, player, sleep} from './pagelib.mjs';

const webdir = path.resolve(process.argv[2]);
await runtest(webdir, async ({browser, url, check}) => {
  const page = await browser.newPage();
  page.on('pageerror', e => check(false, 'page error: ' + e.message));
  await page.setViewport({width: 1024, height: 768});
  const k = player(page, url);
  const press = async (key, n = 1) => { for (let i = 0; i < n; i++) { await page.keyboard.press(key); await sleep(60); } };
  async function chord(mod, key) {
    await page.keyboard.down(mod);
    await page.keyboard.press(key);
    await page.keyboard.up(mod);
    await sleep(150);
  }
  const size = async () => ((await k.text()).match(/Board Size: (\d+)/) || [0, 0])[1];
  const status = () => page.$eval('#status', s => s.textContent);

  await k.fresh();
  const start = await k.touch();
  check(!start.keyson && !(await page.$eval('#keys', r => r.offsetHeight)),
        'with a keyboard and a mouse the on-screen keys start folded away');
  await press('v');
  await k.at('title');

  // ------------------------------------------------------------ whose key
  // On a help page every key but SPACE is read and ignored, so the game's
  // keys can be sent there without changing anything.
  await press('F10');
  await k.at('space');
  const keys = await page.evaluate(() => {
    const rows = [
      // the game's
      ['F1', 'F1', '', 1], ['F5', 'F5', '', 1], ['F10', 'F10', '', 1], ['Escape', 'Escape', '', 1],
      ['Enter', 'Enter', '', 1], ['Backspace', 'Backspace', '', 1], ['+', 'Equal', 's', 1], ['-', 'Minus', '', 1],
      ['a', 'KeyA', '', 1], ['b', 'KeyB', 'c', 1], ['f', 'KeyF', 'c', 1], ['ArrowUp', 'ArrowUp', '', 1],
      ['Home', 'Numpad7', '', 1], ['@', 'KeyQ', 'ca', 1],
      // the browser's
      ['r', 'KeyR', 'c', 0], ['w', 'KeyW', 'c', 0], ['t', 'KeyT', 'c', 0], ['l', 'KeyL', 'c', 0],
      ['+', 'Equal', 'cs', 0], ['=', 'Equal', 'c', 0], ['-', 'Minus', 'c', 0], ['0', 'Digit0', 'c', 0],
      ['F5', 'F5', 'c', 0], ['r', 'KeyR', 'm', 0], ['ArrowLeft', 'ArrowLeft', 'a', 0], ['F4', 'F4', 'a', 0],
      ['d', 'KeyD', 'a', 0], ['I', 'KeyI', 'cs', 0], ['Tab', 'Tab', 'c', 0], ['F11', 'F11', '', 0], ['F12', 'F12', '', 0],
    ];
    return rows.map(([key, code, mods, game]) => {
      const e = new KeyboardEvent('keydown', {key, code, ctrlKey: mods.includes('c'), altKey: mods.includes('a'),
        shiftKey: mods.includes('s'), metaKey: mods.includes('m'), cancelable: true, bubbles: true});
      window.dispatchEvent(e);
      const name = (mods.includes('c') ? 'Ctrl+' : '') + (mods.includes('a') ? 'Alt+' : '') +
                   (mods.includes('m') ? 'Meta+' : '') + key;
      return {name, game: !!game, taken: e.defaultPrevented};
    });
  });
  const wrong = keys.filter(r => r.game !== r.taken);
  check(wrong.length === 0, `the game takes ${keys.filter(r => r.taken).map(r => r.name).join(' ')}; ` +
        `the browser keeps ${keys.filter(r => !r.taken).map(r => r.name).join(' ')}` +
        (wrong.length ? `; wrong: ${wrong.map(r => r.name).join(' ')}` : ''));
  await press(' ', 2);
  await k.at('title');

  // Ctrl+- is the browser's zoom, never the board's size; - alone is.
  await k.settle();
  const s0 = await size();
  await chord('Control', '-');
  await chord('Control', '=');
  await chord('Control', '0');
  await k.settle();
  const s1 = await size();
  await press('-');
  await k.until(() => /Board Size: 7 /.test(kestrix.text()));
  await press('+');
  check(s0 === '8' && s1 === '8', `Ctrl+-, Ctrl+= and Ctrl+0 leave the board size (${s0}, then ${s1}); - alone makes it 7`);

  // ------------------------------------------------------------ leaving
  await press('Escape');
  await k.until(() => kestrix.restarts() === 1);
  await k.at('start');
  check(/started again/.test(await status()) && /kept/.test(await status()),
        `ESC on the title: the program starts again at the start screen ("${await status()}")`);

  // A game saved, then a long search: keys typed meanwhile, then Ctrl-C.
  await press('v');
  await k.at('title');
  await press(' ');
  await k.at('game', '# White:2');
  await press('ArrowUp');   // D3
  await press('Enter');     // the book answers at once
  await k.until(() => /# White:\d/.test(kestrix.text()) && kestrix.touch().place === 'game' &&
                      +kestrix.text().match(/# White:(\d+)/)[1] + +kestrix.text().match(/# Black:(\d+)/)[1] === 6);
  await press('s');
  await k.at('name');
  for (const c of 'keeptest') await press(c);
  await press('Enter');
  await k.until(() => kestrix.lastsaved() && kestrix.lastsaved().name === 'keeptest');
  await k.at('game');

  await press('/');
  await press('b');          // no book: the computer searches its whole time
  await press('+', 39);      // 5 s a move up to 200 s
  await k.until(() => /Time:200 /.test(kestrix.text()));
  await press('F2');
  await k.at('think');
  for (let i = 0; i < 40; i++) await page.keyboard.press('x');
  await chord('Control', 'c');
  await k.until(() => kestrix.restarts() === 2, null, 60000);
  await k.at('start');
  const last = await page.evaluate(() => kestrix.endtext());
  check(/# White:\d+/.test(last) && +last.match(/# White:(\d+)/)[1] + +last.match(/# Black:(\d+)/)[1] === 6,
        'Ctrl-C after 40 keys typed while the computer thought: the program ended before its move');

  await press('v');
  await k.at('title');
  await press(' ');
  await k.at('game', '# White:2');
  await press('l');
  for (const c of 'keeptest') await press(c);
  await press('Enter');
  await k.at('game');
  await k.settle();
  const p = await k.panel();
  check(p.white + p.black === 6, `the game saved before the end loads after it (${p.white} white, ${p.black} black)`);
});
