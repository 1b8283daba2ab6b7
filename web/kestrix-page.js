// The page's half of the browser backend: the game runs in a Worker
// (kestrix.js); here its frames are scaled onto the canvas, its tones
// played, and keys, mouse and touch sent back as the PC's codes. Nothing
// here waits for the game, so the page stays live while the computer thinks.
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var statusline = document.getElementById('status');
  // The picture is shown in one canvas a view (the whole screen, or, with
  // the board zoomed, the board and the status column's parts), each
  // enlarged here by whole multiples, pixel by pixel, to the largest that
  // its place on the screen holds, and smoothed from there to the device's
  // pixels by the browser. #screen itself, under them, takes the pointer,
  // the touches and the keys.
  var shown = [];   // a view each: {el, ctx, src, dw, dh, big, big32, key}
  var frame32 = null;

  var worker = null;         // the game, started again when it ends (startgame)
  var frame = null;          // the last ImageData the game sent (no cursor)
  var text = [];             // its 25 rows of characters
  var framecount = 0;
  var mode = 3, cursor = null, pointer = false;
  var dirty = false, ended = false;
  var lastsaved = null, printed = [];   // printed: chunks of bytes

  function say(text) {
    statusline.textContent = text;
    statusline.title = text;
  }
  function post(m, transfer) { if (!ended && worker) worker.postMessage(m, transfer || []); }

  // The keys on the screen, the prompt's text field, the board zoom and
  // touch (kestrix-touch.js).
  var touch = kestrixTouch({
    canvas: canvas,
    stage: stage,
    key: function (c, ext) { post({t: 'key', c: c, ext: !!ext}); },
    mouse: function (type, b, fx, fy) {
      post({t: type, b: b, x: Math.floor(fx * 65536), y: Math.floor(fy * 65536)});
    },
    audio: function () { startaudio(); },
    layout: function () { layout(); },
    mode: function () { return mode; },
    focus: function () { canvas.focus({preventScroll: true}); }
  });

  // ------------------------------------------------------------ picture

  // The whole screen at 4:3, or the board zoomed (touch.fit chooses); each
  // view's canvas with its edges on device pixels.
  function layout() {
    var sw = stage.clientWidth, sh = stage.clientHeight;
    if (sw <= 0 || sh <= 0) return;
    var g = touch.fit(sw, sh, frame ? frame.width : 640, frame ? frame.height : 400);
    var w = Math.floor(g.w), h = Math.floor(g.h);
    if (w <= 0 || h <= 0) return;
    var dpr = window.devicePixelRatio || 1;
    var left = Math.floor((sw - w) / 2), top = Math.floor((sh - h) / 2);
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    var views = touch.views(), fx = w / g.w, fy = h / g.h;
    while (shown.length > views.length) stage.removeChild(shown.pop().el);
    while (shown.length < views.length) {
      var el = document.createElement('canvas');
      el.className = 'view';
      el.width = el.height = 1;
      stage.insertBefore(el, canvas.nextSibling);
      shown.push({el: el, ctx: el.getContext('2d'), big: null, key: ''});
    }
    var W = frame ? frame.width : 640, H = frame ? frame.height : 400;
    views.forEach(function (v, i) {
      var s = shown[i];
      // Whole pixels of the picture, where the view shows them.
      var sx0 = Math.max(0, Math.round(v.sx)), sy0 = Math.max(0, Math.round(v.sy));
      var sx1 = Math.min(W, Math.round(v.sx + v.sw)), sy1 = Math.min(H, Math.round(v.sy + v.sh));
      var at = function (sx, sy) {
        return [Math.round((left + (v.dx + (sx - v.sx) / v.sw * v.dw) * fx) * dpr),
                Math.round((top + (v.dy + (sy - v.sy) / v.sh * v.dh) * fy) * dpr)];
      };
      var p0 = at(sx0, sy0), p1 = at(sx1, sy1);
      s.src = [sx0, sy0, Math.max(1, sx1 - sx0), Math.max(1, sy1 - sy0)];
      s.dw = Math.max(1, p1[0] - p0[0]);
      s.dh = Math.max(1, p1[1] - p0[1]);
      s.el.style.left = p0[0] / dpr + 'px';
      s.el.style.top = p0[1] / dpr + 'px';
      s.el.style.width = s.dw / dpr + 'px';
      s.el.style.height = s.dh / dpr + 'px';
    });
    touch.overlay();
    repaint();
  }

  // Nearest neighbour to the largest whole multiple that fits, then smooth
  // to the final size: every row and column of the picture as wide as the
  // next, none blurred across more than one output pixel. rects: the parts
  // of the picture that changed ([x, y, w, h] in its pixels), or null for
  // all of it; only those are drawn again.
  var paintedcursor = null;
  // Rectangle r of the picture into view s's enlarged copy of part v of
  // it, each pixel kx by ky.
  function enlarge(s, v, r, kx, ky) {
    var W = frame.width, BW = s.big.width, big32 = s.big32;
    for (var y = r[1]; y < r[1] + r[3]; y++) {
      var from = y * W, to = (y - v[1]) * ky * BW + (r[0] - v[0]) * kx;
      for (var x = r[0], d = to; x < r[0] + r[2]; x++) {
        var p = frame32[from + x];
        for (var i = 0; i < kx; i++) big32[d++] = p;
      }
      for (var j = 1; j < ky; j++) big32.copyWithin(to + j * BW, to, d);
    }
  }
  // Rectangle r cut to rectangle v, or null when they do not meet.
  function within(r, v) {
    var x0 = Math.max(r[0], v[0]), y0 = Math.max(r[1], v[1]);
    var x1 = Math.min(r[0] + r[2], v[0] + v[2]), y1 = Math.min(r[1] + r[3], v[1] + v[3]);
    return x1 > x0 && y1 > y0 ? [x0, y0, x1 - x0, y1 - y0] : null;
  }
  function paint(rects) {
    if (!frame) return;
    if (!frame32 || frame32.buffer !== frame.data.buffer) {
      frame32 = new Uint32Array(frame.data.buffer);
      rects = null;
    }
    // The text cursor, a steady underline as in the window: its cell is
    // drawn again where it was and where it is.
    var cells = [];
    [paintedcursor, cursor].forEach(function (c) { if (c) cells.push([c.col * 8, c.row * 16, 8, 16]); });
    paintedcursor = cursor;
    shown.forEach(function (s) {
      var v = within(s.src, [0, 0, frame.width, frame.height]);
      if (!v) return;
      var kx = Math.max(1, Math.floor(s.dw / v[2])), ky = Math.max(1, Math.floor(s.dh / v[3]));
      var key = v.join() + ':' + kx + 'x' + ky, all = !rects || key !== s.key;
      if (key !== s.key) {
        s.key = key;
        s.big = new ImageData(kx * v[2], ky * v[3]);
        s.big32 = new Uint32Array(s.big.data.buffer);
        s.el.width = s.big.width;
        s.el.height = s.big.height;
      }
      var list = [];
      (all ? [v] : rects).concat(cells).forEach(function (r) {
        var c = within(r, v);
        if (c) list.push(c);
      });
      list.forEach(function (r) { enlarge(s, v, r, kx, ky); });
      var u = cursor && within([cursor.col * 8, cursor.row * 16 + 13, 8, 2], v);
      if (u) {
        var c = parseInt(cursor.colour.slice(1), 16);
        var abgr = (0xFF000000 | ((c & 255) << 16) | (c & 0xFF00) | (c >> 16)) >>> 0;
        for (var y = (u[1] - v[1]) * ky; y < (u[1] + u[3] - v[1]) * ky; y++)
          s.big32.fill(abgr, y * s.big.width + (u[0] - v[0]) * kx, y * s.big.width + (u[0] + u[2] - v[0]) * kx);
      }
      list.forEach(function (r) {
        s.ctx.putImageData(s.big, 0, 0, (r[0] - v[0]) * kx, (r[1] - v[1]) * ky, r[2] * kx, r[3] * ky);
      });
    });
  }

  // Painted at the next display frame after a change, and only then: the
  // changed parts gathered till then, or all of it.
  var painting = false, pending = [];
  function repaint(rects) {
    if (pending !== null) {
      if (!rects || pending.length + rects.length > 64) pending = null;
      else pending = pending.concat(rects);
    }
    dirty = true;
    if (painting) return;
    painting = true;
    requestAnimationFrame(function () {
      painting = false;
      if (!dirty) return;
      dirty = false;
      var r = pending;
      pending = [];
      paint(r);
    });
  }

  // ------------------------------------------------------------ sound

  var audio = null, osc = null, gain = null, tone = 0, soundon = true, tonecount = 0, unlocked = false;

  function startaudio() {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    // Until a key or a click has let it run once, the browser holds the
    // context suspended; after that the tones themselves wake it.
    if (audio) {
      if (!unlocked && audio.state === 'suspended') audio.resume().then(applytone, function () {});
      return;
    }
    try {
      audio = new AC();
      audio.onstatechange = function () { if (audio.state === 'running') unlocked = true; };
      unlocked = audio.state === 'running';
      osc = audio.createOscillator();
      osc.type = 'square';
      gain = audio.createGain();
      gain.gain.value = 0;
      osc.connect(gain);
      gain.connect(audio.destination);
      osc.start();
      applytone();
    } catch (e) {
      audio = null;
    }
  }

  // The speaker's square wave at 1193182 / divisor Hz while the game sounds
  // it. Silent for a while, the context is suspended, so the browser's
  // audio stops working for nothing; the next tone wakes it.
  var hush = null, hushms = 2000;
  function applytone() {
    if (!audio) return;
    var t = audio.currentTime;
    var f = tone ? 1193182 / tone : 0;
    if (hush !== null) {
      clearTimeout(hush);
      hush = null;
    }
    if (f > 0 && f < audio.sampleRate / 2 && soundon) {
      if (audio.state === 'suspended') audio.resume().catch(function () {});
      osc.frequency.setValueAtTime(f, t);
      gain.gain.setValueAtTime(0.06, t);
    } else {
      gain.gain.setValueAtTime(0, t);
      if (audio.state === 'running') hush = setTimeout(function () {
        hush = null;
        audio.suspend().catch(function () {});
      }, hushms);
    }
  }

  // ------------------------------------------------------------ keys

  // Keys with the PC's extended codes (the keypad's without Num Lock too).
  var extkeys = {
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, Clear: 0x4C, ArrowRight: 0x4D,
    End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53
  };
  var keypadext = {
    Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D,
    Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53
  };

  // The control keys the game reads: Ctrl-B (best line), Ctrl-C (leave),
  // Ctrl-F (play the best move so far) and Ctrl-[ (ESC). Every other Ctrl
  // or Alt combination is the browser's: reload, tabs, zoom, history.
  var ctrlkeys = {KeyB: 2, KeyC: 3, KeyF: 6, BracketLeft: 27};

  // The PC code of a key press: {c} plain, {c, ext: true} extended, or null
  // for a key the game does not read, which the browser keeps.
  function pckey(e) {
    var k = e.key;
    if (e.metaKey) return null;
    if (e.ctrlKey && !e.altKey) return e.code in ctrlkeys ? {c: ctrlkeys[e.code]} : null;
    // Alt alone: the browser's menus and history. Ctrl with Alt is AltGr on
    // many keyboards: only the characters it types.
    if (e.altKey && !e.ctrlKey) return null;
    if (e.altKey && e.ctrlKey) {
      var g = k.length === 1 ? k.charCodeAt(0) : 0;
      return g >= 32 && g < 127 ? {c: g} : null;
    }
    if (k === 'Enter') return {c: 13};
    if (k === 'Escape') return {c: 27};
    if (k === 'Backspace') return {c: 8};
    if (k === 'Tab') return e.shiftKey ? {c: 0x0F, ext: true} : {c: 9};
    if (e.code in keypadext && !/^[0-9.,]$/.test(k)) return {c: keypadext[e.code], ext: true};
    if (k in extkeys) return {c: extkeys[k], ext: true};
    if (k.length === 1) {
      var c = k.charCodeAt(0);
      if (c >= 32 && c < 127) return {c: c};
    }
    return null;
  }

  window.addEventListener('keydown', function (e) {
    if (e.target && e.target.tagName === 'INPUT') return;
    startaudio();
    if (e.altKey && (e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) togglefull();
      return;
    }
    var k = pckey(e);
    if (!k) return;
    // The game's keys are the game's: no help page, reload, find, caret
    // browsing, menu bar or history step of the browser's own.
    e.preventDefault();
    post({t: 'key', c: k.c, ext: !!k.ext});
  }, true);

  // ------------------------------------------------------------ mouse

  // Through the zoom's views: the board may be shown apart from the rest.
  function place(clientx, clienty) {
    var p = touch.map(clientx, clienty);
    return {x: Math.floor(p.x * 65536), y: Math.floor(p.y * 65536)};
  }
  function bit(button) { return button === 0 ? 1 : button === 2 ? 2 : button === 1 ? 4 : 0; }

  var held = 0;
  canvas.addEventListener('mousedown', function (e) {
    e.preventDefault();
    canvas.focus({preventScroll: true});
    startaudio();
    var p = place(e.clientX, e.clientY), b = bit(e.button);
    held |= b;
    post({t: 'down', b: b, x: p.x, y: p.y});
  });
  window.addEventListener('mouseup', function (e) {
    var b = bit(e.button);
    if (!(held & b)) return;
    held &= ~b;
    var p = place(e.clientX, e.clientY);
    post({t: 'up', b: b, x: p.x, y: p.y});
  });
  window.addEventListener('mousemove', function (e) {
    if (!held && e.target !== canvas) return;
    var p = place(e.clientX, e.clientY);
    post({t: 'move', x: p.x, y: p.y});
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('blur', function () {
    held = 0;
    post({t: 'release'});
  });

  // ------------------------------------------------------------ buttons

  function download(name, data, type) {
    var url = URL.createObjectURL(new Blob([data], {type: type}));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }

  function togglefull() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }
  document.addEventListener('fullscreenchange', function () {
    document.body.classList.toggle('full', !!document.fullscreenElement);
    layout();
  });

  function button(id, action) {
    var b = document.getElementById(id);
    b.addEventListener('click', function () {
      startaudio();
      action();
      b.blur();   // keys go on to the game, never to the button
      canvas.focus({preventScroll: true});
    });
    return b;
  }
  button('b-full', togglefull);
  var soundbutton = button('b-sound', function () {
    soundon = !soundon;
    soundbutton.textContent = soundon ? 'Sound: on' : 'Sound: off';
    applytone();
  });
  var fileinput = document.getElementById('f-load');
  button('b-load', function () { fileinput.click(); });
  fileinput.addEventListener('change', function () {
    var f = fileinput.files && fileinput.files[0];
    fileinput.value = '';
    if (!f) return;
    if (f.size > 1 << 20) {
      say(f.name + ' is too large for a game file.');
      return;
    }
    f.arrayBuffer().then(function (data) {
      post({t: 'upload', name: f.name, data: data}, [data]);
    });
    canvas.focus({preventScroll: true});
  });
  // Any game kept in the browser can be downloaded: the last saved one at
  // once, another from the Worker (as soon as the game next waits).
  var filelist = document.getElementById('s-files');
  var savebutton = button('b-save', function () {
    var name = filelist.value || (lastsaved && lastsaved.name);
    if (!name) return;
    if (lastsaved && lastsaved.name === name) download(name, lastsaved.data, 'application/octet-stream');
    else post({t: 'get', name: name});
  });
  function showfiles(files) {
    if (!files) return;
    var keep = lastsaved ? lastsaved.name : filelist.value;
    filelist.textContent = '';
    files.forEach(function (f) {
      var o = document.createElement('option');
      o.value = o.textContent = f.name;
      filelist.appendChild(o);
    });
    if (keep && files.some(function (f) { return f.name === keep; })) filelist.value = keep;
    filelist.hidden = files.length === 0;
    savebutton.disabled = files.length === 0;
    if (sharebutton) sharebutton.disabled = files.length === 0;
  }
  filelist.addEventListener('change', function () { canvas.focus({preventScroll: true}); });
  var printbutton = button('b-print', function () {
    if (printed.length) download('kestrix-printer.txt', new Blob(printed), 'text/plain');
  });

  // ------------------------------------------------------------ share links

  // A link that carries a saved game in its fragment (no server sees it):
  // #name=NAME&game=BYTES&sum=CRC, BYTES the file in base64url, CRC the
  // CRC-32 of the name's UTF-8, a zero byte and the file, so a link cut
  // short or changed on the way is known. The game's own loader decides,
  // in the Worker, whether the bytes are a game.
  var linkmax = 16384;   // characters: far more than the largest game file needs
  var crctable = null;
  function crc32(bytes) {
    if (!crctable) {
      crctable = new Uint32Array(256);
      for (var n = 0; n < 256; n++) {
        var c = n;
        for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crctable[n] = c >>> 0;
      }
    }
    var crc = 0xFFFFFFFF;
    for (var i = 0; i < bytes.length; i++) crc = crctable[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
    return ('0000000' + ((crc ^ 0xFFFFFFFF) >>> 0).toString(16)).slice(-8);
  }
  function linksum(name, data) {
    var n = new TextEncoder().encode(name), all = new Uint8Array(n.length + 1 + data.length);
    all.set(n, 0);
    all.set(data, n.length + 1);
    return crc32(all);
  }
  function tobase64url(data) {
    var s = '';
    for (var i = 0; i < data.length; i += 8192) s += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function frombase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    var s;
    try { s = atob(text.replace(/-/g, '+').replace(/_/g, '/')); } catch (e) { return null; }
    var out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  }
  function sharelink(name, data) {
    return location.href.replace(/#.*$/, '') + '#name=' + encodeURIComponent(name) +
           '&game=' + tobase64url(data) + '&sum=' + linksum(name, data);
  }
  // The game a fragment carries, {name, data}, or {error}; null when the
  // fragment is no share link at all.
  function readlink(hash) {
    if (!/^#(.*&)?game=/.test(hash)) return null;
    if (hash.length > linkmax) return {error: 'it is longer than any game file needs'};
    var p;
    try { p = new URLSearchParams(hash.slice(1)); } catch (e) { return {error: 'it is damaged'}; }
    var name = p.get('name'), data = frombase64url(p.get('game') || ''), sum = p.get('sum');
    if (name === null || !data || !sum) return {error: 'it is damaged (a part of it is missing)'};
    if (linksum(name, data) !== sum.toLowerCase()) return {error: 'it is damaged (its checksum does not match)'};
    return {name: name, data: data};
  }
  // Taken once: the fragment goes, so a reload does not take it again.
  function takelink() {
    var g = readlink(location.hash);
    if (!g) return;
    try { history.replaceState(null, '', location.href.replace(/#.*$/, '')); } catch (e) {}
    if (g.error) {
      say('This share link was refused: ' + g.error + '. Nothing was stored.');
      return;
    }
    var data = g.data.slice().buffer;
    post({t: 'share', name: g.name, data: data}, [data]);
  }
  function sharedsaid(m) {
    if (m.error) {
      say('This share link was refused: ' + m.error + '. Nothing was stored.');
      return;
    }
    showfiles(m.files);
    var load = ': press l and type ' + m.name + ' to load it.';
    if (m.same) say('The game of the share link is already in this browser as ' + m.name + load);
    else if (m.name !== m.asked) say('The game of the share link is saved as ' + m.name + ', beside your own ' + m.asked + load);
    else say('The game of the share link is saved in this browser as ' + m.name + load);
  }

  var sharefield = document.getElementById('t-share');
  var lastlink = '';
  function offerlink(name, data) {
    lastlink = sharelink(name, data);
    sharefield.value = lastlink;
    sharefield.hidden = false;
    sharefield.focus({preventScroll: true});
    sharefield.select();
    var told = 'A link to ' + name + ' is in the field beside';
    say(told + ': send it to whoever should have the game.');
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(lastlink).then(function () { say(told + ', and copied.'); }, function () {});
    // On a phone, the system's own sharing.
    if (navigator.share && window.matchMedia && matchMedia('(pointer: coarse)').matches)
      navigator.share({title: 'KESTRIX: ' + name, url: lastlink}).catch(function () {});
  }
  var sharebutton = button('b-share', function () {
    var name = filelist.value || (lastsaved && lastsaved.name);
    if (!name) return;
    if (lastsaved && lastsaved.name === name) offerlink(name, lastsaved.data);
    else post({t: 'get', name: name, why: 'share'});
  });
  sharefield.addEventListener('keydown', function (e) {
    if (e.key === 'Escape' || e.key === 'Enter') {
      sharefield.hidden = true;
      canvas.focus({preventScroll: true});
    }
  });
  window.addEventListener('hashchange', takelink);

  // ------------------------------------------------------------ the game

  function message(m) {
    switch (m.t) {
    case 'frame': {
      // The changed rectangles into the whole picture kept here.
      var whole = !frame || frame.width !== m.w || frame.height !== m.h;
      if (whole) frame = new ImageData(m.w, m.h);
      var src = new Uint8Array(m.data), o = 0, rects = [];
      for (var i = 0; i < m.rects.length; i += 4) {
        var x = m.rects[i], y = m.rects[i + 1], rw = m.rects[i + 2] * 4, rh = m.rects[i + 3];
        for (var j = 0; j < rh; j++, o += rw) frame.data.set(src.subarray(o, o + rw), ((y + j) * m.w + x) * 4);
        rects.push(m.rects.slice(i, i + 4));
      }
      mode = m.mode;
      cursor = m.col >= 0 ? {col: m.col, row: m.row, colour: '#' + ('00000' + m.fg.toString(16)).slice(-6)} : null;
      if (m.text) text = m.text;
      framecount++;
      if (whole) layout();   // another mode: the zoom's views change
      repaint(whole ? null : rects);
      break;
    }
    case 'place':
      touch.place(m);
      break;
    case 'pointer':
      // The browser's own arrow is the driver's pointer when the game shows
      // one, and stands in where it shows none, as in the window.
      pointer = m.on;
      break;
    case 'tone':
      tone = m.d;
      if (tone) tonecount++;
      applytone();
      break;
    case 'saved':
      lastsaved = {name: m.name, data: new Uint8Array(m.data)};
      showfiles(m.files);
      say('Saved ' + m.name + ' in this browser.');
      break;
    case 'uploaded':
      showfiles(m.files);
      if (m.stored) say(m.name + ' is here: press l and type ' + m.name + ' to load it.');
      else say(m.name + ' could not be kept in this browser' + (m.error ? ': ' + m.error : '.'));
      break;
    case 'printed':
      printed.push(new Uint8Array(m.data));
      printbutton.disabled = false;
      break;
    case 'file':
      if (!m.data) say(m.name + ' could not be read: ' + m.error);
      else if (m.why === 'share') offerlink(m.name, new Uint8Array(m.data));
      else download(m.name, new Uint8Array(m.data), 'application/octet-stream');
      break;
    case 'shared':
      sharedsaid(m);
      break;
    case 'files':
      showfiles(m.files);
      if (m.error) say('Saved games cannot be kept in this browser: ' + m.error);
      break;
    case 'log':
      console.log(m.text);
      break;
    }
  }

  // The game runs in its Worker. When the program ends (ESC on the title
  // screen, Ctrl-C) it starts again at the start screen, as a player would
  // start it again: the games saved in this browser stay where they are.
  var restarts = 0, endtext = '';
  function startgame() {
    var w = new Worker('kestrix.js');
    worker = w;
    ended = false;
    w.onmessage = function (e) {
      var m = e.data;
      if (w === worker) {
        if (m.t === 'end') gameended(w);
        else message(m);
      } else if (m.t === 'uploaded' || m.t === 'shared' || m.t === 'log') {
        message(m);   // what the ended game was still storing
      }
    };
    w.onerror = function (e) {
      if (w !== worker) return;
      say('The game stopped: ' + (e.message || 'an error in its Worker') + '. Reload the page to play again.');
    };
  }
  function gameended(w) {
    ended = true;
    worker = null;
    tone = 0;
    applytone();
    held = 0;
    touch.reset();
    // Let it finish a store still under way before it goes.
    setTimeout(function () { w.terminate(); }, 10000);
    restarts++;
    endtext = text.join('\n');
    say('KESTRIX ended and has started again; the games saved in this browser are kept.');
    startgame();
  }
  startgame();

  // ------------------------------------------------------------ watch

  // The longest gap between timer ticks on this thread: what a player would
  // feel as a frozen page. Only while asked for (the idle probe does), so an
  // idle page does not wake a hundred times a second for it.
  var maxgap = 0, lastbeat = 0, beat = null;
  function watchgaps(on) {
    if (!on) {
      if (beat !== null) clearInterval(beat);
      beat = null;
      return;
    }
    maxgap = 0;
    lastbeat = performance.now();
    if (beat === null) beat = setInterval(function () {
      var now = performance.now();
      maxgap = Math.max(maxgap, now - lastbeat);
      lastbeat = now;
    }, 10);
  }
  // And the tasks of 50 ms or more that the browser itself reports, which
  // the timer above also sees when the machine is merely busy elsewhere.
  var longest = 0, longtasks = 0, watching = false;
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (t) {
        longtasks++;
        longest = Math.max(longest, t.duration);
      });
    }).observe({entryTypes: ['longtask']});
    watching = true;
  } catch (e) {}
  document.addEventListener('visibilitychange', function () {
    lastbeat = performance.now();   // hidden tabs run timers slowly: no freeze
    if (document.hidden) return;
    repaint();
    post({t: 'refresh'});   // what other tabs saved meanwhile
  });

  window.kestrix = {
    frame: function () { return frame; },
    frames: function () { return framecount; },
    text: function () { return text.join('\n'); },
    mode: function () { return mode; },
    pointer: function () { return pointer; },
    maxgap: function () { return maxgap; },
    // resetgap(false) stops the watch.
    resetgap: function (on) { watchgaps(on !== false); longest = 0; longtasks = 0; },
    longtasks: function () { return watching ? {count: longtasks, longest: longest} : null; },
    printed: function () {
      return printed.map(function (b) { return String.fromCharCode.apply(null, b); }).join('');
    },
    tones: function () { return tonecount; },
    audio: function () { return audio ? audio.state : 'none'; },
    lastsaved: function () { return lastsaved; },
    refusestore: function (on) { post({t: 'refuse', on: !!on}); },
    sharelink: function (name, data) { return data ? sharelink(name, data) : lastlink; },
    ended: function () { return ended; },
    restarts: function () { return restarts; },
    endtext: function () { return endtext; },   // the screen's text as the program ended
    // The on-screen keys, the zoom, the board on the page and its squares.
    touch: function () { return touch.info(); },
    square: function (col, row) { return touch.square(col, row); },
    onscreen: function (fx, fy) { return touch.onscreen(fx, fy); }
  };

  // ------------------------------------------------------------ offline

  // The service worker keeps the page's files, so the game starts with no
  // network after the first visit (on https or this machine's own address;
  // a page opened as a file has none).
  var offline = 'none';
  if ('serviceWorker' in navigator && window.isSecureContext) {
    offline = 'registering';
    navigator.serviceWorker.register('kestrix-sw.js').then(function (r) {
      offline = 'registered';
      return navigator.serviceWorker.ready;
    }).then(function () {
      offline = 'ready';
    }, function (e) {
      offline = 'failed: ' + (e && e.message || e);
    });
  }
  window.kestrix.offline = function () { return offline; };

  window.addEventListener('resize', layout);
  // The row of buttons may wrap to another line: the stage tells its size.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);
  layout();
  canvas.focus({preventScroll: true});
  takelink();
})();
