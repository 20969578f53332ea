// The virtual clock's frame timing: the 70 Hz refresh of the VGA's 400-line
// text modes. Frame k starts at k x 1e6 / 70 microseconds with its vertical
// retrace, which lasts two scan lines (31.8 us each). The adapter's blink
// counts frames: characters with attribute bit 7 show for 16 and hide for 16.
#pragma once

#include <cstdint>

namespace emu {

inline constexpr uint64_t FramesPerSecond = 70;
inline constexpr uint64_t RetraceUs = 64;
// One frame, rounded down (frames alternate between 14285 and 14286 us).
inline constexpr uint64_t FramePeriodUs = 1000000 / FramesPerSecond;
inline constexpr uint64_t BlinkHalfPeriodFrames = 16;

// The blink phase after `frames` retraces: true while blinking characters show.
inline constexpr bool blink_visible(uint64_t frames) { return (frames / BlinkHalfPeriodFrames) % 2 == 0; }
// Retraces from `frames` until the blink phase changes (1 to 16).
inline constexpr uint64_t frames_to_blink_change(uint64_t frames) {
  return BlinkHalfPeriodFrames - frames % BlinkHalfPeriodFrames;
}

// Start of frame k: the start of its vertical retrace.
inline constexpr uint64_t frame_start_us(uint64_t k) { return k * 1000000u / FramesPerSecond; }

// The frame that time t lies in: the largest k with frame_start_us(k) <= t.
inline constexpr uint64_t frame_at(uint64_t t) { return (FramesPerSecond * (t + 1) - 1) / 1000000u; }

inline constexpr bool in_vertical_retrace(uint64_t t) {
  return t - frame_start_us(frame_at(t)) < RetraceUs;
}

// The next time after t at which the retrace bit changes.
inline constexpr uint64_t next_retrace_change(uint64_t t) {
  const uint64_t k = frame_at(t);
  const uint64_t end = frame_start_us(k) + RetraceUs;
  return t < end ? end : frame_start_us(k + 1);
}

static_assert(frame_at(0) == 0 && frame_at(14284) == 0 && frame_at(14285) == 1);
static_assert(frame_start_us(70) == 1000000);
static_assert(blink_visible(15) && !blink_visible(16) && blink_visible(32) && frames_to_blink_change(16) == 16);
static_assert(next_retrace_change(0) == RetraceUs && next_retrace_change(RetraceUs) == 14285);

}  // namespace emu
