/*
 * Profiles emulated CPU time by hooking the per-instruction callback. Before each instruction,
 * before_instruction charges the previous one's cycles through count, then updates a shadow call
 * stack based on what that instruction was: a call, a return, or a jump into the routine table.
 * count charges the top routine exclusively and every routine on the stack inclusively, at most
 * once per instruction, while keeping per-frame totals that end_frame folds into worst-frame
 * values and the busiest-frames list. All state lives in the single object pf. profile_attach
 * installs the hook ahead of any previous one, and profile_finish closes a pending frame and
 * writes the report as one output file.
 */
#include "tools/runner/profile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <unordered_map>

#include "cpu/cpu.h"
#include "frontend/frontend.h"
#include "hardware/bus.h"
#include "hardware/frame.h"
#include "tools/runner/code_labels.h"
#include "tools/runner/runner_main.h"
#include "tools/runner/support.h"

namespace {

constexpr size_t MAX_DEPTH = 256;     // calls deeper than this drop the outermost
// The number of frames that print_report lists, and the number of routines shown for each of them.
constexpr size_t BUSIEST_FRAMES = 10;
constexpr size_t TOP_IN_FRAME = 3;

struct routine {
    std::string name;
    uint64_t calls = 0;
    uint64_t exclusive = 0, inclusive = 0;
    uint64_t worst_exclusive = 0, worst_inclusive = 0;   // in one frame
    uint64_t frame_exclusive = 0, frame_inclusive = 0;   // in the frame now running
    uint64_t mark = 0;                                   // the instruction inclusive was last counted for
    bool touched = false;                                // in `touched` this frame
};

struct call {
    uint32_t routine;
    uint16_t s;         // S right after the call: a return leaves S above it
    bool table_entry;   // inside a call of the routine table: the system ROM's calls count as the entry's
};

struct busy_frame {
    uint32_t frame;
    uint64_t cycles;
    std::vector<std::pair<uint32_t, uint64_t>> top;  // routine, exclusive cycles
};

// chained holds the hook that was installed before profile_attach; it still runs after every
// instruction.
struct profile_state {
    runner_symbols symbols;
    std::string path;
    frame_instruction_hook chained = nullptr;
    std::vector<routine> routines;
    std::unordered_map<std::string, uint32_t> by_name;
    std::unordered_map<uint16_t, uint32_t> by_address;  // a call target's routine
    std::unordered_map<uint16_t, uint32_t> outside;     // code outside calls: its label's routine
    std::vector<call> stack;
    std::vector<uint32_t> touched;
    std::vector<busy_frame> busiest;

