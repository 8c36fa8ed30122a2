// Replaying a principal-variation row on the board to find how much of it
// can be played. Every move is matched against the legal moves of the
// position it is played in, made at search ply 1 like a game move, and all
// of it is taken back at the end.
#include "search/pvline.h"

#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

// What the replay writes beyond what unmakeMove restores: index 1 and 2 of
// the en-passant arrays and the history slots from the current ply on.
struct ReplayScratch {
    int32_t epWhite[3], epBlack[3];
    int first, count;
    MoveEntry moves[maxSearchPly + 1];
    int32_t castles[maxSearchPly + 1];
    int32_t fifties[maxSearchPly + 1];
    uint64_t keys[maxSearchPly + 1];
};

void save(ReplayScratch& s, int count) {
    memcpy(s.epWhite, position.epSquareWhite, sizeof s.epWhite);
    memcpy(s.epBlack, position.epSquareBlack, sizeof s.epBlack);
    s.first = position.ply;
    s.count = count;
    for (int i = 0; i < count; i++) {
        s.moves[i] = position.moveHistory[s.first + i];
        s.castles[i] = position.castleHistory[s.first + i];
        s.fifties[i] = position.fiftyHistory[s.first + i];
        s.keys[i] = position.keyHistory[s.first + i];
    }
}

void restore(const ReplayScratch& s) {
    memcpy(position.epSquareWhite, s.epWhite, sizeof s.epWhite);
    memcpy(position.epSquareBlack, s.epBlack, sizeof s.epBlack);
    for (int i = 0; i < s.count; i++) {
        position.moveHistory[s.first + i] = s.moves[i];
        position.castleHistory[s.first + i] = s.castles[i];
        position.fiftyHistory[s.first + i] = s.fifties[i];
        position.keyHistory[s.first + i] = s.keys[i];
    }
}

// The legal move of `side` with the squares and promotion of m, or null.
const MoveEntry* findLegal(Move m, int side, MoveList& legal) {
    generateLegalMoves(1, side, legal);
    for (int i = 0; i < legal.count; i++) {
        Move candidate = legal.entries[i].move;
        if (fromSquare(candidate) == fromSquare(m) && toSquare(candidate) == toSquare(m) &&
            promotionPiece(candidate) == promotionPiece(m))
            return &legal.entries[i];
    }
    return nullptr;
}

// A move played as a game move, with what it changes of the en-passant
// arrays; taken back in the reverse order.
struct GameStep {
    MoveEntry entry;
    int32_t epWhite[3], epBlack[3];
};

void playStep(GameStep& step, int side) {
    memcpy(step.epWhite, position.epSquareWhite, sizeof step.epWhite);
    memcpy(step.epBlack, position.epSquareBlack, sizeof step.epBlack);
    makeMove(1, step.entry, side);
    position.epSquareWhite[1] = side == White ? position.epSquareWhite[2] : -1;
    position.epSquareBlack[1] = side == Black ? position.epSquareBlack[2] : -1;
}

void takeBackStep(const GameStep& step, int side) {
    unmakeMove(step.entry, side);
    memcpy(position.epSquareWhite, step.epWhite, sizeof step.epWhite);
    memcpy(position.epSquareBlack, step.epBlack, sizeof step.epBlack);
}

// The mate search behind completeMateLine: plain and exhaustive, each
// level with its own move list, stopped by a node budget.
const int mateSearchBudget = 20000;
const int deepestMateSearch = 15;

struct MateSearch {
    int attacker;
    int nodesLeft;
    bool onTheClock;   // gives up at the move's hard limit (finding the mate's length)
    MoveList lists[deepestMateSearch + 1];
};
MateSearch mateSearch;

// Whether the attacker mates within `plies` plies, `side` to move.
bool matesWithin(int side, int plies, int level) {
    if (--mateSearch.nodesLeft < 0) return false;
    if (mateSearch.onTheClock && (mateSearch.nodesLeft & 255) == 0 && moveTimeGone()) {
        mateSearch.nodesLeft = 0;   // a cut-short search finds no mate: the line stays as it was
        return false;
    }
    MoveList& list = mateSearch.lists[level];
    generateLegalMoves(1, side, list);
    if (list.count == 0) return side != mateSearch.attacker && inCheck(side);
    if (plies == 0) return false;
    bool attacking = side == mateSearch.attacker;
    for (int i = 0; i < list.count; i++) {
        GameStep step{list.entries[i], {}, {}};
        playStep(step, side);
        bool mates = matesWithin(1 - side, plies - 1, level + 1);
        takeBackStep(step, side);
        if (mates == attacking) return attacking;
    }
    return !attacking;
}

}  // namespace

