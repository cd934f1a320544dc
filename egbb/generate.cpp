// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 the Quillet developers

// The retrograde generator of the distance-to-mate tables.
//
// One ending at a time, after every ending it leads into, both sides to move together:
//
// 1. Set-up pass. Every index is decoded; the ones that hold no legal stored position get
//    CODE_ILLEGAL. For the others the legal moves are generated once. A move that captures
//    or promotes leaves the ending: its value comes from the finished table it leads into,
//    and the best such value is kept as the position's exit value. The other moves stay in
//    the ending; the position keeps the number of different successor indices they reach
//    (its open count). A position without moves is mated (decided at 0 plies) or stalemate.
// 2. Step d = 1, 2, ... decides the positions of exactly d plies. For every position decided
//    at d - 1, its predecessors (retracted moves, which never capture nor promote) are
//    visited once per index: when d is odd the predecessor mates in d; when d is even its
//    open count drops by one, and at zero every move in the ending loses for it, so it is
//    mated in d unless an exit holds out longer or draws. Positions whose exit value is the
//    outcome decide at the exit's distance.
// 3. What is left undecided is a draw.
//
// The open count counts successor indices, not moves, and a predecessor index is counted
// once per decided position: two moves that reach the two mirror images of one position are
// one successor, and the retracted moves from a symmetric position that reach both mirror
// images of one predecessor count once. Every index stands for exactly one symmetry class,
// so the counts agree.
//
// En passant. The tables hold positions without an en-passant right. A double push, however,
// gives the opponent that right in the position it leads to: the successor's value is the
// better, for the opponent, of the stored value (which covers all its other moves) and of
// its en-passant captures; when it has no other move only the captures count. A position
// with such a double push (only four-man endings with a pawn on each side have any) is kept
// out of the counting scheme and is instead re-evaluated from its recorded successors at
// every step. A caller always probes a position as having no en-passant right: right after a
// double push the answer ignores the capture the opponent may have.
#include "egbb/egbb.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace egbb {

// The open count of a position handled by re-evaluation (en passant) instead of counting.
static constexpr uint8_t REEVALUATED = 255;
// An exit value byte: 0 no move leaves the ending, 1 the best exit draws, 2 + plies decided.
static constexpr uint8_t NO_EXIT = 0;
static constexpr uint8_t EXIT_DRAW = 1;

// A recorded move of a re-evaluated position.
enum SuccessorType { SUCCESSOR_EXIT, SUCCESSOR_TABLE, SUCCESSOR_DOUBLE_PUSH };
struct Successor {
    int type;
    int value;         // exit: the mover's value; double push: the opponent's best capture
    int captures_only; // double push: the opponent has no move but en passant
    uint32_t index;    // table and double push: the successor's index
};
struct Reevaluated {
    uint32_t index;
    uint32_t first; // its successors in Generation::successors
    uint32_t count;
};

// The working state of one ending's generation.
struct Generation {
    int ending;
    uint32_t size;
    std::unique_ptr<uint8_t[]> code[2];
    std::unique_ptr<uint8_t[]> exit[2];
    std::unique_ptr<uint8_t[]> open[2];
    std::vector<uint32_t> fresh[2]; // decided at the previous step
    std::vector<uint32_t> exit_bucket[MAX_PLIES + 1][2];
    std::vector<Reevaluated> reevaluated[2];
    std::vector<Successor> successors[2];
    int horizon; // no step beyond it can decide anything but through fresh positions
};

// The tables the generator computed, owned until release_generated_tables.
static std::unique_ptr<uint8_t[]> generated[ENDING_COUNT][2];

static int exit_byte(int value) { return value == 0 ? EXIT_DRAW : 2 + plies_of_value(value); }

static int exit_value(int byte) {
    if (byte == EXIT_DRAW)
        return 0;
    int plies = byte - 2;
    return (plies & 1) ? VALUE_MATE - plies : -(VALUE_MATE - plies);
}

[[noreturn]] static void generation_failure(const char *what, const Ending &ending) {
    std::fprintf(stderr, "egbb: %s while generating %s\n", what, ending.name);
    std::abort();
}

