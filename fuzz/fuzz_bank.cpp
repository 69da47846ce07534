// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument banks through the bank loader. An accepted bank must write
// back to a bank that reads as the same instruments and waves, and is
// played a little by the known-good score.
#include "fuzz/tracker_harness.h"

namespace korvel::fuzz {
namespace {

struct BankTarget {
    TrackerHarness harness;
    ScratchFile input{"-input.bnk"};
    std::unique_ptr<tracker::BankImage> image = std::make_unique<tracker::BankImage>();

    void run(const uint8_t* data, size_t size)
    {
        harness.prepare(0);
        input.write({data, size});
        if (!harness.judge(tracker::load_bank_file(harness.engine(), input.path()), input.path()))
            return;
        const Tracker& t = harness.engine().tracker;
        const Bytes written = tracker::build_bank_file(t);
        std::string problem;
        check(tracker::parse_bank(written, *image, problem), "a loaded bank written back does not read");
        check(std::memcmp(image->records, t.instruments, sizeof image->records) == 0,
              "a loaded bank written back changed an instrument");
        check(std::memcmp(image->synth_waves, t.synth_waves, sizeof image->synth_waves) == 0,
              "a loaded bank written back changed a synth wave");
        for (unsigned n = 1; n <= unsigned(tracker::kBankInstruments); ++n)
            if (tracker::instrument_used(t, n))
                check(image->names[n - 1].view() == t.instrument_name(n).view(),
                      "a loaded bank written back changed a name");
        harness.play_a_little();
    }
};

}  // namespace
}  // namespace korvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::BankTarget target;
    target.run(data, size);
    return 0;
}
