// Attack and check tests.
#pragma once

// Type of the first attacker of colour `white` found on square s, in the
// order pawn, knight, bishop, rook, queen, king; 0 when s is not attacked.
int attackedBy(int s, int white);
// attackedBy on the king of `side` by the other side.
int inCheck(int side);
