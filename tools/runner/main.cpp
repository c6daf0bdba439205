// afterglow-run: the emulator's front end on the headless platform for a
// given number of frames, with its screens, sound and statistics written to
// files and standard output; or the CPU alone over a flat 64 KiB RAM.
#include <chrono>
#include <cstdio>

#include "cpu/cpu.h"
#include "display/vector.h"
#include "frontend/core.h"
#include "frontend/frontend.h"
#include "frontend/rom_image.h"
#include "frontend/state.h"
#include "hardware/bus.h"
#include "hardware/machine.h"
#include "hardware/frame.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sound/wav.h"
#include "tools/png/png.h"
#include "tools/runner/checks.h"
#include "tools/runner/profile.h"
#include "tools/runner/runner_main.h"
#include "tools/runner/support.h"
#ifdef AFTERGLOW_RUNNER_DEBUG
#include "tools/runner/debugger.h"
#endif

namespace {

static_assert(PLATFORM_FRAME_SAMPLES == SOUND_FRAMES_PER_CONSOLE_FRAME);
static_assert(PLATFORM_FRAME_SAMPLES == PLATFORM_FRAME_SAMPLES);
static_assert(PLATFORM_FRAME_SAMPLES == PLATFORM_FRAME_SAMPLES);

// The sound capture, so that a failure can remove its temporary file.
wav_writer wav;
void discard_wav() { wav_discard(wav); }

}  // namespace

namespace {

void open_output(runner_file& file, const std::string& path) {
    std::string error;
    if (!runner_file_open(file, path, error)) runner_fail(error);
}

void commit_output(runner_file& file) {
    std::string error;
    if (!runner_file_commit(file, error)) runner_fail(error);
}

#ifdef AFTERGLOW_RUNNER_PNG
// Writes one screen to its own file, whole or not at all.
void write_png(const std::string& path, const uint16_t* screen) {
    runner_file file;
    open_output(file, path);
    std::string error;
    if (!png_write_rgb565(file.stream, screen, 320, 240, error)) {
        runner_file_discard(file);
        runner_fail(path + ": " + error);
    }
    commit_output(file);
}

// Draws the vector picture of the frames so far at `width` x `height` and
// writes it to its own file, whole or not at all.
void write_vector_png(const std::string& path, int width, int height) {
    std::vector<uint32_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height));
    vector_render(picture.data(), width, height, width, vector_options{});
    runner_file file;
    open_output(file, path);
    std::string error;
    if (!png_write_xrgb(file.stream, picture.data(), width, height, width, error)) {
        runner_file_discard(file);
        runner_fail(path + ": " + error);
    }
    commit_output(file);
}

// Fails now, before any frame runs, if a screenshot's folder cannot take it.
void probe_png_path(const std::string& path) {
    runner_file file;
    open_output(file, path);
    runner_file_discard(file);
}
#endif

// Cycles of the run before the current frame, for the trace's cycle column.
uint64_t trace_cycles_before_frame = 0;

#ifdef AFTERGLOW_RUNNER_TRACE
void trace_before_instruction(uint32_t frame_cycles) {
    // The VIA drives IRQ; the CPU accepts it unless CC masks it (FIRQ is never driven).
    const bool irq_taken = (via.ifr & VIA_IFR_IRQ) && !(cpu.cc & CC_I);
    runner_trace_instruction(trace_cycles_before_frame + frame_cycles, address_space, irq_taken);
}
#endif

// Speed figures of a --bench run, from the processor time of the frames.
// The real-time factor compares with the console's 50 frames a second; the
// averages are the timing report's (its clock is the wall clock), over the
// whole run instead of the last 100 frames.
void runner_print_bench(uint32_t frames, uint64_t cycles, double seconds, double wall_seconds) {
    const double fps = seconds > 0 ? frames / seconds : 0.0;
    const double mcycles = seconds > 0 ? static_cast<double>(cycles) / seconds / 1e6 : 0.0;
    const double realtime = fps / PLATFORM_FRAMES_PER_SECOND;
    const frontend_tick_totals ticks = frontend_total_ticks();
    const double ms_per_tick = 1000.0 / PLATFORM_TICKS_PER_SECOND;
    const double emu_ms = static_cast<double>(ticks.emu) * ms_per_tick / frames;
    const double render_ms = static_cast<double>(ticks.render) * ms_per_tick / frames;
    std::printf("bench: %u frames, %llu cycles in %.3f s of processor time (%.3f s wall clock)\n", frames,
                static_cast<unsigned long long>(cycles), seconds, wall_seconds);
    std::printf("bench: %.1f frames/s, %.2f million cycles/s, %.1f times real time\n", fps, mcycles, realtime);
    std::printf("bench: average per frame: emulation %.4f ms, composition %.4f ms, total %.4f ms\n", emu_ms,
                render_ms, emu_ms + render_ms);
    std::printf("bench: frames=%u cycles=%llu seconds=%.6f fps=%.1f mcycles_per_s=%.2f realtime=%.1f\n", frames,
                static_cast<unsigned long long>(cycles), seconds, fps, mcycles, realtime);
}

}  // namespace