    bool started = false;      // an instruction has been seen
    uint16_t last_pc = 0;      // the instruction that ran last
    uint32_t last_frame_cycles = 0;
    uint32_t frames_seen = 0;  // frontend_frame_count() of the frame running
    uint32_t first_frame = 0;
    uint32_t frames = 0;
    uint64_t cycles = 0;       // the run's, counted here
    uint64_t frame_cycles = 0; // the frame's, counted here
    uint64_t instruction = 0;  // instructions counted, for inclusive marks
};

profile_state pf;

// Returns the id for a name, creating the routine on first use. Ids index routines, which only
// grows, so they stay valid. Two addresses with the same label share one routine.
uint32_t routine_named(const std::string& name) {
    const auto it = pf.by_name.find(name);
    if (it != pf.by_name.end()) return it->second;
    const uint32_t id = static_cast<uint32_t>(pf.routines.size());
    pf.routines.push_back({});
    pf.routines.back().name = name;
    pf.by_name.emplace(name, id);
    return id;
}

// Example: 0x1A2 gives "$01A2", 6 characters including the terminator, which fits in 8.
std::string plain_name(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", address);
    return text;
}

// A called address's routine: its label, or its address.
uint32_t routine_called(uint16_t address) {
    const auto it = pf.by_address.find(address);
    if (it != pf.by_address.end()) return it->second;
    std::string name = code_label(pf.symbols, address);
    if (name.empty()) name = plain_name(address);
    const uint32_t id = routine_named(name);
    pf.by_address.emplace(address, id);
    return id;
}

// Code outside any call: the nearest label before it.
uint32_t routine_outside(uint16_t pc) {
    const auto it = pf.outside.find(pc);
    if (it != pf.outside.end()) return it->second;
    std::string name = code_label(pf.symbols, pc);
    // Everything from the first '+' is dropped, so a label such as name+5 is counted under name.
    // With no '+', the whole string is kept, and an empty result falls back to "(unlabelled)".
    name = name.substr(0, name.find('+'));
    const uint32_t id = routine_named(name.empty() ? "(unlabelled)" : name);
    pf.outside.emplace(pc, id);
    return id;
}

// Only the opcode byte at pc is examined; the call's target is read later from cpu.pc.
bool is_call(const uint8_t* m, uint16_t pc) {
    const uint8_t op = m[pc];
    return op == 0x8D || op == 0x9D || op == 0xAD || op == 0xBD || op == 0x17;
}

bool is_return(const uint8_t* m, uint16_t pc) {
    const uint8_t op = m[pc];
    // The uint16_t cast wraps pc + 1 to 0 at 0xFFFF. A pull counts as a return only when its
    // second byte has its top bit set.
    return op == 0x39 || op == 0x3B || (op == 0x35 && (m[static_cast<uint16_t>(pc + 1)] & 0x80));
}

// `n` cycles of the instruction at last_pc, to the routine on top and to
// every routine below it once.
void count(uint64_t n) {
    // An instruction with zero cycles is not counted at all, and instruction is not advanced.
    if (n == 0) return;
    // Each counted instruction gets a new number, and include uses it as a mark to charge a
    // routine only once. Example: with the stack [A, B, A] and n = 5, A's inclusive grows by 5,
    // not 10, and B's also grows by 5.
    ++pf.instruction;
    // With no active call, the cycles go to the routine of the nearest label before last_pc.
    const uint32_t top = pf.stack.empty() ? routine_outside(pf.last_pc) : pf.stack.back().routine;
    auto touch = [](routine& r, uint32_t id) {
        if (!r.touched) {
            r.touched = true;
            pf.touched.push_back(id);
        }
    };
    routine& t = pf.routines[top];
    t.exclusive += n;
    t.frame_exclusive += n;
    touch(t, top);
    auto include = [&](uint32_t id) {
        routine& r = pf.routines[id];
        if (r.mark == pf.instruction) return;
        r.mark = pf.instruction;
        r.inclusive += n;
        r.frame_inclusive += n;
        touch(r, id);
    };
    // top is charged first because, when the stack is empty, it is not on the stack at all.
    include(top);
    for (const call& c : pf.stack) include(c.routine);
    pf.cycles += n;
    pf.frame_cycles += n;
}

// Only routines touched this frame are visited, so the cost follows the number of active routines
// rather than all routines.
void end_frame(uint32_t frame) {
    busy_frame b{frame, pf.frame_cycles, {}};
    for (uint32_t id : pf.touched) {
        routine& r = pf.routines[id];
        r.worst_exclusive = std::max(r.worst_exclusive, r.frame_exclusive);
        r.worst_inclusive = std::max(r.worst_inclusive, r.frame_inclusive);
        if (r.frame_exclusive) b.top.push_back({id, r.frame_exclusive});
        r.frame_exclusive = r.frame_inclusive = 0;
        r.touched = false;
    }
    pf.touched.clear();
    // Ties are ordered by id so that the report is the same on every run.
    std::sort(b.top.begin(), b.top.end(), [](const auto& x, const auto& y) {
        return x.second != y.second ? x.second > y.second : x.first < y.first;
    });
    if (b.top.size() > TOP_IN_FRAME) b.top.resize(TOP_IN_FRAME);
    pf.busiest.push_back(std::move(b));
    // The list holds at most 11 entries here; stable_sort keeps the earlier frame first on equal
    // cycles, and pop_back then drops the least busy frame, or the latest one on a tie.
    std::stable_sort(pf.busiest.begin(), pf.busiest.end(),
                     [](const busy_frame& x, const busy_frame& y) { return x.cycles > y.cycles; });
    if (pf.busiest.size() > BUSIEST_FRAMES) pf.busiest.pop_back();
    ++pf.frames;
    pf.frame_cycles = 0;
}

// The frame that ended: its last instruction's cycles, then its figures.
void close_frame() {
    // frame_last.cycles minus the offset recorded before the frame's last instruction gives that
    // instruction's cycles, which the next frame's offsets cannot supply.
    count(frame_last.cycles - pf.last_frame_cycles);
    // Adding 1 numbers frames the same way as the header's first..last range, which also adds one.
    end_frame(pf.frames_seen + 1);
    // The first instruction of the new frame is then measured from offset 0.
    pf.last_frame_cycles = 0;
}

// The hook runs before each instruction, so it charges the previous one: this frame_cycles minus
// the value saved last time.
void before_instruction(uint32_t frame_cycles) {
    const uint8_t* m = address_space;
    if (!pf.started) {
        pf.started = true;
        // On the first call nothing has run yet, so the call only records the starting frame.
        pf.frames_seen = pf.first_frame = frontend_frame_count();
    } else {
        if (frontend_frame_count() != pf.frames_seen) {
            // The frame count changed, so the previous instruction was the last one of the old
            // frame, and it is charged through close_frame.
            close_frame();
            pf.frames_seen = frontend_frame_count();
        } else {
            count(frame_cycles - pf.last_frame_cycles);
        }
        // What the last instruction did to the calls.
        if (is_call(m, pf.last_pc)) {
            // At 256 entries the outermost call is dropped, so that caller stops receiving
            // inclusive cycles.
            if (pf.stack.size() == MAX_DEPTH) pf.stack.erase(pf.stack.begin());
            // Inside a table entry, calls into the system ROM push the entry's routine again
            // without counting a call, so their cycles stay with the entry while S still matches
            // for the returns.
            if (!pf.stack.empty() && pf.stack.back().table_entry && cpu.pc >= SYSTEM_ROM_BASE) {
                pf.stack.push_back({pf.stack.back().routine, cpu.s, true});
            } else {
                pf.stack.push_back({routine_called(cpu.pc), cpu.s, code_table_name(cpu.pc) != nullptr});
                ++pf.routines[pf.stack.back().routine].calls;
            }
        } else if (is_return(m, pf.last_pc)) {
            while (!pf.stack.empty() && cpu.s > pf.stack.back().s) pf.stack.pop_back();
        } else if (pf.last_pc < SYSTEM_ROM_BASE && code_table_name(cpu.pc)) {
            // A jump into the table (a tail call, JMP ex_...): the entry's
            // RTS returns for both.
            if (pf.stack.size() == MAX_DEPTH) pf.stack.erase(pf.stack.begin());
            // Pushed with the current S, so the entry's return raises S above both this entry and
            // its caller's entry, and pops them together.
            pf.stack.push_back({routine_called(cpu.pc), cpu.s, true});
            ++pf.routines[pf.stack.back().routine].calls;
        }
    }
    pf.last_pc = cpu.pc;
    pf.last_frame_cycles = frame_cycles;
    // The previous hook runs after this one for every instruction.
    if (pf.chained) pf.chained(frame_cycles);
}

void print_report(FILE* out) {
    // With zero frames, averages divide by 1 instead of 0.
    const double frames = pf.frames ? pf.frames : 1;
    std::fprintf(out, "profile: %u frames (%u-%u), %" PRIu64 " cycles, %.1f a frame\n\n", pf.frames, pf.first_frame + 1,
                 pf.first_frame + pf.frames, pf.cycles, pf.cycles / frames);
    std::vector<uint32_t> order(pf.routines.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](uint32_t x, uint32_t y) {
        const routine &a = pf.routines[x], &b = pf.routines[y];
        return a.exclusive != b.exclusive ? a.exclusive > b.exclusive : a.name < b.name;
    });
    std::fprintf(out, "%-24s %9s %12s %6s %10s %9s %12s %10s %9s\n", "routine", "calls", "exclusive", "%",
                 "excl/frame", "worst", "inclusive", "incl/frame", "worst");
    uint64_t sum = 0;
    for (uint32_t id : order) {
        const routine& r = pf.routines[id];
        // Routines with no cycles and no calls are left out, which cannot change the sum.
        if (!r.exclusive && !r.calls) continue;
        // count adds each cycle once to a top routine's exclusive total and once to pf.cycles, so
        // this total equals the run's cycles.
        sum += r.exclusive;
        std::fprintf(out, "%-24s %9" PRIu64 " %12" PRIu64 " %6.2f %10.1f %9" PRIu64 " %12" PRIu64 " %10.1f %9" PRIu64 "\n",
                     r.name.c_str(), r.calls, r.exclusive, pf.cycles ? 100.0 * r.exclusive / pf.cycles : 0.0,
                     r.exclusive / frames, r.worst_exclusive, r.inclusive, r.inclusive / frames, r.worst_inclusive);
    }
    std::fprintf(out, "%-24s %9s %12" PRIu64 "\n", "total", "", sum);
    std::fprintf(out, "\nbusiest frames:\n");
    for (const busy_frame& b : pf.busiest) {
        std::fprintf(out, "frame %u: %" PRIu64 " cycles:", b.frame, b.cycles);
        for (size_t i = 0; i < b.top.size(); ++i)
            std::fprintf(out, "%s %s %" PRIu64, i ? "," : "", pf.routines[b.top[i].first].name.c_str(), b.top[i].second);
        std::fprintf(out, "\n");
    }
}

}  // namespace

void profile_attach(const std::vector<std::string>& symbols_paths, const std::string& path) {
    pf.symbols = code_load_symbols(symbols_paths);
    // Fails now, before any frame runs, if the file cannot be written there.
    runner_file probe;
    std::string error;
    if (!runner_file_open(probe, path, error)) runner_fail(error);
    runner_file_discard(probe);
    // path is set only after the probe succeeds; profile_finish treats an empty path as profiling
    // never attached.
    pf.path = path;
    // The existing hook is saved before it is replaced, so it keeps running through chained.
    pf.chained = frame_trace_hook;
    frame_trace_hook = before_instruction;
}

void profile_finish() {
    if (pf.path.empty()) return;
    // Closes the frame that ended after the last instruction seen, because no following
    // instruction came to close it.
    if (pf.started && frontend_frame_count() != pf.frames_seen) close_frame();
    runner_file file;
    std::string error;
    if (!runner_file_open(file, pf.path, error)) runner_fail(error);
    print_report(file.stream);
    // The report appears under its final name only if writing and renaming both succeed.
    if (!runner_file_commit(file, error)) runner_fail(error);
}
