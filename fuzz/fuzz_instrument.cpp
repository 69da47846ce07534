// SPDX-License-Identifier: GPL-3.0-or-later
// Single instruments: each input is offered both as ".ins" and as ".sns",
// once into a tracker with free synth waves and once into one without
// (chosen by the input's size). An accepted instrument is played a little
// by the known-good score.
#include "fuzz/tracker_harness.h"

namespace korvel::fuzz {
namespace {

struct InstrumentTarget {
    TrackerHarness harness;
    ScratchFile ins{"-input.ins"};
    ScratchFile sns{"-input.sns"};

    void run(const uint8_t* data, size_t size)
    {
        for (const ScratchFile* file : {&ins, &sns}) {
            harness.prepare(int(size % TrackerHarness::kStates));
            file->write({data, size});
            if (harness.judge(tracker::load_instrument_file(harness.engine(), file->path()), file->path()))
                harness.play_a_little();
        }
    }
};

}  // namespace
}  // namespace korvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::InstrumentTarget target;
    target.run(data, size);
    return 0;
}