int runner_run_machine(const runner_options& o) {
    std::vector<uint8_t> rom;
    if (!o.rom_path.empty()) {
        FILE* in = runner_open_input(o.rom_path, "ROM image");
        std::string error;
        const bool loaded = rom_image_load(in, o.rom_path, rom, error);
        std::fclose(in);
        if (!loaded) runner_fail(error);
    }
    std::vector<uint8_t> cartridge;
    if (!o.cartridge_path.empty()) {
        std::string error;
        if (!rom_image_read(o.cartridge_path, cartridge, error, rom_image_kind::cartridge)) runner_fail(error);
    }

    std::vector<script_change> changes;
    if (!o.input_path.empty()) {
        const std::vector<uint8_t> bytes = runner_read_file(o.input_path, "input script", RUNNER_INPUT_SCRIPT_LIMIT);
        script_error error;
        if (!script_parse(std::string(bytes.begin(), bytes.end()), changes, error))
            runner_fail(o.input_path + ":" + std::to_string(error.line) + ": " + error.message);
    }

    if (!o.wav_path.empty()) {
        if (static_cast<uint64_t>(o.frames) * PLATFORM_FRAME_SAMPLES * 4 > 0xFFFFFFFFull - 36)
            runner_fail("--wav: " + std::to_string(o.frames) + " frames of sound do not fit in one WAV file");
        runner_on_fail(discard_wav);
        if (!wav_open(wav, o.wav_path)) runner_fail(wav.error);
    }
#ifdef AFTERGLOW_RUNNER_TRACE
    if (!o.trace_path.empty()) {
        runner_trace_open(o.trace_path);
        machine_set_instruction_hook(trace_before_instruction);
    }
#endif
#ifdef AFTERGLOW_RUNNER_DEBUG
    debugger_open(o);
    const bool debugging = debugger_active();
    if (debugging) debugger_attach_machine(o.frames);
#endif

    // Without --bench the clock is a count advanced by a frame's worth of
    // ticks before each frame: the timing report, and with it the whole of
    // standard output, is then the same on every run.
    if (!o.bench) headless_set_ticks(0);
    if (!rom.empty()) machine_use_rom(rom.data());
    if (!cartridge.empty()) machine_insert_cartridge(cartridge.data(), cartridge.size());
    frontend_startup();
    vector_set_trail(o.long_trail ? vector_trail::long_trail : vector_trail::short_trail);

    // A loaded state carries its frame count: the frames run on from it, so
    // that the input script and the frame numbers mean what they meant in
    // the run that saved it.
    if (!o.load_state_path.empty()) {
        std::string error;
        if (!state_load_file(o.load_state_path, error)) runner_fail(error);
        if (!o.bench) headless_set_ticks(frontend_frame_count() * RUNNER_TICKS_PER_FRAME);
    }
    if (o.checks || o.debug || !o.debug_script.empty())
        checks_attach(o.symbols_paths, cartridge.size(), o.checks, !o.load_state_path.empty());
    if (!o.profile_path.empty()) profile_attach(o.symbols_paths, o.profile_path);
    const uint32_t first_frame = frontend_frame_count() + 1;
    const uint64_t last_frame = static_cast<uint64_t>(first_frame) + o.frames - 1;
    if (last_frame > 0xFFFFFFFFull) runner_fail("--frames: the frame numbers would pass 4294967295");
#ifdef AFTERGLOW_RUNNER_PNG
    const std::vector<uint32_t> png_frames = runner_png_frames(o, first_frame);
    if (!o.load_state_path.empty()) {
        if (!o.png_at.empty() && (o.png_at.front() < first_frame || o.png_at.back() > last_frame))
            runner_fail("--png-at: the frames run after the state are " + std::to_string(first_frame) + " to " +
                        std::to_string(last_frame));
        if (o.png_every && png_frames.empty())
            runner_fail("--png-every " + std::to_string(o.png_every) + " names none of the frames run (" +
                        std::to_string(first_frame) + " to " + std::to_string(last_frame) + ")");
        std::string error;
        if (!png_frames.empty() && !runner_check_png_pattern(o.png_pattern, png_frames.size() > 1, error))
            runner_fail(error);
    }
    if (!png_frames.empty()) probe_png_path(runner_png_name(o.png_pattern, png_frames.front()));
    size_t next_png = 0;
#endif

    // Rendering the sound moves the sound generator on (its tone, noise and
    // envelope counters), so a run that saves a state renders it too, as the
    // desktop's sound thread would: the state is the one a run with sound has.
    const bool render_sound = wav.file || o.hash || !o.save_state_path.empty();
    core_set_sound_in_step(render_sound);
    core_script script = script_play(changes);
    frame_hashes hashes;
    uint64_t cycles = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = runner_cpu_seconds();
    for (uint32_t frame = first_frame; frame <= last_frame && frame >= first_frame; ++frame) {
        core_input input = core_script_input(script, frame);
#ifdef AFTERGLOW_RUNNER_DEBUG
        // The debugger's `input` holds its own controls in place of the script's.
        if (debugging) input = script_core_input(debugger_controls(script_line_of(input)));
#endif
        if (!o.bench) headless_set_ticks(frame * RUNNER_TICKS_PER_FRAME);

        const core_frame out = core_run_frame(input);
        cycles += out.machine.cycles;
        trace_cycles_before_frame = cycles;
        if (o.stats)
            std::printf("frame=%u cycles=%u segments=%u psg_writes=%u\n", frame, out.machine.cycles,
                        out.machine.segments, out.machine.psg_writes);

        if (wav.file && !wav_write(wav, out.sound, PLATFORM_FRAME_SAMPLES)) runner_fail(wav.error);
        if (o.hash && frame > o.hash_after) frame_hash_add(hashes, out.screen, out.sound);
#ifdef AFTERGLOW_RUNNER_PNG
        if (next_png < png_frames.size() && png_frames[next_png] == frame) {
            if (o.render_vector)
                write_vector_png(runner_png_name(o.png_pattern, frame), o.picture_width, o.picture_height);
            else
                write_png(runner_png_name(o.png_pattern, frame), out.screen);
            ++next_png;
        }
#endif
#ifdef AFTERGLOW_RUNNER_DEBUG
        if (debugging && !debugger_frame_end(frame)) break;
#endif
    }
    const double cpu_seconds = runner_cpu_seconds() - cpu_start;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

#ifdef AFTERGLOW_RUNNER_DEBUG
    if (debugging) debugger_run_end("the run is over: frame " + std::to_string(frontend_frame_count()) + " has ended");
#endif
#ifdef AFTERGLOW_RUNNER_TRACE
    if (runner_tracing()) {
        machine_set_instruction_hook(nullptr);
        runner_trace_commit();
    }
#endif
    profile_finish();
    if (!o.save_state_path.empty()) {
        std::string error;
        if (!state_save_file(o.save_state_path, error)) runner_fail(error);
    }
    if (wav.file && !wav_close(wav)) runner_fail(wav.error);
    if (o.hash) std::printf("%s\n", frame_hash_line(hashes).c_str());
    std::fflush(stdout);

    if (o.bench) runner_print_bench(o.frames, cycles, cpu_seconds, seconds);
#ifdef AFTERGLOW_RUNNER_DEBUG
    return checks_exit_status(debugger_exit_status(RUNNER_EXIT_OK));
#else
    return checks_exit_status(RUNNER_EXIT_OK);
#endif
}

int main(int argc, char** argv) {
    runner_options options;
    std::string error;
    if (!runner_parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "afterglow-run: %s\nTry 'afterglow-run --help'.\n", error.c_str());
        return RUNNER_EXIT_BAD_INPUT;
    }
    if (options.help) {
        std::fputs(runner_usage().c_str(), stdout);
        return RUNNER_EXIT_OK;
    }
    return options.cpu_path.empty() ? runner_run_machine(options) : runner_run_cpu(options);
}
