// The review on the page, in a real browser: a pasted game with a queen
// left hanging is reviewed in the engine's worker (progress shown), the
// graph is drawn under the board, a click on it moves the board, the move
// list carries the marks and the board the better move's arrow, and the
// annotated PGN of "Download PGN" reads back with an evaluation per move.
// A second review is stopped. Last, a game played against the engine is
// reviewed and then goes on.
//   node review.test.mjs WEB_DIR SCREENSHOT_DIR
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { check, loadPage, openPage, run, skip } from './browser.mjs';

const require = createRequire(import.meta.url);
const { Chess } = require('chess.js');

const game = '[Event "Review test"]\n[White "Anna"]\n[Black "Zoë"]\n[Result "0-1"]\n\n' +
  '1. e4 {a sound start} d5 2. Qg4 Bxg4 3. Nf3 Bxf3 0-1\n';

async function main() {
  const [webDir, shotDir] = process.argv.slice(2);
  if (!webDir) skip('usage: node review.test.mjs WEB_DIR [SCREENSHOT_DIR]');
  const { page, errors, url, close } = await openPage(webDir);
  try {
    await loadPage(page, url);
    await page.evaluate((text) => {
      document.getElementById('io').open = true;
      document.getElementById('pgn').value = text;
      document.getElementById('pgn-load').click();
    }, game);
    await page.select('#review-time', '200');
    await page.click('#review-start');
    await page.waitForFunction(() => !document.getElementById('review-progress').hidden, { timeout: 5000 });
    const total = await page.evaluate(() => document.getElementById('review-progress').max);
    check(total === 7, `the progress counts 7 positions, not ${total}`);
    await page.waitForSelector('#review-graph svg', { visible: true, timeout: 60000 });

    // The marks in the move list: the queen left hanging is a blunder, the
    // reply that takes it is no mistake.
    const marks = await page.evaluate(() => [...document.querySelectorAll('#moves .reviewed')].map((c) => c.textContent));
    check(marks.length === 6, `six reviewed moves, not ${marks.length}`);
    check(marks[2] === 'Qg4??', `2. Qg4 is marked ??: ${marks.join(' ')}`);
    check(!/[?]/.test(marks[3]), `2... Bxg4 is unmarked: ${marks.join(' ')}`);
    const dots = await page.$$eval('#review-graph circle.mark', (c) => c.map((d) => d.dataset.ply));
    check(dots.includes('3'), `a mark on the graph at ply 3: ${dots}`);

    // A click at the graph's left end goes to the start, one near ply 3 to
    // the position after 2. Qg4, with the better move as an arrow.
    const box = await page.$eval('#review-graph svg', (s) => {
      const r = s.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    });
    await page.mouse.click(box.x + 2, box.y + box.h / 2);
    let fen = await page.evaluate(() => window.orvek.board.getFen());
    check(fen === new Chess().fen().split(' ')[0], `the graph's start shows the first position: ${fen}`);
    await page.mouse.click(box.x + (3 * box.w) / 6, box.y + box.h / 2);
    const after = new Chess();
    for (const san of ['e4', 'd5', 'Qg4']) after.move(san);
    fen = await page.evaluate(() => window.orvek.board.getFen());
    check(fen === after.fen().split(' ')[0], `a click at ply 3 shows the position after 2. Qg4: ${fen}`);
    const arrows = await page.evaluate(() => window.orvek.board.state.drawable.autoShapes);
    check(arrows.length === 1 && arrows[0].brush === 'green', `the better move as an arrow: ${JSON.stringify(arrows)}`);
    const status = await page.$eval('#status', (s) => s.textContent);
    check(/^Qg4\?\? -\d+\.\d\d; better /.test(status), `the status names the mark and the better move: ${status}`);
    if (shotDir) {
      mkdirSync(shotDir, { recursive: true });
      await new Promise((resolve) => setTimeout(resolve, 300));   // the arrow is drawn on the next frame
      await page.screenshot({ path: `${shotDir}/review.png` });
    }

    // The download: the game with an [%eval] per move and a variation
    // after the blunder, read back by chess.js.
    const pgn = await page.evaluate(async () => {
      const link = document.getElementById('review-download');
      return link.hidden ? '' : (await fetch(link.href)).text();
    });
    const back = new Chess();
    back.loadPgn(pgn);
    check(back.history().join(' ') === 'e4 d5 Qg4 Bxg4 Nf3 Bxf3', `the download reads back: ${pgn}`);
    check((pgn.match(/\[%eval (#-?\d+|-?\d+\.\d\d)\]/g) || []).length >= 7, `an evaluation per move and one per line: ${pgn}`);
    check(/2\. Qg4\?\? \{\[%eval -\d+\.\d\d\]\} \(2\. /.test(pgn.replace(/\n/g, ' ')), `the blunder and its better line: ${pgn}`);
    check(pgn.includes('[White "Anna"]') && pgn.includes('[Black "Zoë"]'), `the players' tags: ${pgn}`);
    check(/1\. e4 \{\[%eval -?\d+\.\d\d\] a sound start\}/.test(pgn.replace(/\n/g, ' ')), `the player's comment kept: ${pgn}`);

    // A second review, stopped: the page says so and keeps working.
    await page.click('#review-start');
    await page.waitForFunction(() => !document.getElementById('review-stop').hidden, { timeout: 5000 });
    await page.click('#review-stop');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Review stopped', { timeout: 10000 });
    check(await page.$eval('#review-graph', (g) => g.hidden), 'no graph after a stopped review');

    // The game just played: two moves against the engine at its lowest
    // level, reviewed; then the game goes on and the review is gone.
    await page.evaluate(() => {
      const level = document.getElementById('level');
      level.value = level.options[0].value;
      document.getElementById('time').value = 'move:250';
      document.getElementById('new-white').click();
    });
    const ourTurn = (plies) => page.waitForFunction((n) => {
      const s = window.orvek.state;
      return s.game.history().length === n && s.game.turn() === s.human && !s.search;
    }, { timeout: 20000 }, plies);
    for (const [ply, from, to] of [[0, 'e2', 'e4'], [2, 'd2', 'd4'], [4, 'g1', 'f3']]) {
      await ourTurn(ply);
      if (ply === 4) {
        await page.click('#review-start');
        await page.waitForSelector('#review-graph svg', { visible: true, timeout: 30000 });
        const reviewed = await page.$$eval('#moves .reviewed', (c) => c.length);
        check(reviewed === 4, `the four moves played are reviewed, not ${reviewed}`);
      }
      await page.evaluate((f, t) => {
        window.orvek.board.selectSquare(f);
        window.orvek.board.selectSquare(t);
      }, from, to);
    }
    await ourTurn(6);
    check(await page.$eval('#review-graph', (g) => g.hidden), 'a move made after the review takes it away');
    check(errors.length === 0, `no page errors: ${errors.join('; ')}`);
    console.log('review: graph drawn, clicks move the board, marks shown, download reads back, stop works, a played game reviewed');
  } finally {
    await close();
  }
}

run(main);
