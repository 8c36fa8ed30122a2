// UCI dialogues with the real programs: the handshake, options, positions
// refused whole, every form of "go", input during a search (isready, stop,
// ponderhit, quit, and commands that wait their turn), scores and moves as
// GUIs read them, and the end of the input.
#include <gtest/gtest.h>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/engines.h"
#include "support/runner.h"
#include "support/uci_dialogue.h"

namespace {

const std::string handshake =
    "id name Orvek 2.2.2\n"
    "id author Dalquen\n"
    "option name Hash type spin default 32 min 1 max 4095\n"
    "option name Clear Hash type button\n"
    "option name OwnBook type check default true\n"
    "option name BookFile type string default <empty>\n"
    "option name BookBestMove type check default false\n"
    "option name Ponder type check default false\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1500 min 800 max 1850\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name UCI_ShowWDL type check default false\n"
    "option name Threads type spin default 1 min 1 max 1024\n"
    "option name UCI_Chess960 type check default false\n"
    "option name EvalWeights type combo default classic var classic var tuned var net\n"
    "option name Search type combo default classic var classic var full\n"
    "uciok\n";

// Black's king is shut in by its own pawns on f7, g7 and h7, so the rook mates on the back rank.
// Several tests use "bestmove a1a8" as proof that this position, and no other, was the one
// searched.
const std::string mateIn1 = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";      // a1a8#
// Black moves first. The mate takes three moves of Black and two of White, five half-moves, which
// the engine must report as "mate 3".
const std::string mateIn3 = "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
// Black has a single legal move: the king on b6 covers a7 and b7, which leaves b8. The answer is
// thus forced, whatever the depth.
const std::string matedIn1 = "k7/8/1K6/8/8/8/8/7R b - - 0 1";         // a8b8, then h1h8#
// A full middlegame with castling rights on both sides. It keeps a search busy, so tests use it
// where the engine must still be thinking when the next command comes.
const std::string middlegame = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Every line from a search: well-formed info lines, then one bestmove whose
// move heads the last line and whose ponder move follows it.
void expectSearchAnswer(const std::string& out) {
    // Callers pass the text printed since the search began, not the whole session, because the
    // count of bestmove lines below covers all they hand in.
    std::vector<std::string> lines = linesOf(out);
    ASSERT_FALSE(lines.empty());
    // A GUI pairs one bestmove with one "go". A second answer would be taken for the reply to the
    // next search, so exactly one is allowed.
    EXPECT_EQ(linesStarting(out, "bestmove ").size(), 1u) << out;
    for (const std::string& line : lines)
        if (line.rfind("info ", 0) == 0 && line.rfind("info string ", 0) != 0) {
            // The "info string" lines are left out of this check because their text is free and
            // follows no field layout.
            EXPECT_TRUE(wellFormedInfo(line)) << line;
        }
    std::string best = bestMoveLine(out);
    // regex_match must cover the whole line, so trailing text after the move or the ponder move
    // fails. The test stops here on failure because the checks below take this line apart.
    ASSERT_TRUE(std::regex_match(best, std::regex("bestmove " + moveWord + "(?: ponder " + moveWord + ")?"))) << best;
    std::string pv = pvOf(lastInfo(out));
    // A search may end with no principal variation in its last info line. There is then nothing to
    // compare the move with, and the form checked above is enough.
    if (!pv.empty()) {
        // With a variation of one move, find returns npos and substr keeps the whole string, so
        // short lines need no case of their own.
        EXPECT_EQ(pv.substr(0, pv.find(' ')), bestMove(out)) << out;
        std::string ponder = field(best, "ponder");
        if (!ponder.empty()) {
            // field gives the word after a key, and here the best move itself is the key. For the
            // variation "e7e5 g1f3 b8c6" and the best move e7e5 it gives g1f3, which must be the
            // ponder move.
            EXPECT_EQ(field(pv, bestMove(out)), ponder) << out;
        }
    }
}

TEST(Uci, Handshake) {
    struct Case {
        const char* input;
        std::string expected;   // after the banner and the table lines
    };
    // The third input has neither "quit" nor a newline after "isready": a last line that the end
    // of the input cuts short must still be carried out.
    const Case cases[] = {
        // The console prompt stood on the line when "uci" came.
        {"uci\nisready\ndebug on\ndebug off\nquit\n", "Blanc (1): \n" + handshake + "readyok\n"},
        {"xboard\nuci\nuci\nquit\n", "Blanc (1): feature done=0\n\n" + handshake + handshake},
        // The end of the input ends the program as "quit" does.
        {"uci\nisready", "Blanc (1): \n" + handshake + "readyok\n"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        for (const Case& c : cases) {
            // A new directory for each case keeps the files that one run leaves behind from
            // touching the next.
            ScratchDir dir;
            ProgramResult r = runSession(engine, dir.path, c.input);
            EXPECT_EQ(r.exitCode, 0);
            // The comparison is for equality, so one stray line or prompt anywhere in the session
            // fails, "debug on" and "debug off" printing anything included.
            EXPECT_EQ(r.out, std::string(engineBanner) + smallTableLines + c.expected) << c.input;
        }
        // In an empty directory the first log is game.001, which is why the session runs once more
        // in a directory of its own. The log must hold the UCI commands as they were typed, behind
        // the prefix "entree: ".
        ScratchDir dir;
        runSession(engine, dir.path, "uci\nisready\nquit\n");
        std::string log = readFile(dir.file("game.001"));
        EXPECT_NE(log.find("entree: uci\n"), std::string::npos) << log;
        EXPECT_NE(log.find("entree: isready\n"), std::string::npos) << log;
    }
}

TEST(Uci, OptionsAndTheirRefusals) {
    const std::string twoMb = "Tranposition: 131072 positions\nHash table size: 2048k\nMask: 0xffff\ninfo string Hash 2 MB\n";
    struct Case {
        const char* command;
        std::string reply;
    };
    const Case cases[] = {
        {"setoption name Hash value 2", twoMb},
        {"setoption name hash value 3", twoMb},   // the largest power of two not above
        {"setoption name HASH value 0", "info string Hash must be a whole number from 1 to 4095, not '0'\n"},
        {"setoption name Hash value 4096", "info string Hash must be a whole number from 1 to 4095, not '4096'\n"},
        {"setoption name Hash value ten", "info string Hash must be a whole number from 1 to 4095, not 'ten'\n"},
        {"setoption name Hash", "info string Hash must be a whole number from 1 to 4095, not ''\n"},
        {"setoption name Clear Hash", ""},
        {"setoption  name  clear   hash", ""},
        {"setoption name OwnBook value FALSE", ""},
        {"setoption name ownbook value maybe", "info string OwnBook must be true or false, not 'maybe'\n"},
        {"setoption name Ponder value true", ""},
        {"setoption name Threads value 2", ""},
        {"setoption name threads value 0", "info string Threads must be a whole number from 1 to 1024, not '0'\n"},
        {"setoption name UCI_LimitStrength value true", ""},
        {"setoption name uci_limitstrength value on", "info string UCI_LimitStrength must be true or false, not 'on'\n"},
        {"setoption name UCI_Elo value 800", ""},
        {"setoption name UCI_Elo value 1850", ""},
        {"setoption name UCI_Elo value 799", "info string UCI_Elo must be a whole number from 800 to 1850, not '799'\n"},
        {"setoption name UCI_Elo value 1851", "info string UCI_Elo must be a whole number from 800 to 1850, not '1851'\n"},
        {"setoption name UCI_Elo value -1200", "info string UCI_Elo must be a whole number from 800 to 1850, not '-1200'\n"},
        {"setoption name UCI_Elo value 1500.5", "info string UCI_Elo must be a whole number from 800 to 1850, not '1500.5'\n"},
        {"setoption name UCI_Elo", "info string UCI_Elo must be a whole number from 800 to 1850, not ''\n"},
        {"setoption name UCI_Strength value 1500", "info string unknown option: UCI_Strength\n"},
        {"setoption name MultiPV value 256", ""},
        {"setoption name multipv value 1", ""},
        {"setoption name MultiPV value 0", "info string MultiPV must be a whole number from 1 to 256, not '0'\n"},
        {"setoption name MultiPV value 257", "info string MultiPV must be a whole number from 1 to 256, not '257'\n"},
        {"setoption name MultiPV value two", "info string MultiPV must be a whole number from 1 to 256, not 'two'\n"},
        {"setoption name MultiPV", "info string MultiPV must be a whole number from 1 to 256, not ''\n"},
        {"setoption name UCI_ShowWDL value true", ""},
        {"setoption name uci_showwdl value False", ""},
        {"setoption name UCI_ShowWDL value 1", "info string UCI_ShowWDL must be true or false, not '1'\n"},
        {"setoption name UCI_Chess960 value true", ""},
        {"setoption name uci_chess960 value False", ""},
        {"setoption name UCI_Chess960", "info string UCI_Chess960 must be true or false, not ''\n"},
        {"setoption name EvalWeights value tuned", ""},
        {"setoption name evalweights value CLASSIC", ""},
        {"setoption name EvalWeights value fitted", "info string EvalWeights must be classic, tuned or net, not 'fitted'\n"},
        {"setoption name EvalWeights", "info string EvalWeights must be classic, tuned or net, not ''\n"},
        {"setoption name Search value full", ""},
        {"setoption name search value CLASSIC", ""},
        {"setoption name Search value fast", "info string Search must be classic or full, not 'fast'\n"},
        {"setoption name Search", "info string Search must be classic or full, not ''\n"},
        {"setoption Hash 2", "info string setoption needs: setoption name NAME [value VALUE]\n"},
    };
    std::string input = "uci\n", expected = std::string(engineBanner) + smallTableLines + "Blanc (1): \n" + handshake;
    for (const Case& c : cases) {
        input += std::string(c.command) + "\nisready\n";
        expected += c.reply + "readyok\n";
    }
    expectSessionOutput(input, expected);
}

TEST(Uci, OwnBookPlaysTheBundledBookUntilSwitchedOff) {
    const std::string home = ORVEK_BINARY_DIR;
    // This is checked before any engine starts, so that a book that was not built shows as such
    // and not as a failed search for the book line.
    ASSERT_TRUE(fileExists(home + "/book.bin")) << "the bundled book is made by the default build target";
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path, {"-h", "1"}, home);
        // The search is given clocks because a move from the book is expected in timed play. After
        // e2e4 it is Black's turn.
        std::string out = uci.untilBestMove("position startpos moves e2e4\ngo wtime 10000 btime 10000\n");
        std::smatch m;
        // The pattern wants a comma after the first move of the list, so the book must offer more
        // than one reply here. The captured group is the move chosen, needed for the next check.
        ASSERT_TRUE(std::regex_search(out, m, std::regex("info string book move (" + moveWord +
                                                         ") \\(\\d+%\\) among " + moveWord + " \\d+%, ")))
            << out;
        // Equality of the whole line also rules out a ponder move after a book move.
        EXPECT_EQ(bestMoveLine(out), "bestmove " + m[1].str());
        // An empty last info line shows that no search ran. The "info string" about the book does
        // not count as one.
        EXPECT_EQ(lastInfo(out), "");
        // Analysis never plays from the book.
        out = uci.untilBestMove("go depth 2\n");
        EXPECT_EQ(out.find("book move"), std::string::npos) << out;
        expectSearchAnswer(out);
        // The position is still the one that gave a book move above, and the search is again on
        // the clock. Only the option has changed, so the missing book line is its doing.
        out = uci.untilBestMove("setoption name OwnBook value false\ngo wtime 2000 btime 2000\n");
        EXPECT_EQ(out.find("book move"), std::string::npos) << out;
        expectSearchAnswer(out);
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(Uci, GoDepthGivesTheToolsMoveAndNodeCount) {
    const std::vector<std::string> tools = toolPrograms();
    // The three cover a game given by moves, a position with many possibilities and one with a
    // forced mate.
    const std::string positions[] = {"startpos moves e2e4 e7e5 g1f3", "fen " + middlegame, "fen " + mateIn3};
    std::vector<EngineProgram> engines = enginePrograms();
    for (size_t e = 0; e < engines.size(); e++) {
        SCOPED_TRACE(engines[e].name);
        ScratchDir dir;
        // The tool's table size.
        UciSession uci(engines[e], dir.path, {"-h", "32"});
        // The tool and the engine are paired by index, so toolPrograms() and enginePrograms() must
        // list their programs in the same order.
        for (const std::string& position : positions) {
            SCOPED_TRACE(position);
            // The tool takes a FEN alone. For the first position it gets the one reached by e2e4
            // e7e5 g1f3, written out by hand, so a change to those moves must be made here as
            // well. For the others, substr(4) drops the word "fen ".
            std::string fen = position.rfind("fen ", 0) == 0 ? position.substr(4)
                                                             : "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
            ProgramRun tool;
            tool.program = tools[e];
            tool.args = {"search", "5", fen};
            tool.workDir = dir.path;
            ProgramResult t = runProgram(tool);
            std::smatch m;
            // The newline at the head of the pattern ties it to the start of a line. The two
            // groups are the move and the node count that the engine must reproduce.
            ASSERT_TRUE(std::regex_search(t.out, m, std::regex("\nbestmove (\\S+) score -?\\d+ nodes (\\d+) "))) << t.out;
            // isready during the search does not disturb it; the table is
            // kept from search to search until a new game.
            std::string out = uci.untilBestMove("ucinewgame\nposition " + position + "\ngo depth 5\nisready\n");
            expectSearchAnswer(out);
            EXPECT_NE(out.find("readyok\n"), std::string::npos);
            EXPECT_EQ(bestMove(out), m[1].str()) << out;
            // The same node count means the same search, not merely the same move. It holds only
            // with equal table sizes and a table emptied beforehand, hence "-h 32" and
            // "ucinewgame".
            EXPECT_EQ(field(lastInfo(out), "nodes"), m[2].str()) << out;
        }
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

// A change of the option Search empties the table, whose entries the other
// search stored: the search then counts the nodes it counts after a new game.
TEST(Uci, SearchOptionClearsTheTable) {
    // Both directions are tried, since emptying the table on a change to one search says nothing
    // about the change back.
    const struct {
        const char* other;
        const char* chosen;
    } cases[] = {{"classic", "full"}, {"full", "classic"}};
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.chosen);
            const std::string choose = std::string("setoption name Search value ") + c.chosen + "\n";
            const std::string search = "position fen " + middlegame + "\ngo depth 5\n";
            // The reference: the chosen search on a table that "ucinewgame" has emptied.
            std::string fresh = field(lastInfo(uci.untilBestMove(choose + "ucinewgame\n" + search)), "nodes");
            std::string other = std::string("setoption name Search value ") + c.other + "\n";
            // The other search now runs and leaves its own entries in the table. No new game is
            // sent from here on, so any emptying is the work of the option.
            std::string filled = field(lastInfo(uci.untilBestMove(other + search)), "nodes");
            // The same search once more, with no option set in between, must find the entries of
            // the run before it.
            std::string warm = field(lastInfo(uci.untilBestMove(search)), "nodes");
            // Back to the chosen search. If entries of the other one survived the change, the
            // count would differ from the reference.
            std::string again = field(lastInfo(uci.untilBestMove(choose + search)), "nodes");
            // Without this, two searches that reported no nodes would compare as equal empty
            // strings and the test would pass on nothing.
            ASSERT_NE(fresh, "");
            EXPECT_NE(warm, filled);   // the table carries over when nothing clears it
            EXPECT_EQ(again, fresh);
        }
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(Uci, EveryFormOfGoAnswersOnce) {
    struct Case {
        const char* go;
        int clockMs;           // no info line may report this much time or more (0: no clock)
        const char* note;      // an info string expected, or ""
    };
    // White is to move after d2d4 d7d5, so clockMs is White's time wherever clocks are given:
    // "btime 3000 wtime 2000" sets 2000. For "movetime 300" it is the time allowed for the move. A
    // wrong parameter is reported, but the search is still made.
    const Case cases[] = {
        {"go depth 3", 0, ""},
        {"go movetime 300", 300, ""},
        {"go wtime 3000 btime 3000", 3000, ""},
        {"go wtime 3000 btime 900000 winc 100 binc 100", 3000, ""},
        {"go btime 3000 wtime 2000 movestogo 1", 2000, ""},
        {"go wtime 1500 btime 1500 movestogo 20 winc 0 binc 0", 1500, ""},
        {"go wtime 50 btime 50", 50, ""},
        {"go wtime 0 btime 0", 0, ""},
        {"go nodes 20000", 0, ""},
        {"go mate 2 nodes 20000", 0, "info string no mate in 2 found\n"},
        {"go depth 3 nodes many", 0, "info string go: nodes needs a number, not many\n"},
        {"go depth 3 sometime 5", 0, "info string go: unknown parameter sometime\ninfo string go: unknown parameter 5\n"},
        {"go searchmoves h2h3 a2a3 depth 4", 0, ""},
        {"go depth 2 searchmoves e2e5", 0, "info string searchmoves names no legal move: all moves are searched\n"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.go);
            // The position is sent again for each case, so that no case depends on the one before
            // it for the side to move.
            std::string out = uci.untilBestMove("position startpos moves d2d4 d7d5\n" + std::string(c.go) + "\n");
            expectSearchAnswer(out);
            // A case with an empty note must print no info string at all, so a parameter wrongly
            // reported as unknown fails even though the search went well.
            if (*c.note) {
                EXPECT_NE(out.find(c.note), std::string::npos) << out;
            } else {
                EXPECT_EQ(out.find("info string"), std::string::npos) << out;
            }
            // A busy machine may not run the engine for tens of milliseconds
            // after it decided to stop; beyond that, the clock was ignored.
            const long schedulingSlackMs = 100;
            for (const std::string& line : linesStarting(out, "info depth ")) {
                // Lines about the current move are passed over. field gives an empty string for a
                // missing key, and std::stol throws on one.
                if (c.clockMs > 0 && !isCurrMoveLine(line)) {
                    // For "go wtime 50 btime 50" a reported time of 149 ms still passes and 150
                    // fails.
                    EXPECT_LT(std::stol(field(line, "time")), c.clockMs + schedulingSlackMs) << line;
                }
            }
        }
        // The depth comes after the list of moves, so this also shows that the word "depth" ends
        // the list and is not read as one of them.
        std::string out = uci.untilBestMove("position startpos moves d2d4 d7d5\ngo searchmoves h2h3 a2a3 depth 4\n");
        EXPECT_TRUE(bestMove(out) == "h2h3" || bestMove(out) == "a2a3") << out;
        // No position is sent, so the one from the line above stays in force.
        out = uci.untilBestMove("go nodes 20000\n");
        long nodes = std::stol(field(lastInfo(out), "nodes"));
        // The limit is a point the search must reach before it stops. It may run past it, but by
        // less than three times the number asked for.
        EXPECT_GE(nodes, 20000);
        EXPECT_LT(nodes, 60000);
        out = uci.untilBestMove("go depth 3\n");
        EXPECT_EQ(field(lastInfo(out), "depth"), "3") << out;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(Uci, InfiniteSearchAnswersIsreadyAndStopsAtOnce) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        // output() holds everything printed since the program started. A search from this offset
        // passes over the handshake and other text that came before.
        size_t from = p.output().size();
        p.send("position fen " + middlegame + "\ngo infinite\n");
        // Waiting for depth 4 makes sure that the search is really running when "isready" arrives.
        // Sent at once, it might be answered before the search had begun.
        ASSERT_NE(p.waitForOutput("info depth 4 ", from), std::string::npos) << p.output();
        // The offset is taken before the command is sent. Taken afterwards, it could already lie
        // beyond a quick answer, and the wait would fail.
        size_t asked = p.output().size();
        p.send("isready\n");
        ASSERT_NE(p.waitForOutput("readyok\n", asked), std::string::npos) << p.output().substr(from);
        // The search goes on after answering, and never answers on its own.
        size_t answered = p.output().size();
        ASSERT_NE(p.waitForOutput("info depth ", answered), std::string::npos);
        // Looking from the start of this search covers the time before "isready" as well as after
        // it.
        EXPECT_EQ(p.output().find("bestmove", from), std::string::npos);

        size_t stopAt = p.output().size();
        auto sent = std::chrono::steady_clock::now();
        p.send("stop\n");
        size_t answer = p.waitForOutput("bestmove ", stopAt, 2000);
        auto latency = std::chrono::steady_clock::now() - sent;
        ASSERT_NE(answer, std::string::npos) << "no bestmove within 2 s of stop";
        // The latency is written to the test report and not judged; the limit is the two seconds
        // of the wait above. The engines share one key, so the value of the last one is what
        // stays.
        RecordProperty("stop_latency_us", (int)std::chrono::duration_cast<std::chrono::microseconds>(latency).count());
        p.send("quit\n");
        ProgramResult r = p.finish();
        EXPECT_EQ(r.exitCode, 0);
        // The final output begins at the same place as output() did, so the offset taken before
        // the search is still good.
        expectSearchAnswer(r.out.substr(from));
    }
}

TEST(Uci, PonderhitAndStopEndAPonderSearch) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        // The position stays in force for the two ponder searches that follow, neither of which
        // sends one of its own.
        p.send("setoption name Ponder value true\nposition startpos moves e2e4 c7c5\n");
        // Pondering with a short clock: nothing before "ponderhit" ...
        size_t from = p.output().size();
        p.send("go ponder wtime 3000 btime 3000\n");
        ASSERT_NE(p.waitForOutput("info depth 4 ", from), std::string::npos) << p.output();
        // The search has passed depth 4 by now, and an answer before "ponderhit" would be a move
        // sent on the opponent's time.
        EXPECT_EQ(p.output().find("bestmove", from), std::string::npos);
        // ... then the move on the normal budget.
        std::string out = uci.untilBestMove("ponderhit\n");
        // An empty string means that no bestmove came within the time allowed.
        ASSERT_NE(out, "") << p.output().substr(from);
        // The check takes the output from the "go" on, since the info lines from before
        // "ponderhit" belong to the same search.
        expectSearchAnswer(p.output().substr(from));

        // A wrong guess: "stop" answers at once, then the real position.
        from = p.output().size();
        // With a minute on the clock, an answer within two seconds of "stop" is due to the command
        // and not to a time budget that ran out.
        p.send("go ponder wtime 60000 btime 60000\n");
        ASSERT_NE(p.waitForOutput("info depth 3 ", from), std::string::npos) << p.output();
        out = uci.untilBestMove("stop\n", 2000);
        ASSERT_NE(out, "") << "no bestmove within 2 s of stop";
        expectSearchAnswer(p.output().substr(from));

        // A search that ends by itself (a mate) still waits for ponderhit.
        from = p.output().size();
        p.send("position fen " + mateIn1 + "\ngo ponder wtime 1000 btime 1000\n");
        ASSERT_NE(p.waitForOutput("score mate 1 ", from), std::string::npos) << p.output().substr(from);
        size_t found = p.output().size();
        p.send("isready\n");
        // The round trip gives an engine that has finished its search time to send the move too
        // early. Once "readyok" is there, the check for a bestmove means something.
        ASSERT_NE(p.waitForOutput("readyok\n", found), std::string::npos);
        EXPECT_EQ(p.output().find("bestmove", from), std::string::npos);
        out = uci.untilBestMove("ponderhit\n");
        // The whole line is compared: after a mating move there is no reply to ponder on.
        EXPECT_EQ(bestMoveLine(out), "bestmove a1a8");
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

TEST(Uci, MateScoresCountMoves) {
    struct Case {
        std::string position;
        const char* score;       // of the last info line
        const char* best;        // bestmove line
    };
    // The scores count whole moves, not half-moves, and are negative when the side to move gets
    // mated. In the third case Black plays a8b8 and White mates with h1h8, which is "mate -1". An
    // empty score means that the last info line is left unchecked.
    const Case cases[] = {
        {"fen " + mateIn1, "mate 1", "bestmove a1a8"},
        {"fen " + mateIn3, "mate 3", "bestmove f8c5 ponder d4c5"},
        {"fen " + matedIn1, "mate -1", "bestmove a8b8 ponder h1h8"},
        {"fen " + mateIn1 + " moves a1a8", "", "bestmove 0000"},     // mated: no legal move
        {"fen 7k/8/6Q1/8/8/8/8/K7 b - - 0 1", "", "bestmove 0000"},   // stalemate
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.position);
            std::string out = uci.untilBestMove("position " + c.position + "\ngo depth 8\n");
            EXPECT_EQ(bestMoveLine(out), c.best) << out;
            if (*c.score) {
                std::string last = lastInfo(out);
                // The text between " score " and " time " is cut out, 7 being the length of "
                // score ". From "score mate 3 time 12" this leaves "mate 3". A word between the
                // two, such as a bound, would fail the comparison.
                EXPECT_EQ(last.substr(0, last.find(" time ")).substr(last.find(" score ") + 7), c.score) << out;
            }
        }
        std::string out = uci.untilBestMove("position fen " + mateIn1 + " moves a1a8\ngo depth 3\n");
        // With no legal move the engine still has to answer, or the GUI would wait for ever. The
        // score tells the two cases apart: "mate 0" for the side that is mated, "cp 0" for
        // stalemate below.
        EXPECT_EQ(out, "info depth 0 score mate 0\nbestmove 0000\n");
        out = uci.untilBestMove("position fen 7k/8/6Q1/8/8/8/8/K7 b - - 0 1\ngo depth 3\n");
        EXPECT_EQ(out, "info depth 0 score cp 0\nbestmove 0000\n");
        // "go mate 3" has no depth limit, so the search has to end on finding the mate.
        out = uci.untilBestMove("position fen " + mateIn3 + "\ngo mate 3\n");
        EXPECT_NE(lastInfo(out).find(" score mate 3 "), std::string::npos) << out;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

// UCI_ShowWDL: every scored info line carries the odds in per mille, which
// sum to 1000 and favour the side the score favours; a mate is sure; off
// again, the lines are as before.
TEST(Uci, ShowWdlAddsTheOddsToEveryScore) {
    // Groups 2 and 3 hold the centipawns or the mate distance, of which one matches, and groups 4
    // to 6 hold win, draw and loss. The odds must come directly after the score and its bound, if
    // it has one.
    static const std::regex scored(" score (cp (-?\\d+)|mate (-?\\d+))(?: lowerbound| upperbound)? wdl (\\d+) (\\d+) (\\d+) ");
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        for (const std::string& fen : {middlegame, mateIn1, matedIn1}) {
            std::string out = uci.untilBestMove("setoption name UCI_ShowWDL value true\nposition fen " + fen +
                                                "\ngo depth 6\n");
            expectSearchAnswer(out);
            for (const std::string& line : linesStarting(out, "info depth ")) {
                // Lines without a score, such as those naming the current move, have no odds to
                // check.
                if (line.find(" score ") == std::string::npos) continue;
                std::smatch m;
                ASSERT_TRUE(std::regex_search(line, m, scored)) << line;
                int win = std::stoi(m[4]), draw = std::stoi(m[5]), loss = std::stoi(m[6]);
                EXPECT_EQ(win + draw + loss, 1000) << line;
                // A mate is turned into a large score with the same sign, so that the comparisons
                // below serve both kinds: "mate -1" becomes -30000. The distance 0 does not occur
                // here, since all three positions have a legal move.
                int score = m[2].matched ? std::stoi(m[2]) : std::stoi(m[3]) > 0 ? 30000 : -30000;
                // Scores from -50 to 50 are not judged, because win and loss may come out equal
                // when the sides are that close.
                if (score > 50) {
                    EXPECT_GT(win, loss) << line;
                }
                if (score < -50) {
                    EXPECT_LT(win, loss) << line;
                }
                if (m[3].matched) {
                    EXPECT_EQ(score > 0 ? win : loss, 1000) << line;
                }
            }
        }
        std::string out = uci.untilBestMove("position fen " + mateIn1 + " moves a1a8\ngo depth 3\n");
        // The odds are those of the side to move, which is already mated: no win, no draw, a loss
        // of 1000.
        EXPECT_EQ(out, "info depth 0 score mate 0 wdl 0 0 1000\nbestmove 0000\n");
        out = uci.untilBestMove("setoption name UCI_ShowWDL value false\nposition fen " + middlegame + "\ngo depth 4\n");
        EXPECT_EQ(out.find(" wdl "), std::string::npos) << out;
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(Uci, PromotionsCarryTheirLetter) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        std::string out = uci.untilBestMove("position fen 8/P7/8/8/8/8/8/k1K5 w - - 0 1\ngo depth 3\n");
        EXPECT_EQ(bestMove(out), "a7a8q") << out;
        // A promotion takes five characters, so the first five of the variation hold the whole
        // move with its letter.
        EXPECT_EQ(pvOf(lastInfo(out)).substr(0, 5), "a7a8q") << out;
        out = uci.untilBestMove("position fen k7/8/8/8/8/8/p7/2K5 b - - 0 1\ngo depth 3\n");
        // A queen or a rook will do for Black here; what matters is that the letter is there and
        // is a small one.
        EXPECT_TRUE(std::regex_match(bestMove(out), std::regex("a2a1[qr]"))) << out;
        // An underpromotion in the game is taken; without its letter, or
        // with a capital one, the move is refused.
        out = uci.untilBestMove("position fen 8/P7/8/8/8/8/8/k1K5 w - - 0 1 moves a7a8n\ngo depth 1\n");
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        // Black has nothing but the king on a1, so a move from there shows that the knight's
        // promotion was played and the turn passed to Black.
        EXPECT_EQ(bestMove(out).substr(0, 2), "a1") << out;
        // These are a missing letter, a capital one and a piece that a pawn cannot become. The
        // "go" is still answered, from the position kept, so the wait for a bestmove ends.
        for (const char* move : {"a7a8", "a7a8Q", "a7a8k"}) {
            out = uci.untilBestMove("position fen 8/P7/8/8/8/8/8/k1K5 w - - 0 1 moves " + std::string(move) +
                                    "\ngo depth 1\n");
            EXPECT_NE(out.find("info string position refused (Illegal move: " + std::string(move) + ")"),
                      std::string::npos)
                << out;
        }
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
    }
}

TEST(Uci, RefusedPositionsKeepThePreviousOne) {
    std::string longGame = "position startpos moves";
    // The knights go out and back, which repeats without end and is legal throughout. 300 rounds
    // of four make 1200 half-moves, more than the engine's history takes.
    for (int i = 0; i < 300; i++) longGame += " g1f3 g8f6 f3g1 f6g8";
    struct Case {
        std::string command;
        const char* reason;
    };
    // A reason is the beginning of the message, not all of it, so "bad FEN: " alone accepts any
    // complaint about the FEN. Several commands go wrong only after legal moves, to show that a
    // position is taken whole or not at all.
    const Case cases[] = {
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 x - - 0 1", "bad FEN: side to move must be w or b: x"},
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K w - - 0 1", "bad FEN: "},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "bad FEN: each side needs exactly one king"},
        {"position fen P5k1/8/8/8/8/8/8/6K1 w - - 0 1", "bad FEN: a pawn stands on the first or last rank"},
        {"position fen 6kR/8/8/8/8/8/8/6K1 w - - 0 1", "bad FEN: the side not to move is in check"},
        {"position fen 6k1/8/8/8/8/8/8/R5K1 b", "bad FEN: needs placement"},
        {"position fen", "bad FEN: needs placement"},
        {"position startpos moves e2e5", "Illegal move: e2e5"},
        {"position startpos moves e2e4 e2e4", "Illegal move (parsing): e2e4"},
        {"position startpos moves e7e5", "Illegal move (parsing): e7e5"},
        {"position startpos moves e1g1", "Illegal move"},
        {"position startpos moves e2", "Illegal move (parsing): e2"},
        {"position startpos moves e2e4 e7e5 xx99", "Illegal move"},
        {"position startpos e2e4", "expected moves, not e2e4"},
        {"position", "expected startpos or fen"},
        {"position somewhere", "expected startpos or fen"},
        {longGame, "Illegal move (game too long): g1f3"},
    };
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        // This position must outlive all the refusals below; the search after the loop checks that
        // it did.
        p.send("position fen " + mateIn1 + "\n");
        for (const Case& c : cases) {
            size_t from = p.output().size();
            p.send(c.command + "\nisready\n");
            ASSERT_NE(p.waitForOutput("readyok\n", from), std::string::npos);
            std::string out = p.output().substr(from);
            std::string expected = "info string position refused (" + std::string(c.reason);
            // rfind with position 0 looks at the start of the text alone, so the refusal must be
            // the first thing printed. The command is cut to 80 characters in the message because
            // the long game runs to thousands.
            EXPECT_EQ(out.rfind(expected, 0), 0u) << c.command.substr(0, 80) << "\n" << out;
            // The two lines are the refusal and "readyok". A command refused twice, or one that
            // printed a board, would show here.
            EXPECT_EQ(linesOf(out).size(), 2u) << out;
        }
        std::string out = uci.untilBestMove("go depth 2\n");
        // a1a8 is the mate of the position sent at the start. Had a refused command left its legal
        // first moves on the board, the answer would be another.
        EXPECT_EQ(bestMove(out), "a1a8") << out;
        // A game as long as the history holds is taken.
        std::string longestGame = "position startpos moves";
        // 259 rounds of four make 1036 half-moves, which must pass. In the long game the move
        // refused is a g1f3, the first of a round, so the refusal comes at half-move 1037 or at
        // the start of a later round.
        for (int i = 0; i < 259; i++) longestGame += " g1f3 g8f6 f3g1 f6g8";
        out = uci.untilBestMove(longestGame + "\ngo depth 1\n");
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        p.send("quit\n");
        EXPECT_EQ(p.finish().exitCode, 0);
    }
}

