#include "sound/dac.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "hardware/frame.h"

dac_sound_state dac_sound;

namespace {

// The frame being run: the channel integrated over time, one sum a sample
// (the channel's level times the time units it held it).
struct dac_timeline {
    int32_t sums[DAC_SOUND_FRAME_SAMPLES];
    uint32_t filled;  // cycles of the frame integrated so far, at most DAC_SOUND_FRAME_CYCLES
};
dac_timeline timeline;

// The samples between the frames and the sound, oldest first.
struct dac_queue {
    std::mutex lock;
    int16_t samples[DAC_SOUND_QUEUE_MAX + DAC_SOUND_FRAME_SAMPLES];
    int count;
};
dac_queue queue;

// The held level up to `cycle` of the frame.
void integrate_to(uint32_t cycle) {
    cycle = std::min(cycle, DAC_SOUND_FRAME_CYCLES);
    if (cycle <= timeline.filled) return;
    if (dac_sound.level != 0) {
        uint32_t t = timeline.filled * DAC_SOUND_UNITS_PER_CYCLE;
        const uint32_t end = cycle * DAC_SOUND_UNITS_PER_CYCLE;
        while (t < end) {
            const uint32_t i = t / DAC_SOUND_UNITS_PER_SAMPLE;
            const uint32_t stop = std::min(end, (i + 1) * DAC_SOUND_UNITS_PER_SAMPLE);
            timeline.sums[i] += dac_sound.level * static_cast<int32_t>(stop - t);
            t = stop;
        }
    }
    timeline.filled = cycle;
}

void clear_timeline() {
    std::memset(timeline.sums, 0, sizeof timeline.sums);
    timeline.filled = 0;
}

}  // namespace

void dac_sound_reset() { dac_sound_install(dac_sound_state{}); }

void dac_sound_input(int32_t dac) {
    const int32_t level = dac - 128;
    if (level == dac_sound.level) return;
    // A frame begun again without its end reported (a test running frames
    // on its own) starts its record afresh.
    if (frame_clock < timeline.filled) clear_timeline();
    integrate_to(frame_clock);
    dac_sound.level = level;
}

void dac_sound_end_frame() {
    // The rest of the 30,000 cycles holds the last value, whether the frame
    // ran them or skipped the wait at its poll.
    integrate_to(DAC_SOUND_FRAME_CYCLES);
    int16_t out[DAC_SOUND_FRAME_SAMPLES];
    for (int i = 0; i < DAC_SOUND_FRAME_SAMPLES; ++i) {
        const int32_t in = static_cast<int32_t>(static_cast<int64_t>(timeline.sums[i]) * DAC_SOUND_STEP /
                                                static_cast<int64_t>(DAC_SOUND_UNITS_PER_SAMPLE));
        // y = x - x' + pole * y', kept in 1/256 units; the product is cut
        // towards zero so that a held value decays to exactly 0.
        const int64_t decayed = static_cast<int64_t>(dac_sound.filtered) * DAC_SOUND_POLE / 65536;
        dac_sound.filtered = static_cast<int32_t>(((in - dac_sound.last_in) << 8) + decayed);
        dac_sound.last_in = in;
        out[i] = static_cast<int16_t>(dac_sound.filtered / 256);
    }
    clear_timeline();

    std::lock_guard<std::mutex> guard(queue.lock);
    std::memcpy(&queue.samples[queue.count], out, sizeof out);
    queue.count += DAC_SOUND_FRAME_SAMPLES;
    if (queue.count > DAC_SOUND_QUEUE_MAX) {
        const int drop = queue.count - DAC_SOUND_QUEUE_MAX;
        std::memmove(queue.samples, queue.samples + drop, sizeof(int16_t) * DAC_SOUND_QUEUE_MAX);
        queue.count = DAC_SOUND_QUEUE_MAX;
    }
}

void dac_sound_install(const dac_sound_state& state) {
    dac_sound = state;
    clear_timeline();
    dac_sound_drop_queued();
}

void dac_sound_drop_queued() {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.count = 0;
}

void dac_sound_take(int16_t* out, int n) {
    if (n <= 0) return;
    std::lock_guard<std::mutex> guard(queue.lock);
    const int k = std::min(n, queue.count);
    std::memcpy(out, queue.samples, sizeof(int16_t) * static_cast<size_t>(k));
    std::memset(out + k, 0, sizeof(int16_t) * static_cast<size_t>(n - k));
    queue.count -= k;
    std::memmove(queue.samples, queue.samples + k, sizeof(int16_t) * static_cast<size_t>(queue.count));
}
