// Playing strength and the readable board with the real programs: UCI levels
// with a fixed seed (legal moves, other moves than the best at the bottom,
// the same games from the same seed, mates taken higher up), "-elo" on the
// command line, the console's "strength" and "show" with their refusals,
// and the diagram after each engine move.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/positions.h"
#include "support/referee.h"
#include "support/runner.h"

namespace {

const char* const seedVariable = "ORVEK_STRENGTH_SEED";

const auto& positions = playablePositions;

// A UCI session driven line by line.
struct Uci {
    // makeRun is static because it runs in the initializer list, before the object exists. Waiting
    // for "uciok" keeps options and positions from being sent before the handshake is over. The
    // check is an EXPECT since gtest's ASSERT macros return from the function and cannot be used
    // in a constructor.
    Uci(const EngineProgram& engine, const std::string& dir, const std::string& seed)
        : program(makeRun(engine, dir, seed)) {
        program.send("uci\n");
        EXPECT_NE(program.waitForOutput("uciok\n"), std::string::npos) << program.output();
    }
    static ProgramRun makeRun(const EngineProgram& engine, const std::string& dir, const std::string& seed) {
        ProgramRun run = engineRun(engine, dir);
        // The seed goes into the environment of this one run, so sessions with different seeds can
        // live side by side in a test.
        run.env.push_back({seedVariable, seed});
        return run;
    }
    // The move of the next "bestmove" line after sending the lines.
    std::string bestMove(const std::string& lines) {
        // Taken before sending, so that the "bestmove" of an earlier search cannot be mistaken for
        // this one.
        size_t from = program.output().size();
        program.send(lines);
        size_t at = program.waitForOutput("bestmove ", from, 120000);
        if (at == std::string::npos) return "";
        // Output may arrive in pieces: the word can be there before its move is. Only once the
        // newline has come is the line cut out, and "bestmove e2e4 ponder e7e5" gives "e2e4". A
        // time-out in either wait gives an empty string, which no legal move equals, so the
        // callers' checks fail on it.
        size_t end = program.waitForOutput("\n", at, 20000);
        if (end == std::string::npos) return "";
        std::string line = program.output().substr(at, end - at);
        std::smatch m;
        return std::regex_search(line, m, std::regex("^bestmove (\\S+)")) ? std::string(m[1]) : "";
    }
    // Both options are sent each time and no answer is awaited; the engine reads them before the
    // "position" and "go" lines that follow on the same input.
    void level(bool limited, int elo) {
        program.send(std::string("setoption name UCI_LimitStrength value ") + (limited ? "true" : "false") +
                     "\nsetoption name UCI_Elo value " + std::to_string(elo) + "\n");
    }
    InteractiveProgram program;
};

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping hits count as well: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// The comparison is by text, so a move must be spelled exactly as the referee spells it. A FEN
// that the referee cannot read makes every move illegal.
bool isLegal(const std::string& fen, const std::string& move) {
    RefereeBoard board;
    if (!refereeFromFen(fen, board)) return false;
    std::vector<std::string> legal = refereeLegalMoves(board);
    return std::find(legal.begin(), legal.end(), move) != legal.end();
}

// The moves a level plays on every position, twice each, from one seed.
std::vector<std::string> levelMoves(const EngineProgram& engine, int elo, const std::string& seed) {
    // One session serves all the moves, so the random draws run on from one search to the next and
    // the result depends on the order of the positions.
    ScratchDir dir;
    Uci uci(engine, dir.path, seed);
    uci.level(true, elo);
    std::vector<std::string> moves;
    // The rounds are stored one after the other: with n positions, entry i belongs to position i %
    // n, and entries i and i + n are the two answers to the same one. Callers rely on this layout.
    for (int round = 0; round < 2; round++)
        for (const char* fen : positions) moves.push_back(uci.bestMove(std::string("position fen ") + fen + "\ngo depth 30\n"));
    return moves;
}

TEST(Strength, TheWeakestLevelPlaysLegalMovesThatAreNotAlwaysTheBest) {
    // Filled in the order engine, then seed. With two engines, entries 0 and 1 are the first
    // engine's seeds "1" and "2", entries 2 and 3 the second's.
    std::vector<std::vector<std::string>> seen;
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        // The level searches one ply: the full search to that depth finds
        // the move the draw starts from.
        ScratchDir dir;
        // No level is set in this session, so its moves are those of the unlimited search.
        Uci full(engine, dir.path, "1");
        std::vector<std::string> best;
        for (const char* fen : positions) best.push_back(full.bestMove(std::string("position fen ") + fen + "\ngo depth 1\n"));
        for (const char* seed : {"1", "2"}) {
            std::vector<std::string> moves = levelMoves(engine, 800, seed);
            // Fatal, because the loop below indexes both lists on the strength of this size.
            ASSERT_EQ(moves.size(), 2 * best.size());
            int others = 0;
            for (size_t i = 0; i < moves.size(); i++) {
                const char* fen = positions[i % best.size()];
                EXPECT_TRUE(isLegal(fen, moves[i])) << fen << ": " << moves[i];
                // Counted over both rounds and not per position: a position with one sensible move
                // may well give the best move twice.
                if (moves[i] != best[i % best.size()]) others++;
            }
            EXPECT_GT(others, 0) << "seed " << seed;
            seen.push_back(moves);
        }
        // Another seed, other games.
        EXPECT_NE(seen[seen.size() - 1], seen[seen.size() - 2]);
    }
    // The same seed plays the same moves in both word sizes.
    if (seen.size() == 4) {
        // Same seed, other engine: 0 against 2 is seed "1", 1 against 3 is seed "2".
        EXPECT_EQ(seen[0], seen[2]);
        EXPECT_EQ(seen[1], seen[3]);
    }
}