TEST(Uci, UnknownCommandsAreNeverMoves) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        // The input holds a line of blanks, "stop" and "ponderhit" with no search running, blanks
        // and a carriage return around "isready", and a tab after "go". None of these may draw a
        // complaint.
        ProgramResult r = runSession(engine, dir.path,
                                     "uci\nfoo bar\ne2e4\n  \nxboard\nnew\nstop\nponderhit\ndebug maybe\n"
                                     "\t isready \r\nposition startpos moves e2e4\ngo\tdepth 1\n");
        EXPECT_EQ(r.exitCode, 0);
        size_t at = r.out.find("uciok\n");
        ASSERT_NE(at, std::string::npos);
        // 6 is the length of "uciok\n", so what is left starts with the first answer after the
        // handshake.
        std::string out = r.out.substr(at + 6);
        // 8 is the length of "readyok\n". The text up to there is compared whole, which shows that
        // the blank line, "stop" and "ponderhit" printed nothing.
        EXPECT_EQ(out.substr(0, out.find("readyok\n") + 8),
                  "info string unknown command: foo bar\n"
                  "info string unknown command: e2e4\n"
                  "info string unknown command: xboard\n"
                  "info string unknown command: new\n"
                  "info string debug takes on or off\n"
                  "readyok\n");
        // White's move was played, and the engine answers for Black.
        std::string best = bestMove(out);
        // The second character of a move is the rank it starts from, and Black's men all still
        // stand on ranks 7 and 8.
        EXPECT_TRUE(best[1] == '7' || best[1] == '8') << out;
    }
}