// The value of a move leaving the ending, for the side making it.
static int exit_move_value(const Ending &ending, const Position &next) {
    int code = probe_code(next);
    if (code == NO_TABLE || code == CODE_ILLEGAL)
        generation_failure("an exit without a table", ending);
    return parent_value(value_of_code(code));
}

static int64_t successor_index(const Ending &ending, const Position &next) {
    int64_t index = position_index(ending, next);
    if (index < 0)
        generation_failure("a move to a position without index", ending);
    return index;
}

// For a double push to pushed_square leading to next: the opponent's best en-passant capture
// in next and whether it has no other move. Returns 0 when no capture is possible.
static int en_passant_reply(const Ending &ending, const Position &next, int pushed_square,
                            int *best, int *captures_only) {
    Move captures[MAX_GENERATED_MOVES];
    int count = generate_en_passant(next, pushed_square, captures);
    if (count == 0)
        return 0;
    *best = -VALUE_MATE - 1;
    for (int i = 0; i < count; i++)
        *best = std::max(*best, exit_move_value(ending, play_move(next, captures[i])));
    Move others[MAX_GENERATED_MOVES];
    *captures_only = generate_moves(next, others) == 0;
    return 1;
}

static void record_successors(Generation &g, int side, uint32_t index, const Position &pos,
                              const Move *moves, int count) {
    const Ending &ending = endings[g.ending];
    Reevaluated entry = {index, static_cast<uint32_t>(g.successors[side].size()), 0};
    for (int i = 0; i < count; i++) {
        Position next = play_move(pos, moves[i]);
        Successor successor = {SUCCESSOR_TABLE, 0, 0, 0};
        if (moves[i].captured >= 0 || moves[i].promotion >= 0) {
            successor.type = SUCCESSOR_EXIT;
            successor.value = exit_move_value(ending, next);
            g.horizon = std::max(g.horizon, plies_of_value(successor.value));
        } else {
            successor.index = static_cast<uint32_t>(successor_index(ending, next));
            if (moves[i].double_push &&
                en_passant_reply(ending, next, moves[i].to, &successor.value,
                                 &successor.captures_only)) {
                successor.type = SUCCESSOR_DOUBLE_PUSH;
                g.horizon = std::max(g.horizon, plies_of_value(successor.value) + 1);
            }
        }
        g.successors[side].push_back(successor);
    }
    entry.count = static_cast<uint32_t>(g.successors[side].size()) - entry.first;
    g.reevaluated[side].push_back(entry);
}

static int has_en_passant_reply(const Position &pos, const Move *moves, int count) {
    for (int i = 0; i < count; i++) {
        if (!moves[i].double_push)
            continue;
        Move captures[MAX_GENERATED_MOVES];
        if (generate_en_passant(play_move(pos, moves[i]), moves[i].to, captures) > 0)
            return 1;
    }
    return 0;
}

// Step 1 for one position.
static void set_up_position(Generation &g, int side, uint32_t index) {
    const Ending &ending = endings[g.ending];
    Position pos;
    if (!decode_index(g.ending, index, side, &pos) || position_index(ending, pos) != index ||
        in_check(pos, 1 - side)) {
        g.code[side][index] = CODE_ILLEGAL;
        return;
    }
    Move moves[MAX_GENERATED_MOVES];
    int count = generate_moves(pos, moves);
    if (count == 0) {
        if (in_check(pos, side)) {
            g.code[side][index] = static_cast<uint8_t>(code_of_value(-VALUE_MATE));
            g.fresh[side].push_back(index);
        }
        return;
    }
    if (has_en_passant_reply(pos, moves, count)) {
        g.open[side][index] = REEVALUATED;
        record_successors(g, side, index, pos, moves, count);
        return;
    }
    uint32_t reached[MAX_GENERATED_MOVES];
    int reached_count = 0;
    int best_exit = -VALUE_MATE - 1;
    for (int i = 0; i < count; i++) {
        Position next = play_move(pos, moves[i]);
        if (moves[i].captured >= 0 || moves[i].promotion >= 0)
            best_exit = std::max(best_exit, exit_move_value(ending, next));
        else
            reached[reached_count++] = static_cast<uint32_t>(successor_index(ending, next));
    }
    std::sort(reached, reached + reached_count);
    g.open[side][index] =
        static_cast<uint8_t>(std::unique(reached, reached + reached_count) - reached);
    if (best_exit >= -VALUE_MATE) {
        g.exit[side][index] = static_cast<uint8_t>(exit_byte(best_exit));
        if (best_exit != 0) {
            int plies = plies_of_value(best_exit);
            if (plies > MAX_PLIES)
                generation_failure("a mate too long for the code", ending);
            g.exit_bucket[plies][side].push_back(index);
            g.horizon = std::max(g.horizon, plies);
        }
    }
}

