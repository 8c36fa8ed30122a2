#!/usr/bin/env python3
"""Training positions from engine games: reads pgn-extract --fencomments
output (each move followed by the engine's comment and the FEN after it) on
stdin and writes, for every quiet position an engine scored, one line
"FEN;score;result": the score in centipawns and the game's result (1, 0.5,
0), both for the side to move.

A position counts as quiet when its side to move is not in check and the
move the engine played there neither captures, promotes nor checks: its
score is then mostly what the evaluation should say of it. Book moves,
mates and scores beyond 20 pawns are left out.
"""
import re
import sys

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
SCORE = re.compile(r"^([+-]?\d+\.\d+)/\d+")
TOKEN = re.compile(r"\{([^}]*)\}|(\[[^\]]*\])|(\S+)")
RESULTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}


def games(text):
    """Yields (result, tokens) per game; tokens are ('move', san) or
    ('comment', text)."""
    result, tokens, start = None, [], START
    for m in TOKEN.finditer(text):
        comment, tag, word = m.groups()
        if tag is not None:
            if tokens:
                yield result, start, tokens
                tokens, start = [], START
            if tag.startswith("[Result "):
                result = RESULTS.get(tag.split('"')[1])
            elif tag.startswith("[FEN "):
                start = tag.split('"')[1]
        elif comment is not None:
            tokens.append(("comment", " ".join(comment.split())))
        elif word in RESULTS or word == "*":
            continue
        elif not re.match(r"^\d+\.+$", word):
            tokens.append(("move", re.sub(r"^\d+\.+", "", word)))
    if tokens:
        yield result, start, tokens


def quiet_positions(result, start, tokens):
    before, in_check = start, False
    san, score = None, None
    for kind, value in tokens + [("move", None)]:
        if kind == "comment":
            if value.count("/") != 7:   # the engine's comment
                m = SCORE.match(value)
                if m:
                    score = float(m.group(1))
            else:   # the FEN after the move
                if san is not None:
                    mover_white = before.split()[1] == "w"
                    quiet = not in_check and not any(c in san for c in "x=+#")
                    if quiet and score is not None and abs(score) <= 20:
                        r = result if mover_white else 1.0 - result
                        yield before, round(score * 100), r
                    in_check = san.endswith(("+", "#"))
                    before = value
                san, score = None, None
        else:
            san = value


def main():
    text = sys.stdin.read()
    out = sys.stdout
    for result, start, tokens in games(text):
        if result is None:
            continue
        for fen, score, r in quiet_positions(result, start, tokens):
            out.write(f"{fen};{score};{r}\n")


if __name__ == "__main__":
    main()
