// Frame times of the web build in headless Chromium on a phone's screen: each world played by
// the bot at a device-pixel ratio, at full CPU and slowed, with the frame-time percentiles, the
// worst frames at the run's start, at a life lost and when something first shows on the screen,
// and the page's sprite memory. A measurement, not a test: run it by hand on a quiet machine.
//
//   node tests/web/bench_frames.mjs [--dir build/web] [--width 360] [--height 800] [--ratio 3]
//        [--rates 1,4] [--worlds 0,1,2] [--seconds 24] [--from-menu 0|1] [--json out.json]
//
// With --from-menu 1 the page starts at the menu and world 0 (the one a fresh profile has open)
// is entered with a finger's taps, as a player does (no bot: the character stands): its start is
// the tap and the 3 s after it, and the run is the --seconds after the tap.
//
// Frames are timed by the page's own animation-frame callbacks (the start of one to the start
// of the next, which is what the player sees); the game's share is the callback's own length.
// With a build that reports them (window.redrunStats), each frame also carries the distinct
// sprites drawn so far, the pictures rasterised so far and the bytes of pictures the canvas
// holds; the raster cache's bytes are read from the page's file system at the end.
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { buildFile, sendBuildFile } from './build_files.mjs';

const args = parseArgs(process.argv.slice(2));
const root = resolve(args.dir ?? 'build/web');
const width = Number(args.width ?? 360), height = Number(args.height ?? 800);
const ratio = Number(args.ratio ?? 3);
const rates = (args.rates ?? '1,4').split(',').map(Number);
const worlds = (args.worlds ?? '0,1,2').split(',').map(Number);
const seconds = Number(args.seconds ?? 24);
const fromMenu = args['from-menu'] === '1';
// From the menu: the buttons come in, "play" opens the worlds, a tap on the first enters it.
const kMenuSeconds = 4, kWorldsSeconds = 1.5, kMenuStartSeconds = 3;
// The run's first seconds are its start: the world loading and its first hazards coming in.
const kStartSeconds = 2;

function parseArgs(list) {
  const result = {};
  for (let i = 0; i < list.length; i += 2) {
    if (!list[i].startsWith('--') || i + 1 >= list.length) {
      console.error(`bench_frames: bad argument "${list[i]}"`);
      process.exit(2);
    }
    result[list[i].slice(2)] = list[i + 1];
  }
  return result;
}

// The build folder on loopback, with its compressed copies as a host sends them.
function serve() {
  const server = createServer((req, res) => {
    const file = buildFile(root, decodeURIComponent(new URL(req.url, 'http://localhost').pathname));
    if (!file) {
      res.writeHead(404);
      return res.end();
    }
    sendBuildFile(req, res, file, 'no-store');
  });
  return new Promise(done => server.listen(0, '127.0.0.1', () => done(server)));
}