TEST(Strength, MateInOneIsPlayedAtTheHigherLevels) {
    // The first is the queen taking on f7, guarded by the bishop on c4; the other two are
    // back-rank mates, one for each side, so both colours are covered.
    const char* const mates[][2] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        Uci uci(engine, dir.path, "7");
        // The same session moves up through the levels, so a level must take effect on the next
        // search without a restart. Each mate is asked twice per level because a single draw could
        // hit it by luck.
        for (int elo : {1200, 1500, 1650, 1800}) {
            uci.level(true, elo);
            for (const auto& mate : mates)
                for (int round = 0; round < 2; round++)
                    EXPECT_EQ(uci.bestMove(std::string("position fen ") + mate[0] + "\ngo depth 30\n"), mate[1])
                        << mate[0] << " at " << elo;
        }
    }
}

TEST(Strength, EloOnTheCommandLineIsCheckedAtStartUp) {
    // It starts with a newline and ends without one, as the table refusal does.
    const std::string refusal = "\nMauvais niveau de jeu (-elo 800 a 1850).";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // 799 and 1851 are the nearest values outside the range, 800 and 1850 its ends, which are
    // included. "12OO" is written with two letters O. A good value does not shield a later bad
    // one, as "-elo 1200 -elo 0" shows, and the last case puts "-elo" before "-h".
    const Case cases[] = {
        {{"-h", "1", "-elo", "799"}, 1},
        {{"-h", "1", "-elo", "1851"}, 1},
        {{"-h", "1", "-elo", "12OO"}, 1},
        {{"-h", "1", "-elo", "-1200"}, 1},
        {{"-h", "1", "-elo"}, 1},
        {{"-h", "1", "-elo", "1200", "-elo", "0"}, 1},
        {{"-h", "1", "-elo", "800"}, 0},
        {{"-elo", "1850", "-h", "1"}, 0},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        for (const Case& c : cases) {
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, "quit\n", c.args);
            std::string shown;
            for (const std::string& a : c.args) shown += a + " ";
            EXPECT_EQ(r.exitCode, c.exitCode) << shown;
            // The table lines come before a refusal, and an accepted level is not announced: the
            // output is then that of a start without "-elo".
            std::string expected = std::string(engineBanner) + smallTableLines + (c.exitCode ? refusal : "Blanc (1): \n");
            EXPECT_EQ(r.out, expected) << shown;
        }
    }
}

