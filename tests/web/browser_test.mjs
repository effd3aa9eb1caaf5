// Plays the web build in headless Chromium as a phone would: a 390 x 844 touch screen.
//
//   node tests/web/browser_test.mjs [--dir build/web] [--out build/web-test]
//
// It serves the page itself on loopback, then: loads the menu on a fresh profile, starts
// world 0, drags the character with a finger and checks it followed, stands still until the
// world's hazards end the run and the game-over panel shows, reloads and finds the run's best
// kept, lets the bot play the boss world to its end and finds its coins kept; given the desktop program (--desktop build/release/app/redrun), it records a run of
// each world with it and replays each in the page to the same summary line. Screenshots go to
// the --out folder. Exits non-zero on the
// first failure, saying what it waited for.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { chromium } from 'playwright-core';

const args = parseArgs(process.argv.slice(2));
const root = resolve(args.dir ?? 'build/web');
const out = resolve(args.out ?? 'build/web-test');
const page_name = args.page ?? 'index.html';
mkdirSync(out, { recursive: true });

function parseArgs(list) {
  const result = {};
  for (let i = 0; i < list.length; i += 2) {
    if (!list[i].startsWith('--') || i + 1 >= list.length) fail(`bad argument "${list[i]}"`);
    result[list[i].slice(2)] = list[i + 1];
  }
  return result;
}

function fail(message) {
  console.error(`browser test: FAILED: ${message}`);
  process.exit(1);
}

function step(message) {
  console.log(`browser test: ${message}`);
}

// --- a static server on loopback ------------------------------------------------------------

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.ico': 'image/x-icon',
};

function serve(folder) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const file = normalize(join(folder, path));
    // Only files inside the served folder; everything else is "not found".
    if (file !== folder && !file.startsWith(folder + sep)) return notFound(res);
    try {
      if (!statSync(file).isFile()) return notFound(res);
      res.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(readFileSync(file));
    } catch {
      notFound(res);
    }
  });
  return new Promise(done => server.listen(0, '127.0.0.1', () => done(server)));
}

function notFound(res) {
  res.writeHead(404);
  res.end();
}

// --- the page's console -----------------------------------------------------------------------

class Console {
  constructor(page) {
    this.lines = [];
    this.waiters = [];
    page.on('console', msg => this.add(msg.text()));
    page.on('pageerror', error => this.add(`[page error] ${error.message}`));
  }
  add(line) {
    this.lines.push(line);
    if (process.env.REDRUN_WEB_VERBOSE) console.log(`  | ${line}`);
    this.waiters = this.waiters.filter(w => !w.check(line));
  }
  mark() {
    return this.lines.length;
  }
  // The first line from `from` on that matches `pattern`, waiting up to `seconds`.
  wait(pattern, seconds, from = 0) {
    const found = this.lines.slice(from).find(l => pattern.test(l));
    if (found) return Promise.resolve(found);
    return new Promise((done, failed) => {
      const timer = setTimeout(() => failed(new Error(
          `no console line like ${pattern} within ${seconds} s; the last lines:\n  ` +
          this.lines.slice(-15).join('\n  '))), seconds * 1000);
      this.waiters.push({ check: line => {
        if (!pattern.test(line)) return false;
        clearTimeout(timer);
        done(line);
        return true;
      } });
    });
  }
  // Errors and warnings: a run in the page has none.
  faults(from = 0) {
    return this.lines.slice(from).filter(l => /^\[(error|warning)\]|\[page error\]/.test(l));
  }
}

const kSummary = /^\{"scene":\d+,.*"ended":"\w+"\}$/;
// Logged in the frame that books a finished run and shows its panel.
const kBooked = /^\[info\] isi(True|False)$/;
const kProgress = /^\[info\] Progress: best (\d+), best in world 2 (\d+), coins (\d+), bronze (\d+)$/;

