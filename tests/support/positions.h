// Positions with several playable moves for the side to move: openings,
// a tactical middle game, a quiet one and a rook ending. Tests that draw
// among root moves or compare searches use them.
#pragma once

inline const char* const playablePositions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 3 10",
    "8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
};
