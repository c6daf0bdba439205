// The page's size and speed in Debian's headless Chromium: how soon the
// first picture shows, what a console frame costs paced at 50 Hz (the front
// end's timing report and the page's drawing) in a desktop's 960x720 window
// and on a phone's screen (390x844 at a device-pixel ratio of 3), and frames
// a second unpaced (the test mode). Prints figures only; it asserts nothing. Run by
// `scripts/test-web.sh --bench`:
//   node page_bench.mjs URL WASM WORKDIR
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, wasmPath, work] = process.argv.slice(2);
const wasm = readFileSync(wasmPath);
console.log(`afterglow.wasm: ${wasm.length} bytes, ${gzipSync(wasm, { level: 9 }).length} gzipped`);

const userData = mkdtempSync(join(work, 'chromium-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: userData,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  defaultViewport: { width: 960, height: 720 },
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function open(query, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(url + query, { waitUntil: 'load' });
  return { page, lines };
}

const firsts = [], readies = [], loads = [];
for (let i = 0; i < 5; ++i) {
  const { page } = await open('');
  for (let t = 0; t < 100; ++t) {
    const ms = await page.evaluate(() => Module.afterglowPage.firstPictureMs);
    if (ms !== null) {
      firsts.push(ms);
      readies.push(await page.evaluate(() => Module.afterglowPage.readyMs));
      loads.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd));
      break;
    }
    await sleep(20);
  }
  await page.close();
}
const list = (values) => values.map((v) => v.toFixed(0)).join(', ');
console.log(`after the page began to load, in ms: document read ${list(loads)}; emulator compiled and started ${list(readies)}; first picture ${list(firsts)}`);

const viewports = [
  ['desktop 960x720', null],
  ['phone 390x844 at 3x', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
];
for (const [name, viewport] of viewports) {
  const { page, lines } = await open('', viewport);
  await sleep(12500);
  for (const l of lines) if (l.startsWith('avg ')) console.log(`paced, ${name}: ${l}`);
  await page.close();
}
{
  const { page, lines } = await open('?frames=3000');
  for (let t = 0; t < 600 && !lines.some((l) => l.startsWith('test mode:')); ++t) await sleep(100);
  console.log(`unpaced: ${lines.find((l) => l.startsWith('test mode:'))}`);
  await page.close();
}
await browser.close();
rmSync(userData, { recursive: true, force: true });