// Records 20 s of the bot in `scene` with the desktop program; returns its summary line.
function record(program, scene, file) {
  const data = mkdtempSync(join(tmpdir(), 'redrun-web-'));
  try {
    const printed = execFileSync(program, ['--headless', '--autoplay', '--seconds', '20',
                                           '--scene', String(scene), '--seed', '5',
                                           '--record', file, '--data-dir', data],
                                 { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return printed.trim().split('\n').pop();
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

function progressOf(line) {
  const [, best, best2, coins, bronze] = line.match(kProgress).map(Number);
  return { best, best2, coins, bronze };
}

// --- looking at the screen ------------------------------------------------------------------

// Where the player's red is on the screen, in CSS pixels: the mean of the pixels close to the
// character's colour (the hearts of the counters are a lighter red).
async function redCentre(page) {
  const shot = (await page.screenshot()).toString('base64');
  return page.evaluate(async data => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const { data: px, width, height } = g.getImageData(0, 0, image.width, image.height);
    let sx = 0, sy = 0, n = 0;
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        const [r, gr, b] = [px[i], px[i + 1], px[i + 2]];
        // The character's body red, #E53935; the walls' reds are darker, the danger
        // accents orange.
        if (Math.abs(r - 229) <= 8 && Math.abs(gr - 57) <= 8 && Math.abs(b - 53) <= 8) {
          sx += x; sy += y; ++n;
        }
      }
    const scale = width / window.innerWidth;
    return n < 20 ? null : { x: sx / n / scale, y: sy / n / scale, pixels: n };
  }, shot);
}

// A finger on the touch screen, through the DevTools protocol: touches reach the page as
// real touch events, which the game reads as fingers.
class Finger {
  constructor(cdp) {
    this.cdp = cdp;
  }
  async down(x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  }
  async move(x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
  }
  async up() {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  async tap(page, x, y) {
    await this.down(x, y);
    await page.waitForTimeout(80);
    await this.up();
  }
  // Drags from (x, y) by (dx, dy) over `seconds`, one move per frame.
  async drag(page, x, y, dx, dy, seconds) {
    await this.down(x, y);
    const moves = Math.round(seconds * 60);
    for (let i = 1; i <= moves; ++i) {
      await this.move(x + (dx * i) / moves, y + (dy * i) / moves);
      await page.waitForTimeout(1000 / 60);
    }
  }
}

// --- the test ---------------------------------------------------------------------------------

// Loads the page with `query` and waits for its first frame (a replay draws none: it plays
// its recorded frames headless, as on the desktop, and prints its summary line).
// The test reads the page's information lines too, which a player's console is spared.
async function open(page, query, log, { drawn = true } = {}) {
  const from = log.mark();
  await page.goto(`${base}/${page_name}${query ? `${query}&verbose` : '?verbose'}`);
  if (!drawn) return { from, firstFrame: null };
  await page.waitForFunction(() => window.redrunReady === true, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.redrunReadyAt ?? null);
  return { from, firstFrame };
}

const server = await serve(root);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
let status = 0;
try {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const log = new Console(page);
  const finger = new Finger(await context.newCDPSession(page));
  const report = {};

  // A fresh profile starts on the menu with nothing kept.
  let visit = await open(page, '', log);
  report.firstFrameMs = visit.firstFrame;
  const fresh = progressOf(await log.wait(kProgress, 30, visit.from));
  if (fresh.best !== 0 || fresh.coins !== 0) fail(`a fresh profile has progress: ${JSON.stringify(fresh)}`);
  // The first start asks to sign in to the games service; the player says "Not now", the
  // left button of the question in the middle of the screen.
  await page.waitForTimeout(1000);
  await page.screenshot({ path: join(out, 'sign-in.png') });
  await finger.tap(page, 390 * 0.3, 844 * 0.571);
  await log.wait(/Games service: sign-in declined/, 10, visit.from);
  await page.waitForTimeout(4000);  // the menu's buttons come in
  await page.screenshot({ path: join(out, 'menu.png') });
  step(`menu shown, first frame ${visit.firstFrame?.toFixed(0)} ms after navigation`);

  // World 0: the character follows a drag upwards.
  visit = await open(page, '?scene=2&seed=5', log);
  // The games profile was kept too: the answer is not asked for again.
  await log.wait(/not asking again at start/, 10, visit.from);
  await page.waitForTimeout(1000);
  await page.screenshot({ path: join(out, 'run-start.png') });
  let before = null;
  for (let look = 0; look < 5 && !before; ++look) before = await redCentre(page);
  if (!before) fail('no red character on the screen of world 0');
  // Straight up, towards the gap the first wall leaves, and looked at while the finger is
  // still down: a loaded machine may slow the page, and the world's hazards come soon.
  await finger.drag(page, 195, 640, 0, -50, 0.35);
  let after = null;
  for (let look = 0; look < 5; ++look) {
    after = await redCentre(page);
    if (!after || before.y - after.y >= 15) break;
    await page.waitForTimeout(100);
  }
  await finger.up();
  await page.screenshot({ path: join(out, 'run.png') });
  if (!after || before.y - after.y < 15)
    fail(`the character did not follow the drag: ${JSON.stringify({ before, after })}`);
  step(`the character followed the drag from (${before.x.toFixed(0)}, ${before.y.toFixed(0)}) ` +
       `to (${after.x.toFixed(0)}, ${after.y.toFixed(0)})`);

  // Standing still, the world's hazards end the run; the game-over panel follows.
  const summaryLine = await log.wait(kSummary, 120, visit.from);
  const summary = JSON.parse(summaryLine);
  if (summary.ended !== 'died') fail(`the run ended "${summary.ended}", not "died"`);
  await log.wait(kBooked, 30, visit.from);
  await page.waitForTimeout(1000);
  await page.screenshot({ path: join(out, 'gameover.png') });
  step(`the run ended: ${summaryLine}`);
  const faults = log.faults(visit.from);
  if (faults.length) fail(`the run logged faults:\n  ${faults.join('\n  ')}`);

  // A reload finds the run's best kept.
  visit = await open(page, '', log);
  const kept = progressOf(await log.wait(kProgress, 30, visit.from));
  if (kept.best !== summary.score) fail(`best ${kept.best} kept, the run scored ${summary.score}`);
  if (kept.coins < summary.coins) fail(`${kept.coins} coins kept, the run took ${summary.coins}`);

  // The bot plays the boss world, where coins come thick, to its end; a reload finds them
  // added to the kept ones, and a second reload changes nothing.
  visit = await open(page, '?scene=3&seed=6&autoplay', log);
  const bossLine = await log.wait(kSummary, 300, visit.from);
  const bossRun = JSON.parse(bossLine);
  if (bossRun.ended === 'running' || bossRun.coins === 0)
    fail(`the boss world's run ended ${bossLine}: no coins to keep`);
  // The run is booked as its panel comes up, after the game-over delay; then a moment for
  // the page to write it through.
  await log.wait(kBooked, 30, visit.from);
  await page.waitForTimeout(1000);
  step(`the bot's run of the boss world ended: ${bossLine}`);
  visit = await open(page, '', log);
  const later = progressOf(await log.wait(kProgress, 30, visit.from));
  if (later.coins < kept.coins + bossRun.coins)
    fail(`${later.coins} coins kept, after ${kept.coins} and a run that took ${bossRun.coins}`);
  if (later.best !== kept.best) fail(`the best went from ${kept.best} to ${later.best}`);
  visit = await open(page, '', log);
  const again = progressOf(await log.wait(kProgress, 30, visit.from));
  if (JSON.stringify(again) !== JSON.stringify(later))
    fail(`a second reload changed progress: ${JSON.stringify(later)} then ${JSON.stringify(again)}`);
  step(`progress kept across reloads: ${JSON.stringify(kept)}, then ${JSON.stringify(later)}`);

  // Runs recorded by the desktop program replay in the browser to the desktop's summary line.
  if (args.desktop) {
    report.replays = [];
    for (const scene of [2, 3, 4]) {
      const name = `scene-${scene}.rec`;
      const desktop = record(args.desktop, scene, join(root, name));
      visit = await open(page, `?replay=${name}`, log, { drawn: false });
      const line = await log.wait(kSummary, 120, visit.from);
      report.replays.push({ scene, desktop, browser: line });
      if (line !== desktop) fail(`scene ${scene} replayed to ${line}, the desktop's ${desktop}`);
      step(`scene ${scene}'s recording replayed to the desktop's ${line}`);
    }
  }
  writeFileSync(join(out, 'report.json'), JSON.stringify(report, null, 2));
  step(`passed; screenshots in ${out}`);
} catch (error) {
  console.error(`browser test: FAILED: ${error.message}`);
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