TEST(Uci, InputDuringASearchWaitsItsTurn) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        InteractiveProgram& p = uci.program;
        size_t from = p.output().size();
        p.send("position startpos moves e2e4\ngo infinite\n");
        ASSERT_NE(p.waitForOutput("info depth 3 ", from), std::string::npos) << p.output();
        // "stop" is sent last but has to act first: the infinite search ends on nothing else, and
        // the three lines before it wait for that end. They are then carried out in the order
        // sent.
        p.send("position fen " + mateIn1 + "\nsetoption name Nothing\ngo depth 3\nstop\n");
        ASSERT_NE(p.waitForOutput("bestmove a1a8", from), std::string::npos) << p.output().substr(from);
        p.send("quit\n");
        ProgramResult r = p.finish();
        EXPECT_EQ(r.exitCode, 0);
        std::vector<std::string> answers = linesStarting(r.out.substr(from), "bestmove ");
        // The test stops here on a wrong count, since the next check reads the first answer.
        // "bestmove " has 9 characters, so index 10 is the rank the move starts from.
        ASSERT_EQ(answers.size(), 2u) << r.out.substr(from);
        // The first answer is Black's to 1. e4; the queued lines came after it.
        EXPECT_TRUE(answers[0][10] == '7' || answers[0][10] == '8') << answers[0];
        // If the message is missing, find gives npos, the largest value there is. The first
        // comparison then passes but the second fails, so the gap is still noticed.
        size_t first = r.out.find(answers[0], from), unknown = r.out.find("info string unknown option: Nothing", from);
        EXPECT_LT(first, unknown);
        EXPECT_LT(unknown, r.out.find("bestmove a1a8", from));
    }
}

