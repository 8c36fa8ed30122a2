// The review of a game on the page: every position searched once by the
// engine in its worker (with UCI_ShowWDL, so that the odds are the engine's
// own model), each move judged by the expected score it gave away, the
// annotated game as PGN and the evaluation graph. The marks, thresholds and
// accuracy are those of "orvek-tool annotate" (doc/review.md).
import { Chess } from 'chess.js';
import { parseInfo } from './engine.js';

// The least loss of expected score (win 1, draw 1/2) for ?!, ? and ??.
export const markThresholds = [['??', 0.2], ['?', 0.1], ['?!', 0.05]];
const shownPlies = 10;

export function moveAccuracy(loss) {
  return Math.max(0, Math.min(100, 103.1668 * Math.exp(-0.04354 * loss * 100) - 3.1669));
}

// The odds of an info line as White's expected score (0..1).
function whiteExpected(info, turn) {
  const [w, d] = info.wdl;
  const mover = (w + d / 2) / 1000;
  return turn === 'w' ? mover : 1 - mover;
}

// The plies of a game from its first position: [{fen before, move}].
function pliesOf(startFen, moves) {
  const game = new Chess(startFen);
  return moves.map((san) => {
    const fen = game.fen();
    const move = game.move(san);
    return { fen, move };
  });
}

// One position searched: White's score ({cp} or {mate}), White's expected
// score, the best move and line (UCI), or the known result of a position
// without moves. Null when stopped.
async function searchPosition(engine, startFen, uciMoves, fen, ms, isStopped) {
  const game = new Chess(fen);
  const turn = game.turn();
  if (game.isCheckmate()) return { score: { mate: 0 }, expected: turn === 'w' ? 0 : 1, mated: true, pv: [] };
  if (game.isStalemate() || game.isInsufficientMaterial()) return { score: { cp: 0 }, expected: 0.5, pv: [] };
  engine.send(`position fen ${startFen}${uciMoves.length ? ' moves ' + uciMoves.join(' ') : ''}`);
  let last = null;
  const search = engine.search(`go movetime ${ms}`, (line) => {
    const info = parseInfo(line);
    if (info.score && info.wdl && info.pv) last = info;
  });
  const stopWatch = setInterval(() => isStopped() && search.cancel(), 50);
  const answer = await search.done;
  clearInterval(stopWatch);
  if (!answer || isStopped()) return null;
  const best = answer.split(/\s+/)[1];
  const sign = turn === 'w' ? 1 : -1;
  const score = !last ? { cp: 0 } : last.score.mate !== undefined ? { mate: sign * last.score.mate } : { cp: sign * last.score.cp };
  const pv = last && last.pv[0] === best ? last.pv : [best];
  return { score, expected: last ? whiteExpected(last, turn) : 0.5, best, pv };
}

// Reviews the game: startFen and its moves in SAN. onProgress(done, total)
// after each position; isStopped() ends it early (the result is then null).
export async function reviewGame(engine, startFen, moves, { ms, onProgress, isStopped }) {
  const plies = pliesOf(startFen, moves);
  const uci = plies.map((p) => p.move.from + p.move.to + (p.move.promotion || ''));
  const fens = [...plies.map((p) => p.fen), new Chess(startFen).fen()];
  if (plies.length) fens[plies.length] = plies.at(-1).move.after;
  const positions = [];
  for (let i = 0; i <= plies.length; i++) {
    const p = await searchPosition(engine, startFen, uci.slice(0, i), fens[i], ms, isStopped);
    if (!p) return null;
    positions.push(p);
    onProgress(i + 1, plies.length + 1);
  }
  const judged = plies.map((ply, i) => judge(ply, uci[i], positions[i], positions[i + 1]));
  const sides = { w: sideSummary(judged, 'w'), b: sideSummary(judged, 'b') };
  return { startFen, positions, moves: judged, sides };
}

// The mover's score in centipawns, capped at ten pawns; a mate counts as
// ten pawns (mate 0: the mover has just mated).
function cappedCp(score, color) {
  if (score.mate === 0) return 1000;
  const cp = score.mate !== undefined ? Math.sign(score.mate) * 1000 : Math.max(-1000, Math.min(1000, score.cp));
  return color === 'w' ? cp : -cp;
}

