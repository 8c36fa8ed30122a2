// The page: a game against the engine or an analysis, on a chessground
// board with chess.js keeping the rules of the page's side. The engine runs
// in its worker (engine.js); the page never waits on it.
import { Chessground } from '@lichess-org/chessground';
import { Chess } from 'chess.js';
import '@lichess-org/chessground/assets/chessground.base.css';
import '@lichess-org/chessground/assets/chessground.brown.css';
import '@lichess-org/chessground/assets/chessground.cburnett.css';
import './style.css';
import { Engine, parseInfo } from './engine.js';
import { formatScore, pvToSan, resultOf, whiteScore } from './chessinfo.js';
import { clockText, haltClock, newClock, pressClock, startClockOf, timeLeft } from './clock.js';
import { annotatedPgn, drawGraph, evalText, reviewGame, summaryText } from './review.js';

const engineUrl = new URL('engine/orvek.js', document.baseURI).href;
const $ = (id) => document.getElementById(id);

const state = {
  mode: 'play',          // 'play' against the engine, or 'analysis'
  human: 'w',
  startFen: new Chess().fen(),
  game: new Chess(),
  result: null,          // {text, code} once the game is over
  search: null,          // the engine's search under way
  lines: new Map(),      // multipv -> latest info of the search shown
  clock: null,           // {w, b, increment, running, since} in milliseconds
  loadMs: null,
  engineMoves: [],       // [{fen, move, legal}] for checks
  pastedTags: null,      // the tags of a pasted PGN
  reviewing: null,       // {stopped} while a review runs
  review: null,          // the finished review of the game as it stands: {data, key, fens, ply, showCursor}
};

const engine = new Engine(engineUrl);
const board = Chessground($('board'), {
  fen: state.game.fen(),
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  draggable: { enabled: true, showGhost: true },
  selectable: { enabled: true },
  premovable: { enabled: false },
  animation: { enabled: true, duration: 150 },
  highlight: { lastMove: true, check: true },
});

// ---- The position on the board ----