static void decide(Generation &g, int side, uint32_t index, int plies,
                   std::vector<uint32_t> *decided) {
    g.code[side][index] = static_cast<uint8_t>(1 + plies);
    decided[side].push_back(index);
}

// Step 2, first part: the predecessors of the positions decided at step - 1.
static void visit_predecessors(Generation &g, int step, std::vector<uint32_t> *decided) {
    const Ending &ending = endings[g.ending];
    for (int side = WHITE; side <= BLACK; side++) {
        int mover = 1 - side;
        for (uint32_t index : g.fresh[side]) {
            Position pos;
            decode_index(g.ending, index, side, &pos);
            Position previous[MAX_GENERATED_MOVES];
            int count = generate_unmoves(pos, previous);
            uint32_t reached[MAX_GENERATED_MOVES];
            int reached_count = 0;
            for (int i = 0; i < count; i++) {
                int64_t before = position_index(ending, previous[i]);
                if (before >= 0)
                    reached[reached_count++] = static_cast<uint32_t>(before);
            }
            std::sort(reached, reached + reached_count);
            reached_count =
                static_cast<int>(std::unique(reached, reached + reached_count) - reached);
            for (int i = 0; i < reached_count; i++) {
                uint32_t before = reached[i];
                if (g.code[mover][before] != CODE_DRAW || g.open[mover][before] == REEVALUATED)
                    continue;
                if (step & 1) {
                    decide(g, mover, before, step, decided);
                    continue;
                }
                if (g.open[mover][before] == 0)
                    generation_failure("an open count below zero", ending);
                if (--g.open[mover][before] != 0)
                    continue;
                int exit = g.exit[mover][before];
                if (exit == NO_EXIT ||
                    (exit != EXIT_DRAW && exit_value(exit) < 0 && exit - 2 <= step))
                    decide(g, mover, before, step, decided);
            }
        }
    }
}

// Step 2, second part: positions whose best exit decides them at this step.
static void visit_exit_bucket(Generation &g, int step, std::vector<uint32_t> *decided) {
    for (int side = WHITE; side <= BLACK; side++) {
        for (uint32_t index : g.exit_bucket[step][side]) {
            if (g.code[side][index] != CODE_DRAW)
                continue;
            if ((step & 1) || g.open[side][index] == 0)
                decide(g, side, index, step, decided);
        }
        std::vector<uint32_t>().swap(g.exit_bucket[step][side]);
    }
}

// The value of one recorded successor for the mover, or 0 in *known when not yet decided.
static int recorded_value(const Generation &g, int opponent, const Successor &successor, int step,
                          int *known) {
    *known = 1;
    if (successor.type == SUCCESSOR_EXIT)
        return successor.value;
    int code = g.code[opponent][successor.index];
    if (successor.type == SUCCESSOR_TABLE) {
        *known = code != CODE_DRAW;
        return parent_value(value_of_code(code));
    }
    // A double push: an undecided stored value is a draw or needs at least step plies, so a
    // faster winning capture settles it.
    int reply = successor.value;
    if (successor.captures_only)
        return parent_value(reply);
    if (code != CODE_DRAW)
        return parent_value(std::max(reply, value_of_code(code)));
    *known = reply > 0 && plies_of_value(reply) < step;
    return parent_value(reply);
}

