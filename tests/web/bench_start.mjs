// How soon the page shows its first frame, in headless Chromium on an emulated phone, served on
// loopback with the build's compressed copies as a host sends them.
//
//   node tests/web/bench_start.mjs [--dir build/web] [--runs 3] [--out build/web-bench]
//        [--cases 360x800@1,360x800@3] [--cpu 1,4] [--network 1]
//
// For each screen (CSS size @ device-pixel ratio) and CPU slowdown (CDP
// Emulation.setCPUThrottlingRate), a fresh profile is opened: its first visit is the cold
// start, then, once the page has kept what it keeps (the service worker's files, the pictures
// it rasterised), a new tab on the same profile is the warm start. With --network 1, the same at
// ratio 3 over a phone's network (CDP Network.emulateNetworkConditions: 1.6 Mbps down, 750 kbps
// up, 150 ms). The figure is navigation start to `redrunReadyAt` (the first presented frame);
// the median of the runs is printed, every run in <out>/start.json. Not a test: it fails only
// when a page does not start.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { buildFile, sendBuildFile } from './build_files.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const root = resolve(args.dir ?? 'build/web');
const out = resolve(args.out ?? 'build/web-bench');
const runs = Number(args.runs ?? 3);
const screens = (args.cases ?? '360x800@1,360x800@3').split(',').map(s => {
  const [, w, h, r] = /^(\d+)x(\d+)@([\d.]+)$/.exec(s) ?? fail(`bad screen "${s}"`);
  return { width: Number(w), height: Number(h), ratio: Number(r) };
});
const cpus = (args.cpu ?? '1,4').split(',').map(Number);
const network = (args.network ?? '1') !== '0';
mkdirSync(out, { recursive: true });

function fail(message) {
  console.error(`start bench: FAILED: ${message}`);
  process.exit(1);
}

const server = await new Promise(done => {
  const s = createServer((req, res) => {
    const file = buildFile(root, decodeURIComponent(new URL(req.url, 'http://localhost').pathname));
    if (!file) {
      res.writeHead(404);
      return res.end();
    }
    sendBuildFile(req, res, file, 'no-cache');
  });
  s.listen(0, '127.0.0.1', () => done(s));
});
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const launch = {
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
};

// One visit in a new tab: milliseconds from navigation to the first frame.
async function visit(context, cpu, slowNetwork) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const faults = [];
  page.on('pageerror', e => faults.push(e.message));
  page.on('console', m => { if (m.type() === 'error') faults.push(m.text()); });
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  if (slowNetwork) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  }
  await page.goto(base, { waitUntil: 'commit' });
  try {
    await page.waitForFunction(() => window.redrunReady === true, null,
                               { timeout: 120000, polling: 50 });
  } catch {
    fail(`no first frame; the page said: ${faults.join(' | ') || 'nothing'}`);
  }
  const ms = await page.evaluate(() => window.redrunReadyAt);
  if (faults.length) fail(`errors in the page: ${faults.join(' | ')}`);
  return { page, cdp, ms };
}

// What a first visit keeps for the next one: the service worker in charge of its cache, and
// whatever the page says it is still keeping (`redrunSettled`, where the page has it).
// Polled with evaluate, which waits for the check's promise: waitForFunction took the promise
// itself for a yes, so a warm start could begin while the worker was still installing.
async function settle(page) {
  const giveUp = Date.now() + 180000;
  while (!(await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration?.active?.state === 'activated' && window.redrunSettled !== false;
  }))) {
    if (Date.now() > giveUp) fail('the first visit did not keep what it keeps within 3 minutes');
    await new Promise(done => setTimeout(done, 200));
  }
}

const median = list => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const results = [];
async function measure(label, screen, cpu, slowNetwork) {
  const cold = [], warm = [];
  for (let i = 0; i < runs; ++i) {
    const folder = mkdtempSync(join(tmpdir(), 'redrun-bench-'));
    const context = await chromium.launchPersistentContext(folder, {
      ...launch, viewport: { width: screen.width, height: screen.height },
      deviceScaleFactor: screen.ratio, isMobile: true, hasTouch: true });
    try {
      for (const p of context.pages()) await p.close();
      const first = await visit(context, cpu, slowNetwork);
      cold.push(first.ms);
      // Keeping runs at full speed: the slowdown is for the start being measured.
      if (cpu > 1) await first.cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await settle(first.page);
      await first.page.close();
      const second = await visit(context, cpu, slowNetwork);
      warm.push(second.ms);
      await second.page.close();
    } finally {
      await context.close();
      rmSync(folder, { recursive: true, force: true });
    }
  }
  const row = { label, screen: `${screen.width}x${screen.height}@${screen.ratio}`, cpu,
                network: slowNetwork ? '1.6 Mbps, 150 ms' : 'loopback', cold, warm,
                coldMedian: median(cold), warmMedian: median(warm) };
  results.push(row);
  console.log(`| ${row.screen} | ${cpu}× | ${row.network} | ${row.coldMedian.toFixed(0)} | ` +
              `${row.warmMedian.toFixed(0)} | ${cold.map(v => v.toFixed(0)).join(', ')} / ` +
              `${warm.map(v => v.toFixed(0)).join(', ')} |`);
}

console.log(`| screen | CPU | network | cold ms | warm ms | runs (cold / warm) |`);
console.log('|---|---|---|---|---|---|');
for (const screen of screens)
  for (const cpu of cpus) await measure('start', screen, cpu, false);
if (network) {
  const phone = screens.find(s => s.ratio === 3) ?? screens.at(-1);
  await measure('network', phone, 1, true);
}
writeFileSync(join(out, 'start.json'), JSON.stringify({ runs, results }, null, 2));
server.close();