// Runs in the page before its scripts: times every animation-frame callback, notes each
// vibration (a life lost, the run's end) and asks the game for its per-frame figures.
function recorder() {
  const bench = window.redrunBench = { frames: [], vibrations: [] };
  window.redrunStats = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => request(stamp => {
    const start = performance.now();
    callback(stamp);
    bench.frames.push(start, performance.now() - start);
  });
  const log = console.log.bind(console);
  console.log = (...parts) => {
    if (bench.endedAt === undefined && /^\{"scene":/.test(String(parts[0])))
      bench.endedAt = performance.now();
    log(...parts);
  };
  Object.defineProperty(navigator, 'userActivation',
                        { configurable: true, value: { hasBeenActive: true, isActive: true } });
  Object.defineProperty(navigator, 'vibrate', {
    configurable: true, writable: true,
    value: ms => { bench.vibrations.push({ at: performance.now(), ms }); return true; },
  });
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function measure(browser, base, world, rate) {
  const context = await browser.newContext({
    viewport: { width, height }, deviceScaleFactor: ratio, isMobile: true, hasTouch: true,
  });
  await context.addInitScript(recorder);
  const page = await context.newPage();
  const faults = [];
  page.on('console', m => {
    if ((m.type() === 'error' || m.type() === 'warning') &&
        !/ScriptProcessorNode is deprecated/.test(m.text()))
      faults.push(m.text());
  });
  page.on('pageerror', e => faults.push(e.message));
  // The run ends at its summary line: its seconds are up, or the bot lost it (the panel that
  // follows is not play).
  const stopped = new Promise(done => page.on('console', m => {
    if (/^\{"scene":\d+,"seconds":[\d.]+,.*\}$/.test(m.text())) done(performance.now());
  }));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  // The raster cache's files and the canvas's pictures, together, every quarter second once the
  // page is up.
  const sampleMemory = () => page.evaluate(() => {
    const bench = window.redrunBench;
    bench.memory = [];
    const sample = () => {
      let bytes = 0;
      try {
        const fs = Module.FS, folder = '/data/raster-cache';
        for (const name of fs.readdir(folder))
          if (name !== '.' && name !== '..') bytes += fs.stat(`${folder}/${name}`).size;
      } catch {
        bytes = 0;  // no folder: nothing in it
      }
      const last = window.redrunStats.at(-1);
      bench.memory.push([bytes, last ? last[2] : 0]);
      if (bench.endedAt === undefined) setTimeout(sample, 250);
    };
    sample();
  });
  let tapped = null;
  if (fromMenu) {
    // As a player: no bot (the menu took no taps with it here), the sign-in question answered
    // "Not now". The character then stands where the world puts it.
    // The program's own time runs from its start, menu and all: the benchmark ends the run.
    await page.goto(`${base}/index.html?seed=5&seconds=3600`);
    await page.waitForFunction(() => window.redrunReady === true, null, { timeout: 120000 });
    await sampleMemory();
    // The menu's places on the browser test's 390 x 844 phone, as the play area is fitted to
    // the screen's width and centred.
    const at = (x, y) => [width / 2 + (x - 195) * width / 390, height / 2 + (y - 422) * width / 390];
    // A finger's tap, held for a few frames as a finger is.
    const tap = async (x, y) => {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await page.waitForTimeout(80);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    // "Not now", tapped until the game says so (the question comes later on a slow phone).
    let declined = false;
    page.on('console', m => { if (/sign-in declined/.test(m.text())) declined = true; });
    for (let i = 0; i < 40 && !declined; ++i) {
      await page.waitForTimeout(500);
      await tap(width * 0.3, height * 0.571);
    }
    await page.waitForTimeout(kMenuSeconds * 1000);
    await tap(...at(195, 435));
    await page.waitForTimeout(kWorldsSeconds * 1000);
    tapped = await page.evaluate(() => [performance.now(), window.redrunStats.length]);
    await tap(...at(195, 658));
    await page.waitForTimeout(seconds * 1000);
  } else {
    await page.goto(`${base}/index.html?scene=${world + 2}&seed=5&autoplay&seconds=${seconds}`);
    await page.waitForFunction(() => window.redrunReady === true, null, { timeout: 120000 });
    await sampleMemory();
    await Promise.race([stopped, page.waitForTimeout((seconds * 8 + 60) * 1000)]);
  }
  // Chromium's own count of the page's JavaScript memory after a collection: the typed arrays
  // of the in-memory files are in the array buffers' backing store (with the WebAssembly's
  // memory).
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  const heapUsage = await cdp.send('Runtime.getHeapUsage');
  const found = await page.evaluate(() => {
    const cacheBytes = (() => {
      try {
        const fs = Module.FS, folder = '/data/raster-cache';
        let bytes = 0;
        for (const name of fs.readdir(folder))
          if (name !== '.' && name !== '..') bytes += fs.stat(`${folder}/${name}`).size;
        return bytes;
      } catch {
        return null;
      }
    })();
    return { endedAt: window.redrunBench.endedAt, frames: window.redrunBench.frames, vibrations: window.redrunBench.vibrations,
             memory: window.redrunBench.memory,
             stats: window.redrunStats, readyAt: window.redrunReadyAt, cacheBytes,
             canvas: [Module.canvas.width, Module.canvas.height],
             heap: Module.HEAP8 ? Module.HEAP8.length : null };
  });
  await context.close();
  found.heapUsage = heapUsage;
  if (tapped !== null) {
    found.tappedAt = tapped[0];
    // The menu's taps missed: nothing new was drawn after the world's tap.
    const seen = i => found.stats[i]?.[0] ?? 0;
    if (seen(found.stats.length - 1) <= seen(tapped[1] - 1))
      faults.push(`world ${world} was not entered from the menu`);
  }
  return summarise(world, rate, found, faults);
}

function summarise(world, rate, found, faults) {
  const at = [], work = [];
  for (let i = 0; i < found.frames.length; i += 2) {
    at.push(found.frames[i]);
    work.push(found.frames[i + 1]);
  }
  // Frame i lasts from its callback to the next one's; the last has no end.
  const frames = [];
  for (let i = 0; i + 1 < at.length; ++i)
    frames.push({ at: at[i], ms: at[i + 1] - at[i], work: work[i], stats: found.stats[i] ?? null });
  const start = found.tappedAt ?? found.readyAt ?? at[0];
  const startSeconds = found.tappedAt === undefined ? kStartSeconds : kMenuStartSeconds;
  const end = found.endedAt ?? Infinity;
  const play = frames.filter(f => f.at >= start + startSeconds * 1000 && f.at < end);
  const sorted = play.map(f => f.ms).sort((a, b) => a - b);
  const worst = list => list.reduce((m, f) => Math.max(m, f.ms), 0);
  const startFrames = frames.filter(f => f.at >= start && f.at < start + startSeconds * 1000);
  // A life lost: the frame that vibrated and the half second after it.
  const deaths = found.vibrations.filter(v => v.ms === 40);
  const deathFrames = frames.filter(f => deaths.some(v => f.at >= v.at - 20 && f.at < v.at + 500));
  // Something shown for the first time: the frame whose count of distinct sprites grew, and
  // the next one (its pictures may reach the screen a frame later).
  const shown = [];
  for (let i = 1; i < frames.length; ++i) {
    const a = frames[i - 1].stats, b = frames[i].stats;
    if (a && b && b[0] > a[0] && frames[i].at >= start + startSeconds * 1000)
      shown.push(frames[i - 1], frames[i]);
  }
  const bytes = found.stats.filter(Boolean).map(s => s[2]);
  const scales = play.filter(f => f.stats).map(f => f.stats[3]);
  const rasterised = found.stats.length ? found.stats.at(-1)?.[1] : null;
  const sortedWork = play.map(f => f.work).sort((a, b) => a - b);
  return {
    world, rate, canvas: found.canvas, frames: play.length,
    played: ((Number.isFinite(end) ? end : at.at(-1)) - start) / 1000,
    p50: percentile(sorted, 50), p95: percentile(sorted, 95), p99: percentile(sorted, 99),
    max: sorted.at(-1) ?? NaN, workP50: percentile(sortedWork, 50),
    workP99: percentile(sortedWork, 99),
    startWorst: worst(startFrames), deaths: deaths.length, deathWorst: worst(deathFrames),
    newSprites: shown.length / 2, newSpriteWorst: worst(shown),
    textureMB: bytes.length ? Math.max(...bytes) / 1e6 : null,
    cacheMB: found.cacheBytes === null ? null : found.cacheBytes / 1e6,
    cachePeakMB: Math.max(0, ...found.memory.map(m => m[0])) / 1e6,
    togetherPeakMB: Math.max(0, ...found.memory.map(m => m[0] + m[1])) / 1e6,
    jsHeapMB: found.heapUsage.usedSize / 1e6,
    arrayBuffersMB: found.heapUsage.backingStorageSize === undefined ? null
                                                                      : found.heapUsage.backingStorageSize / 1e6,
    heapMB: found.heap / 1e6, rasterised, faults,
    scale: scales.length ? { least: Math.min(...scales), last: scales.at(-1) } : null,
  };
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
const results = [];
const f = v => (v === null || v === undefined || Number.isNaN(v) ? '-' : v.toFixed(1));
console.log(`${width}x${height} at ratio ${ratio}, ${seconds} s a run` +
            (fromMenu ? ', world 0 entered from the menu' : ''));
console.log('| world | CPU | canvas | s played | frames | p50 | p95 | p99 | max | game p50/p99 | start | ' +
            'deaths (worst) | new sprites (worst) | pictures MB | raster cache MB (end/peak) | ' +
            'together peak MB | JS heap / array buffers MB | scene scale |');
console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|');
try {
  for (const world of fromMenu ? [0] : worlds)
    for (const rate of rates) {
      const r = await measure(browser, base, world, rate);
      results.push(r);
      console.log(`| ${world} | ${rate}× | ${r.canvas.join('x')} | ${f(r.played)} | ${r.frames} | ` +
                  `${f(r.p50)} | ` +
                  `${f(r.p95)} | ${f(r.p99)} | ${f(r.max)} | ${f(r.workP50)}/${f(r.workP99)} | ` +
                  `${f(r.startWorst)} | ${r.deaths} (${f(r.deathWorst)}) | ` +
                  `${r.newSprites} (${f(r.newSpriteWorst)}) | ${f(r.textureMB)} | ` +
                  `${f(r.cacheMB)}/${f(r.cachePeakMB)} | ${f(r.togetherPeakMB)} | ` +
                  `${f(r.jsHeapMB)}/${f(r.arrayBuffersMB)} | ` +
                  `${r.scale ? `${r.scale.least.toFixed(2)}–${r.scale.last.toFixed(2)}` : '-'} |`);
      for (const fault of r.faults) console.log(`  console: ${fault}`);
    }
} finally {
  await browser.close();
  server.close();
}
if (args.json) writeFileSync(args.json, JSON.stringify({ width, height, ratio, seconds, results }, null, 1));