// Step 2, third part: the positions with an en-passant reply among their successors.
static void reevaluate(Generation &g, int step, std::vector<uint32_t> *decided) {
    for (int side = WHITE; side <= BLACK; side++) {
        for (const Reevaluated &entry : g.reevaluated[side]) {
            if (g.code[side][entry.index] != CODE_DRAW)
                continue;
            int best = -VALUE_MATE - 1, all_known = 1;
            for (uint32_t i = 0; i < entry.count; i++) {
                int known;
                int value =
                    recorded_value(g, 1 - side, g.successors[side][entry.first + i], step, &known);
                if (known)
                    best = std::max(best, value);
                else
                    all_known = 0;
            }
            if (((step & 1) && best == VALUE_MATE - step) ||
                (!(step & 1) && all_known && best == -(VALUE_MATE - step)))
                decide(g, side, entry.index, step, decided);
        }
    }
}

struct EndingSummary {
    uint64_t wins[2], losses[2], draws[2];
    int longest_win[2];
};

static EndingSummary summarise(const Generation &g) {
    EndingSummary summary = {};
    for (int side = WHITE; side <= BLACK; side++) {
        for (uint32_t i = 0; i < g.size; i++) {
            int code = g.code[side][i];
            if (code == CODE_ILLEGAL)
                continue;
            int value = value_of_code(code);
            if (value > 0) {
                summary.wins[side]++;
                summary.longest_win[side] =
                    std::max(summary.longest_win[side], plies_of_value(value));
            } else if (value < 0) {
                summary.losses[side]++;
            } else {
                summary.draws[side]++;
            }
        }
    }
    return summary;
}

static void generate_ending(int ending, std::FILE *log, std::mutex &log_lock) {
    auto start = std::chrono::steady_clock::now();
    const Ending &e = endings[ending];
    std::unique_ptr<Generation> g(new Generation());
    g->ending = ending;
    g->size = e.size;
    g->horizon = 0;
    for (int side = WHITE; side <= BLACK; side++) {
        g->code[side].reset(new uint8_t[e.size]());
        g->exit[side].reset(new uint8_t[e.size]());
        g->open[side].reset(new uint8_t[e.size]());
    }
    for (int side = WHITE; side <= BLACK; side++)
        for (uint32_t index = 0; index < e.size; index++)
            set_up_position(*g, side, index);
    int step = 1;
    for (; step <= MAX_PLIES; step++) {
        std::vector<uint32_t> decided[2];
        visit_predecessors(*g, step, decided);
        visit_exit_bucket(*g, step, decided);
        reevaluate(*g, step, decided);
        g->fresh[WHITE].swap(decided[WHITE]);
        g->fresh[BLACK].swap(decided[BLACK]);
        if (g->fresh[WHITE].empty() && g->fresh[BLACK].empty() && step > g->horizon)
            break;
    }
    if (step > MAX_PLIES)
        generation_failure("a mate too long for the code", e);
    for (int side = WHITE; side <= BLACK; side++) {
        g->exit[side].reset();
        g->open[side].reset();
    }
    EndingSummary summary = summarise(*g);
    for (int side = WHITE; side <= BLACK; side++)
        generated[ending][side] = std::move(g->code[side]);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (log != nullptr) {
        std::lock_guard<std::mutex> hold(log_lock);
        std::fprintf(log,
                     "%-5s %9u positions per side  white to move: %8llu won %8llu lost %8llu "
                     "drawn, longest mate %3d plies  black to move: longest mate %3d plies  "
                     "%.1f s\n",
                     e.name, e.size, static_cast<unsigned long long>(summary.wins[WHITE]),
                     static_cast<unsigned long long>(summary.losses[WHITE]),
                     static_cast<unsigned long long>(summary.draws[WHITE]),
                     summary.longest_win[WHITE], summary.longest_win[BLACK], seconds);
        std::fflush(log);
    }
}