function movesUci(game) {
  return game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

function positionCommand() {
  const moves = movesUci(state.game);
  return `position fen ${state.startFen}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
}

function legalDests(game) {
  const dests = new Map();
  for (const m of game.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

function humanMayMove() {
  if (state.result) return false;
  return state.mode === 'analysis' || state.game.turn() === state.human;
}

function refreshBoard() {
  if (state.review && state.review.key !== gameKey()) clearReview();
  const game = state.game;
  const last = game.history({ verbose: true }).at(-1);
  const turn = game.turn() === 'w' ? 'white' : 'black';
  const movable = humanMayMove();
  board.set({
    fen: game.fen(),
    turnColor: turn,
    check: game.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: {
      color: movable ? (state.mode === 'analysis' ? 'both' : turn) : undefined,
      dests: movable ? legalDests(game) : new Map(),
    },
    drawable: { autoShapes: [] },
  });
  refreshMoveList();
  refreshIo();
  $('takeback').disabled = game.history().length === 0;
}

function refreshMoveList() {
  const list = $('moves');
  list.textContent = '';
  const history = state.game.history();
  const first = new Chess(state.startFen);
  let number = first.moveNumber();
  let i = 0;
  if (first.turn() === 'b' && history.length) {
    addMoveRow(list, number++, '…', history[0]);
    i = 1;
  }
  for (; i < history.length; i += 2) addMoveRow(list, number++, history[i], history[i + 1] || '');
  list.scrollTop = list.scrollHeight;
}

// A row of the move list; with a review, each move carries its mark and
// goes to its position when clicked.
function addMoveRow(list, number, white, black) {
  const row = document.createElement('div');
  row.className = 'move-row';
  for (const text of [`${number}.`, white, black]) {
    const cell = document.createElement('span');
    cell.textContent = text;
    row.appendChild(cell);
  }
  list.appendChild(row);
  if (!state.review) return;
  const cells = [...row.children].slice(1).filter((c) => c.textContent && c.textContent !== '…');
  for (const cell of cells) {
    const ply = list.querySelectorAll('.reviewed').length + 1;
    const move = state.review.data.moves[ply - 1];
    cell.classList.add('reviewed');
    cell.dataset.ply = ply;
    if (move.mark) {
      cell.textContent += move.mark;
      cell.dataset.mark = move.mark;
    }
    cell.onclick = () => selectPly(ply);
  }
}

function refreshIo() {
  if (document.activeElement !== $('fen')) $('fen').value = state.game.fen();
  if (document.activeElement !== $('pgn')) $('pgn').value = pgnText();
}

function pgnText() {
  const game = state.game;
  // A pasted game keeps its own event and players.
  const pasted = state.pastedTags || {};
  game.setHeader('Event', pasted.Event || (state.mode === 'analysis' ? 'Analysis' : 'Game against Orvek'));
  game.setHeader('White', pasted.White || (state.mode === 'play' && state.human === 'b' ? 'Orvek' : 'Player'));
  game.setHeader('Black', pasted.Black || (state.mode === 'play' && state.human === 'w' ? 'Orvek' : 'Player'));
  game.setHeader('Result', state.result ? state.result.code : '*');
  return game.pgn();
}

function setStatus(text, resultCode) {
  const status = $('status');
  status.textContent = text;
  status.classList.toggle('result', Boolean(resultCode));
  if (resultCode) status.dataset.result = resultCode;
  else delete status.dataset.result;
}

function turnStatus() {
  if (state.result) return;
  const side = state.game.turn() === 'w' ? 'White' : 'Black';
  if (state.mode === 'analysis') setStatus(`Analysis: ${side} to move`);
  else if (state.game.turn() === state.human) setStatus(`Your move (${side})${state.game.inCheck() ? ', check' : ''}`);
  else setStatus('Orvek is thinking…');
}

// ---- Moves ----

function onBoardMove(orig, dest) {
  const game = state.game;
  const piece = game.get(orig);
  const promotes = piece && piece.type === 'p' && (dest[1] === '8' || dest[1] === '1');
  if (promotes) choosePromotion().then((choice) => (choice ? playMove(orig, dest, choice) : refreshBoard()));
  else playMove(orig, dest);
}

function choosePromotion() {
  const box = $('promotion');
  box.hidden = false;
  return new Promise((resolve) => {
    const choose = (event) => {
      const piece = event.target.dataset && event.target.dataset.piece;
      if (event.type === 'keydown' && event.key !== 'Escape') return;
      if (event.type === 'click' && !piece) return;
      box.hidden = true;
      box.removeEventListener('click', choose);
      document.removeEventListener('keydown', choose);
      resolve(piece || null);
    };
    box.addEventListener('click', choose);
    document.addEventListener('keydown', choose);
  });
}

function playMove(from, to, promotion) {
  try {
    state.game.move({ from, to, promotion });
  } catch {
    refreshBoard();
    return;
  }
  afterMove();
}

function afterMove() {
  switchClock();
  state.result = resultOf(state.game);
  refreshBoard();
  if (state.result) {
    announceResult();
    return;
  }
  turnStatus();
  if (state.mode === 'analysis') analyse();
  else if (state.game.turn() !== state.human) engineMove();
}

function announceResult() {
  stopClock();
  stopSearch();
  setStatus(state.result.text, state.result.code);
  refreshIo();
}

// ---- The engine ----

function stopSearch() {
  if (state.search) state.search.cancel();
  state.search = null;
}

// Full strength plays with the full search, the levels with the classic
// one; the option is sent only when it changes, since a change clears the
// engine's table.
let searchProfile = 'classic';
function searchOption(profile) {
  if (profile === searchProfile) return [];
  searchProfile = profile;
  return [`setoption name Search value ${profile}`];
}

function levelOptions() {
  const level = $('level').value;
  if (level === 'full') return ['setoption name UCI_LimitStrength value false', ...searchOption('full')];
  return [...searchOption('classic'), 'setoption name UCI_LimitStrength value true', `setoption name UCI_Elo value ${level}`];
}

function goCommand() {
  const clock = state.clock;
  if (!clock) return `go movetime ${timeSetting().ms}`;
  const w = Math.max(0, Math.round(clock.w)), b = Math.max(0, Math.round(clock.b));
  return `go wtime ${w} btime ${b} winc ${clock.increment} binc ${clock.increment}`;
}

async function engineMove() {
  stopSearch();
  state.lines.clear();
  for (const option of levelOptions()) engine.send(option);
  engine.send('setoption name MultiPV value 1');
  engine.send(positionCommand());
  const fen = state.game.fen();
  const search = engine.search(goCommand(), (line) => showInfo(line, fen));
  state.search = search;
  const answer = await search.done;
  if (state.search === search) state.search = null;
  if (!answer || state.result || state.game.fen() !== fen) return;
  const move = answer.split(/\s+/)[1];
  let played = null;
  try {
    played = state.game.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
  } catch {
    played = null;
  }
  state.engineMoves.push({ fen, move, legal: Boolean(played) });
  if (!played) {
    setStatus(`The engine sent a move the page cannot play: ${move}`);
    return;
  }
  afterMove();
}

function analyse() {
  stopSearch();
  state.lines.clear();
  $('thinking').textContent = '';
  if (state.result) return;
  engine.send('setoption name UCI_LimitStrength value false');
  for (const option of searchOption('full')) engine.send(option);
  engine.send(`setoption name MultiPV value ${$('multipv').value}`);
  engine.send(positionCommand());
  const fen = state.game.fen();
  state.search = engine.search('go infinite', (line) => showInfo(line, fen));
}

function showInfo(line, fen) {
  const info = parseInfo(line);
  if (!info.pv || !info.score) return;
  state.lines.set(info.multipv, info);
  const turn = fen.split(' ')[1];
  const best = state.lines.get(1);
  if (best) showEvaluation(whiteScore(best.score, turn));
  const box = $('thinking');
  box.textContent = '';
  const head = document.createElement('div');
  head.className = 'muted';
  head.textContent = `depth ${info.depth}  ·  ${(info.nodes || 0).toLocaleString()} nodes  ·  ${Math.round((info.nps || 0) / 1000)} kN/s`;
  box.appendChild(head);
  for (const key of [...state.lines.keys()].sort((a, b) => a - b)) {
    const lineInfo = state.lines.get(key);
    const row = document.createElement('div');
    row.className = 'line';
    row.innerHTML = '<b></b> <span></span>';
    row.children[0].textContent = formatScore(whiteScore(lineInfo.score, turn));
    row.children[1].textContent = pvToSan(fen, lineInfo.pv, 14);
    box.appendChild(row);
  }
}

// White's share of the bar from White's score.
function showEvaluation(score) {
  let share;
  if (score.mate !== undefined) share = score.mate > 0 ? 1 : 0;
  else share = 1 / (1 + Math.exp(-score.cp / 250));
  $('eval-fill').style.height = `${Math.round(share * 100)}%`;
  $('eval-text').textContent = formatScore(score);
}


// ---- Review ----

function gameKey() {
  return `${state.startFen} ${state.game.history().join(' ')}`;
}

function clearReview() {
  state.review = null;
  $('review-graph').hidden = true;
  $('review-graph').textContent = '';
  $('review-download').hidden = true;
  $('review-summary').textContent = '';
}

function gameTags() {
  pgnText();   // sets the page's tags
  const tags = state.game.getHeaders ? state.game.getHeaders() : state.game.header();
  const { Event, Site, Date, Round, White, Black } = tags;
  return Object.fromEntries(Object.entries({ Event, Site, Date, Round, White, Black }).filter(([, v]) => v && v !== '?'));
}

// Searches every position of the game in the engine's worker, then shows
// the graph, the marks and the download.
async function startReview() {
  const moves = state.game.history();
  if (moves.length === 0 || state.reviewing) {
    if (!moves.length) setStatus('There is no move to review yet');
    return;
  }
  stopSearch();
  stopClock();
  clearReview();
  $('thinking').textContent = '';
  const reviewing = { stopped: false };
  state.reviewing = reviewing;
  const progress = $('review-progress');
  progress.hidden = false;
  progress.value = 0;
  progress.max = moves.length + 1;
  $('review-stop').hidden = false;
  $('review-start').disabled = true;
  $('game-controls').disabled = true;
  setStatus('Reviewing the game…');
  engine.send('setoption name UCI_LimitStrength value false');
  for (const option of searchOption('full')) engine.send(option);
  engine.send('setoption name MultiPV value 1');
  engine.send('setoption name UCI_ShowWDL value true');
  const key = gameKey();
  const data = await reviewGame(engine, state.startFen, moves, {
    ms: +$('review-time').value,
    isStopped: () => reviewing.stopped,
    onProgress: (done, total) => {
      progress.value = done;
      setStatus(`Reviewing the game: position ${done} of ${total}`);
    },
  });
  engine.send('setoption name UCI_ShowWDL value false');
  state.reviewing = null;
  progress.hidden = true;
  $('review-stop').hidden = true;
  $('review-start').disabled = false;
  $('game-controls').disabled = false;
  if (!data || key !== gameKey()) {
    afterMoveStart();
    if (!state.result) setStatus('Review stopped');
    return;
  }
  showReview(data, key);
}

function showReview(data, key) {
  const fens = [data.startFen];
  const replay = new Chess(data.startFen);
  for (const san of state.game.history()) {
    replay.move(san);
    fens.push(replay.fen());
  }
  state.review = { data, key, fens, ply: fens.length - 1 };
  const tags = gameTags();
  const summary = summaryText(data, { w: tags.White, b: tags.Black });
  $('review-summary').textContent = summary;
  const result = state.result ? state.result.code : '*';
  const comments = new Map((state.game.getComments ? state.game.getComments() : []).map((c) => [c.fen, c.comment]));
  const pgn = annotatedPgn(data, tags, result, comments);
  const link = $('review-download');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([pgn], { type: 'application/x-chess-pgn' }));
  link.hidden = false;
  state.review.pgn = pgn;
  const graph = $('review-graph');
  graph.hidden = false;
  state.review.showCursor = drawGraph(graph, data, selectPly);
  refreshMoveList();
  selectPly(fens.length - 1);
  setStatus(`Review done. ${summary}`);
}

// The position after `ply` moves of the reviewed game; a marked move shows
// the engine's better move as an arrow.
function selectPly(ply) {
  const review = state.review;
  if (!review) return;
  review.ply = ply;
  const game = new Chess(review.fens[ply]);
  const move = ply > 0 ? review.data.moves[ply - 1] : null;
  const history = new Chess(review.fens[Math.max(0, ply - 1)]);
  const played = move ? history.move(move.san) : null;
  const better = move && move.mark ? move.better.best : null;
  const arrows = better ? [{ orig: better.slice(0, 2), dest: better.slice(2, 4), brush: 'green' }] : [];
  if (ply === review.fens.length - 1) {
    // The game as it stands: moves may go on from here.
    refreshBoard();
    board.set({ drawable: { autoShapes: arrows } });
  } else {
    board.set({
      fen: review.fens[ply],
      turnColor: game.turn() === 'w' ? 'white' : 'black',
      check: game.inCheck() ? (game.turn() === 'w' ? 'white' : 'black') : false,
      lastMove: played ? [played.from, played.to] : undefined,
      movable: { color: undefined, dests: new Map() },
      drawable: { autoShapes: arrows },
    });
  }
  review.showCursor(ply);
  for (const cell of document.querySelectorAll('#moves .reviewed'))
    cell.classList.toggle('selected', +cell.dataset.ply === ply);
  const position = review.data.positions[ply];
  $('eval-fill').style.height = `${Math.round(position.expected * 100)}%`;
  $('eval-text').textContent = evalText(position.score);
  if (move) {
    const line = move.mark ? `; better ${pvToSan(move.fen, [move.better.best], 1)}` : '';
    setStatus(`${move.san}${move.mark} ${evalText(position.score)}${line}`);
  }
}

// ---- Clocks ----

function timeSetting() {
  const [kind, a, b] = $('time').value.split(':');
  return kind === 'move' ? { ms: +a } : { clock: +a * 1000, increment: +b * 1000 };
}

function startClock() {
  const setting = timeSetting();
  $('clocks').hidden = !setting.clock;
  state.clock = setting.clock ? newClock(setting.clock, setting.increment, state.game.turn()) : null;
  showClocks();
}

function switchClock() {
  if (state.clock) pressClock(state.clock, state.game.turn());
}

function stopClock() {
  if (!state.clock) return;
  haltClock(state.clock);
  showClocks();
}

function showClocks() {
  const clock = state.clock;
  if (!clock) return;
  const left = (side) => timeLeft(clock, side);
  for (const side of ['w', 'b']) {
    const el = $(side === 'w' ? 'clock-white' : 'clock-black');
    el.textContent = `${side === 'w' ? 'White' : 'Black'} ${clockText(left(side))}`;
    el.classList.toggle('running', clock.running === side);
  }
  if (clock.running && left(clock.running) <= 0 && !state.result) {
    const loser = clock.running;
    clock[loser] = 0;
    const name = loser === 'w' ? 'White' : 'Black';
    // A lone king cannot win: its opponent's flag then only draws.
    const winnerHasMaterial = state.game.board().flat().some((p) => p && p.color !== loser && p.type !== 'k');
    state.result = winnerHasMaterial
      ? { text: `${name} lost on time`, code: loser === 'w' ? '0-1' : '1-0' }
      : { text: `Draw: ${name}'s time ran out, but the opponent has a lone king`, code: '1/2-1/2' };
    refreshBoard();
    announceResult();
  }
}
setInterval(showClocks, 200);