function judge(ply, uci, before, after) {
  const color = ply.move.color;
  const own = (x) => (color === 'w' ? x : 1 - x);
  const engineMove = before.best === uci;
  const loss = engineMove ? 0 : Math.max(0, own(before.expected) - own(after.expected));
  const cpLoss = engineMove ? 0 : Math.max(0, cappedCp(before.score, color) - cappedCp(after.score, color));
  const found = markThresholds.find(([, least]) => loss >= least);
  return { san: ply.move.san, color, fen: ply.fen, after: ply.move.after, loss, cpLoss, mark: found ? found[0] : '',
    better: before };
}

function sideSummary(judged, color) {
  const own = judged.filter((m) => m.color === color);
  const count = (mark) => own.filter((m) => m.mark === mark).length;
  const n = own.length;
  return {
    moves: n,
    averageLoss: n ? Math.round(own.reduce((s, m) => s + m.cpLoss, 0) / n) : 0,
    accuracy: n ? own.reduce((s, m) => s + moveAccuracy(m.loss), 0) / n : 100,
    marks: { '?!': count('?!'), '?': count('?'), '??': count('??') },
  };
}

// [%eval] text: pawns from White's side, #N for a mate (#0 once mated).
export function evalText(score) {
  if (score.mate !== undefined) return `#${score.mate}`;
  return (score.cp / 100).toFixed(2);
}

// The score after the engine's move from a position: a mate one move nearer
// for the side that gives it.
function afterBest(score, color) {
  if (score.mate === undefined) return score;
  const sign = color === 'w' ? 1 : -1;
  return score.mate * sign > 0 ? { mate: score.mate - sign } : score;
}

export function summaryText(review, names) {
  return ['w', 'b'].map((c) => {
    const s = review.sides[c];
    return `${c === 'w' ? 'White' : 'Black'}${names[c] ? ` (${names[c]})` : ''}: average loss ${s.averageLoss}, ` +
      `?! ${s.marks['?!']}, ? ${s.marks['?']}, ?? ${s.marks['??']}, accuracy ${s.accuracy.toFixed(1)}%`;
  }).join('; ');
}

// The engine's line from a position, in SAN with move numbers, the
// evaluation after its first move.
function betterLine(fen, before, color) {
  const game = new Chess(fen);
  const words = [];
  for (const [i, uci] of before.pv.slice(0, shownPlies).entries()) {
    let move;
    try {
      move = game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch {
      break;
    }
    const number = move.color === 'w' ? game.moveNumber() : game.moveNumber() - 1;
    if (move.color === 'w') words.push(`${number}.`);
    else if (i === 0) words.push(`${number}...`);
    words.push(move.san);
    if (i === 0) words.push(`{[%eval ${evalText(afterBest(before.score, color))}]}`);
  }
  return words.length ? `(${words.join(' ')})` : '';
}

function wrap(words) {
  const lines = [];
  let line = '';
  for (const word of words) {
    if (line && line.length + 1 + word.length > 79) {
      lines.push(line);
      line = '';
    }
    line += (line ? ' ' : '') + word;
  }
  return [...lines, line].join('\n');
}

// A player's comment as it goes into the review: without the evaluations
// of an earlier review, which this one replaces; '' when nothing is left.
function playerComment(text) {
  return (text || '').replace(/\[%eval[^\]]*\]/g, '').replace(/}/g, ')').trim();
}

// One comment of ours and the player's: strict readers (chess.js) take
// one comment after a move.
function comment(ours, theirs) {
  return `{${[ours, theirs].filter((t) => t).join(' ')}}`;
}

