// The board as eight lines of piece codes in the debug log, before a search.
#pragma once

void logBoard();