TEST(Strength, XboardGamesAtALevelGiveLegalMovesAndNoNewCommands) {
    // The position after e2e4 with Black to move, which is where the engine chooses its reply in
    // the session below.
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, "xboard\nprotover 2\nnew\ne2e4\nstrength\nshow\nquit\n",
                                     {"-h", "1", "-elo", "800"}, {{seedVariable, "3"}});
        EXPECT_EQ(r.exitCode, 0);
        std::smatch m;
        // Fatal on failure, since m[1] is read next. The first match is the reply to e2e4, the
        // only move the engine is asked for.
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("\nmove (\\S+)\n"))) << r.out;
        EXPECT_TRUE(isLegal(fen, m[1])) << m[1];
        // The console's words are refused as moves, as any unknown word is.
        EXPECT_NE(r.out.find("\nIllegal move: strength\nIllegal move (parsing): show\n"), std::string::npos) << r.out;
        // Neither an answer to "strength" nor the border of a diagram may reach an xboard
        // interface, which would have to parse it.
        EXPECT_EQ(r.out.find("Force de jeu"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("+---"), std::string::npos) << r.out;
    }
}

TEST(Strength, ConsoleCommandsSayWhatTheySetAndRefuseBadValues) {
    struct Case {
        const char* input;
        const char* answer;
    };
    // The argument of "show" is the whole rest of the line with the outer spaces removed: "off  "
    // is accepted, while "on off" is refused as one word group. "strength" takes plain digits
    // only, so "+1200" is refused although its value is in range.
    const Case cases[] = {
        {"strength 1200", "Force de jeu: 1200 Elo."},
        {"strength 800", "Force de jeu: 800 Elo."},
        {"strength 1850", "Force de jeu: 1850 Elo."},
        {"strength off", "Force de jeu: maximale."},
        {"strength 799", "Force de jeu: un nombre de 800 a 1850, ou off, pas '799'."},
        {"strength 1851", "Force de jeu: un nombre de 800 a 1850, ou off, pas '1851'."},
        {"strength on", "Force de jeu: un nombre de 800 a 1850, ou off, pas 'on'."},
        {"strength +1200", "Force de jeu: un nombre de 800 a 1850, ou off, pas '+1200'."},
        {"strength\n1500", "Force de jeu: 1500 Elo."},   // the argument may follow on the next line
        {"show on", "Diagramme apres chaque coup: oui."},
        {"show  off  ", "Diagramme apres chaque coup: non."},
        {"show yes", "Commande show: on, off ou rien, pas 'yes'."},
        {"show on off", "Commande show: on, off ou rien, pas 'on off'."},
    };
    std::string input, expected = std::string(engineBanner) + smallTableLines;
    for (const Case& c : cases) {
        input += std::string(c.input) + "\n";
        // One prompt and one answer per case, including the one split over two lines: no second
        // prompt appears while the argument is awaited. All cases share a session, so a refusal
        // must also leave the next command readable.
        expected += std::string("Blanc (1): ") + c.answer + "\n";
    }
    expected += "Blanc (1): \n";
    expectSessionOutput(input, expected);
}

