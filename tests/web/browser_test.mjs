// Plays the web build in headless Chromium as a phone would: a 390 x 844 touch screen.
//
//   node tests/web/browser_test.mjs [--dir build/web] [--out build/web-test]
//
// It serves the page itself on loopback, compressed as a host would, then: loads the menu on a
// fresh profile behind its splash, checks the manifest, its icons and that Chromium finds
// nothing missing for installing it, shares from the menu (the share sheet, then the
// clipboard), starts world 0, drags the character with a finger and checks it followed, finds
// the screen kept on during the run and let go on a pause, stands still until the world's
// hazards end the run (a vibration on each hit) and the game-over panel shows, reloads and
// finds the run's best kept, lets the bot play the boss world to its end and finds its coins
// kept; given the desktop program (--desktop build/release/app/redrun), it records a five-minute
// run of each world with it and replays each on the desktop and in the page to the same
// summary line. On a second fresh
// profile it cuts the network after the first visit and plays a run offline, then serves a new
// build and finds it taking over at the next start only. Last, screenshots at 360 x 800 with a
// notched phone's safe-area insets. Screenshots go to the --out folder. Any console error or
// warning, and any request that fails, fails the test. Exits non-zero on the first failure,
// saying what it waited for.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync,
         utimesSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildFile, sendBuildFile } from './build_files.mjs';

const args = parseArgs(process.argv.slice(2));
const root = resolve(args.dir ?? 'build/web');
const out = resolve(args.out ?? 'build/web-test');
const page_name = args.page ?? 'index.html';
const source = fileURLToPath(new URL('../..', import.meta.url));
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

// The served folder can change (a new build), and the network can be cut: then every request
// that reaches the server is noted and its connection dropped, as without a network.
const served = { folder: root, cut: false, whileCut: [], encoded: new Set(), held: new Map() };

