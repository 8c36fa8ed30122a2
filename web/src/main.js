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

function addMoveRow(list, number, white, black) {
  const row = document.createElement('div');
  row.className = 'move-row';
  for (const text of [`${number}.`, white, black]) {
    const cell = document.createElement('span');
    cell.textContent = text;
    row.appendChild(cell);
  }
  list.appendChild(row);
}

function refreshIo() {
  if (document.activeElement !== $('fen')) $('fen').value = state.game.fen();
  if (document.activeElement !== $('pgn')) $('pgn').value = pgnText();
}

function pgnText() {
  const game = state.game;
  game.setHeader('Event', state.mode === 'analysis' ? 'Analysis' : 'Game against Orvek');
  game.setHeader('White', state.mode === 'play' && state.human === 'b' ? 'Orvek' : 'Player');
  game.setHeader('Black', state.mode === 'play' && state.human === 'w' ? 'Orvek' : 'Player');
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

function loadGame(game, what) {
  stopSearch();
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
  loadGame(game, 'Game');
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
window.orvek = { state, engine, board, Engine, engineUrl, parseInfo };
start();
