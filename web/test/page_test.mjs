// The page in a real browser: Debian's Chromium, headless, driven through
// the DevTools protocol. Run by scripts/test-web.sh, which builds the page,
// serves it and passes:
//   node page_test.mjs URL RUNNER ROM WORKDIR SERVED PAGE
// URL the served page, RUNNER the host's afterglow-run, ROM the built-in
// system ROM image, WORKDIR a scratch folder, SERVED the folder served as
// test-cartridges/ beside the page (the cartridge tests' slot_system.bin and
// slot_test.bin, and an empty empty.bin), PAGE the built page's folder (the
// offline test serves it itself, to stop serving it). Ends with "N passed,
// N failed".
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, runner, romPath, work, served, pageDir] = process.argv.slice(2);
if (!url || !runner || !romPath || !work || !served || !pageDir) {
  console.error('usage: node page_test.mjs URL RUNNER ROM WORKDIR SERVED PAGE');
  process.exit(2);
}

const userData = mkdtempSync(join(work, 'chromium-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: userData,
  // Without the background-networking flags Chromium reaches for the network,
  // which this machine refuses.
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--window-size=960,720'],
  defaultViewport: { width: 960, height: 720 },
});

let passed = 0, failed = 0;
// PAGE_TEST_ONLY=TEXT runs only the tests whose names hold TEXT.
const only = process.env.PAGE_TEST_ONLY || '';
async function test(name, body) {
  if (!name.includes(only)) return;
  try {
    await body();
    console.log(`PASS ${name}`);
    ++passed;
  } catch (error) {
    console.log(`FAIL ${name}: ${error.message}`);
    ++failed;
  }
}
function check(condition, message) {
  if (!condition) throw new Error(message);
}

// A page with everything it says to the console and every failure kept.
async function openPage(query) {
  const page = await browser.newPage();
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    // The program's own lines (console.log); the browser's own advice, such
    // as a warning about the test's canvas reads, is not one of them.
    if (m.type() === 'log' || m.type() === 'info') log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push('page error: ' + e.message));
  page.on('requestfailed', (r) => log.errors.push('request failed: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) log.errors.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.goto(url + query, { waitUntil: 'load' });
  return { page, log };
}

// Lit pixels (any channel above a quarter) in a rectangle of the exact
// picture, as the canvas holds it: the 320x240 screen's lit part, its 195
// left columns.
async function litPixels(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => {
    const canvas = document.getElementById('screen');
    if (canvas.width !== 195 || canvas.height !== 240) return -1;
    const data = canvas.getContext('2d').getImageData(x, y, w, h).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (Math.max(data[i], data[i + 1], data[i + 2]) > 64) ++lit;
    return lit;
  }, x, y, w, h);
}

// The built-in game's title: its name, MOONDROP, lies in columns 42-151, rows 53-67.
const titleLit = (page) => litPixels(page, 42, 53, 110, 15);