// The annotated game as PGN: the tags given, an [%eval] after every move,
// the marks, the better line after a marked move, the summary first. The
// players' comments (a map from the position after a move, as FEN, to the
// comment) are kept after the evaluation.
export function annotatedPgn(review, tags, result, comments = new Map()) {
  const setUp = review.startFen !== new Chess().fen();
  const all = { Event: '?', Site: '?', Date: '????.??.??', Round: '?', White: '?', Black: '?', ...tags, Result: result };
  if (setUp) Object.assign(all, { SetUp: '1', FEN: review.startFen });
  all.Annotator = 'Orvek 2.2.2';
  const quote = (v) => String(v).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
  const head = Object.entries(all).map(([k, v]) => `[${k} "${quote(v)}"]`).join('\n');
  const names = { w: tags.White, b: tags.Black };
  const summary = `Orvek 2.2.2 review. ${summaryText(review, names).replace(/}/g, ')')}.`;
  const words = comment(summary, playerComment(comments.get(review.startFen))).split(' ');
  const game = new Chess(review.startFen);
  for (const [i, m] of review.moves.entries()) {
    const number = game.moveNumber();
    words.push(m.color === 'w' ? `${number}.` : `${number}...`);
    words.push(m.san + m.mark);
    const evalTag = `[%eval ${evalText(review.positions[i + 1].score)}]`;
    words.push(...comment(evalTag.replace(' ', '\u00a0'), playerComment(comments.get(m.after))).split(' '));
    if (m.mark) words.push(...betterLine(m.fen, m.better, m.color).split(' '));
    game.move(m.san);
  }
  words.push(result);
  // The [%eval] command stays on one line (held by a no-break space until now).
  return `${head}\n\n${wrap(words).replace(/\u00a0/g, ' ')}\n`;
}

// ---- The graph ----

const svgNs = 'http://www.w3.org/2000/svg';
const markColour = { '?!': '#e6b800', '?': '#e67300', '??': '#d62728' };

function element(name, attributes, parent) {
  const el = document.createElementNS(svgNs, name);
  for (const [k, v] of Object.entries(attributes)) el.setAttribute(k, v);
  if (parent) parent.appendChild(el);
  return el;
}

// Draws White's expected score over the plies into `host`, a dot at each
// marked move; a click anywhere calls onSelect(ply) with the nearest ply
// (0 is the start). Returns the function that moves the cursor.
export function drawGraph(host, review, onSelect) {
  host.textContent = '';
  const width = 600, height = 120, n = review.positions.length;
  const x = (i) => (n > 1 ? (i * width) / (n - 1) : 0);
  const y = (e) => (1 - e) * height;
  const svg = element('svg', { viewBox: `0 0 ${width} ${height}`, preserveAspectRatio: 'none', role: 'img',
    'aria-label': 'Evaluation graph: White\'s expected score over the moves' }, host);
  element('rect', { width, height, fill: '#3a3a3a' }, svg);
  const points = review.positions.map((p, i) => `${x(i).toFixed(1)},${y(p.expected).toFixed(1)}`);
  element('polygon', { points: `0,${height} ${points.join(' ')} ${x(n - 1)},${height}`, fill: '#f4f4f4' }, svg);
  element('line', { x1: 0, x2: width, y1: height / 2, y2: height / 2, stroke: '#d08000', 'stroke-dasharray': '4 3' }, svg);
  const cursor = element('line', { x1: 0, x2: 0, y1: 0, y2: height, stroke: '#2a7ab0', 'stroke-width': 2 }, svg);
  for (const [i, m] of review.moves.entries()) {
    if (!m.mark) continue;
    const dot = element('circle', { cx: x(i + 1), cy: y(review.positions[i + 1].expected), r: 4, fill: markColour[m.mark],
      stroke: '#222', class: 'mark', 'data-ply': i + 1 }, svg);
    element('title', {}, dot).textContent = `${m.san}${m.mark} ${evalText(review.positions[i + 1].score)}`;
  }
  svg.addEventListener('click', (event) => {
    const box = svg.getBoundingClientRect();
    const ply = Math.round(((event.clientX - box.left) / box.width) * (n - 1));
    onSelect(Math.max(0, Math.min(n - 1, ply)));
  });
  return (ply) => {
    cursor.setAttribute('x1', x(ply));
    cursor.setAttribute('x2', x(ply));
  };
}
