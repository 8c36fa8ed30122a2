// The figures of doc/measurements.md (a measurement, not a test): the page's size,
// its load time to the engine's readyok in headless Chromium, and the
// engine's benchmark (the bench positions at the default depth) in the
// browser against orvek64 on the same machine.
//   node speed.mjs WEB_DIR ORVEK64 [DEPTH]
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { loadPage, openPage, run, skip } from './browser.mjs';

function folderBytes(dir) {
  return readdirSync(dir, { withFileTypes: true }).reduce((sum, entry) => {
    const path = join(dir, entry.name);
    return sum + (entry.isDirectory() ? folderBytes(path) : statSync(path).size);
  }, 0);
}

function benchFigures(text) {
  const nodes = /(\d+) nodes (\d+) nps/.exec(text);
  const time = /time (\d+) ms/.exec(text);
  return { nodes: +nodes[1], nps: +nodes[2], ms: +time[1] };
}

run(async () => {
  const [webDir, orvek64, depth = ''] = process.argv.slice(2);
  if (!webDir || !orvek64) skip('usage: node speed.mjs WEB_DIR ORVEK64 [DEPTH]');
  console.log(`page: ${folderBytes(webDir)} bytes in ${webDir}`);
  const browser = await openPage(webDir);
  browser.page.setDefaultTimeout(0);
  try {
    for (let i = 0; i < 3; i++) {
      // Each load after the first is from the browser's cache and the offline store.
      const load = await loadPage(browser.page, browser.url);
      console.log(`load ${i + 1}: engine ready ${load.page} ms after the page's start, ${load.sinceNavigation} ms after navigation`);
    }
    const output = await browser.page.evaluate((args) => new Promise((done) => {
      const worker = new Worker(`${window.orvek.engineUrl}?args=${encodeURIComponent(args)}`);
      const lines = [];
      worker.onmessage = (event) => {
        if (event.data.out !== undefined) lines.push(event.data.out);
        if (event.data.exit !== undefined) done(lines.join('\n'));
      };
    }), `bench ${depth}`.trim());
    const page = benchFigures(output);
    const native = benchFigures(execFileSync(resolve(orvek64), ['bench', ...(depth ? [depth] : [])], { encoding: 'utf8' }));
    console.log(`browser: ${page.nodes} nodes in ${page.ms} ms, ${page.nps} nps`);
    console.log(`orvek64: ${native.nodes} nodes in ${native.ms} ms, ${native.nps} nps`);
    console.log(`browser / native: ${(page.nps / native.nps).toFixed(2)}${page.nodes === native.nodes ? ', same node count' : ', NODE COUNTS DIFFER'}`);
  } finally {
    await browser.close();
  }
});