async function waitFor(what, timeoutMs, condition) {
  const start = Date.now();
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`${what} not within ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The title takes the buttons once it has been up for a while (the desktop's
// window test waits for the first timing report, 100 frames, as here).
async function pressA(page, log) {
  await waitFor('a timing report', 5000, async () => log.lines.some((l) => l.startsWith('avg ticks: ')));
  await page.keyboard.down('a');
  await new Promise((r) => setTimeout(r, 300));
  await page.keyboard.up('a');
  await waitFor('the game (the title gone after key A)', 3000, async () => {
    const lit = await titleLit(page);
    return lit >= 0 && lit < 50;
  });
}

const messageText = (page) => page.$eval('#message', (e) => (e.classList.contains('shown') ? e.textContent : ''));

await test('the title shows within 3 s, key A starts a game, the timing report appears, nothing goes wrong', async () => {
  const { page, log } = await openPage('?exact');
  const start = Date.now();
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  const shownAfter = Date.now() - start;
  const firstPicture = await page.evaluate(() => Module.afterglowPage.firstPictureMs);
  console.log(`  title ${shownAfter} ms after load; first picture ${firstPicture.toFixed(0)} ms after the page began to load`);

  await pressA(page, log);
  // The key was the gesture that lets the page play sound: console frames of it flow.
  await waitFor('sound queued for Web Audio', 5000,
    () => page.evaluate(() => Module.afterglowPage.soundFramesQueued >= 10 * 882));
  const report = log.lines.find((l) => l.startsWith('avg ticks: '));
  check(/^avg ticks: emu: \d+\.\dms render: \d+\.\dms total: \d+\.\dms( skipped: \d+ frames)?$/.test(report), `report line: ${report}`);
  console.log(`  ${report}`);
  const drawing = log.lines.find((l) => l.startsWith('avg page drawing: '));
  if (drawing) console.log(`  ${drawing}`);
  check(log.lines.slice(0, 3).join('|') === 'Init|Emu reset|Start loop', `start-up lines: ${log.lines.slice(0, 3)}`);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('the page without options shows the vector picture: the title centred, smooth, at the canvas size; F2 the exact one', async () => {
  const { page, log } = await openPage('');
  // The beam area (33000 x 41000 beam units) fitted into the canvas keeping
  // its shape, centred; the title's name lies in beam X 7140-25840,
  // Y 9010-11560 (columns 42-151, rows 53-67 of the exact picture, 170 units
  // a pixel). Lit pixels there, and how many grey levels their edges carry.
  const title = () => page.evaluate(() => {
    const c = document.getElementById('screen');
    const s = Math.min(c.width / 33000, c.height / 41000);
    const ox = (c.width - 33000 * s) / 2, oy = (c.height - 41000 * s) / 2;
    const x0 = Math.floor(ox + 7140 * s), x1 = Math.ceil(ox + 25840 * s);
    const y0 = Math.floor(oy + 9010 * s), y1 = Math.ceil(oy + 11560 * s);
    const data = c.getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0).data;
    let lit = 0;
    const levels = new Set();
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] > 64) ++lit;
      if (data[i] > 0) levels.add(data[i]);
    }
    return { width: c.width, height: c.height, lit, levels: levels.size };
  });
  const seen = await waitFor('the title in the vector picture', 3000, async () => {
    const t = await title();
    return t.width !== 195 && t.width !== 320 && t.lit > 200 ? t : null;
  });
  const device = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { width: Math.round(c.clientWidth * devicePixelRatio), height: Math.round(c.clientHeight * devicePixelRatio) };
  });
  check(seen.width === device.width && seen.height === device.height,
    `canvas ${seen.width}x${seen.height}, its device-pixel size ${device.width}x${device.height}`);
  check(seen.levels >= 32, `the title's lines carry only ${seen.levels} grey levels`);

  await page.keyboard.press('F2');
  await waitFor('the exact picture after F2', 3000, async () => (await titleLit(page)) > 100);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('on a phone\'s screen the picture is drawn in its own shape at a capped size, the browser scaling it up', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  // 390x844 CSS pixels at 3 device pixels each: a 1170x2532 screen.
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(url, { waitUntil: 'load' });
  const seen = await waitFor('the vector picture', 3000, () => page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    // Past the canvas's first 320x240 and the exact picture's 195x240.
    return c.width !== 195 && c.width !== 320 ? { width: c.width, height: c.height, box: [r.left, r.top, r.width, r.height] } : null;
  }));
  const [left, top, boxWidth, boxHeight] = seen.box;
  check(Math.abs(boxWidth - 390) < 1 && Math.abs(boxHeight - 390 * 41 / 33) < 1,
    `the canvas's box ${boxWidth}x${boxHeight}, not the beam area's shape across the screen`);
  check(left >= 0 && top >= 0 && top + boxHeight < 844, `the canvas's box at ${left},${top} is not on the screen`);
  const pixels = seen.width * seen.height;
  check(pixels <= 600000 && pixels > 550000, `${seen.width}x${seen.height} pixels drawn, not up to the cap of 600,000`);
  check(Math.abs(seen.width / seen.height - 33 / 41) < 0.01, `${seen.width}x${seen.height} is not the beam area's shape`);
  check(errors.length === 0, errors.join('; '));
  await page.close();
});