// ---- Commands ----

function newGame(human) {
  stopSearch();
  state.mode = 'play';
  $('analysis').checked = false;
  state.human = human;
  state.pastedTags = null;
  state.result = null;
  state.engineMoves = [];
  state.game = new Chess();
  state.startFen = state.game.fen();
  engine.send('ucinewgame');
  board.set({ orientation: human === 'w' ? 'white' : 'black' });
  $('thinking').textContent = '';
  startClock();
  afterMoveStart();
}

function afterMoveStart() {
  state.result = resultOf(state.game);
  refreshBoard();
  if (state.result) return announceResult();
  turnStatus();
  if (state.mode === 'analysis') analyse();
  else if (state.game.turn() !== state.human) engineMove();
}

function takeBack() {
  stopSearch();
  const game = state.game;
  if (game.history().length === 0) return;
  game.undo();
  // Against the engine, back to the last position where it was our move.
  if (state.mode === 'play' && game.turn() !== state.human && game.history().length > 0) game.undo();
  state.result = null;
  stopClock();
  if (state.clock && state.mode === 'play') startClockOf(state.clock, state.game.turn());
  refreshBoard();
  turnStatus();
  if (state.mode === 'analysis') analyse();
  else if (state.game.turn() !== state.human) engineMove();
  else $('thinking').textContent = '';
}

