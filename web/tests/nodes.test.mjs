// The engine in the page searches exactly as orvek64 does: the same
// "go depth 6" gives the same best move and node count on the benchmark's
// positions, each after "ucinewgame" so that no kept table differs.
//   node nodes.test.mjs WEB_DIR ORVEK64
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { check, loadPage, openPage, run, skip } from './browser.mjs';

const positions = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3',
  'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
];

function commandsFor(fen) {
  return ['ucinewgame', `position fen ${fen}`, 'go depth 6'];
}

// The last "nodes" of the search and its best move.
function summary(lines) {
  const infos = lines.filter((l) => / nodes \d+/.test(l));
  const best = lines.find((l) => l.startsWith('bestmove'));
  return { nodes: +/ nodes (\d+)/.exec(infos.at(-1))[1], bestmove: best.split(/\s+/)[1] };
}

async function native(orvek64) {
  const scratch = mkdtempSync(join(tmpdir(), 'orvek-nodes-'));
  const engine = spawn(resolve(orvek64), ['-log', 'off'], {
    cwd: scratch,
    stdio: ['pipe', 'pipe', 'inherit'],
    env: { ...process.env, ORVEKHOME: dirname(resolve(orvek64)) },
  });
  let pending = '';
  let waiting = null;
  const lines = [];
  engine.stdout.on('data', (data) => {
    pending += data;
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      lines.push(pending.slice(0, end).trim());
      pending = pending.slice(end + 1);
      if (waiting && waiting.test(lines.at(-1))) waiting.resolve();
    }
  });
  const until = (test) => new Promise((resolve) => { waiting = { test, resolve }; });
  const results = [];
  engine.stdin.write('uci\n');
  await until((l) => l === 'uciok');
  for (const fen of positions) {
    lines.length = 0;
    engine.stdin.write(commandsFor(fen).join('\n') + '\n');
    await until((l) => l.startsWith('bestmove'));
    results.push(summary(lines));
  }
  engine.stdin.end('quit\n');
  await new Promise((resolve) => engine.on('exit', resolve));
  rmSync(scratch, { recursive: true, force: true });
  return results;
}

async function inPage(page, commands) {
  return page.evaluate(async (positionCommands) => {
    const engine = new window.orvek.Engine(window.orvek.engineUrl);
    await engine.start();
    const all = [];
    for (const commands of positionCommands) {
      const lines = [];
      const listener = (line) => lines.push(line);
      engine.listeners.add(listener);
      for (const command of commands.slice(0, -1)) engine.send(command);
      await engine.search(commands.at(-1)).done;
      engine.listeners.delete(listener);
      all.push(lines);
    }
    engine.terminate();
    return all;
  }, commands);
}

run(async () => {
  const [webDir, orvek64] = process.argv.slice(2);
  if (!webDir || !orvek64) skip('usage: node nodes.test.mjs WEB_DIR ORVEK64');
  const browser = await openPage(webDir);
  try {
    await loadPage(browser.page, browser.url);
    const pageLines = await inPage(browser.page, positions.map(commandsFor));
    const pageResults = pageLines.map(summary);
    const nativeResults = await native(orvek64);
    positions.forEach((fen, i) => {
      const a = pageResults[i], b = nativeResults[i];
      console.log(`${fen}: page ${a.bestmove} ${a.nodes} nodes, orvek64 ${b.bestmove} ${b.nodes} nodes`);
      check(a.nodes === b.nodes && a.bestmove === b.bestmove, `same search on ${fen}`);
    });
    check(browser.errors.length === 0, `no page errors: ${browser.errors.join('; ')}`);
  } finally {
    await browser.close();
  }
});