await test('a phone upright and on its side: the picture, the controls and the bar inside the screen, none over another', async () => {
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    await page.setViewport({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.goto(url + '?touch', { waitUntil: 'load' });
    await waitFor('the vector picture', 3000, () => page.evaluate(() => Module.afterglowPage.firstPictureMs !== null));
    const boxes = await page.evaluate(() => {
      const box = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      return { screen: box('screen'), dpad: box('dpad'), buttons: box('buttons'), bar: box('bar') };
    });
    const size = `${width}x${height}`;
    for (const [name, b] of Object.entries(boxes)) {
      check(b.left >= 0 && b.top >= 0 && b.right <= width + 0.5 && b.bottom <= height + 0.5 && b.right > b.left,
        `${size}: ${name} at ${JSON.stringify(b)} is not inside the screen`);
    }
    const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
    const names = Object.keys(boxes);
    for (let i = 0; i < names.length; ++i)
      for (let j = i + 1; j < names.length; ++j)
        check(!overlap(boxes[names[i]], boxes[names[j]]), `${size}: ${names[i]} and ${names[j]} overlap`);
    if (height > width) {
      // Upright: the picture across the top, the controls close under it.
      check(boxes.screen.top < 1 && boxes.screen.right - boxes.screen.left > width - 1, `${size}: the picture is not across the top`);
      check(boxes.dpad.top - boxes.screen.bottom < 40, `${size}: a band of ${boxes.dpad.top - boxes.screen.bottom}px between the picture and the controls`);
    }
    check(errors.length === 0, errors.join('; '));
    await page.screenshot({ path: `/tmp/afterglow-page-${size}.png` });
    await page.close();
  }
});

await test('the pause stays on the page while paused, the bar is readable without hovering', async () => {
  const { page, log } = await openPage('?exact');
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  await page.keyboard.press('KeyP');
  await waitFor('"Paused" at once', 2000, async () => (await messageText(page)).startsWith('Paused'));
  await new Promise((r) => setTimeout(r, 5000));
  const shown = await page.evaluate(() => {
    const m = document.getElementById('message');
    return { text: m.textContent, opacity: getComputedStyle(m).opacity };
  });
  check(shown.text.startsWith('Paused') && shown.opacity === '1', `after 5 s paused the message reads "${shown.text}" at opacity ${shown.opacity}`);
  await page.keyboard.press('KeyP');
  await waitFor('the message gone after resuming', 6000, () => page.evaluate(() =>
    getComputedStyle(document.getElementById('message')).opacity === '0'));
  const bar = await page.evaluate(() => {
    const b = getComputedStyle(document.getElementById('bar'));
    const k = getComputedStyle(document.querySelector('.keys'));
    return { opacity: b.opacity, keysSize: parseFloat(k.fontSize), keysColour: k.color };
  });
  check(bar.opacity === '1' && bar.keysSize >= 14, `the bar at opacity ${bar.opacity}, its keys at ${bar.keysSize}px`);
  await page.keyboard.press('F2');
  await waitFor('F2 names the picture', 2000, async () => (await messageText(page)) === 'Vector picture');
  await page.keyboard.press('F2');
  await waitFor('F2 again names the exact picture', 2000, async () => (await messageText(page)).startsWith('Exact picture: 320x240'));
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('?trail=long starts with the long trail, F6 switches it, a bad ?trail says so', async () => {
  const { page, log } = await openPage('?trail=long');
  await waitFor('the first picture', 3000, () => page.evaluate(() => Module.afterglowPage.firstPictureMs !== null));
  await page.keyboard.press('F6');
  await waitFor('"Short trail" after F6', 2000, async () => (await messageText(page)) === 'Short trail');
  await page.keyboard.press('F6');
  await waitFor('"Long trail" after F6 again', 2000, async () => (await messageText(page)) === 'Long trail');
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
  const bad = await openPage('?trail=medium');
  await waitFor('the message about ?trail', 3000,
    async () => (await messageText(bad.page)) === 'trail: \'medium\' is neither short nor long; the short trail it is');
  await bad.page.close();
});

await test('on a touch screen, the on-screen button 1 starts a game', async () => {
  const { page, log } = await openPage('?exact');
  check(await page.$eval('#touch', (e) => e.hidden), 'touch buttons shown without a touch screen');
  await page.close();

  const touch = await openPage('?exact&touch');
  await waitFor('the title', 3000, async () => (await titleLit(touch.page)) > 100);
  await waitFor('a timing report', 5000, async () => touch.log.lines.some((l) => l.startsWith('avg ticks: ')));
  const box = await (await touch.page.$('#buttons button[data-mask="4096"]')).boundingBox();
  check(box !== null, 'no on-screen button 1');
  await touch.page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await new Promise((r) => setTimeout(r, 300));
  await touch.page.touchscreen.touchEnd();
  await waitFor('the game (the title gone after button 1)', 3000, async () => {
    const lit = await titleLit(touch.page);
    return lit >= 0 && lit < 50;
  });
  check(log.errors.length === 0 && touch.log.errors.length === 0,
    `console errors: ${log.errors.concat(touch.log.errors).join('; ')}`);
  await touch.page.close();
});

await test('a game controller\'s A button starts a game', async () => {
  // A standard-mapping controller as the Gamepad API reports it, its A
  // button held while window.padHeld is set.
  const page = await browser.newPage();
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    // The program's own lines (console.log); the browser's own advice, such
    // as a warning about the test's canvas reads, is not one of them.
    if (m.type() === 'log' || m.type() === 'info') log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push('page error: ' + e.message));
  await page.evaluateOnNewDocument(() => {
    window.padHeld = false;
    navigator.getGamepads = () => [{
      id: 'test controller', index: 0, connected: true, mapping: 'standard', timestamp: performance.now(),
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: i === 0 && window.padHeld, touched: false,
        value: i === 0 && window.padHeld ? 1 : 0 })),
    }];
  });
  await page.goto(url + '?exact', { waitUntil: 'load' });
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  await waitFor('a timing report', 5000, async () => log.lines.some((l) => l.startsWith('avg ticks: ')));
  await page.evaluate(() => { window.padHeld = true; });
  await new Promise((r) => setTimeout(r, 300));
  await page.evaluate(() => { window.padHeld = false; });
  await waitFor('the game (the title gone after the A button)', 3000, async () => {
    const lit = await titleLit(page);
    return lit >= 0 && lit < 50;
  });
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('the second game controller is the second player: its A button starts RALLY', async () => {
  // Two standard-mapping controllers; only the second one's A button is
  // pressed (while window.pad2Held is set). RALLY's title, in the exact
  // picture, has its name in columns 55-130, rows 58-78; the court has
  // nothing there.
  const page = await browser.newPage();
  const log = { lines: [], errors: [] };
  page.on('console', (m) => {
    if (m.type() === 'log' || m.type() === 'info') log.lines.push(m.text());
    if (m.type() === 'error') log.errors.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push('page error: ' + e.message));
  await page.evaluateOnNewDocument(() => {
    window.pad2Held = false;
    const pad = (index, held) => ({
      id: `test controller ${index}`, index, connected: true, mapping: 'standard', timestamp: performance.now(),
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: i === 0 && held, touched: false, value: i === 0 && held ? 1 : 0 })),
    });
    navigator.getGamepads = () => [pad(0, false), pad(1, window.pad2Held)];
  });
  await page.goto(url + '?exact&cart=cartridges/rally.bin', { waitUntil: 'load' });
  const rallyTitle = () => litPixels(page, 55, 58, 75, 20);
  await waitFor('RALLY\'s title', 8000, async () => (await rallyTitle()) > 50);
  await page.evaluate(() => { window.pad2Held = true; });
  await new Promise((r) => setTimeout(r, 300));
  await page.evaluate(() => { window.pad2Held = false; });
  await waitFor('the court (the title gone after the second controller\'s A)', 5000, async () => {
    const lit = await rallyTitle();
    return lit >= 0 && lit < 5;
  });
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

// A fingerprint of what the canvas shows.
const canvasPrint = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let h = 0;
  for (let i = 0; i < data.length; i += 4) h = (Math.imul(h, 31) + data[i] + 7 * data[i + 1]) | 0;
  return h;
});

