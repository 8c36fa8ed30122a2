// Chess facts the page shows: results, scores, lines in SAN.
import { Chess } from 'chess.js';

// The game's result once it is over, else null.
export function resultOf(game) {
  if (game.isCheckmate()) {
    const winner = game.turn() === 'w' ? 'Black' : 'White';
    return { text: `Checkmate: ${winner} wins`, code: winner === 'White' ? '1-0' : '0-1' };
  }
  const draw = (why) => ({ text: `Draw by ${why}`, code: '1/2-1/2' });
  if (game.isStalemate()) return draw('stalemate');
  if (game.isInsufficientMaterial()) return draw('insufficient material');
  if (game.isThreefoldRepetition()) return draw('threefold repetition');
  if (game.isDrawByFiftyMoves()) return draw('the fifty-move rule');
  return null;
}

// A UCI score (from the side to move) from White's side.
export function whiteScore(score, turn) {
  const sign = turn === 'w' ? 1 : -1;
  return score.mate !== undefined ? { mate: sign * score.mate } : { cp: sign * score.cp };
}

export function formatScore(score) {
  if (score.mate !== undefined) return score.mate > 0 ? `#${score.mate}` : `#-${-score.mate}`;
  const pawns = score.cp / 100;
  return `${pawns > 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

// The first `limit` moves of a UCI line in SAN with move numbers, as far as
// they are legal.
export function pvToSan(fen, pv, limit) {
  const game = new Chess(fen);
  const parts = [];
  for (const uci of pv.slice(0, limit)) {
    let move;
    try {
      move = game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch {
      break;
    }
    const number = game.moveNumber();
    if (move.color === 'w') parts.push(`${number}. ${move.san}`);
    else parts.push(parts.length === 0 ? `${number - 1}… ${move.san}` : move.san);
  }
  return parts.join(' ');
}
