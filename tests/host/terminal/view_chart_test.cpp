// The view over the real chart: the program on an emulated PC, its pictures
// handed to the view as the terminal host hands them, but as seldom as a
// loaded machine takes them, and a palette step typed at any time, also
// while the intro still slides in (a key ends the slide and stays for the
// chart). From the first picture that shows the step's value, the value's
// row is in view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/pc/keyboard.h"
#include "front/pc/monitor.h"
#include "front/pc/run.h"
#include "host/terminal/presenter.h"
#include "host/terminal/view.h"
#include "pc/emu/clock.h"
#include "pc/emu/machine.h"

namespace pigmento::terminal {
namespace {

constexpr int kRows = 50;
constexpr int kPaletteRow = 27;  // "Palette val:", 0-based, in the chart's memory

// Runs the chart until `end_frame`, showing the view a picture every
// `every` frames and q at the program's first look at the keyboard from
// `key_frame` on (with the picture then, as the host does when a key is
// taken). Counts the pictures that showed the stepped value out of view.
class SampledChart : public emu::MachineHost {
 public:
  SampledChart(int terminal_rows, uint64_t every, uint64_t key_frame, uint64_t end_frame)
      : every_(every), key_frame_(key_frame), end_frame_(end_frame) {
    view_.resize(80, terminal_rows, kRows, 0, kRows);
  }

  void keyboard_empty(emu::Machine& machine, bool repeated) override {
    if (!key_given_ && machine.frames() >= key_frame_) {
      show(machine);
      machine.push_key(front::typed_byte('q').code);
      view_.input_given(machine.frames());
      key_given_ = true;
    } else if (repeated) {
      machine.advance_to(machine.now_us() + emu::FramePeriodUs);  // polling: a frame goes by
    }
  }
  void vertical_retrace(emu::Machine& machine) override {
    if (machine.frames() >= end_frame_) throw emu::RunStopped{};
    if (machine.frames() % every_ == 0) show(machine);
  }

  int value_pictures = 0, out_of_view = 0;
  std::string first_fault;

 private:
  void show(const emu::Machine& machine) {
    const front::MonitorSource source = front::monitor_source(machine);
    ScreenInputs inputs;
    take_screen_inputs(source, 80, kRows, true, inputs);
    if (inputs == shown_) return;  // the host shows the view a picture only where it changed
    shown_ = inputs;
    const FocusPicture picture = focus_picture(source, inputs, machine.frames());
    view_.show(picture);
    if (!key_given_ || !picture.display_at_top) return;
    // The step's value: register 0 one down, from 000 to 255.
    const uint8_t* row = picture.cells + size_t(kPaletteRow) * 160;
    std::string text;
    for (int column = 0; column < 80; ++column) text += char(row[column * 2]);
    if (text.find("Palette val") == std::string::npos || text.find("255") == std::string::npos) return;
    ++value_pictures;
    if (view_.terminal_row(kPaletteRow) < 0 && out_of_view++ == 0)
      first_fault = "frame " + std::to_string(machine.frames()) + ": rows " + std::to_string(view_.top() + 1) +
                    " on in view";
  }

  View view_;
  ScreenInputs shown_;
  uint64_t every_, key_frame_, end_frame_;
  bool key_given_ = false;
};

TEST(ViewOverTheChart, APaletteStepBringsItsValueIntoViewHoweverSeldomThePicturesCome) {
  // The intro slides the chart in from the top, a scan line a frame, and
  // settles about frame 400.
  struct Case {
    uint64_t key_frame;
    const char* when;
  } const kCases[] = {
      {300, "while the intro slides, twelve rows still to go"},
      {396, "in the slide's last row: the chart settles and steps in one picture or the next"},
      {404, "as the chart settles, its animation not yet known"},
      {460, "in the chart, its animation known"},
  };
  for (const Case& c : kCases)
    for (const int terminal_rows : {23, 25})
      for (const uint64_t every : {uint64_t(1), uint64_t(3), uint64_t(10), uint64_t(40)}) {
        SampledChart host(terminal_rows, every, c.key_frame, c.key_frame + 160);
        emu::Machine machine;
        front::run_program(machine, host);
        const std::string what = std::string(c.when) + ", 80 x " + std::to_string(terminal_rows) +
                                 ", a picture every " + std::to_string(every) + " frames";
        ASSERT_GT(host.value_pictures, 0) << what << ": the step's value was shown";
        EXPECT_EQ(host.out_of_view, 0) << what << ": " << host.first_fault;
      }
}

}  // namespace
}  // namespace pigmento::terminal
