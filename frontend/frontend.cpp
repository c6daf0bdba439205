#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "display/persistence.h"
#include "display/raster.h"
#include "display/vector.h"
#include "hardware/machine.h"
#include "platform/platform.h"

namespace {

struct frontend_state {
    uint16_t* surface;     // the platform's current drawing surface
    bool first_pass;       // nothing has been presented yet
    bool presented;        // the previous frame is on show already (frontend_present_previous)
    uint32_t frame_count;  // frames run; never reset
    uint32_t emu_sum;      // ticks spent in emulate_frame since the last report
    uint32_t render_sum;   // ticks spent in compose_frame since the last report
    uint64_t emu_total;    // ticks spent in emulate_frame over the whole run
    uint64_t render_total; // ticks spent in compose_frame over the whole run
    frontend_controls last_controls;  // what the last frame ran with
    bool quiet;            // no start-up lines and no timing report
};

frontend_state fe;

// The platform's picture at the display's own resolution: the vector
// picture of the frames recorded so far.
void frontend_picture(uint32_t* pixels, int width, int height, int stride, bool glow) {
    vector_options options;
    options.glow = glow;
    vector_render(pixels, width, height, stride, options);
}

}  // namespace

frontend_controls frontend_map_controls(uint32_t mask) {
    frontend_controls c{128, 128, 0xFF};
    // Later tests override earlier ones: down wins over up, right over left.
    if (mask & BUTTON_UP) c.pot_y = 255;
    if (mask & BUTTON_DOWN) c.pot_y = 0;
    if (mask & BUTTON_LEFT) c.pot_x = 0;
    if (mask & BUTTON_RIGHT) c.pot_x = 255;
    if (mask & BUTTON_1) c.buttons &= static_cast<uint8_t>(~0x01);
    if (mask & BUTTON_2) c.buttons &= static_cast<uint8_t>(~0x02);
    if (mask & BUTTON_3) c.buttons &= static_cast<uint8_t>(~0x04);
    if (mask & BUTTON_4) c.buttons &= static_cast<uint8_t>(~0x08);
    return c;
}

frontend_report frontend_report_averages(uint32_t emu_sum, uint32_t render_sum) {
    frontend_report r;
    r.emu_avg = emu_sum / FRONTEND_REPORT_PERIOD;
    r.render_avg = render_sum / FRONTEND_REPORT_PERIOD;
    r.total = r.emu_avg + r.render_avg;
    return r;
}

int frontend_format_report(char* out, size_t size, const frontend_report& r) {
    // A tick is a tenth of a millisecond: each figure prints as ms.tenths.
    return std::snprintf(out, size, "avg ticks: emu: %d.%dms render: %d.%dms total: %d.%dms\n",
                         static_cast<int>(r.emu_avg / 10), static_cast<int>(r.emu_avg % 10),
                         static_cast<int>(r.render_avg / 10), static_cast<int>(r.render_avg % 10),
                         static_cast<int>(r.total / 10), static_cast<int>(r.total % 10));
}

void frontend_set_quiet(bool quiet) { fe.quiet = quiet; }

void frontend_frame_startup() {
    if (!fe.quiet) std::printf("Init\n");
    // Out before the platform can stop the program with a message of its own.
    std::fflush(stdout);
    platform_init(PLATFORM_TICKS_PER_SECOND, 16, PLATFORM_SAMPLE_RATE, 16, 1, 60, 1);
    fe.surface = platform_screen();
    platform_set_picture(frontend_picture);
    // Every segment the beam draws is kept for the vector picture, whatever
    // is shown, so that switching pictures keeps the trails.
    machine_set_segment_sink(vector_add_segment);
    vector_clear();
    // machine_init on a machine at its power-on state: the same as
    // machine_init alone at the start of the process, and the same again
    // when a caller (a test, the browser's page) starts up a second time.
    machine_reset();
    if (!fe.quiet) std::printf("Emu reset\n");
    build_persistence_tables();
    // The whole storage, margin included: the first frames show a white
    // screen that fades out through the afterglow.
    std::memset(intensity_buffer, FRONTEND_STARTUP_FILL, INTENSITY_BUFFER_BYTES);
    if (!fe.quiet) std::printf("Start loop\n");
    std::fflush(stdout);
    platform_sound_pause(0);
    fe.frame_count = 0;
    fe.emu_sum = 0;
    fe.render_sum = 0;
    fe.emu_total = 0;
    fe.render_total = 0;
    fe.first_pass = true;
    fe.last_controls = frontend_controls{128, 128, 0xFF};
    fe.presented = false;
}

void frontend_reset() {
    machine_reset();
    vector_clear();
    std::memset(intensity_buffer, FRONTEND_STARTUP_FILL, INTENSITY_BUFFER_BYTES);
}

void frontend_present_previous() {
    if (fe.presented) return;
    if (!fe.first_pass) {
        platform_present();
        fe.surface = platform_screen();
    }
    fe.first_pass = false;
    fe.presented = true;
}

frame_stats frontend_run_frame(const frontend_controls& c) {
    frontend_present_previous();
    fe.presented = false;

    fe.last_controls = c;
    machine_set_controls(c);

    const uint32_t t0 = platform_ticks();
    const frame_stats stats = machine_run_frame();
    const uint32_t t1 = platform_ticks();
    compose_frame(fe.surface, intensity_buffer);
    const uint32_t t2 = platform_ticks();
    vector_end_frame();

    // Unsigned arithmetic: a wrap of the tick counter still gives the elapsed ticks.
    ++fe.frame_count;
    fe.emu_sum += t1 - t0;
    fe.render_sum += t2 - t1;
    fe.emu_total += t1 - t0;
    fe.render_total += t2 - t1;
    if (fe.frame_count % FRONTEND_REPORT_PERIOD == 0) {
        if (fe.quiet) {
            fe.emu_sum = 0;
            fe.render_sum = 0;
            return stats;
        }
        char line[128];
        frontend_format_report(line, sizeof line, frontend_report_averages(fe.emu_sum, fe.render_sum));
        std::fputs(line, stdout);
        std::fflush(stdout);
        fe.emu_sum = 0;
        fe.render_sum = 0;
    }
    return stats;
}

void frontend_present_again() {
    // The platform may hand out another surface at every present: the
    // picture is carried over into it.
    static uint16_t still[PLATFORM_SCREEN_WIDTH * PLATFORM_SCREEN_HEIGHT];
    std::memcpy(still, fe.surface, sizeof still);
    platform_present();
    fe.surface = platform_screen();
    std::memcpy(fe.surface, still, sizeof still);
    fe.first_pass = false;
    fe.presented = false;
}

void frontend_recompose() {
    // compose_frame fades what it reads: it reads a copy here.
    static uint8_t copy[INTENSITY_BUFFER_BYTES];
    std::memcpy(copy, intensity_buffer, sizeof copy);
    compose_frame(fe.surface, copy);
}

uint32_t frontend_frame_count() { return fe.frame_count; }

frontend_controls frontend_last_controls() { return fe.last_controls; }

void frontend_set_frame_count(uint32_t frames) { fe.frame_count = frames; }

frontend_tick_totals frontend_total_ticks() { return {fe.emu_total, fe.render_total}; }

uint16_t* frontend_surface() { return fe.surface; }
