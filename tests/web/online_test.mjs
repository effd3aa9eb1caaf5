// The page against a real redrun-server: the online games service in the browser signs in with
// the install's key (libsodium in the page) through the browser's fetch.
//
//   node tests/web/online_test.mjs --server build/test/server/redrun-server [--dir build/web]
//                                  [--out build/web-test]
//
// It starts the server on loopback and serves the page itself, with the server's API under the
// page's own origin (as a front server would), opens the page with ?server= on a fresh profile,
// types a name into the first start's name question, first one too long for the server, and
// finds the registration and the progress taken by the server (201 and 200: their signatures
// verified) and the name kept there. Then, with the server called at its own address (another
// origin, allowed by --allow-origin), a run played in world 0 with a dragged finger is sent by
// itself, replayed by the server to its score and ranked first; the menu's board of world 0
// shows it, and its watch plays it in the page. Screenshots of the question, the board and the
// run watched go to the --out folder. Any console error or warning fails the test.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, request } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { buildFile, kTypes } from './build_files.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const root = resolve(args.dir ?? 'build/web');
const out = resolve(args.out ?? 'build/web-test');
if (!args.server) fail('--server names the redrun-server program');
mkdirSync(out, { recursive: true });

function fail(message) {
  console.error(`online test: FAILED: ${message}`);
  process.exit(1);
}
function step(message) {
  console.log(`online test: ${message}`);
}
const sleep = ms => new Promise(done => setTimeout(done, ms));
async function until(what, check, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100))
    if (await check()) return;
  throw new Error(`waited ${seconds} s for ${what}`);
}

async function freePort() {
  const probe = createServer();
  await new Promise(done => probe.listen(0, '127.0.0.1', done));
  const port = probe.address().port;
  await new Promise(done => probe.close(done));
  return port;
}

