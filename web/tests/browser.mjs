// What the browser tests share: the page served from a folder on a free
// port, and Debian's Chromium started headless by puppeteer-core. A test
// that cannot run here (no page built, no browser) ends with exit status 77,
// which CTest reports as skipped, after saying why.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../tools/serve.mjs';

export const skipStatus = 77;
const chromiumPaths = ['/usr/bin/chromium', '/usr/bin/chromium-browser'];

export function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(skipStatus);
}

export function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
}

// Serves `webDir` and opens the page in a fresh headless Chromium; the
// caller closes both with `close()`.
export async function openPage(webDir, viewport = { width: 1200, height: 900 }) {
  if (!existsSync(join(webDir, 'index.html'))) skip(`no page in ${webDir} (./build.sh web builds it)`);
  const executablePath = chromiumPaths.find((p) => existsSync(p));
  if (!executablePath) skip('no Chromium (apt-get install chromium)');
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch {
    skip('puppeteer-core is not installed (npm ci in web/)');
  }
  const server = await serve(webDir, 0);
  const profile = mkdtempSync(join(tmpdir(), 'orvek-chromium-'));
  // A closed network: without these the browser waits on refused
  // connections to its own services.
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
  });
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = async () => {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { page, browser, url, errors, close };
}

// Loads the page and waits for its engine: the milliseconds from the
// navigation's start to the engine's readyok, as the page measured them.
export async function loadPage(page, url) {
  const began = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.engine === 'ready', { timeout: 30000 });
  return { sinceNavigation: Date.now() - began, page: await page.evaluate(() => window.orvek.state.loadMs) };
}

// Runs `main`, reporting a failure with its message and status 1.
export function run(main) {
  main().then(
    () => process.exit(0),
    (error) => {
      console.error(error && error.stack ? error.stack : String(error));
      process.exit(1);
    });
}