function setAnalysis(on) {
  stopSearch();
  state.mode = on ? 'analysis' : 'play';
  if (on) stopClock();
  $('thinking').textContent = '';
  if (!on) {
    // Back to the game: the engine takes the side that is not to move.
    state.human = state.game.turn();
    board.set({ orientation: state.human === 'w' ? 'white' : 'black' });
  }
  afterMoveStart();
}

function loadGame(game, what, tags = null) {
  stopSearch();
  state.pastedTags = tags;
  const first = new Chess();
  first.loadPgn(game.pgn());
  while (first.undo());
  state.startFen = first.fen();
  state.game = game;
  engine.send('ucinewgame');
  stopClock();
  state.clock = null;
  $('clocks').hidden = true;
  // A position set up is looked at first: analysis, where both sides move.
  $('analysis').checked = true;
  state.mode = 'analysis';
  afterMoveStart();
  if (!state.result) setStatus(`${what} loaded: analysis, ${state.game.turn() === 'w' ? 'White' : 'Black'} to move`);
}

function loadFen() {
  const text = $('fen').value.trim();
  let game;
  try {
    game = new Chess(text);
  } catch (error) {
    setStatus(`That FEN cannot be used: ${error.message}`);
    return;
  }
  loadGame(game, 'Position');
}