const api = [];  // what the page asked of the server, with the server's answers
function serve(serverPort) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (path.startsWith('/v1/') || path === '/health') {
      const call = { method: req.method, path, player: req.headers['x-redrun-player'] };
      const forward = request({ host: '127.0.0.1', port: serverPort, path: req.url,
                                method: req.method, headers: req.headers }, answer => {
        call.status = answer.statusCode;
        api.push(call);
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      forward.on('error', () => { res.writeHead(502); res.end(); });
      req.pipe(forward);
      return;
    }
    const file = buildFile(root, path);
    if (!file) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  return new Promise(done => server.listen(0, '127.0.0.1', () => done(server)));
}

const data = mkdtempSync(join(tmpdir(), 'redrun-online-server-'));
const serverPort = await freePort();
const web = await serve(serverPort);
const base = `http://127.0.0.1:${web.address().port}`;
// The page also calls the server at its own address, another origin than the page's.
const direct = `http://127.0.0.1:${serverPort}`;
const serverProcess = spawn(args.server, ['--data', data, '--port', String(serverPort),
                                          '--allow-origin', base],
                            { stdio: ['ignore', 'ignore', 'pipe'] });
let serverLog = '';
serverProcess.stderr.on('data', chunk => { serverLog += chunk; });
const folder = mkdtempSync(join(tmpdir(), 'redrun-profile-'));
let context;
let status = 0;
try {
  await until('the server', async () => {
    try {
      return (await fetch(`http://127.0.0.1:${serverPort}/health`)).ok;
    } catch {
      return false;
    }
  }, 30);
  context = await chromium.launchPersistentContext(folder, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    viewport: { width: 390, height: 844 },
    hasTouch: true,
  });
  const page = context.pages()[0] ?? await context.newPage();
  const lines = [];
  page.on('console', msg => lines.push(msg.text()));
  page.on('pageerror', error => lines.push(`[page error] ${error.message}`));
  await page.goto(`${base}/index.html?verbose&server=${encodeURIComponent(base)}`);
  await until('the online service', () => lines.some(l => /Games service: online at/.test(l)), 60);
  // The first start asks; the question is up a moment after the menu.
  await until('the sign-in at start', () => lines.some(l => /Logged in/.test(l)), 30);
  await sleep(1500);

  // Where the question's parts are, as the game lays them out (QuestionLayout with a name).
  const box = await page.locator('canvas').boundingBox();
  const unit = Math.max(Math.min(box.width / 1080, box.height / 1920), 0.01);
  const panelWidth = Math.min(900 * unit, box.width * 0.92);
  const panelHeight = (560 + 230) * unit;
  const panelBottom = box.height / 2 - panelHeight / 2;
  const buttonWidth = (panelWidth - 150 * unit) / 2;
  const signIn = { x: box.x + box.width / 2 + panelWidth / 2 - 50 * unit - buttonWidth / 2,
                   y: box.y + box.height - (panelBottom + 50 * unit + 65 * unit) };

  // Too long for the server: the question says so and sends nothing.
  await page.keyboard.type('W'.repeat(25));
  await sleep(300);
  await page.mouse.click(signIn.x, signIn.y);
  await sleep(800);
  await page.screenshot({ path: join(out, 'online-name-refused.png') });
  if (api.some(c => c.path === '/v1/players')) fail('a refused name was sent');
  for (let i = 0; i < 25; ++i) await page.keyboard.press('Backspace');
  await page.keyboard.type('WebAnn');
  await sleep(300);
  await page.screenshot({ path: join(out, 'online-name.png') });
  await page.mouse.click(signIn.x, signIn.y);

  await until('the registration and the progress', () =>
    api.some(c => c.path === '/v1/players' && c.status === 201) &&
    api.some(c => c.path === '/v1/players/me/progress' && c.status === 200), 30);
  const key = api.find(c => c.path === '/v1/players').player;
  const player = await (await fetch(`http://127.0.0.1:${serverPort}/v1/players/${key}`)).json();
  if (player.name !== 'WebAnn') fail(`the server keeps the name ${JSON.stringify(player.name)}`);
  step(`signed in from the page as ${player.name}, key ${key.slice(0, 8)}…: ` +
       api.map(c => `${c.method} ${c.path} ${c.status}`).join(', '));
  let bad = lines.filter(l => /\[(warning|error)\]|\[page error\]/.test(l));
  if (bad.length) fail(`the console says:\n  ${bad.join('\n  ')}`);

  // A run played in world 0 with a finger dragged about goes to the server by itself, across
  // origins (CORS), is replayed there and ranked.
  lines.length = 0;
  await page.goto(`${base}/index.html?verbose&scene=2&server=${encodeURIComponent(direct)}`);
  await until('the world', () => lines.some(l => /Games service: online at/.test(l)), 60);
  await sleep(2000);
  const field = await page.locator('canvas').boundingBox();
  let x = field.x + field.width / 2;
  const y = field.y + field.height * 0.66;
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 0, end = Date.now() + 240_000;
       Date.now() < end && !lines.some(l => /Games service: a run of \d+ on/.test(l)); ++i) {
    x += ((i % 9) - 4) * 3;
    await page.mouse.move(x, y, { steps: 2 });
    await sleep(100);
  }
  await page.mouse.up();
  if (!lines.some(l => /Games service: a run of \d+ on/.test(l))) fail('the run was never sent');
  const sent = Number(lines.find(l => /Games service: a run of/.test(l)).match(/a run of (\d+)/)[1]);
  await until('the run taken', () => /POST \/v1\/runs 202/.test(serverLog), 60);
  // The server's first run is the page's.
  let run;
  await until('the run replayed', async () => {
    run = await (await fetch(`${direct}/v1/runs/1`)).json();
    return run.status !== 'queued';
  }, 240);
  if (run.status !== 'verified') fail(`the server says of the page's run: ${JSON.stringify(run)}`);
  const best = (await (await fetch(`${direct}/v1/players/${key}`)).json()).bests?.[0];
  if (best?.score !== sent || best?.rank !== 1)
    fail(`the server ranks ${JSON.stringify(best)} for the page's run of ${sent}`);
  step(`the page's run of ${sent} was verified by the server and ranked ${best.rank}`);
  bad = lines.filter(l => /\[(warning|error)\]|\[page error\]/.test(l));
  if (bad.length) fail(`the console says:\n  ${bad.join('\n  ')}`);

  // The menu's board of world 0 shows it with its rank; its watch plays it in the page.
  lines.length = 0;
  await page.goto(`${base}/index.html?verbose&server=${encodeURIComponent(direct)}`);
  await until('the menu', () => lines.some(l => /Games service: online at/.test(l)), 60);
  await sleep(8000);  // the menu's buttons come in
  const view = await page.locator('canvas').boundingBox();
  // The menu's buttons take a finger, as on a phone.
  const cdp = await context.newCDPSession(page);
  const tap = async ({ x, y }) => {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await sleep(80);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // Menu buttons, as the menu scene places them on a phone's screen (the play button's
  // centre is the camera's).
  const menu = (x, y) => ({ x: view.x + view.width * (0.5 + x * 0.177),
                            y: view.y + view.height * (0.5154 - y * 0.0817) });
  const achievements = menu(-0.625, -1.7);
  await tap(achievements);
  await sleep(1500);
  await page.screenshot({ path: join(out, 'online-achievements-menu.png') });
  const board = menu(-1.1, -0.9);
  await tap(board);
  await until('the board of every player', () =>
    new RegExp(`GET /v1/boards/rr_lb_world_0[^\n]* 200`).test(serverLog), 30);
  await sleep(1500);
  await page.screenshot({ path: join(out, 'online-board.png') });
  // The first row's watch button (ListLayout: a margin of 40, the heading 130 and 20 under it,
  // rows of 150, the button 230 wide at the row's right, in units of the 1080 x 1920 screen).
  const u = Math.min(view.width / 1080, view.height / 1920);
  const watch = { x: view.x + view.width - 80 * u - 115 * u,
                  y: view.y + 40 * u + 130 * u + 20 * u + 75 * u };
  await tap(watch);
  await until('the run watched', () => lines.some(l => /Watching a run of scene 2/.test(l)), 30)
    .catch(error => fail(`${error.message}; the page said:\n  ${lines.slice(-15).join('\n  ')}`));
  await sleep(3000);
  await page.screenshot({ path: join(out, 'online-watching.png') });
  step('the board entry is watched in the page');
  bad = lines.filter(l => /\[(warning|error)\]|\[page error\]/.test(l));
  if (bad.length) fail(`the console says:\n  ${bad.join('\n  ')}`);
} catch (error) {
  console.error(`online test: FAILED: ${error.message}`);
  status = 1;
} finally {
  await context?.close();
  web.close();
  serverProcess.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
  rmSync(data, { recursive: true, force: true });
  if (status) console.error(serverLog.split('\n').slice(-20).join('\n'));
}
process.exit(status);
