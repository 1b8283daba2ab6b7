// What a player without a keyboard or a mouse needs beside the picture: keys
// on the screen for the keys the game reads where it now waits, a real text
// field for its prompts (so a phone's own keyboard comes up), a board zoom,
// and touch turned into the game's clicks and its menu. The game itself says
// where it waits: the Worker's 'place' messages. kestrix-page.js makes this
// with the hooks it needs (kestrixTouch(hooks)).
(function () {
  'use strict';

  // ------------------------------------------------------------ the keys

  function ext(scan) { return {c: scan, ext: true}; }
  function fn(n) { return ext(0x3A + n); }
  var SPACE = {c: 32}, ESC = {c: 27}, RETURN = {c: 13};

  // A button: the key's name as the help pages and the README write it, a
  // short word on what it does here, and what it sends (or does).
  function k(name, cap, send, label) {
    return {name: name, cap: cap, send: send, label: label || name};
  }
  function letter(ch, cap) { return k(ch, cap, {c: ch.charCodeAt(0)}); }

  var startkeys = [
    letter('T', 'text'), letter('C', 'CGA'), letter('E', 'EGA'), letter('V', 'VGA'), k('SPACE', 'VGA', SPACE)
  ];
  var titlekeys = [
    k('F1', 'shape', fn(1)), k('F2', 'win/lose', fn(2)), k('+', 'bigger', {c: 43}),
    k('-', 'smaller', {c: 45}, '\u2212'), k('F10', 'help', fn(10)), k('SPACE', 'play', SPACE),
    k('ESC', 'leave', ESC)
  ];
  // The command menu's items and the keys a player needs beside them; the
  // file and comment keys bring the text field up at once (see prompt).
  var gamekeys = [
    k('Menu', 'the menu', 'menu'), k('F1', 'pass/show', fn(1)), k('F2', 'computer', fn(2)),
    k('F3', 'auto play', fn(3)), letter('u', 'undo'), letter('r', 'replay'), letter('s', 'save'),
    letter('l', 'load'), letter('o', 'output'), k('F10', 'help', fn(10)), k('RETURN', 'place', RETURN),
    k('ESC', 'leave', ESC), k('Quit', 'to title', 'quit'), k('more', 'more keys', 'more')
  ];
  var arrows = [
    k('Home', 'up left', ext(0x47), '\u2196'), k('Up', 'up', ext(0x48), '\u2191'),
    k('PgUp', 'up right', ext(0x49), '\u2197'), k('Left', 'left', ext(0x4B), '\u2190'),
    k('Right', 'right', ext(0x4D), '\u2192'), k('End', 'down left', ext(0x4F), '\u2199'),
    k('Down', 'down', ext(0x50), '\u2193'), k('PgDn', 'down right', ext(0x51), '\u2198')
  ];
  var morekeys = [
    k('F4', 'IQ', fn(4)), k('F5', '2 players', fn(5)), k('F7', 'sound', fn(7)), k('F9', 'cursor', fn(9)),
    k('+', 'time up', {c: 43}), k('-', 'time down', {c: 45}, '\u2212'), letter('c', 'comment'),
    letter('v', 'view'), letter('m', 'colours'), letter('x', 'side'), letter('e', 'empty'),
    letter('k', 'remove'), letter('w', 'white'), letter('b', 'black'), letter('/', 'switch'),
    k('Ctrl-B', 'best line', {c: 2})
  ].concat(arrows);
  var searchkeys = [k('ESC', 'abandon', ESC), k('Ctrl-F', 'play now', {c: 6})];
  var autokeys = [k('ESC', 'stop', ESC), k('Ctrl-F', 'play now', {c: 6})];
  var menukeys = [k('Cancel', 'close menu', 'cancel')];
  // What the letters of the game's questions mean.
  var meaning = {
    choice: {s: 'screen', p: 'printer', d: 'diagram', l: 'list', n: 'list, book'},
    toggle: {b: 'book', a: 'av. time', i: 'iterate', s: 'short', d: 'debug', k: 'killer',
             t: 'trim', r: 'random', m: 'mobility', f: 'endgame', '/': 'odd', '2': 'odd 2'}
  };
  // The game's keys that open a prompt, and what the field is for.
  var prompts = {s: 'Save: file name', l: 'Load: file name', v: 'Load: file name', c: 'Comment'};
  var lineplaces = {name: 'File name', text: 'Comment'};

  window.kestrixTouch = function (hooks) {
    var canvas = hooks.canvas, stage = hooks.stage;
    var place = 'none', keys = '', arg = 0, board = null;
    var more = false, lastinput = 'none';
    var touchdevice = (window.matchMedia && matchMedia('(pointer: coarse)').matches) ||
                      (navigator.maxTouchPoints || 0) > 0;
    function stored(name, fallback) {
      try {
        var v = localStorage.getItem('kestrix-' + name);
        return v === null ? fallback : v === 'on';
      } catch (e) { return fallback; }
    }
    function store(name, on) {
      try { localStorage.setItem('kestrix-' + name, on ? 'on' : 'off'); } catch (e) {}
    }
    var keyson = stored('keys', touchdevice), zoomon = stored('zoom', touchdevice);
    var chosenkeys = stored('keys', null) !== null;

    // -------------------------------------------------- the row of keys

    var row = document.createElement('div');
    row.id = 'keys';
    row.setAttribute('role', 'toolbar');
    row.setAttribute('aria-label', 'Keys of the game');
    document.body.appendChild(row);

    var header = document.querySelector('header');
    var fold = document.createElement('button');
    fold.id = 'b-keys';
    fold.title = 'Keys on the screen for touch, or folded away';
    header.insertBefore(fold, document.getElementById('status'));
    fold.addEventListener('click', function () {
      chosenkeys = true;
      showkeys(!keyson);
      store('keys', keyson);
      hooks.focus();
    });
    function showkeys(on, first) {
      keyson = on;
      fold.textContent = on ? 'Keys: on' : 'Keys: off';
      fold.setAttribute('aria-pressed', on ? 'true' : 'false');
      document.body.classList.toggle('keys', on);
      build();
      if (!first) hooks.layout();
    }

    function press(send) {
      lastinput = 'touch';
      hooks.audio();
      if (send === 'more') {
        more = !more;
        build();
      } else if (send === 'menu') {
        menuopen();
      } else if (send === 'quit') {
        menupick(10);
      } else if (send === 'cancel') {
        hooks.mouse('move', 0, 0.99, 0.99);
        hooks.mouse('up', 2, 0.99, 0.99);
      } else if (send === 'lineend' || send === 'linequit') {
        // The field's text goes in first, then the key that ends the line.
        sync();
        if (inline()) hooks.key(send === 'lineend' ? 13 : 27, false);
        else promptclose();
      } else if (send === 'zoom') {
        zoomon = !zoomon;
        store('zoom', zoomon);
        build();
        hooks.layout();
      } else {
        if (place === 'game' && !send.ext && prompts[String.fromCharCode(send.c)])
          promptopen(prompts[String.fromCharCode(send.c)]);
        hooks.key(send.c, !!send.ext);
      }
    }

    function button(k, parent) {
      var b = document.createElement('button');
      b.type = 'button';
      b.className = 'key';
      b.setAttribute('aria-label', k.name);
      b.title = k.name + ': ' + k.cap;
      var top = document.createElement('span');
      top.className = 'kname';
      top.textContent = k.label;
      var cap = document.createElement('span');
      cap.className = 'kcap';
      cap.textContent = k.cap;
      b.appendChild(top);
      b.appendChild(cap);
      // A press must not take the focus from the text field or the canvas.
      b.addEventListener('pointerdown', function (e) { e.preventDefault(); });
      b.addEventListener('click', function () { press(k.send); });
      parent.appendChild(b);
      return b;
    }

    function keysfor() {
      switch (place) {
      case 'start': return startkeys;
      case 'title': return titlekeys;
      case 'game': {
        // Text mode has no mouse, so no menu: the cursor keys choose a square.
        var text = hooks.mode() === 3;
        var main = text ? gamekeys.filter(function (s) { return s.send !== 'menu' && s.send !== 'quit'; }).concat(arrows)
                        : gamekeys;
        return more ? main.concat(morekeys.filter(function (s) { return !text || arrows.indexOf(s) < 0; })) : main;
      }
      case 'think': return searchkeys;
      case 'autoplay': return autokeys;
      case 'menu': return menukeys;
      case 'space': return [k('SPACE', 'go on', SPACE)];
      case 'shown': return [k('SPACE', 'go on', SPACE)];
      case 'replay': return [k('SPACE', 'next', SPACE), k('ESC', 'stop', ESC)];
      case 'yesno': return [letter('y', 'yes'), letter('n', 'no')];
      case 'choice':
      case 'toggle': {
        var out = keys.split('').map(function (ch) { return letter(ch, meaning[place][ch] || ch); });
        return out.concat([k('ESC', place === 'toggle' ? 'none' : 'cancel', ESC)]);
      }
      default: return [];
      }
    }

    function build() {
      row.textContent = '';
      if (!keyson) return;
      keysfor().forEach(function (s) {
        var b = button(s, row);
        if (s.send === 'more') b.setAttribute('aria-pressed', more ? 'true' : 'false');
      });
      if (board) {
        var z = button(k('Zoom', zoomon ? 'whole screen' : 'board bigger', 'zoom'), row);
        z.setAttribute('aria-pressed', zoomon ? 'true' : 'false');
      }
    }

    // -------------------------------------------------- the game's menu

    // As the right button: held down off the menu's items, so it opens with
    // nothing chosen; a tap on an item lets go there (see the touches).
    function menuopen() { hooks.mouse('down', 2, 0.99, 0.99); }
    // Item j held, then let go once the game shows its menu.
    var pick = null;
    function menupick(j) {
      pick = {x: 11 * 8 / 640, y: (j + 0.5) / 25};
      hooks.mouse('move', 0, pick.x, pick.y);
      hooks.mouse('down', 2, pick.x, pick.y);
    }

    // -------------------------------------------------- the text field

    var bar = document.createElement('form');
    bar.id = 'prompt';
    bar.hidden = true;
    bar.setAttribute('autocomplete', 'off');
    var label = document.createElement('label');
    label.htmlFor = 'prompt-text';
    var field = document.createElement('input');
    field.id = 'prompt-text';
    field.type = 'text';
    field.autocomplete = 'off';
    field.spellcheck = false;
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('enterkeyhint', 'done');
    bar.appendChild(label);
    bar.appendChild(field);
    [k('RETURN', 'done', 'lineend'), k('ESC', 'cancel', 'linequit')].forEach(function (s) { button(s, bar); });
    stage.appendChild(bar);

    var sent = '';           // what the game's line holds of what was typed here
    var pending = false;     // opened by a key, before the game asks
    function inline() { return place === 'name' || place === 'text'; }

    // The game takes printable ASCII, up to its line's length: the field
    // holds no more than the game does.
    function clean(s) {
      s = s.replace(/[^\x20-\x7e]/g, '');
      var max = arg > 0 ? arg : 78;
      return s.length > max ? s.slice(0, max) : s;
    }
    // Typed text to the game key by key, as its keyboard would send it:
    // backspaces to where the field and the line part, then the rest.
    function sync() {
      var want = clean(field.value);
      if (field.value !== want) field.value = want;
      if (!inline()) return;
      var same = 0;
      while (same < sent.length && same < want.length && sent[same] === want[same]) same++;
      for (var i = sent.length; i > same; i--) hooks.key(8, false);
      for (var j = same; j < want.length; j++) hooks.key(want.charCodeAt(j), false);
      sent = want;
    }
    function promptopen(what) {
      label.textContent = what;
      field.value = '';
      field.maxLength = arg > 0 && inline() ? arg : 78;
      sent = '';
      pending = !inline();
      bar.hidden = false;
      field.focus({preventScroll: true});
    }
    function promptclose() {
      pending = false;
      if (bar.hidden) return;
      bar.hidden = true;
      if (document.activeElement === field) field.blur();
      hooks.focus();
    }
    field.addEventListener('input', sync);
    field.addEventListener('keydown', function (e) {
      var code = e.key === 'Enter' ? 13 : e.key === 'Escape' ? 27 : 0;
      if (code) {
        e.preventDefault();
        sync();
        if (inline()) hooks.key(code, false);
        else promptclose();
      } else if (e.key === 'Backspace' && field.value === '' && inline()) {
        // Keys typed before the field came up are in the game's line too.
        e.preventDefault();
        hooks.key(8, false);
      }
    });
    bar.addEventListener('submit', function (e) {
      e.preventDefault();
      sync();
      if (inline()) hooks.key(13, false);
    });

    // -------------------------------------------------- where the game waits

    function sameboard(a, b) {
      return a === b || (a && b && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.n === b.n);
    }
    function onplace(m) {
      var was = place, hadboard = board;
      place = m.place;
      keys = m.keys || '';
      arg = m.arg | 0;
      board = m.board || null;
      if (place === 'menu' && pick) {
        hooks.mouse('up', 2, pick.x, pick.y);
        pick = null;
      }
      if (inline()) {
        if (pending || bar.hidden) {
          // A keyboard player's keys go to the game as they are; others
          // get the field and the phone's keyboard.
          if (bar.hidden && lastinput === 'key') {
            // nothing: the canvas keeps the keys
          } else {
            if (bar.hidden) promptopen(lineplaces[place]);
            field.maxLength = arg > 0 ? arg : 78;
            pending = false;
            sent = '';
            sync();
          }
        }
      } else if (!bar.hidden && (was === 'name' || was === 'text' || pending)) {
        promptclose();
      }
      build();
      if (!sameboard(board, hadboard)) hooks.layout();
      overlay();
    }

    // -------------------------------------------------- the board zoom

    // The screen, or the board enlarged with the status column beside or
    // under it, whichever gives the squares more room. Views map parts of
    // the picture (s: its pixels) to the canvas (d: CSS pixels).
    var views = [], geom = {w: 0, h: 0};
    var W = 640, H = 400;
    function fit(sw, sh, fw, fh) {
      W = fw;
      H = fh;
      var ay = W * 0.75 / H;   // a picture row's height, in pixel widths
      var whole = Math.max(0.01, Math.min(sw / W, sh / (H * ay)));
      var best = {w: W * whole, h: H * ay * whole, scale: whole,
                  views: [{sx: 0, sy: 0, sw: W, sh: H, dx: 0, dy: 0, dw: W * whole, dh: H * ay * whole}]};
      if (zoomon && board && board.w > 0) {
        var rowh = H / 25;
        // The menu opens over the top left: 22 columns, 12 rows.
        var bw = Math.min(W, Math.max(board.x + board.w + 8, 22 * 8));
        var bh = Math.min(H, Math.max(board.y + board.h + 2, 12 * rowh + 2));
        var px = 59 * 8, pw = W - px, half = 12 * rowh, gap = 8;
        var cands = [];
        // Beside: the board, then the status column as it is.
        var sb = Math.min(sh / (bh * ay), (sw - pw * whole) / bw);
        if (sb > 0) {
          var sp = Math.min(sh / (H * ay), (sw - bw * sb) / pw, sb);
          if (sp > 0)
            cands.push({scale: sb, w: bw * sb + pw * sp, h: Math.max(bh * ay * sb, H * ay * sp), views: [
              {sx: 0, sy: 0, sw: bw, sh: bh, dx: 0, dy: 0, dw: bw * sb, dh: bh * ay * sb},
              {sx: px, sy: 0, sw: pw, sh: H, dx: bw * sb, dy: 0, dw: pw * sp, dh: H * ay * sp}]});
        }
        // Under: the board across, the status column's two halves below it.
        var ph = H - half;
        var sb2 = Math.min(sw / bw, (sh - ph * ay * Math.min(whole, sw / (2 * pw + gap))) / (bh * ay));
        if (sb2 > 0) {
          var sp2 = Math.min(sw / (2 * pw + gap), (sh - bh * ay * sb2) / (ph * ay), sb2);
          if (sp2 > 0) {
            var tw = Math.max(bw * sb2, (2 * pw + gap) * sp2), top = bh * ay * sb2;
            var left = (tw - (2 * pw + gap) * sp2) / 2;
            cands.push({scale: sb2, w: tw, h: top + ph * ay * sp2, views: [
              {sx: 0, sy: 0, sw: bw, sh: bh, dx: (tw - bw * sb2) / 2, dy: 0, dw: bw * sb2, dh: top},
              {sx: px, sy: 0, sw: pw, sh: half, dx: left, dy: top, dw: pw * sp2, dh: half * ay * sp2},
              {sx: px, sy: half, sw: pw, sh: ph, dx: left + (pw + gap) * sp2, dy: top, dw: pw * sp2, dh: ph * ay * sp2}]});
          }
        }
        cands.forEach(function (c) { if (c.scale > best.scale) best = c; });
      }
      views = best.views;
      geom = {w: best.w, h: best.h};
      return geom;
    }

    // A point on the canvas (CSS pixels from its corner) in the picture's
    // pixels, through the view it is in or the nearest one.
    function topicture(x, y) {
      var v = null, far = Infinity;
      views.forEach(function (c) {
        var dx = Math.max(c.dx - x, 0, x - (c.dx + c.dw)), dy = Math.max(c.dy - y, 0, y - (c.dy + c.dh));
        var d = dx * dx + dy * dy;
        if (d < far) { far = d; v = c; }
      });
      if (!v) return {x: x, y: y};
      var fx = Math.min(Math.max((x - v.dx) / v.dw, 0), 0.99999), fy = Math.min(Math.max((y - v.dy) / v.dh, 0), 0.99999);
      return {x: v.sx + fx * v.sw, y: v.sy + fy * v.sh};
    }
    function fromclient(cx, cy) {
      var r = canvas.getBoundingClientRect();
      var kx = geom.w > 0 && r.width > 0 ? geom.w / r.width : 1, ky = geom.h > 0 && r.height > 0 ? geom.h / r.height : 1;
      return topicture((cx - r.left) * kx, (cy - r.top) * ky);
    }
    // The pointer as fractions of the picture, as the Worker takes it.
    function map(cx, cy) {
      var p = fromclient(cx, cy);
      return {x: Math.min(Math.max(p.x / W, 0), 65535 / 65536), y: Math.min(Math.max(p.y / H, 0), 65535 / 65536)};
    }
    // A rectangle of the picture on the page (client CSS pixels), through
    // the view that holds its centre.
    function toclient(sx, sy, sw, sh) {
      var cx = sx + sw / 2, cy = sy + sh / 2;
      var v = views.filter(function (c) { return cx >= c.sx && cx < c.sx + c.sw && cy >= c.sy && cy < c.sy + c.sh; })[0];
      if (!v) return null;
      var r = canvas.getBoundingClientRect();
      var kx = geom.w > 0 ? r.width / geom.w : 1, ky = geom.h > 0 ? r.height / geom.h : 1;
      var x = v.dx + (sx - v.sx) / v.sw * v.dw, y = v.dy + (sy - v.sy) / v.sh * v.dh;
      return {x: r.left + x * kx, y: r.top + y * ky, w: sw / v.sw * v.dw * kx, h: sh / v.sh * v.dh * ky};
    }
    function square(col, rowi) {
      if (!board) return null;
      var w = board.w / board.n, h = board.h / board.n;
      return toclient(board.x + (col - 1) * w, board.y + (rowi - 1) * h, w, h);
    }

    // -------------------------------------------------- touch

    // A finger shows the square under it and acts where it is lifted: a tap
    // is the left button there; held still, it is the right button (the
    // menu), let go over an item to choose it.
    var finger = null;   // {id, x, y, x0, y0, right, timer}
    function undersquare(x, y) {
      if (!board) return null;
      var p = fromclient(x, y);
      var col = Math.floor((p.x - board.x) / (board.w / board.n)) + 1;
      var r = Math.floor((p.y - board.y) / (board.h / board.n)) + 1;
      return col >= 1 && col <= board.n && r >= 1 && r <= board.n ? {col: col, row: r} : null;
    }
    canvas.addEventListener('touchstart', function (e) {
      e.preventDefault();
      lastinput = 'touch';
      hooks.audio();
      if (!chosenkeys && !keyson) showkeys(true);
      if (finger || !e.changedTouches.length) return;
      var t = e.changedTouches[0];
      finger = {id: t.identifier, x: t.clientX, y: t.clientY, x0: t.clientX, y0: t.clientY, right: false, timer: null};
      var p = map(t.clientX, t.clientY);
      hooks.mouse('move', 0, p.x, p.y);
      if (place === 'game')
        finger.timer = setTimeout(function () {
          if (!finger) return;
          finger.right = true;
          var q = map(finger.x, finger.y);
          hooks.mouse('down', 2, q.x, q.y);
          overlay();
        }, 600);
      overlay();
    }, {passive: false});
    function follow(e) {
      e.preventDefault();
      for (var i = 0; i < e.changedTouches.length; i++) {
        var t = e.changedTouches[i];
        if (!finger || t.identifier !== finger.id) continue;
        finger.x = t.clientX;
        finger.y = t.clientY;
        if (Math.abs(finger.x - finger.x0) + Math.abs(finger.y - finger.y0) > 12 && finger.timer) {
          clearTimeout(finger.timer);
          finger.timer = null;
        }
        var p = map(t.clientX, t.clientY);
        hooks.mouse('move', 0, p.x, p.y);
        overlay();
      }
    }
    function lift(e) {
      e.preventDefault();
      for (var i = 0; i < e.changedTouches.length; i++) {
        var t = e.changedTouches[i];
        if (!finger || t.identifier !== finger.id) continue;
        var f = finger;
        finger = null;
        if (f.timer) clearTimeout(f.timer);
        var p = map(t.clientX, t.clientY);
        hooks.mouse('move', 0, p.x, p.y);
        if (e.type === 'touchcancel') {
          if (f.right || place === 'menu') hooks.mouse('up', 2, 0.99, 0.99);
        } else if (f.right || place === 'menu') {
          hooks.mouse('up', 2, p.x, p.y);
        } else {
          hooks.mouse('down', 1, p.x, p.y);
          hooks.mouse('up', 1, p.x, p.y);
        }
        overlay();
      }
    }
    canvas.addEventListener('touchmove', follow, {passive: false});
    canvas.addEventListener('touchend', lift, {passive: false});
    canvas.addEventListener('touchcancel', lift, {passive: false});

    // The square under the finger, framed, while it is down: a frame over
    // the picture, which itself is left as it is.
    var box = document.createElement('div');
    box.id = 'finger';
    box.hidden = true;
    stage.appendChild(box);
    function overlay() {
      var s = finger && !finger.right && place === 'game' ? undersquare(finger.x, finger.y) : null;
      var c = s ? square(s.col, s.row) : null;
      if (!c) {
        box.hidden = true;
        return;
      }
      var r = stage.getBoundingClientRect();
      box.style.left = c.x - r.left + 'px';
      box.style.top = c.y - r.top + 'px';
      box.style.width = c.w + 'px';
      box.style.height = c.h + 'px';
      box.hidden = false;
    }

    // A real key from the keyboard: that player types on the canvas.
    window.addEventListener('keydown', function (e) {
      if (e.target !== field) lastinput = 'key';
    }, true);
    canvas.addEventListener('mousedown', function () { lastinput = 'pointer'; });

    showkeys(keyson, true);

    return {
      place: onplace,
      fit: fit,
      views: function () { return views; },
      map: map,
      overlay: overlay,
      reset: function () {
        pick = null;
        finger = null;
        onplace({place: 'none'});
      },
      // For the tests and the measurements.
      info: function () {
        var sq = board ? square(1, 1) : null;
        var b = board ? toclient(board.x, board.y, board.w, board.h) : null;
        var names = [];
        row.querySelectorAll('button').forEach(function (x) { names.push(x.getAttribute('aria-label')); });
        return {place: place, keys: names, zoom: zoomon, keyson: keyson, board: b, n: board ? board.n : 0,
                geometry: board,
                square: sq ? {w: sq.w, h: sq.h} : null, prompt: !bar.hidden, views: views.length};
      },
      square: square,
      // A point of the picture (fractions of its size) on the page.
      onscreen: function (fx, fy) {
        var c = toclient(fx * W, fy * H, 0.001, 0.001);
        return c ? {x: c.x, y: c.y} : null;
      }
    };
  };
})();
