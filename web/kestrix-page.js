// The page's half of the browser backend: the game runs in a Worker
// (kestrix.js); here its frames are scaled onto the canvas, its tones
// played, and keys, mouse and touch sent back as the PC's codes. Nothing
// here waits for the game, so the page stays live while the computer thinks.
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var statusline = document.getElementById('status');
  var ctx = canvas.getContext('2d');
  // The picture at its own size, then enlarged by whole multiples.
  var framecanvas = document.createElement('canvas');
  var fctx = framecanvas.getContext('2d');
  var bigcanvas = document.createElement('canvas');
  var bctx = bigcanvas.getContext('2d');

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
    repaint: function () { repaint(); },
    mode: function () { return mode; },
    focus: function () { canvas.focus({preventScroll: true}); }
  });

  // ------------------------------------------------------------ picture

  // The whole screen at 4:3, or the board zoomed (touch.fit chooses).
  function layout() {
    var sw = stage.clientWidth, sh = stage.clientHeight;
    if (sw <= 0 || sh <= 0) return;
    var g = touch.fit(sw, sh, frame ? frame.width : 640, frame ? frame.height : 400);
    var w = Math.floor(g.w), h = Math.floor(g.h);
    if (w <= 0 || h <= 0) return;
    var dpr = window.devicePixelRatio || 1;
    canvas.style.left = Math.floor((sw - w) / 2) + 'px';
    canvas.style.top = Math.floor((sh - h) / 2) + 'px';
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    var pw = Math.max(1, Math.round(w * dpr)), ph = Math.max(1, Math.round(h * dpr));
    if (canvas.width !== pw || canvas.height !== ph) {
      canvas.width = pw;
      canvas.height = ph;
    }
    repaint();
  }

  // Nearest neighbour to the largest whole multiple that fits, then smooth
  // to the final size: every row and column of the picture as wide as the
  // next, none blurred across more than one output pixel.
  function paint() {
    if (!frame) return;
    var W = frame.width, H = frame.height, DW = canvas.width, DH = canvas.height;
    if (framecanvas.width !== W || framecanvas.height !== H) {
      framecanvas.width = W;
      framecanvas.height = H;
    }
    fctx.putImageData(frame, 0, 0);
    if (cursor) {   // the text cursor, a steady underline as in the window
      fctx.fillStyle = cursor.colour;
      fctx.fillRect(cursor.col * 8, cursor.row * 16 + 13, 8, 2);
    }
    // Each view of the picture (the whole, or the board and the status
    // column when zoomed) at its own scale.
    var views = touch.views(), css = DW / (parseFloat(canvas.style.width) || DW);
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, DW, DH);
    var done = {};
    views.forEach(function (v) {
      var dx = Math.round(v.dx * css), dy = Math.round(v.dy * css);
      var dw = Math.round((v.dx + v.dw) * css) - dx, dh = Math.round((v.dy + v.dh) * css) - dy;
      var kx = Math.max(1, Math.floor(dw / v.sw)), ky = Math.max(1, Math.floor(dh / v.sh));
      var big = enlarged(kx, ky, done);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'low';   // bilinear: the step left is under 2:1
      ctx.drawImage(big, v.sx * kx, v.sy * ky, v.sw * kx, v.sh * ky, dx, dy, dw, dh);
    });
    touch.overlay(ctx, css);
  }

  // The picture enlarged kx by ky, nearest neighbour, once a paint.
  var bigs = {};
  function enlarged(kx, ky, done) {
    var key = kx + 'x' + ky, W = framecanvas.width, H = framecanvas.height;
    var b = bigs[key];
    if (!b) {
      b = bigs[key] = key === '1x1' ? {canvas: bigcanvas, ctx: bctx} : {canvas: document.createElement('canvas')};
      if (!b.ctx) b.ctx = b.canvas.getContext('2d');
    }
    if (done[key]) return b.canvas;
    done[key] = true;
    if (b.canvas.width !== kx * W || b.canvas.height !== ky * H) {
      b.canvas.width = kx * W;
      b.canvas.height = ky * H;
    }
    b.ctx.imageSmoothingEnabled = false;
    b.ctx.drawImage(framecanvas, 0, 0, W, H, 0, 0, kx * W, ky * H);
    return b.canvas;
  }

  // Painted at the next display frame after a change, and only then.
  var painting = false;
  function repaint() {
    dirty = true;
    if (painting) return;
    painting = true;
    requestAnimationFrame(function () {
      painting = false;
      if (!dirty) return;
      dirty = false;
      paint();
    });
  }

  // ------------------------------------------------------------ sound

  var audio = null, osc = null, gain = null, tone = 0, soundon = true, tonecount = 0;

  function startaudio() {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    try {
      audio = new AC();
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

  // The speaker's square wave at 1193182 / divisor Hz while the game sounds it.
  function applytone() {
    if (!audio) return;
    var t = audio.currentTime;
    var f = tone ? 1193182 / tone : 0;
    if (f > 0 && f < audio.sampleRate / 2 && soundon) {
      osc.frequency.setValueAtTime(f, t);
      gain.gain.setValueAtTime(0.06, t);
    } else {
      gain.gain.setValueAtTime(0, t);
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
  }
  filelist.addEventListener('change', function () { canvas.focus({preventScroll: true}); });
  var printbutton = button('b-print', function () {
    if (printed.length) download('kestrix-printer.txt', new Blob(printed), 'text/plain');
  });

  // ------------------------------------------------------------ the game

  function message(m) {
    switch (m.t) {
    case 'frame': {
      var resized = !frame || frame.width !== m.w || frame.height !== m.h;
      frame = new ImageData(new Uint8ClampedArray(m.data), m.w, m.h);
      mode = m.mode;
      cursor = m.col >= 0 ? {col: m.col, row: m.row, colour: '#' + ('00000' + m.fg.toString(16)).slice(-6)} : null;
      text = m.text;
      framecount++;
      if (resized) layout();   // another mode: the zoom's views change
      repaint();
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
      if (m.data) download(m.name, new Uint8Array(m.data), 'application/octet-stream');
      else say(m.name + ' could not be read: ' + m.error);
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
      } else if (m.t === 'uploaded' || m.t === 'files' || m.t === 'log') {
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
  // feel as a frozen page. Only while asked for (the tests do), so an idle
  // page does not wake a hundred times a second for it.
  var maxgap = 0, lastbeat = 0, beat = null;
  function watchgaps() {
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
    if (!document.hidden) repaint();
  });

  window.kestrix = {
    frame: function () { return frame; },
    frames: function () { return framecount; },
    text: function () { return text.join('\n'); },
    mode: function () { return mode; },
    pointer: function () { return pointer; },
    maxgap: function () { return maxgap; },
    resetgap: function () { watchgaps(); longest = 0; longtasks = 0; },
    longtasks: function () { return watching ? {count: longtasks, longest: longest} : null; },
    printed: function () {
      return printed.map(function (b) { return String.fromCharCode.apply(null, b); }).join('');
    },
    tones: function () { return tonecount; },
    audio: function () { return audio ? audio.state : 'none'; },
    lastsaved: function () { return lastsaved; },
    refusestore: function (on) { post({t: 'refuse', on: !!on}); },
    ended: function () { return ended; },
    restarts: function () { return restarts; },
    endtext: function () { return endtext; },   // the screen's text as the program ended
    // The on-screen keys, the zoom, the board on the page and its squares.
    touch: function () { return touch.info(); },
    square: function (col, row) { return touch.square(col, row); },
    onscreen: function (fx, fy) { return touch.onscreen(fx, fy); }
  };

  window.addEventListener('resize', layout);
  // The row of buttons may wrap to another line: the stage tells its size.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);
  layout();
  canvas.focus({preventScroll: true});
})();