int playablePrefix(const MoveEntry* line, int count, int side, bool* mated) {
    if (count > maxSearchPly + 1) count = maxSearchPly + 1;
    if (count > historySize - position.ply) count = historySize - position.ply;
    if (count <= 0) return 0;
    static ReplayScratch scratch;
    static MoveList legal;
    static MoveEntry played[maxSearchPly + 1];
    save(scratch, count);
    int n = 0;
    for (; n < count; n++) {
        const MoveEntry* entry = findLegal(line[n].move, side, legal);
        if (!entry) break;
        played[n] = *entry;
        // As a game move: index 1 then tells the next mover's generator the
        // en-passant square of this move, and nothing older.
        makeMove(1, played[n], side);
        position.epSquareWhite[1] = side == White ? position.epSquareWhite[2] : -1;
        position.epSquareBlack[1] = side == Black ? position.epSquareBlack[2] : -1;
        side = 1 - side;
    }
    if (mated) {
        generateLegalMoves(1, side, legal);
        *mated = legal.count == 0 && inCheck(side);
    }
    for (int i = n - 1; i >= 0; i--) {
        side = 1 - side;
        unmakeMove(played[i], side);
    }
    restore(scratch);
    return n;
}

int tableExtendedLine(const MoveEntry* line, int count, int wanted, int side, MoveEntry* out, bool* mated) {
    if (wanted > maxSearchPly + 1) wanted = maxSearchPly + 1;
    if (wanted > historySize - position.ply) wanted = historySize - position.ply;
    if (wanted <= 0) return 0;
    static ReplayScratch scratch;
    static MoveList legal;
    static uint64_t keys[maxSearchPly + 1];   // of the position before each move
    save(scratch, wanted);
    int n = 0;
    bool fromTable = false;
    for (; n < wanted; n++) {
        const MoveEntry* entry = nullptr;
        if (!fromTable && n < count) entry = findLegal(line[n].move, side, legal);
        if (!entry) {
            fromTable = true;
            // A position seen before with the same side to move: the table
            // would lead round in a circle.
            bool passed = false;
            for (int i = n - 2; i >= 0 && !passed; i -= 2) passed = keys[i] == position.hashKey;
            Move m = passed ? 0 : tableMove(side);
            if (m) entry = findLegal(m, side, legal);
            if (!entry) break;
        }
        keys[n] = position.hashKey;
        out[n] = *entry;
        makeMove(1, out[n], side);
        position.epSquareWhite[1] = side == White ? position.epSquareWhite[2] : -1;
        position.epSquareBlack[1] = side == Black ? position.epSquareBlack[2] : -1;
        side = 1 - side;
    }
    if (mated) {
        generateLegalMoves(1, side, legal);
        *mated = legal.count == 0 && inCheck(side);
    }
    for (int i = n - 1; i >= 0; i--) {
        side = 1 - side;
        unmakeMove(out[i], side);
    }
    restore(scratch);
    return n;
}

int completeMateLine(MoveEntry* line, int count, int side, int attacker, int limit) {
    if (limit > deepestMateSearch) limit = deepestMateSearch;
    if (count + limit > maxSearchPly + 1) limit = maxSearchPly + 1 - count;
    if (count + limit > historySize - position.ply) limit = historySize - position.ply - count;
    // The mate is found already: showing its exact length must not cost the
    // game on time (tens of milliseconds for a long mate, after the search).
    if (limit <= 0 || count < 0 || moveTimeGone()) return count;
    static ReplayScratch scratch;
    static GameStep steps[maxSearchPly + 1];
    save(scratch, count + limit);
    int n = 0;
    for (; n < count; n++) {
        steps[n].entry = line[n];
        playStep(steps[n], side);
        side = 1 - side;
    }
    mateSearch.attacker = attacker;
    mateSearch.nodesLeft = mateSearchBudget;
    // The shortest mate: the attacker mates on its own moves only (after 0
    // plies when the defender is mated already).
    int plies = side == attacker ? 1 : 0;
    bool found = false;
    // Only this first part may give up on the clock: the moves chosen after
    // it, which trust its answer, have a budget of their own.
    mateSearch.onTheClock = true;
    for (; plies <= limit && mateSearch.nodesLeft > 0; plies += 2)
        if ((found = matesWithin(side, plies, 0))) break;
    mateSearch.onTheClock = false;
    if (found) {
        // The attacker's first move that keeps the mate in reach, the
        // defender's first that holds out longest.
        mateSearch.nodesLeft = mateSearchBudget;
        for (int left = plies; left > 0; left--) {
            MoveList& list = mateSearch.lists[0];
            generateLegalMoves(1, side, list);
            if (list.count == 0) break;
            MoveEntry chosen = list.entries[0];
            for (int i = 0; i < list.count; i++) {
                GameStep step{list.entries[i], {}, {}};
                playStep(step, side);
                bool fits = side == attacker ? matesWithin(1 - side, left - 1, 1)
                                             : left < 3 || !matesWithin(1 - side, left - 3, 1);
                takeBackStep(step, side);
                if (fits) {
                    chosen = list.entries[i];
                    break;
                }
            }
            steps[n].entry = chosen;
            line[n] = chosen;
            playStep(steps[n], side);
            side = 1 - side;
            n++;
        }
    }
    int result = n > count ? n : count;
    for (int i = n - 1; i >= 0; i--) {
        side = 1 - side;
        takeBackStep(steps[i], side);
    }
    restore(scratch);
    return result;
}

void playableLineText(const MoveEntry* line, int count, int side, char* text, int size) {
    int n = playablePrefix(line, count, side);
    int length = 0;
    text[0] = 0;
    for (int i = 0; i < n && length + 7 <= size; i++) {
        moveText(line[i].move, text + length, true);
        length += (int)strlen(text + length);
        text[length++] = ' ';
        text[length] = 0;
    }
}