int ending_dependencies(int ending, int *dependencies) {
    const Ending &e = endings[ending];
    int count = 0;
    auto add = [&](const Position &pos) {
        EndingRef ref = find_ending(pos);
        if (ref.ending < 0)
            return;
        for (int i = 0; i < count; i++)
            if (dependencies[i] == ref.ending)
                return;
        dependencies[count++] = ref.ending;
    };
    Position pos = {};
    pos.count = e.men;
    pos.side = WHITE;
    for (int i = 0; i < e.men - 2; i++) {
        pos.kind[i + 2] = e.kind[i];
        pos.color[i + 2] = e.color[i];
    }
    for (int i = 2; i < e.men; i++) {
        Position captured = pos;
        Move move = {0, 0, -1, i, 0};
        add(play_move(captured, move));
        if (pos.kind[i] != PAWN)
            continue;
        for (int kind : {QUEEN, ROOK, BISHOP, KNIGHT}) {
            Position promoted = pos;
            promoted.kind[i] = kind;
            add(promoted);
        }
    }
    return count;
}

void release_generated_tables() {
    for (int i = 0; i < ENDING_COUNT; i++) {
        for (int side = WHITE; side <= BLACK; side++) {
            if (generated[i][side] && endings[i].data[side] == generated[i][side].get())
                endings[i].data[side] = nullptr;
            generated[i][side].reset();
        }
    }
}

// The shared state of the worker threads: which endings are wanted, running and finished.
struct Schedule {
    std::mutex lock;
    std::condition_variable finished_one;
    std::mutex log_lock;
    int wanted[ENDING_COUNT];
    int state[ENDING_COUNT]; // 0 waiting, 1 running, 2 done
    int failed;
    const char *dir;
    std::FILE *log;
};

// The next waiting ending whose dependencies are done, or -1; sets *remaining when some
// wanted ending is not done.
static int next_ready(const Schedule &s, int *remaining) {
    *remaining = 0;
    for (int i = 0; i < ENDING_COUNT; i++) {
        if (!s.wanted[i] || s.state[i] == 2)
            continue;
        *remaining = 1;
        if (s.state[i] != 0)
            continue;
        int dependencies[16];
        int count = ending_dependencies(i, dependencies);
        int ready = 1;
        for (int j = 0; j < count; j++)
            ready = ready && s.state[dependencies[j]] == 2;
        if (ready)
            return i;
    }
    return -1;
}

static void run_worker(Schedule *s) {
    std::unique_lock<std::mutex> hold(s->lock);
    for (;;) {
        int remaining;
        int ending = next_ready(*s, &remaining);
        if (!remaining || s->failed)
            return;
        if (ending < 0) {
            s->finished_one.wait(hold);
            continue;
        }
        s->state[ending] = 1;
        hold.unlock();
        generate_ending(ending, s->log, s->log_lock);
        int written = write_table_file(s->dir, ending, generated[ending][WHITE].get(),
                                       generated[ending][BLACK].get());
        int reason = errno;
        hold.lock();
        endings[ending].data[WHITE] = generated[ending][WHITE].get();
        endings[ending].data[BLACK] = generated[ending][BLACK].get();
        s->state[ending] = 2;
        if (!written) {
            std::fprintf(stderr, "quillet-egbbgen: cannot write \"%s%s.egb\": %s\n", s->dir,
                         endings[ending].name, std::strerror(reason));
            s->failed = 1;
        }
        s->finished_one.notify_all();
    }
}

int generate_tables(const char *dir, const int *wanted, int wanted_count, int threads,
                    std::FILE *log) {
    init_egbb();
    unload_table_files();
    release_generated_tables();
    std::unique_ptr<Schedule> s(new Schedule());
    s->dir = dir;
    s->log = log;
    s->failed = 0;
    int stack[ENDING_COUNT], depth = 0;
    for (int i = 0; i < wanted_count; i++) {
        if (!s->wanted[wanted[i]]) {
            s->wanted[wanted[i]] = 1;
            stack[depth++] = wanted[i];
        }
    }
    while (depth > 0) {
        int dependencies[16];
        int count = ending_dependencies(stack[--depth], dependencies);
        for (int j = 0; j < count; j++) {
            if (!s->wanted[dependencies[j]]) {
                s->wanted[dependencies[j]] = 1;
                stack[depth++] = dependencies[j];
            }
        }
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < std::max(threads, 1); i++)
        workers.emplace_back(run_worker, s.get());
    run_worker(s.get());
    for (std::thread &worker : workers)
        worker.join();
    return !s->failed;
}

} // namespace egbb