await test('P pauses the game, N runs it a frame at a time, P again lets it run', async () => {
  const { page, log } = await openPage('?exact');
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  await pressA(page, log);
  // The lander hangs still for a moment before it starts to fall.
  const started = await canvasPrint(page);
  await waitFor('the lander moving', 4000, async () => (await canvasPrint(page)) !== started);
  await page.keyboard.press('p');
  await new Promise((r) => setTimeout(r, 200));
  const paused = await canvasPrint(page);
  await new Promise((r) => setTimeout(r, 600));
  check((await canvasPrint(page)) === paused, 'the picture changed while paused');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('n');
  await new Promise((r) => setTimeout(r, 200));
  const stepped = await canvasPrint(page);
  check(stepped !== paused, 'N ran no frame');
  await new Promise((r) => setTimeout(r, 400));
  check((await canvasPrint(page)) === stepped, 'the game ran on after the frames N asked for');
  await page.keyboard.press('p');
  await waitFor('the game running again', 2000, async () => (await canvasPrint(page)) !== stepped);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('Backspace held runs the game backwards without sound; let go, it plays on', async () => {
  const { page, log } = await openPage('?exact');
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  await pressA(page, log);
  const started = await canvasPrint(page);
  await waitFor('the lander moving', 4000, async () => (await canvasPrint(page)) !== started);
  await new Promise((r) => setTimeout(r, 1000));
  const queued = () => page.evaluate(() => Module.afterglowPage.soundFramesQueued);
  await page.keyboard.down('Backspace');
  await waitFor('the message', 2000, async () => (await messageText(page)) === 'Rewind');
  const held = await queued();
  const back = await canvasPrint(page);
  await waitFor('the picture going back', 2000, async () => (await canvasPrint(page)) !== back);
  await new Promise((r) => setTimeout(r, 300));
  check((await queued()) === held, 'sound was made while rewinding');
  check(page.url().startsWith(url), `Backspace left the page for ${page.url()}`);
  await page.keyboard.up('Backspace');
  await waitFor('sound again after letting go', 3000, async () => (await queued()) > held);
  const after = await canvasPrint(page);
  await waitFor('the game running on', 2000, async () => (await canvasPrint(page)) !== after);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('Backspace held in the vector picture shows the way back: lines on every picture while held', async () => {
  const { page, log } = await openPage('');
  await waitFor('the first picture', 3000, () => page.evaluate(() => Module.afterglowPage.firstPictureMs !== null));
  // Lit pixels of the canvas as it is now (the vector picture at its size).
  const lit = () => page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] > 64) ++n;
    return { width: c.width, lit: n };
  });
  await waitFor('the title in the vector picture', 3000, async () => {
    const l = await lit();
    return l.width !== 195 && l.width !== 320 && l.lit > 200;
  });
  await new Promise((r) => setTimeout(r, 2000));
  await page.keyboard.down('Backspace');
  await waitFor('the message', 2000, async () => (await messageText(page)) === 'Rewind');
  const seen = [];
  for (let i = 0; i < 10; ++i) {
    seen.push((await lit()).lit);
    await new Promise((r) => setTimeout(r, 100));
  }
  await page.keyboard.up('Backspace');
  check(seen.every((n) => n > 200), `pictures while rewinding with few lit pixels: ${seen.join(', ')}`);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

// The same frames and sound as the headless runner, for the same input.
const hashCases = [
  { name: 'the title and attract mode, no input', frames: 700, input: null },
  { name: 'a game started, flown and crashed', frames: 1000,
    input: '# start, turn, thrust\n80 b1\n84 none\n200 b1\n260 b1 left\n300 right\n340 none\n600 up\n700 none\n900 b1 right\n960 none\n' },
  { name: 'every control at once, then none', frames: 300,
    input: '1 none\n50 up down left right b1 b2 b3 b4\n120 none\n150 b2 b3\n' },
  { name: 'the analog stick, alone and beside the d-pad', frames: 500,
    input: '80 b1\n84 none\n150 x=200 y=64 b1\n250 x=30\n300 left y=250\n380 x=128 y=0\n450 none\n' },
  { name: 'RALLY for two: both controllers, both banks, the DAC\'s sampled sound', frames: 700,
    cart: 'rally.bin',
    input: '100 p2-b1\n102 none\n150 up p2-y=40\n300 p2-x=10 p2-down b1\n400 none\n' },
];
for (const c of hashCases) {
  await test(`same frames as afterglow-run: ${c.name}`, async () => {
    const args = ['--frames', String(c.frames), '--hash'];
    let query = `?frames=${c.frames}`;
    if (c.cart) {
      args.push('--cart', join(served, '..', 'cartridges', c.cart));
      query += `&cart=cartridges/${c.cart}`;
    }
    if (c.input !== null) {
      const scriptPath = join(work, 'input.txt');
      writeFileSync(scriptPath, c.input);
      args.push('--input', scriptPath);
      query += '&input=' + encodeURIComponent(c.input);
    }
    const expected = execFileSync(runner, args, { encoding: 'utf8' }).split('\n').find((l) => l.startsWith('hash: '));
    const { page, log } = await openPage(query);
    const got = await waitFor('the test mode\'s hashes', 60000, () => page.evaluate(() => Module.afterglowPage.testResult));
    check(got === expected, `page: ${got}, runner: ${expected}`);
    check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
    await page.close();
  });
}

const badTestCases = [
  { name: 'a malformed input script, naming its line', query: '?frames=10&input=' + encodeURIComponent('1 none\n5 sideways\n'),
    answer: /^error: input script:2: .*sideways/ },
  { name: 'a frame count that is not a number', query: '?frames=ten', answer: /^error: frames: 'ten' is not a frame count/ },
  { name: 'no frames at all', query: '?frames=0', answer: /^error: frames: '0' is not a frame count/ },
];
for (const c of badTestCases) {
  await test(`the test mode turns down ${c.name}`, async () => {
    const { page } = await openPage(c.query);
    const got = await waitFor('the test mode\'s answer', 10000, () => page.evaluate(() => Module.afterglowPage.testResult));
    check(c.answer.test(got), `answer: ${got}`);
    await page.close();
  });
}

await test('a wrong cartridge file dropped on the page: the message, and the game keeps running', async () => {
  const { page, log } = await openPage('?exact');
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  // A drop as the browser delivers it: a DataTransfer holding the file.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(65537)], 'large.bin'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  const expected = 'cartridge large.bin is 65537 bytes; the cartridge slot takes at most 65536 bytes ' +
    '(two banks of 32768)';
  await waitFor(`the message "${expected}"`, 2000, async () => (await messageText(page)) === expected);
  // Still running the built-in game: button 1 still starts it.
  await pressA(page, log);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

await test('a ROM image from the file picker restarts the machine with it; a wrong one changes nothing', async () => {
  const { page, log } = await openPage('?exact');
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  await pressA(page, log);

  const picker = await page.$('#rom-file');
  const longFile = join(work, 'long.rom');
  writeFileSync(longFile, new Uint8Array(8193));
  await picker.uploadFile(longFile);
  const expected = 'ROM image long.rom is 8193 bytes; a system ROM image must be exactly 8192 bytes';
  await waitFor(`the message "${expected}"`, 2000, async () => (await messageText(page)) === expected);
  await new Promise((r) => setTimeout(r, 500));
  check((await titleLit(page)) < 50, 'the game was left for the title after a wrong image');

  // The built-in image, chosen as a file: a fresh start, so the title again.
  await picker.uploadFile(romPath);
  await waitFor('the title after a fresh start', 3000, async () => (await titleLit(page)) > 100);
  await page.close();
});

// A site links straight to a game: ?system= and ?cart= name files beside the page.
await test('?cart= with a served cartridge gives afterglow-run --cart\'s frames', async () => {
  const expected = execFileSync(runner, ['--system', join(served, 'slot_system.bin'), '--cart',
    join(served, 'slot_test.bin'), '--frames', '100', '--hash'], { encoding: 'utf8' })
    .split('\n').find((l) => l.startsWith('hash: '));
  const { page, log } = await openPage(
    '?frames=100&system=test-cartridges/slot_system.bin&cart=test-cartridges/slot_test.bin');
  const got = await waitFor('the test mode\'s hashes', 60000, () => page.evaluate(() => Module.afterglowPage.testResult));
  check(got === expected, `page: ${got}, runner: ${expected}`);
  check(await page.title() === 'Afterglow - slot_test.bin', `the page's title: ${await page.title()}`);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

const badLinkCases = [
  { name: 'an empty cartridge', query: 'cart=test-cartridges/empty.bin', message: 'cartridge empty.bin is empty' },
  { name: 'a cartridge that is not there', query: 'cart=test-cartridges/none.bin',
    message: 'cannot load cartridge test-cartridges/none.bin: 404' },
  { name: 'a cartridge on another site', query: 'cart=' + encodeURIComponent('https://example.com/game.bin'),
    message: 'cannot load cartridge https://example.com/game.bin: ?cart= takes a file on this page\'s own site' },
];
for (const c of badLinkCases) {
  await test(`?cart= naming ${c.name}: the message, and the built-in game runs on`, async () => {
    const { page, log } = await openPage('?exact&' + c.query);
    await waitFor(`the message "${c.message}"`, 3000, async () => (await messageText(page)).startsWith(c.message));
    await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
    await pressA(page, log);
    check(await page.title() === 'Afterglow', `the page's title: ${await page.title()}`);
    // The test mode ends with the message instead of running without the file.
    const test = await openPage('?frames=10&' + c.query);
    const got = await waitFor('the test mode\'s answer', 10000, () => test.page.evaluate(() => Module.afterglowPage.testResult));
    check(got.startsWith('error: ' + c.message), `answer: ${got}`);
    await test.page.close();
    await page.close();
  });
}

await test('a cartridge from the file picker restarts the machine with it, named in the title; F9 takes it out', async () => {
  const { page, log } = await openPage('?exact');
  await waitFor('the title', 3000, async () => (await titleLit(page)) > 100);
  await pressA(page, log);
  await (await page.$('#cart-file')).uploadFile(join(served, 'slot_test.bin'));
  await waitFor('the message "Running cartridge slot_test.bin"', 2000,
    async () => (await messageText(page)) === 'Running cartridge slot_test.bin');
  check(await page.title() === 'Afterglow - slot_test.bin', `the page's title: ${await page.title()}`);
  // A fresh start: the built-in system ROM's title again.
  await waitFor('the title after a fresh start', 3000, async () => (await titleLit(page)) > 100);
  await page.keyboard.press('F9');
  await waitFor('the message "Cartridge out"', 2000, async () => (await messageText(page)) === 'Cartridge out');
  check(await page.title() === 'Afterglow', `the page's title: ${await page.title()}`);
  check(log.errors.length === 0, `console errors: ${log.errors.join('; ')}`);
  await page.close();
});

// Installed and offline. The page from a server of the test's own (a site
// of its own, so a service worker of its own), which is then stopped, with
// the browser offline as well: the page, its program, the games and the
// last linked cartridge must come from what the service worker kept.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.bin': 'application/octet-stream' };
// nextBuild: serve sw.js as a new build's, with another version.
function startSite(port = 0, nextBuild = false) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    const file = path === '' ? 'index.html' : path;
    let body;
    try {
      body = readFileSync(file.startsWith('test-cartridges/') ? join(served, file.slice(16)) : join(pageDir, file));
    } catch {
      response.writeHead(404).end();
      return;
    }
    if (nextBuild && file === 'sw.js') body = body.toString().replace(/const VERSION = '[^']*'/, "const VERSION = 'next-build'");
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' }).end(body);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

await test('installed: manifest and icons drawn by the page\'s own picture; offline the page, NEEDLE RUN and the last linked cartridge play; a new build replaces the old', async () => {
  const site = await startSite();
  let next = null;
  const port = site.address().port;
  const origin = `http://127.0.0.1:${port}/`;
  const page = await browser.newPage();
  const errors = [];
  const log = { lines: [] };
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  page.on('console', (m) => {
    if (m.type() === 'log') log.lines.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  const linked = '?frames=100&system=test-cartridges/slot_system.bin&cart=test-cartridges/slot_test.bin';
  const expected = execFileSync(runner, ['--system', join(served, 'slot_system.bin'), '--cart',
    join(served, 'slot_test.bin'), '--frames', '100', '--hash'], { encoding: 'utf8' })
    .split('\n').find((l) => l.startsWith('hash: '));
  try {
    await page.goto(origin + '?exact', { waitUntil: 'load' });
    await waitFor('the service worker in control of the page', 20000,
      () => page.evaluate(() => navigator.serviceWorker.controller !== null));
    // The manifest and its icons: MOONDROP's title as the vector picture draws it.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons) {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.naturalWidth;
        c.height = image.naturalHeight;
        const g = c.getContext('2d');
        g.drawImage(image, 0, 0);
        const data = g.getImageData(0, 0, c.width, c.height).data;
        let lit = 0;
        for (let i = 0; i < data.length; i += 4) if (Math.max(data[i], data[i + 1], data[i + 2]) > 64) ++lit;
        icons.push({ sizes: icon.sizes, width: c.width, height: c.height, lit: lit / (c.width * c.height) });
      }
      return { name: m.name, display: m.display, start: m.start_url, icons };
    });
    check(manifest.name === 'Afterglow' && manifest.display === 'standalone' && manifest.start === './',
      `manifest: ${JSON.stringify(manifest)}`);
    for (const size of [192, 512]) {
      const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
      check(icon && icon.width === size && icon.height === size, `no ${size}x${size} icon: ${JSON.stringify(manifest.icons)}`);
      // Lines on black: some light, mostly dark.
      check(icon.lit > 0.005 && icon.lit < 0.3, `the ${size} icon is not the title's lines (lit ${icon.lit})`);
    }
    // A linked cartridge and system ROM opened while online.
    await page.goto(origin + linked, { waitUntil: 'load' });
    const online = await waitFor('the linked cartridge\'s hashes', 60000, () => page.evaluate(() => Module.afterglowPage.testResult));
    check(online === expected, `online: ${online}, runner: ${expected}`);

    // No network at all.
    await new Promise((resolve) => { site.closeAllConnections(); site.close(resolve); });
    await page.setOfflineMode(true);
    log.lines.length = 0;
    await page.goto(origin + '?exact', { waitUntil: 'load' });
    await waitFor('the title, offline', 5000, async () => (await titleLit(page)) > 100);
    await pressA(page, log);
    await waitFor('the game\'s picture, offline', 5000, async () => (await litPixels(page, 0, 0, 320, 240)) > 200);
    await page.goto(origin + '?frames=200&cart=cartridges/needle.bin', { waitUntil: 'load' });
    const needle = await waitFor('NEEDLE RUN\'s hashes, offline', 60000, () => page.evaluate(() => Module.afterglowPage.testResult));
    const needleExpected = execFileSync(runner, ['--cart', join(pageDir, 'cartridges', 'needle.bin'), '--frames', '200', '--hash'],
      { encoding: 'utf8' }).split('\n').find((l) => l.startsWith('hash: '));
    check(needle === needleExpected, `NEEDLE RUN offline: ${needle}, runner: ${needleExpected}`);
    await page.goto(origin + linked, { waitUntil: 'load' });
    const offline = await waitFor('the last linked cartridge\'s hashes, offline', 60000,
      () => page.evaluate(() => Module.afterglowPage.testResult));
    check(offline === expected, `offline: ${offline}, runner: ${expected}`);

    // A new build on the site: the next visit keeps its files and drops the old ones.
    const kept = (await page.evaluate(() => caches.keys())).filter((k) => k.startsWith('afterglow-page-'));
    check(kept.length === 1, `the page's caches before the new build: ${kept}`);
    await page.setOfflineMode(false);
    next = await startSite(port, true);
    await page.goto(origin + '?exact', { waitUntil: 'load' });
    await waitFor('the new build\'s files kept and the old ones dropped', 20000, async () => {
      const keys = await page.evaluate(() => caches.keys());
      return keys.includes('afterglow-page-next-build') && !keys.includes(kept[0]);
    });
    await page.reload({ waitUntil: 'load' });
    await waitFor('the title from the new build', 5000, async () => (await titleLit(page)) > 100);
    check(errors.length === 0, `console errors: ${errors.join('; ')}`);
  } finally {
    await page.setOfflineMode(false);
    await page.close();
    site.close();
    if (next) next.close();
  }
});

await browser.close();
rmSync(userData, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