TEST(Show, DiagramWithCoordinatesSideToMoveAndLastMove) {
    const std::string start =
        "  +-----------------+\n"
        "8 | r n b q k b n r |\n"
        "7 | p p p p p p p p |\n"
        "6 | . . . . . . . . |\n"
        "5 | . . . . . . . . |\n"
        "4 | . . . . . . . . |\n"
        "3 | . . . . . . . . |\n"
        "2 | P P P P P P P P |\n"
        "1 | R N B Q K B N R |\n"
        "  +-----------------+\n"
        "    a b c d e f g h\n"
        "Trait aux blancs. Dernier coup: aucun\n";
    // Three half-moves on: both e-pawns have moved, the knight has left g1 for f3, and Black is to
    // move. Capitals are White's pieces.
    const std::string afterThree =
        "  +-----------------+\n"
        "8 | r n b q k b n r |\n"
        "7 | p p p p . p p p |\n"
        "6 | . . . . . . . . |\n"
        "5 | . . . . p . . . |\n"
        "4 | . . . . P . . . |\n"
        "3 | . . . . . N . . |\n"
        "2 | P P P P . P P P |\n"
        "1 | R N B Q K B . R |\n"
        "  +-----------------+\n"
        "    a b c d e f g h\n"
        "Trait aux noirs. Dernier coup: g1f3\n";
    // The last move keeps its promotion letter, and the pawn from h7 stands on h8 as a queen.
    const std::string promoted =
        "  +-----------------+\n"
        "8 | . . . . . . . Q |\n"
        "7 | . . . . . . . . |\n"
        "6 | . . . . . . . . |\n"
        "5 | . . . . . . . . |\n"
        "4 | . . . . . . . . |\n"
        "3 | . . . . . . . . |\n"
        "2 | k . . . . . . . |\n"
        "1 | . . . . . . . K |\n"
        "  +-----------------+\n"
        "    a b c d e f g h\n"
        "Trait aux noirs. Dernier coup: h7h8q\n";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        ProgramResult r = runSession(engine, dir.path, "show\nforce\ne2e4\ne7e5\ng1f3\nshow\nquit\n");
        EXPECT_EQ(r.exitCode, 0);
        // A diagram begins right after the prompt on the same line and is followed by an empty
        // line. The session starts with "show", before any move, to cover "aucun".
        EXPECT_EQ(r.out, std::string(engineBanner) + smallTableLines + "Blanc (1): " + start + "\n" +
                             "Blanc (1): \nBlanc (1): e2e4\n\nNoir (1): e7e5\n\nBlanc (2): g1f3\n\nNoir (2): " + afterThree +
                             "\nNoir (2): \n");

        // The file holds just the piece placement and the side to move; the other FEN fields are
        // left out.
        writeFile(dir.file("promotion.fen"), "8/7P/8/8/8/8/k7/7K w\n");
        // "force" keeps the engine from moving, so h7h8q is still the last move when "show" is
        // read.
        ProgramResult p = runSession(engine, dir.path, "loadpos\npromotion.fen\nforce\nh7h8q\nshow\nquit\n");
        EXPECT_NE(p.out.find(promoted), std::string::npos) << p.out;
    }
}

TEST(Show, OnPrintsTheDiagramAfterEachEngineMoveUntilOff) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // The fixed seed also keeps White's moves playable. After other replies, such as e7e6 and
        // then a bishop check on b4, g1f3 would be illegal and the third engine move would not
        // come.
        ProgramResult r = runSession(engine, dir.path, "strength 800\nshow on\ne2e4\nd2d4\nshow off\ng1f3\nquit\n", {"-h", "1"},
                                     {{seedVariable, "5"}});
        EXPECT_EQ(r.exitCode, 0);
        // The diagram must follow its move line directly, with eight ranks of eight squares. The
        // two groups catch the move announced and the last move drawn, which have to agree.
        std::regex moveThenDiagram("\nMy move (\\S+)\n  \\+-----------------\\+\n(?:[1-8] \\|(?: [.pnbrqkPNBRQK]){8} \\|\n){8}"
                                   "  \\+-----------------\\+\n    a b c d e f g h\nTrait aux blancs\\. Dernier coup: (\\S+)\n");
        std::vector<std::string> shown;
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), moveThenDiagram), end; it != end; ++it) {
            EXPECT_EQ((*it)[1], (*it)[2]);
            shown.push_back((*it)[1]);
        }
        // Three engine moves, the first two with the diagram.
        EXPECT_EQ(shown.size(), 2u) << r.out;
        EXPECT_EQ(countOf(r.out, "\nMy move "), 3u) << r.out;
        // Each diagram has two borders, so four in all means that "show on" itself and the third
        // move print none.
        EXPECT_EQ(countOf(r.out, "  +-----------------+\n"), 2u * 2u) << r.out;
        // The first diagram has White's pawn on e4 and the reply made.
        RefereeBoard board = refereeStart();
        ASSERT_TRUE(refereePlay(board, "e2e4"));
        // The size check above does not stop the test, so this guards the access to shown[0].
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(refereePlay(board, shown[0])) << shown[0];
    }
}

}  // namespace