function serve() {
  const server = createServer(async (req, res) => {
    // A file held back is sent once its promise is kept.
    const held = served.held.get(new URL(req.url, 'http://localhost').pathname);
    if (held) await held;
    if (served.cut) {
      served.whileCut.push(req.url);
      req.socket.destroy();
      return;
    }
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    // Only files inside the served folder; everything else is "not found".
    const file = buildFile(served.folder, path);
    if (!file) return notFound(res);
    let encoding;
    try {
      encoding = sendBuildFile(req, res, file, 'no-store');
    } catch {
      return notFound(res);
    }
    if (encoding) served.encoded.add(`${path.endsWith('/') ? path + 'index.html' : path} ${encoding}`);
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

// Five minutes of the bot: long enough for the runs to part where the desktop's and the
// browser's arithmetic would (turned pieces, aimed spikes, fanned projectiles).
const kReplaySeconds = 300;

// The last line the desktop program printed, run on a data folder of its own.
function desktopLine(program, args) {
  const data = mkdtempSync(join(tmpdir(), 'redrun-web-'));
  try {
    const printed = execFileSync(program, [...args, '--data-dir', data],
                                 { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return printed.trim().split('\n').pop();
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

// Records `seconds` of the bot in `scene` with the desktop program; returns its summary line
// and the desktop's own replay of the file, which must agree.
function record(program, scene, file, seconds) {
  // The bot restarts the world after each run's end, so the five minutes are of play.
  const recorded = desktopLine(program, ['--headless', '--autoplay', '--restarts',
                                         '--seconds', String(seconds),
                                         '--scene', String(scene), '--seed', '5',
                                         '--record', file]);
  const replayed = desktopLine(program, ['--replay', file]);
  if (replayed !== recorded)
    fail(`scene ${scene}: the desktop replayed its recording to ${replayed}, not ${recorded}`);
  return recorded;
}

function progressOf(line) {
  const [, best, best2, coins, bronze] = line.match(kProgress).map(Number);
  return { best, best2, coins, bronze };
}

// --- what no page may show --------------------------------------------------------------------

// Console errors and warnings (the game's and the browser's own: a failed load, an intervention,
// a deprecation) and failed requests, from every page; the end of the test fails on any.
const faults = [];
// The ones the page cannot avoid, each with why; any other fails.
const kUnavoidable = [
  // SDL's audio (2.26, Debian's) plays through a ScriptProcessorNode, which Chromium calls
  // deprecated once a page; only an audio backend of our own would spare it.
  /^\[(console|deprecation) warning\] The ScriptProcessorNode is deprecated/,
];

async function watch(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Log.enable');
  cdp.on('Log.entryAdded', ({ entry }) => {
    if (entry.level === 'error' || entry.level === 'warning')
      faults.push(`[${entry.source} ${entry.level}] ${entry.text} ${entry.url ?? ''}`);
  });
  page.on('console', msg => {
    if (msg.type() === 'error' || msg.type() === 'warning')
      faults.push(`[console ${msg.type()}] ${msg.text()}`);
  });
  page.on('pageerror', error => faults.push(`[page error] ${error.message}`));
  page.on('response', response => {
    if (response.status() >= 400) faults.push(`[HTTP ${response.status()}] ${response.url()}`);
  });
  page.on('requestfailed', request =>
    faults.push(`[request failed] ${request.url()} ${request.failure()?.errorText}`));
  return cdp;
}

// What the page asks of the phone, recorded in `window.redrunTest`: the share sheet, the
// vibrations, the screen's wake locks; and the splash's progress bar as it fills. The page's own
// figures per frame (`window.redrunStats`) say what each frame rasterised.
function recorder() {
  const record = window.redrunTest = { shares: [], vibrations: [], locks: [], fills: [] };
  window.redrunStats = [];
  const define = (name, value) =>
    Object.defineProperty(navigator, name, { configurable: true, writable: true, value });
  define('share', data => {
    record.shares.push({ text: data.text, url: data.url });
    return Promise.resolve();
  });
  define('canShare', () => true);
  define('vibrate', milliseconds => {
    record.vibrations.push(milliseconds);
    return true;
  });
  define('wakeLock', {
    request: type => {
      const lock = new EventTarget();
      Object.assign(lock, { type, released: false });
      lock.release = () => {
        if (!lock.released) {
          lock.released = true;
          lock.dispatchEvent(new Event('release'));
        }
        return Promise.resolve();
      };
      record.locks.push(lock);
      return Promise.resolve(lock);
    },
  });
  new MutationObserver(changes => {
    for (const change of changes)
      if (change.target.id === 'fill') record.fills.push(parseFloat(change.target.style.width));
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['style'] });
}

// The screen's lock: "held" while one is, else "released" or "never".
function screenLock(page) {
  return page.evaluate(() => {
    const locks = window.redrunTest.locks;
    if (!locks.length) return 'never';
    return locks.some(l => !l.released) ? 'held' : 'released';
  });
}

async function waitFor(what, seconds, check) {
  for (const until = Date.now() + seconds * 1000; Date.now() < until;) {
    const value = await check();
    if (value) return value;
    await new Promise(done => setTimeout(done, 100));
  }
  fail(`no ${what} within ${seconds} s`);
}

// The page's build, as written into it, and the service worker's once it is in charge.
const buildOf = page =>
  page.evaluate(() => document.querySelector('meta[name="redrun-build"]').content);
const cachesOf = page => page.evaluate(() => caches.keys());
const workerState = page => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return { active: registration?.active?.state ?? null,
           waiting: registration?.waiting?.state ?? null,
           controlled: !!navigator.serviceWorker.controller };
});

// A second build of the page, as the build would write it from a changed page: the first one's
// files, finished again by the build's own step from a page that differs by a comment.
function secondBuild(first) {
  const folder = mkdtempSync(join(tmpdir(), 'redrun-build-'));
  for (const name of readdirSync(first))
    if (/^(index\.html|redrun[.-]|icon-|manifest\.|sw\.js)/.test(name) && !name.endsWith('.rec'))
      copyFileSync(join(first, name), join(folder, name));
  // The copies' times as the build left them, so that only changed files are compressed anew.
  for (const name of readdirSync(folder)) {
    const { atime, mtime } = statSync(join(first, name));
    utimesSync(join(folder, name), atime, mtime);
  }
  const shell = join(folder, 'shell.html');
  writeFileSync(shell, readFileSync(join(source, 'app/web/shell.html'), 'utf8') +
                '<!-- a second build -->\n');
  execFileSync('cmake', [`-DWEB=${join(source, 'app/web')}`, `-DOUT=${folder}`,
                         `-DSKIN=${join(source, 'game/resources/Characters/skin0.svg')}`,
                         `-DSHELL=${shell}`, '-P', join(source, 'app/web/finish_page.cmake')],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  rmSync(shell);
  return folder;
}

// The manifest and its icons, as a phone's browser reads them before installing the page.
async function checkManifest(page) {
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href);
    const manifest = await response.json();
    const icons = [];
    for (const icon of manifest.icons) {
      const bytes = await (await fetch(new URL(icon.src, link.href))).blob();
      const image = await createImageBitmap(bytes);
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      const { data } = g.getImageData(0, 0, image.width, image.height);
      // The character's red, and how far from the middle it reaches (a share of the side).
      let red = 0, reach = 0;
      for (let y = 0; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x) {
          const i = (y * image.width + x) * 4;
          if (Math.abs(data[i] - 229) > 12 || Math.abs(data[i + 1] - 57) > 12 ||
              Math.abs(data[i + 2] - 53) > 12) continue;
          ++red;
          reach = Math.max(reach, Math.hypot(x + 0.5 - image.width / 2,
                                             y + 0.5 - image.height / 2) / image.width);
        }
      icons.push({ ...icon, width: image.width, height: image.height, red: red / data.length * 4,
                   reach, corner: data[3] });
    }
    const meta = name => document.querySelector(`meta[name="${name}"]`)?.content;
    const links = [...document.querySelectorAll('link[rel="icon"], link[rel="apple-touch-icon"]')];
    const linked = [];
    for (const l of links) linked.push({ rel: l.rel, ok: (await fetch(l.href)).ok });
    return { type: response.headers.get('content-type'), manifest, icons, linked,
             theme: meta('theme-color'),
             splash: getComputedStyle(document.getElementById('splash') ?? document.body).backgroundColor };
  });
  const m = found.manifest;
  const problems = [];
  if (!/manifest\+json/.test(found.type)) problems.push(`served as ${found.type}`);
  if (m.name !== 'Red Run' || !m.short_name) problems.push('no name or short name');
  if (!['fullscreen', 'standalone'].includes(m.display)) problems.push(`display ${m.display}`);
  if (m.orientation !== 'portrait') problems.push(`orientation ${m.orientation}`);
  if (m.theme_color !== found.theme || m.background_color !== m.theme_color)
    problems.push(`colours ${m.theme_color}, ${m.background_color}, the page's ${found.theme}`);
  for (const [size, purpose] of [[192, 'any'], [512, 'any'], [512, 'maskable']]) {
    const icon = found.icons.find(i => i.sizes === `${size}x${size}` && i.purpose === purpose);
    if (!icon) {
      problems.push(`no ${purpose} icon of ${size}`);
      continue;
    }
    if (icon.width !== size || icon.height !== size)
      problems.push(`${icon.src} is ${icon.width} x ${icon.height}`);
    // The game's own character fills a good part of it; a maskable one keeps it inside the
    // circle every mask leaves (a radius of 40 % of the side) and has no clear corners.
    if (icon.red < 0.05) problems.push(`${icon.src}: ${(icon.red * 100).toFixed(0)} % red`);
    if (purpose === 'maskable' && (icon.reach > 0.4 || icon.corner !== 255))
      problems.push(`${icon.src} reaches ${icon.reach.toFixed(2)}, corner alpha ${icon.corner}`);
  }
  if (!found.linked.some(l => l.rel === 'icon' && l.ok)) problems.push('no favicon');
  if (!found.linked.some(l => l.rel === 'apple-touch-icon' && l.ok)) problems.push('no apple-touch-icon');
  if (problems.length) fail(`the manifest: ${problems.join('; ')}`);
  return found;
}

async function checkInstallable(cdp, when) {
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length)
    fail(`not installable ${when}: ${JSON.stringify(installabilityErrors)}`);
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
  await page.goto(`${base}/${page_name}${query ? `${query}&verbose` : '?verbose'}`,
                  { waitUntil: 'domcontentloaded' });
  if (!drawn) return { from, firstFrame: null };
  // The splash is there from the page's first bytes, before anything of the game has come.
  const splash = await page.evaluate(() => {
    const element = document.getElementById('splash');
    return !!element && element.getBoundingClientRect().height > 0 && !window.redrunReady;
  });
  await page.waitForFunction(() => window.redrunReady === true, null, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.redrunReadyAt ?? null);
  return { from, firstFrame, splash };
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}`;
// Each profile is a browser of its own on a folder of its own: Chromium installs nothing from
// an incognito one, which is what a bare new context is.
const launch = {
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
};
const profiles = [];
async function profile(options) {
  const folder = mkdtempSync(join(tmpdir(), 'redrun-profile-'));
  const context = await chromium.launchPersistentContext(folder, { ...launch, ...options });
  profiles.push({ folder, context });
  return context;
}
const phone = {
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
};
const kShareButton = [390 * 0.357, 844 * 0.77];
const kShareLine = 'My best time in Red Run: 00';
let status = 0;
try {
  const context = await profile(phone);
  await context.addInitScript(recorder);
  const page = context.pages()[0] ?? await context.newPage();
  const log = new Console(page);
  const cdp = await watch(page);
  const finger = new Finger(cdp);
  const report = {};

  // A fresh profile starts on the menu with nothing kept, behind the splash, whose bar fills.
  let visit = await open(page, '', log);
  report.firstFrameMs = visit.firstFrame;
  if (!visit.splash) fail('no splash while the page loads');
  const fills = await page.evaluate(() => window.redrunTest.fills);
  if (fills.length < 3 || fills.some((f, i) => i > 0 && f < fills[i - 1]) || fills.at(-1) !== 100)
    fail(`the splash's bar did not fill up: ${JSON.stringify(fills)}`);
  await page.waitForFunction(() => !document.getElementById('splash'), null, { timeout: 5000 });
  const fresh = progressOf(await log.wait(kProgress, 30, visit.from));
  if (fresh.best !== 0 || fresh.coins !== 0) fail(`a fresh profile has progress: ${JSON.stringify(fresh)}`);
  const encoded = [...served.encoded];
  for (const file of ['redrun.wasm', 'redrun.data', 'redrun.js'])
    if (!encoded.some(e => e.startsWith(`/${file} `))) fail(`${file} was not served compressed`);
  step(`splash shown, its bar through ${fills.length} steps; served compressed: ${encoded.join(', ')}`);
  // This phone's canvas (739 x 1600) is one the build made the first frame's pictures for: the
  // first frame drew them and rasterised nothing.
  const firstStats = await page.evaluate(() => window.redrunStats[0] ?? null);
  if (!firstStats || firstStats[1] !== 0)
    fail(`the first frame rasterised pictures the build made: ${JSON.stringify(firstStats)}`);
  step('the first frame drew the pictures the build made, rasterising none');

  // Installable: the manifest and its icons, and Chromium's own verdict.
  const found = await checkManifest(page);
  await checkInstallable(cdp, 'on the first visit');
  step(`manifest: ${found.manifest.display}, ${found.manifest.orientation}, ` +
       `${found.manifest.theme_color}; icons ${found.icons.map(i =>
         `${i.src} ${i.width}px ${(i.red * 100).toFixed(0)}% red`).join(', ')}; no installability error`);

  // The first start asks to sign in to the games service; the player says "Not now", the
  // left button of the question in the middle of the screen.
  await page.waitForTimeout(1000);
  await page.screenshot({ path: join(out, 'sign-in.png') });
  await finger.tap(page, 390 * 0.3, 844 * 0.571);
  await log.wait(/Games service: sign-in declined/, 10, visit.from);
  await page.waitForTimeout(4000);  // the menu's buttons come in
  await page.screenshot({ path: join(out, 'menu.png') });
  step(`menu shown, first frame ${visit.firstFrame?.toFixed(0)} ms after navigation`);

  // Share: the phone's share sheet with the game's line and the page's address; without a
  // sheet the clipboard, which then holds the line; "copied" only when the copy was made.
  let mark = log.mark();
  await finger.tap(page, ...kShareButton);
  await log.wait(/^\[info\] Shared through the share sheet$/, 10, mark);
  const shares = await page.evaluate(() => window.redrunTest.shares);
  if (shares.length !== 1 || shares[0].text !== kShareLine || shares[0].url !== `${base}/index.html`)
    fail(`the share sheet got ${JSON.stringify(shares)}`);
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  await page.evaluate(() => { navigator.share = undefined; });
  mark = log.mark();
  await finger.tap(page, ...kShareButton);
  await log.wait(/^\[info\] Share line copied to the clipboard$/, 10, mark);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  if (copied !== kShareLine) fail(`"copied", and the clipboard holds "${copied}"`);
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('no', 'NotAllowedError'));
  });
  mark = log.mark();
  await finger.tap(page, ...kShareButton);
  await log.wait(/^\[info\] Nothing shared or copied$/, 10, mark);
  await page.waitForTimeout(500);
  if (log.lines.slice(mark).some(l => /copied to the clipboard/.test(l)))
    fail('a copy that failed was announced');
  step(`shared ${JSON.stringify(shares[0])}; without a sheet copied; a refused copy not announced`);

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

  // The screen is kept on while the run is in play, let go on a pause (the back key) and
  // taken again on resuming.
  const duringRun = await screenLock(page);
  await page.keyboard.press('Escape');
  await waitFor('screen lock let go on a pause', 5,
                async () => await screenLock(page) === 'released');
  await page.keyboard.press('Escape');
  await waitFor('screen lock taken again on resuming', 5,
                async () => await screenLock(page) === 'held');
  if (duringRun !== 'held') fail(`the screen's lock during the run: ${duringRun}`);
  step('the screen kept on during the run, let go on a pause, kept on again after it');

  // Standing still, the world's hazards end the run; the game-over panel follows. Each life
  // lost vibrates briefly, the end longer.
  const summaryLine = await log.wait(kSummary, 120, visit.from);
  const summary = JSON.parse(summaryLine);
  if (summary.ended !== 'died') fail(`the run ended "${summary.ended}", not "died"`);
  await log.wait(kBooked, 30, visit.from);
  await page.waitForTimeout(1000);
  await page.screenshot({ path: join(out, 'gameover.png') });
  step(`the run ended: ${summaryLine}`);
  const vibrations = await page.evaluate(() => window.redrunTest.vibrations);
  if (vibrations.length < 2 || vibrations.at(-1) <= vibrations[0] || !(vibrations[0] > 0))
    fail(`vibrations on the hits and the end: ${JSON.stringify(vibrations)}`);
  if (await screenLock(page) !== 'released') fail('the screen is still kept on after the run');
  step(`vibrated ${JSON.stringify(vibrations)} ms on the hits and the end`);
  const runFaults = log.faults(visit.from);
  if (runFaults.length) fail(`the run logged faults:\n  ${runFaults.join('\n  ')}`);

  // The page's sprites: the canvas's pictures and the raster cache's files in its memory,
  // together, once what the run rasterised is kept for later visits.
  await waitFor('the run\'s pictures kept', 60, () => page.evaluate(() => window.redrunSettled));
  const sprites = await page.evaluate(() => {
    const fs = Module.FS, folder = '/data/raster-cache';
    let files = 0;
    for (const name of fs.readdir(folder))
      if (name !== '.' && name !== '..') files += fs.stat(`${folder}/${name}`).size;
    return { files, pictures: Module._redrunPictureBytes() };
  });
  if (!(sprites.pictures > 0) || sprites.files + sprites.pictures >= 48e6)
    fail(`sprites take ${JSON.stringify(sprites)} bytes after the run (files, canvas)`);
  step(`sprites after the run: ${(sprites.pictures / 1e6).toFixed(1)} MB on the canvas, ` +
       `${(sprites.files / 1e6).toFixed(1)} MB of files in memory`);

  // A reload finds the run's best kept, and draws its first frame from the pictures kept.
  visit = await open(page, '', log);
  const rasterisedFirst = await page.evaluate(() => window.redrunFirstFrameRasterised);
  if (rasterisedFirst !== 0)
    fail(`the reload rasterised ${rasterisedFirst} pictures for its first frame`);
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
      const desktop = record(args.desktop, scene, join(root, name), kReplaySeconds);
      visit = await open(page, `?replay=${name}`, log, { drawn: false });
      const line = await log.wait(kSummary, 900, visit.from);
      report.replays.push({ scene, desktop, browser: line });
      if (line !== desktop) fail(`scene ${scene} replayed to ${line}, the desktop's ${desktop}`);
      step(`scene ${scene}'s recording replayed to the desktop's ${line}`);
    }
  }
  await context.close();

  // The first frame needs only the menu: the worlds' sprites come behind it. With the server
  // holding them back, world 0 entered from the menu waits with its loading text; once they
  // have come it starts and draws everything it needs (a missing sprite is an error line).
  let release;
  served.held.set('/redrun-sprites.data', new Promise(done => { release = done; }));
  const menuFirst = await profile(phone);
  const laterTab = menuFirst.pages()[0] ?? await menuFirst.newPage();
  const laterLog = new Console(laterTab);
  const laterFinger = new Finger(await watch(laterTab));
  visit = await open(laterTab, '', laterLog);
  await laterTab.waitForTimeout(1000);
  await laterFinger.tap(laterTab, 390 * 0.3, 844 * 0.571);
  await laterLog.wait(/Games service: sign-in declined/, 10, visit.from);
  await laterTab.waitForTimeout(4000);  // the menu's buttons come in
  await laterFinger.tap(laterTab, 195, 435);  // play: the worlds screen
  await laterTab.waitForTimeout(1500);
  await laterFinger.tap(laterTab, 195, 658);  // world 0
  const waits = await laterLog.wait(/^\[info\] Scene 2 waits for \d+ sprites to come$/, 20, visit.from);
  await laterTab.waitForTimeout(1000);
  await laterTab.screenshot({ path: join(out, 'world-waits.png') });
  release();
  served.held.clear();
  let laterRed = null;
  for (let look = 0; look < 50 && !laterRed; ++look) {
    await laterTab.waitForTimeout(200);
    laterRed = await redCentre(laterTab);
  }
  await laterTab.screenshot({ path: join(out, 'world-after-menu.png') });
  if (!laterRed) fail('world 0 did not start once its sprites came');
  const laterFaults = laterLog.faults(visit.from);
  if (laterFaults.length) fail(`world 0 from the menu logged faults:\n  ${laterFaults.join('\n  ')}`);
  step(`world 0 entered from the menu: "${waits}", then drawn once its sprites came`);
  await menuFirst.close();

  // Offline after the first visit: a fresh profile visits once, the network goes, and the
  // next visit plays a run to its panel and keeps its best.
  const away = await profile(phone);
  await away.addInitScript(recorder);
  let tab = away.pages()[0] ?? await away.newPage();
  let tabLog = new Console(tab);
  let tabCdp = await watch(tab);
  visit = await open(tab, '', tabLog);
  await tab.waitForTimeout(1000);
  await new Finger(tabCdp).tap(tab, 390 * 0.3, 844 * 0.571);
  await tabLog.wait(/Games service: sign-in declined/, 10, visit.from);
  const buildA = await buildOf(tab);
  await waitFor('service worker in charge', 60, async () => (await workerState(tab)).active === 'activated');
  await checkInstallable(tabCdp, 'with the service worker');
  served.cut = true;
  await away.setOffline(true);
  visit = await open(tab, '?scene=2&seed=5', tabLog);
  const offlineLine = await tabLog.wait(kSummary, 120, visit.from);
  const offlineRun = JSON.parse(offlineLine);
  await tabLog.wait(kBooked, 30, visit.from);
  await tab.waitForTimeout(1000);
  await tab.screenshot({ path: join(out, 'offline-gameover.png') });
  visit = await open(tab, '', tabLog);
  const offlineKept = progressOf(await tabLog.wait(kProgress, 30, visit.from));
  if (offlineRun.ended !== 'died' || offlineRun.score === 0 || offlineKept.best !== offlineRun.score)
    fail(`offline: the run ${offlineLine}, then ${JSON.stringify(offlineKept)} kept`);
  // The browser itself looks for a new worker on every visit, network or not; nothing else
  // may have gone out.
  const askedOffline = served.whileCut.filter(url => url !== '/sw.js');
  if (askedOffline.length) fail(`offline, the page asked the network for ${askedOffline.join(', ')}`);
  step(`offline: build ${buildA} played ${offlineLine} and kept best ${offlineKept.best}`);
  served.cut = false;
  await away.setOffline(false);

  // A new build on the server: the open page goes on with the one it has, even across a
  // reload, while the new one installs behind it; the next start is the new build, whole,
  // and the old one's cache is gone.
  const folderB = secondBuild(root);
  served.folder = folderB;
  await tab.reload({ waitUntil: 'domcontentloaded' });
  await tab.waitForFunction(() => window.redrunReady === true, null, { timeout: 60000 });
  await waitFor('the new build installed and waiting', 60,
                async () => (await workerState(tab)).waiting === 'installed');
  const reloaded = await buildOf(tab);
  if (reloaded !== buildA) fail(`a reload while a page was open switched to build ${reloaded}`);
  await tab.close();
  tab = await away.newPage();
  tabLog = new Console(tab);
  tabCdp = await watch(tab);
  visit = await open(tab, '', tabLog);
  const buildB = await buildOf(tab);
  const expectedB = readFileSync(join(folderB, 'index.html'), 'utf8').match(/name="redrun-build" content="(\w+)"/)[1];
  if (buildB !== expectedB || buildB === buildA) fail(`the next start is build ${buildB}, not ${expectedB}`);
  const cachesB = await waitFor('the old build\'s cache gone', 10, async () => {
    const names = await cachesOf(tab);
    return names.length === 1 && names[0] === `redrun-${buildB}` && names;
  });
  const workerB = await workerState(tab);
  if (!workerB.controlled || workerB.waiting) fail(`after the next start: ${JSON.stringify(workerB)}`);
  step(`a new build ${buildB} waited behind the open ${buildA} and took over at the next start; caches ${cachesB}`);
  served.folder = root;
  rmSync(folderB, { recursive: true, force: true });
  await away.close();

  // A notched phone: the play area and its HUD inside the safe-area insets, upright and
  // turned (the portrait game letterboxed).
  const notched = await profile({ ...phone, viewport: { width: 360, height: 800 } });
  tab = notched.pages()[0] ?? await notched.newPage();
  tabLog = new Console(tab);
  tabCdp = await watch(tab);
  const insets = { top: 47, topMax: 47, bottom: 34, bottomMax: 34, left: 0, leftMax: 0, right: 0,
                   rightMax: 0 };
  await tabCdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  visit = await open(tab, '?scene=2&seed=5', tabLog);
  // The sign-in question of a fresh profile first: its "Not now", within the play area.
  await tab.waitForTimeout(1000);
  await new Finger(tabCdp).tap(tab, 360 * 0.3, 47 + (800 - 47 - 34) * 0.571);
  await tabLog.wait(/Games service: sign-in declined/, 10, visit.from);
  await tab.waitForTimeout(1500);
  await tab.screenshot({ path: join(out, 'notch-run.png') });
  const canvasRect = () => tab.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
  const upright = await canvasRect();
  if (upright.top !== 47 || upright.bottom !== 800 - 34 || upright.left !== 0 || upright.right !== 360)
    fail(`the play area on a notched phone: ${JSON.stringify(upright)}`);
  await tab.setViewportSize({ width: 800, height: 360 });
  await tabCdp.send('Emulation.setSafeAreaInsetsOverride', {
    insets: { top: 0, topMax: 0, bottom: 21, bottomMax: 21, left: 47, leftMax: 47, right: 47, rightMax: 47 } });
  await tab.waitForTimeout(1000);
  await tab.screenshot({ path: join(out, 'notch-landscape.png') });
  const turned = await canvasRect();
  if (turned.left !== 47 || turned.right !== 800 - 47 || turned.bottom !== 360 - 21)
    fail(`the play area turned: ${JSON.stringify(turned)}`);
  step(`notched 360 x 800: play area ${JSON.stringify(upright)}; turned ${JSON.stringify(turned)}`);
  await notched.close();

  const unclaimed = faults.filter(f => !kUnavoidable.some(pattern => pattern.test(f)));
  if (unclaimed.length) fail(`the pages logged faults:\n  ${unclaimed.join('\n  ')}`);
  writeFileSync(join(out, 'report.json'), JSON.stringify(report, null, 2));
  step(`passed; screenshots in ${out}`);
} catch (error) {
  console.error(`browser test: FAILED: ${error.message}`);
  status = 1;
} finally {
  for (const { folder, context } of profiles) {
    await context.close().catch(() => {});
    rmSync(folder, { recursive: true, force: true });
  }
  server.close();
}
process.exit(status);