function loadPgn() {
  const game = new Chess();
  try {
    game.loadPgn($('pgn').value);
  } catch (error) {
    setStatus(`That PGN cannot be read: ${error.message}`);
    return;
  }
  // chess.js fills the tags a PGN leaves out with "?": those are no names.
  const tags = Object.entries(game.getHeaders ? game.getHeaders() : game.header()).filter(([, v]) => v && v !== '?');
  loadGame(game, 'Game', Object.fromEntries(tags));
}

async function copyText(id, what) {
  const field = $(id);
  field.select();
  try {
    await navigator.clipboard.writeText(field.value);
    setStatus(`${what} copied`);
  } catch {
    // Without clipboard access (an address not served over HTTPS): the text
    // stays selected for the user's own copy.
    document.execCommand && document.execCommand('copy');
    setStatus(`${what} selected: copy it with your usual keys`);
  }
}

// ---- Start-up ----

function fillLevels() {
  const elo = engine.options.get('UCI_Elo');
  const select = $('level');
  select.textContent = '';
  const low = elo ? elo.min : 800, high = elo ? elo.max : 1850;
  for (let value = low; value < high; value += 100) select.add(new Option(`Elo ${value}`, String(value)));
  select.add(new Option('Full strength', 'full'));
  select.value = String(Math.min(high - 50, 1500) - (Math.min(high - 50, 1500) - low) % 100);
}