TEST(Uci, QuitAndEndOfInputDuringASearch) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        for (bool quit : {true, false}) {
            ScratchDir dir;
            UciSession uci(engine, dir.path);
            InteractiveProgram& p = uci.program;
            size_t from = p.output().size();
            p.send("position fen " + middlegame + "\ngo infinite\n");
            // The search must be under way before the input ends, or the test would show no more
            // than a program closing while idle.
            ASSERT_NE(p.waitForOutput("info depth 3 ", from), std::string::npos) << p.output();
            if (quit) p.send("quit\n");
            // When no "quit" was sent, finish itself brings the end of the input. An engine that
            // went on with its infinite search would run into the limit of ten seconds.
            ProgramResult r = p.finish(10000);
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.exitCode, 0);
            // "quit" ends at once; at the end of the input the GUI still
            // gets the move.
            EXPECT_EQ(linesStarting(r.out.substr(from), "bestmove ").size(), quit ? 0u : 1u) << r.out.substr(from);
        }
    }
}

TEST(Uci, NewGameStartsANewLog) {
    for (const EngineProgram& engine : enginePrograms()) {
        SCOPED_TRACE(engine.name);
        ScratchDir dir;
        UciSession uci(engine, dir.path);
        // Before the first search the log holds no game yet: it goes on.
        uci.untilBestMove("ucinewgame\nisready\nucinewgame\nposition startpos moves e2e4\ngo depth 2\n");
        // A search has been made by now, so this "ucinewgame" must open the next log.
        uci.untilBestMove("ucinewgame\nposition startpos moves d2d4\ngo depth 2\n");
        uci.program.send("quit\n");
        EXPECT_EQ(uci.program.finish().exitCode, 0);
        std::string first = readFile(dir.file("game.001")), second = readFile(dir.file("game.002"));
        EXPECT_NE(first.find("entree: uci\n"), std::string::npos) << first;
        // Moves that come with a position are logged like moves typed at the console, prompt
        // included.
        EXPECT_NE(first.find("Blanc (1): e2e4\n"), std::string::npos) << first;
        EXPECT_NE(first.find("My move: "), std::string::npos) << first;
        EXPECT_EQ(first.find("d2d4"), std::string::npos) << first;
        // The new log starts with the position line, so the change of file has to be complete
        // before the command after "ucinewgame" is logged.
        EXPECT_EQ(second.rfind("entree: position startpos moves d2d4\n", 0), 0u) << second;
        EXPECT_NE(second.find("My move: "), std::string::npos) << second;
        // Three "ucinewgame" were sent, but two came before any search. A third file would mean
        // that one of those had opened a log for a game never played.
        EXPECT_FALSE(fileExists(dir.file("game.003")));
    }
}

}  // namespace
