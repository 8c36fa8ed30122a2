// The page in a real browser: a whole game against the engine at its lowest
// level, played by clicking squares; every engine move is checked against
// an independent copy of the rules and the result must be announced. Then
// a take-back, the analysis with its lines, "stop" during "go infinite",
// a position pasted as FEN, the phone-sized layout, screenshots, and a
// reload without network.
//   node page.test.mjs WEB_DIR SCREENSHOT_DIR
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { check, loadPage, openPage, run, skip } from './browser.mjs';

const require = createRequire(import.meta.url);
const { Chess } = require('chess.js');

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const values = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };

// A fixed sequence of "random" numbers, so that a failure can be replayed.
function randomFrom(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// Our side's move: a mate when there is one, else the most valuable
// capture, else a check, else any move. Games then end in a few dozen moves.
function chooseMove(fen, random) {
  const game = new Chess(fen);
  const moves = game.moves({ verbose: true });
  const rank = (m) => {
    const after = new Chess(fen);
    after.move(m);
    if (after.isCheckmate()) return 100;
    return (m.captured ? 10 + values[m.captured] : 0) + (after.inCheck() ? 5 : 0) + random();
  };
  return moves.map((m) => ({ m, score: rank(m) })).sort((a, b) => b.score - a.score)[0].m;
}

async function squareCenter(page, square) {
  const { rect, white } = await page.evaluate(() => {
    const r = document.querySelector('cg-board').getBoundingClientRect();
    return { rect: { x: r.x, y: r.y, w: r.width, h: r.height }, white: window.orvek.board.state.orientation === 'white' };
  });
  const file = square.charCodeAt(0) - 97, rank = +square[1] - 1;
  const col = white ? file : 7 - file, row = white ? 7 - rank : rank;
  return { x: rect.x + ((col + 0.5) * rect.w) / 8, y: rect.y + ((row + 0.5) * rect.h) / 8 };
}

async function clickSquare(page, square) {
  const { x, y } = await squareCenter(page, square);
  await page.mouse.click(x, y);
  await pause(30);
}

const pageState = (page) => page.evaluate(() => {
  const s = window.orvek.state;
  return {
    fen: s.game.fen(), turn: s.game.turn(), plies: s.game.history().length, searching: Boolean(s.search),
    result: document.getElementById('status').dataset.result || null, status: document.getElementById('status').textContent,
    pgn: document.getElementById('pgn').value,
  };
});

// Waits until it is our move (the engine has answered) or the game is over.
function ourTurnOrEnd(page) {
  return page.waitForFunction(() => {
    const s = window.orvek.state;
    return document.getElementById('status').dataset.result || (s.game.turn() === s.human && !s.search);
  }, { timeout: 20000 });
}

async function playWholeGame(page) {
  const random = randomFrom(27);
  const referee = new Chess();
  for (let ply = 0; ply < 600; ply++) {
    await ourTurnOrEnd(page);
    let state = await pageState(page);
    // Replay what the engine played since our last move on the referee's
    // board: each must be a legal move of the position it was played in.
    const played = new Chess();
    played.loadPgn(state.pgn);
    const history = played.history({ verbose: true });
    const sent = await page.evaluate(() => window.bestmoves);
    for (const move of history.slice(referee.history().length)) {
      const legal = referee.moves({ verbose: true }).some((m) => m.lan === move.lan);
      check(legal, `engine move ${move.lan} legal in ${referee.fen()}`);
      referee.move(move.lan);
      if (move.color === 'b') check(sent.includes(move.lan), `${move.lan} is a move the engine sent`);
    }
    check(referee.fen() === state.fen, 'the page shows the game played');
    if (state.result) return { state, referee };
    const move = chooseMove(state.fen, random);
    await clickSquare(page, move.from);
    await clickSquare(page, move.to);
    if (move.promotion) {
      await page.waitForSelector('#promotion:not([hidden])');
      await page.click(`#promotion button[data-piece="${move.promotion}"]`);
    }
    // The board hands the move to the page a moment after the click.
    const taken = await page.waitForFunction((n) => window.orvek.state.game.history().length > n, { timeout: 5000 },
      referee.history().length).then(() => true, () => false);
    check(taken, `our click move ${move.lan} was taken`);
    referee.move(move.lan);
  }
  throw new Error('the game did not end in 300 moves');
}

function expectedResult(game) {
  if (game.isCheckmate()) return game.turn() === 'w' ? '0-1' : '1-0';
  if (game.isDraw()) return '1/2-1/2';
  return null;
}

run(async () => {
  const [webDir, shotDir] = process.argv.slice(2);
  if (!webDir || !shotDir) skip('usage: node page.test.mjs WEB_DIR SCREENSHOT_DIR');
  const browser = await openPage(webDir);
  const { page } = browser;
  mkdirSync(shotDir, { recursive: true });
  try {
    const load = await loadPage(page, browser.url);
    console.log(`engine ready ${load.page} ms after the page's start, ${load.sinceNavigation} ms after navigation`);

    // The engine's best moves as it sends them, and the page's lines to it.
    await page.evaluate(() => {
      window.bestmoves = [];
      window.orvek.engine.listeners.add((l) => l.startsWith('bestmove') && window.bestmoves.push(l.split(' ')[1]));
      window.sent = [];
      const send = window.orvek.engine.send.bind(window.orvek.engine);
      window.orvek.engine.send = (text) => { window.sent.push(text); send(text); };
    });
    // At full strength the engine plays with the full search.
    await page.select('#time', 'move:250');
    await page.select('#level', 'full');
    await page.click('#new-black');
    await page.waitForFunction(() => window.orvek.state.game.history().length === 1, { timeout: 15000 });
    const sentAtFull = await page.evaluate(() => window.sent.slice());
    check(sentAtFull.includes('setoption name Search value full'), 'full strength plays with the full search');

    const lowest = await page.$eval('#level option', (o) => o.value);
    await page.select('#level', lowest);
    await page.click('#new-white');
    const { state, referee } = await playWholeGame(page);
    check(state.result === expectedResult(referee), `result ${state.result} announced for ${referee.fen()}`);
    console.log(`game over after ${referee.history().length} plies: ${state.status}`);
    await page.screenshot({ path: `${shotDir}/web-game-over.png` });

    const searchSent = await page.evaluate(() => window.sent.filter((l) => l.startsWith('setoption name Search')));
    check(searchSent.at(-1) === 'setoption name Search value classic', `a level plays with the classic search (${searchSent})`);

        // Take back: our last move (and the engine's reply, when it made one).
    const before = state.plies;
    await page.click('#takeback');
    const back = await pageState(page);
    check(back.plies < before && back.turn === 'w' && !back.result, `take-back to our move (${back.plies} plies)`);

    // Analysis: a line for each of the 3 best moves (fewer when fewer are
    // legal), in SAN, while the engine thinks.
    await page.click('#analysis');
    await page.waitForFunction(() => document.querySelectorAll('#thinking .line').length ===
      Math.min(3, window.orvek.state.game.moves().length), { timeout: 15000 });
    const lines = await page.$$eval('#thinking .line', (rows) => rows.map((r) => r.textContent));
    console.log(`analysis lines:\n  ${lines.join('\n  ')}`);
    check(lines.every((l) => /^[#+-]?[\d.]+|^#-?\d+/.test(l) && /[a-hNBRQKO]/.test(l)), 'each line has a score and moves');

    // A position pasted as FEN: the analysis finds the mate in one.
    await page.click('#io summary');
    await page.$eval('#fen', (input) => { input.value = '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1'; });
    await page.click('#fen-load');
    await page.waitForFunction(() => document.getElementById('eval-text').textContent === '#1', { timeout: 15000 });
    await page.screenshot({ path: `${shotDir}/web-analysis.png` });

    // A promotion by clicks asks which piece; an underpromotion is played.
    await page.$eval('#fen', (input) => { input.value = '8/P6k/8/8/8/8/8/K7 w - - 0 1'; });
    await page.click('#fen-load');
    await clickSquare(page, 'a7');
    await clickSquare(page, 'a8');
    await page.waitForSelector('#promotion:not([hidden])');
    await page.click('#promotion button[data-piece="n"]');
    await page.waitForFunction(() => window.orvek.state.game.history().length === 1, { timeout: 5000 });
    const promoted = await pageState(page);
    check(promoted.fen.startsWith('N7/7k/'), `a7-a8 became a knight: ${promoted.fen}`);

    // "stop" reaches a search that would never end by itself at once.
    const stop = await page.evaluate(async () => {
      const engine = new window.orvek.Engine(window.orvek.engineUrl);
      await engine.start();
      engine.send('position startpos');
      let answered = false;
      const search = engine.search('go infinite');
      search.done.then(() => { answered = true; });
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const before = answered;
      const sent = performance.now();
      engine.send('stop');
      const line = await search.done;
      const ms = performance.now() - sent;
      engine.terminate();
      return { before, ms, line };
    });
    console.log(`bestmove ${Math.round(stop.ms)} ms after stop: ${stop.line}`);
    check(!stop.before && stop.line && stop.line.startsWith('bestmove '), 'go infinite runs until stop, then answers');
    check(stop.ms < 1000, 'stop is answered at once');

    // A phone-sized screen (the page reloads as a phone's), with a game
    // pasted as PGN and its analysis: everything fits the screen's width.
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.waitForFunction(() => document.body.dataset.engine === 'ready', { timeout: 30000 });
    await page.click('#io summary');
    await page.$eval('#pgn', (area) => { area.value = '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *'; });
    await page.click('#pgn-load');
    await page.waitForFunction(() => document.querySelectorAll('#thinking .line').length === 3, { timeout: 15000 });
    const moveRows = await page.$$eval('#moves .move-row', (rows) => rows.map((r) => r.textContent));
    check(moveRows.length === 5 && moveRows[4] === '5.O-OBe7', `the pasted game's moves in SAN: ${moveRows.join(' | ')}`);
    const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
    check(fits, 'the page fits a phone-sized screen');
    await page.screenshot({ path: `${shotDir}/web-phone.png`, fullPage: true });

    // Offline once loaded: the page and its engine come from the store.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    const offline = await loadPage(page, browser.url);
    console.log(`offline: engine ready ${offline.page} ms after the page's start`);
    await page.setOfflineMode(false);

    check(browser.errors.length === 0, `no page errors: ${browser.errors.join('; ')}`);
  } finally {
    await browser.close();
  }
});
