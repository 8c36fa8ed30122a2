// The full search's move ordering, in stages: the table's move, captures
// that win or keep material by exchange value (most valuable victim first),
// the two killers, the counter-move, the quiet moves by their histories,
// then the captures that lose material. No move is offered twice.
#pragma once

#include "board/attacks.h"
#include "board/position.h"
#include "search/full/worker.h"

enum PickerStage {
    PickTableMove, PickGenerateCaptures, PickGoodCaptures, PickKiller1, PickKiller2, PickCounter,
    PickGenerateQuiets, PickQuiets, PickBadCaptures, PickDone,
    // quiescence: the table's move if it is a capture, then the captures
    QuietTableMove, QuietGenerateCaptures, QuietCaptures,
};

struct MovePicker {
    PickerStage stage;
    int side, ply;
    Move tableMove;
    Move killers[2];
    Move counter;
    MoveList* list;       // the worker's list of this ply
    int cursor;           // next entry of the list to look at
    int badCount;         // losing captures, kept at the list's end
    int quietsFrom;       // where the quiet moves start in the list
    bool skipQuiets;      // quiescence: no quiet moves at all
    bool quietChecksOnly; // set by the search once it would skip every quiet
                          // move that neither checks nor promotes
    const SearchWorker* worker;
    CheckInfo checks;     // which of the side's moves check: for the picker
                          // and the search alike
};

// A picker for a node of the main search at `ply`.
void startPicker(MovePicker& mp, const SearchWorker& w, int ply, int side, Move tableMove);
// A picker for quiescence: captures and queen promotions only (the caller
// generates every move itself when in check).
void startCapturePicker(MovePicker& mp, const SearchWorker& w, int ply, int side, Move tableMove);
// The next move, or 0 when there is none left.
Move nextPickedMove(MovePicker& mp);

// Whether a remembered move (table, killer, counter) can be played in the
// current position: the man is there, the target fits, the path is free.
bool rememberedMovePlayable(Move m, int side, int ply);
// A move that changes material: a capture or a promotion.
inline bool isTactical(Move m) { return capturedPiece(m) != 0 || promotionPiece(m) != 0; }