function wireControls() {
  $('new-white').onclick = () => newGame('w');
  $('new-black').onclick = () => newGame('b');
  $('takeback').onclick = takeBack;
  $('flip').onclick = () => board.toggleOrientation();
  $('analysis').onchange = (event) => setAnalysis(event.target.checked);
  $('multipv').onchange = () => state.mode === 'analysis' && analyse();
  $('fen-copy').onclick = () => copyText('fen', 'FEN');
  $('pgn-copy').onclick = () => copyText('pgn', 'PGN');
  $('fen-load').onclick = loadFen;
  $('pgn-load').onclick = loadPgn;
  $('review-start').onclick = startReview;
  $('review-stop').onclick = () => state.reviewing && (state.reviewing.stopped = true);
}

async function start() {
  const began = performance.now();
  wireControls();
  refreshBoard();
  setStatus('Your move (White)');
  await engine.start();
  state.loadMs = Math.round(performance.now() - began);
  fillLevels();
  $('engine-state').textContent = `engine ready (${state.loadMs} ms)`;
  document.body.dataset.engine = 'ready';
  turnStatus();
  if (state.mode === 'play' && state.game.turn() !== state.human) engineMove();
}

engine.listeners.add((line) => {
  if (engine.failed) $('engine-state').textContent = `engine failed: ${engine.failed}`;
  else if (line.startsWith('info string') && !line.includes('unknown')) console.info(line);
});

if ('serviceWorker' in navigator && location.protocol.startsWith('http'))
  navigator.serviceWorker.register('./sw.js').catch(() => {});

// For the browser tests and for the curious: the page's state and engine,
// and the engine's class to start another one beside it.
window.orvek = { state, engine, board, Engine, engineUrl, parseInfo, selectPly };
start();
