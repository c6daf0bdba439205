// The page around the emulator: canvas, sound, controls, ROM and cartridge
// files and the test mode. Loaded before afterglow.js, which calls into Module.afterglowPage
// (platform/web.cpp) and which this file starts through Module.
'use strict';

(function () {
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const messageBox = document.getElementById('message');

  // The console's button_mask bits (platform/platform.h).
  const BUTTON_UP = 1 << 0, BUTTON_LEFT = 1 << 2, BUTTON_DOWN = 1 << 4, BUTTON_RIGHT = 1 << 6;

  // ---- Sound: an audio worklet plays the console's 44100 Hz frames at the
  // context's own rate (linear interpolation), from a ring the page fills
  // after every console frame. It starts playing once a small lead has
  // built up and drops the oldest sound when the lead grows too long, so the
  // delay stays short and a late frame does not leave a gap.
  const SOURCE_RATE = 44100;
  const workletSource = `
    const SOURCE_RATE = ${SOURCE_RATE};
    const START_LEAD = Math.round(SOURCE_RATE * 0.05);  // frames queued before playing
    const MAX_LEAD = Math.round(SOURCE_RATE * 0.15);    // more than this: drop the oldest
    const CAPACITY = 16384;                             // ring size in stereo frames
    class AfterglowSound extends AudioWorkletProcessor {
      constructor() {
        super();
        this.ring = new Float32Array(2 * CAPACITY);
        this.write = 0;        // frames written, ever
        this.read = 0;         // read position in source frames, fractional
        this.playing = false;
        this.step = SOURCE_RATE / sampleRate;
        this.lastL = 0; this.lastR = 0;
        this.port.onmessage = (e) => this.take(e.data);
      }
      take(samples) {
        const frames = samples.length / 2;
        for (let i = 0; i < frames; ++i) {
          const at = (this.write % CAPACITY) * 2;
          this.ring[at] = samples[2 * i];
          this.ring[at + 1] = samples[2 * i + 1];
          ++this.write;
        }
        if (this.write - this.read > MAX_LEAD) this.read = this.write - START_LEAD;
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
        if (!this.playing && this.write - this.read >= START_LEAD) this.playing = true;
        for (let i = 0; i < left.length; ++i) {
          const base = Math.floor(this.read);
          if (!this.playing || base + 1 >= this.write) {
            // Out of sound: fade from the last sample rather than click.
            this.playing = false;
            this.lastL *= 0.995; this.lastR *= 0.995;
            left[i] = this.lastL; right[i] = this.lastR;
            continue;
          }
          const frac = this.read - base;
          const a = (base % CAPACITY) * 2, b = ((base + 1) % CAPACITY) * 2;
          this.lastL = left[i] = this.ring[a] + (this.ring[b] - this.ring[a]) * frac;
          this.lastR = right[i] = this.ring[a + 1] + (this.ring[b + 1] - this.ring[a + 1]) * frac;
          this.read += this.step;
        }
        return true;
      }
    }
    registerProcessor('afterglow-sound', AfterglowSound);`;

  let audio = null;       // { context, gain, node } once sound has started
  let volumeLevel = 72;   // the platform's mixer level, 0-80 (100 would be full scale)

  function startSound() {
    if (audio || !window.AudioContext || params.has('frames')) return;
    const ctx = new AudioContext();
    audio = { context: ctx, gain: ctx.createGain(), node: null };
    audio.gain.gain.value = volumeLevel / 100;
    audio.gain.connect(ctx.destination);
    const url = URL.createObjectURL(new Blob([workletSource], { type: 'application/javascript' }));
    ctx.audioWorklet.addModule(url).then(() => {
      audio.node = new AudioWorkletNode(ctx, 'afterglow-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      audio.node.connect(audio.gain);
      return ctx.resume();
    }).catch((error) => {
      console.warn('afterglow: no sound:', error);
    }).finally(() => URL.revokeObjectURL(url));
  }
  // Browsers play sound only after the person has done something on the page.
  for (const type of ['keydown', 'pointerdown', 'touchend']) {
    window.addEventListener(type, startSound, { capture: true });
  }

  // ---- Messages over the picture.
  let messageTimer = 0;
  function showMessage(text) {
    messageBox.textContent = text;
    messageBox.classList.add('shown');
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => messageBox.classList.remove('shown'), 4000);
  }

  // ---- System ROM images and cartridges: the file pickers, a file dropped
  // on the page (a cartridge) and the page's address (?system=, ?cart=).
  const kinds = {
    rom: { check: 'web_check_rom', open: 'web_open_rom', noun: 'ROM image' },
    cartridge: { check: 'web_check_cartridge', open: 'web_open_cartridge', noun: 'cartridge' },
  };
  // The name as the person knows it, without anything that would make it a path.
  const safeName = (name) => name.replace(/[\/\\]/g, '_') || 'image';
  function openFile(file, kind) {
    if (!file || !Module.calledRun) return;
    const name = safeName(file.name);
    const k = kinds[kind];
    if (!Module.ccall(k.check, 'number', ['string', 'number'], [name, file.size])) return;
    file.arrayBuffer().then((bytes) => {
      Module.FS.writeFile('/roms/' + name, new Uint8Array(bytes));
      Module.ccall(k.open, null, ['string'], [name]);
    }).catch((error) => showMessage(`cannot read ${k.noun} ${name}: ${error.message}`));
  }
  for (const [id, kind] of [['rom-file', 'rom'], ['cart-file', 'cartridge']]) {
    const picker = document.getElementById(id);
    picker.addEventListener('change', () => {
      openFile(picker.files[0], kind);
      picker.value = '';  // the same file chosen again is a new choice
    });
  }
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    openFile(e.dataTransfer.files[0], 'cartridge');
  });

  document.getElementById('full-screen').addEventListener('click', () => page.setFullscreen(!document.fullscreenElement));

  // ---- Touch: a d-pad (eight directions from where the thumb is) and four
  // buttons; every finger on them counts, wherever it moves.
  const touch = document.getElementById('touch');
  const dpad = document.getElementById('dpad');
  const fingers = new Map();  // pointerId -> {x, y}
  function maskAt(x, y) {
    const target = document.elementFromPoint(x, y);
    if (!target) return 0;
    if (target === dpad || target.parentElement === dpad) {
      const r = dpad.getBoundingClientRect();
      const dx = (x - (r.left + r.width / 2)) / (r.width / 2);
      const dy = (y - (r.top + r.height / 2)) / (r.height / 2);
      let mask = 0;
      if (dx < -0.35) mask |= BUTTON_LEFT;
      if (dx > 0.35) mask |= BUTTON_RIGHT;
      if (dy < -0.35) mask |= BUTTON_UP;
      if (dy > 0.35) mask |= BUTTON_DOWN;
      return mask;
    }
    return Number(target.dataset.mask || 0);
  }
  function updateTouch() {
    let mask = 0;
    for (const f of fingers.values()) mask |= maskAt(f.x, f.y);
    dpad.classList.toggle('up', (mask & BUTTON_UP) !== 0);
    dpad.classList.toggle('down', (mask & BUTTON_DOWN) !== 0);
    dpad.classList.toggle('left', (mask & BUTTON_LEFT) !== 0);
    dpad.classList.toggle('right', (mask & BUTTON_RIGHT) !== 0);
    for (const b of touch.querySelectorAll('button')) b.classList.toggle('held', (mask & Number(b.dataset.mask)) !== 0);
    if (Module.calledRun) Module._web_set_touch_buttons(mask);
  }
  function fingerDown(e) {
    fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
    e.preventDefault();
    updateTouch();
  }
  function fingerMove(e) {
    if (!fingers.has(e.pointerId)) return;
    fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
    updateTouch();
  }
  function fingerUp(e) {
    if (fingers.delete(e.pointerId)) updateTouch();
  }
  touch.addEventListener('pointerdown', fingerDown);
  window.addEventListener('pointermove', fingerMove);
  window.addEventListener('pointerup', fingerUp);
  window.addEventListener('pointercancel', fingerUp);
  function showTouch() {
    touch.hidden = false;
    document.body.classList.add('touch');
  }
  if (params.has('touch') || window.matchMedia('(pointer: coarse)').matches) showTouch();
  window.addEventListener('touchstart', showTouch, { once: true, passive: true });
  touch.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- What platform/web.cpp calls.
  const MAX_PICTURE_PIXELS = 600000;
  const page = {
    firstPictureMs: null,  // ms from the start of loading to the first picture
    readyMs: null,         // ms from the start of loading to the compiled, started emulator
    testResult: null,      // the test mode's hash line, or "error: ..."
    soundFramesQueued: 0,  // stereo frames handed to the audio worklet

    present(heap, pointer, width, height, exact) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      canvas.classList.toggle('exact', exact);
      const bytes = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
      context.putImageData(new ImageData(bytes, width, height), 0, 0);
      if (page.firstPictureMs === null) {
        // performance.now() counts from the start of the page's loading.
        page.firstPictureMs = performance.now();
        console.log(`afterglow: first picture ${page.firstPictureMs.toFixed(0)} ms after the page began to load`);
      }
    },
    // The size to draw the picture at: the canvas's size in device pixels,
    // up to MAX_PICTURE_PIXELS; past that the browser scales the picture up
    // (a phone's screen at 3 device pixels a CSS pixel would otherwise take
    // 1.7 million pixels a frame).
    canvasSize() {
      const width = canvas.clientWidth, height = canvas.clientHeight;
      let scale = window.devicePixelRatio || 1;
      if (width * height * scale * scale > MAX_PICTURE_PIXELS) scale = Math.sqrt(MAX_PICTURE_PIXELS / (width * height));
      return [Math.max(1, Math.floor(width * scale)), Math.max(1, Math.floor(height * scale))];
    },
    soundStarted() {
      return audio !== null && audio.node !== null;
    },
    queueSound(heap, pointer, frames) {
      const samples = new Float32Array(2 * frames);
      const from = pointer >> 1;
      for (let i = 0; i < samples.length; ++i) samples[i] = heap[from + i] / 32768;
      audio.node.port.postMessage(samples, [samples.buffer]);
      page.soundFramesQueued += frames;
    },
    setVolume(level) {
      volumeLevel = level;
      if (audio) audio.gain.gain.value = level / 100;
    },
    showMessage,
    setTitle(name) {
      document.title = name ? 'Afterglow - ' + name : 'Afterglow';
    },
    setFullscreen(on) {
      const element = document.documentElement;
      if (on && !document.fullscreenElement && element.requestFullscreen) element.requestFullscreen().catch(() => {});
      if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
    },
    testDone(line) {
      page.testResult = line;
      const out = document.getElementById('test-result');
      out.textContent = line;
      out.hidden = false;
    },
  };

  // ---- Start-up. The test mode: ?frames=N&input=SCRIPT (the runner's input
  // script as text) runs N frames unpaced and reports the runner's hash line.
  const args = [];
  if (params.has('exact')) args.push('--exact');
  // ?trail=long: the vector picture's long trail from the start (F6 switches it).
  if (params.has('trail')) {
    const trail = params.get('trail');
    if (trail === 'short' || trail === 'long') args.push('--trail', trail);
    else setTimeout(() => showMessage(`trail: '${trail}' is neither short nor long; the short trail it is`), 0);
  }
  if (params.has('frames')) {
    args.push('--frames', params.get('frames'));
    if (params.has('input')) args.push('--input', '/input.txt');
  }
  // ?system=PATH and ?cart=PATH: files on the page's own site (a link
  // straight to a game), fetched before the emulator starts and handed to
  // it by name; one that cannot be fetched gets a message and is left out.
  const linked = [];
  for (const [param, option, noun] of [['system', '--system', 'system ROM image'], ['cart', '--cart', 'cartridge']]) {
    if (!params.has(param)) continue;
    const path = params.get(param);
    let address = null;
    try {
      address = new URL(path, window.location.href);
    } catch (error) {
      address = null;
    }
    const name = safeName(decodeURIComponent((address ? address.pathname : path).split('/').pop()));
    if (!address || address.origin !== window.location.origin) {
      linked.push({ failed: `cannot load ${noun} ${path}: ?${param}= takes a file on this page's own site` });
      continue;
    }
    linked.push({ address, name, option, noun, path, kind: param });
  }
  // Said on the page; the test mode ends with it instead of running without the file.
  function linkFailed(text) {
    console.log('afterglow: ' + text);
    showMessage(text);
    if (params.has('frames')) args.push('--linked-error', text);
  }
  function fetchLinked() {
    for (const f of linked) {
      if (f.failed) {
        linkFailed(f.failed);
        continue;
      }
      Module.addRunDependency('linked ' + f.option);
      // Marked for the service worker, which keeps the last one of each kind for offline play.
      fetch(f.address, { credentials: 'same-origin', headers: { 'X-Afterglow-Linked': f.kind } }).then((response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        return response.arrayBuffer();
      }).then((bytes) => {
        Module.FS.mkdirTree('/roms');
        Module.FS.writeFile('/roms/' + f.name, new Uint8Array(bytes));
        args.push(f.option, f.name);
      }).catch((error) => {
        linkFailed(`cannot load ${f.noun} ${f.path}: ${error.message}`);
      }).finally(() => Module.removeRunDependency('linked ' + f.option));
    }
  }

  // ---- Installed and offline: the service worker (sw.js, beside the page)
  // keeps the page, its program and the games for the next visit, with or
  // without a network. Browsers offer it only to pages served over https or
  // from localhost.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('afterglow: no offline play: ' + error.message));
  }

  window.Module = {
    afterglowPage: page,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized: () => { page.readyMs = performance.now(); },
    preRun: [() => {
      if (params.has('frames') && params.has('input')) Module.FS.writeFile('/input.txt', params.get('input'));
      fetchLinked();
    }],
  };
})();
