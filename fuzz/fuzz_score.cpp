// SPDX-License-Identifier: GPL-3.0-or-later
// Tracker scores, ".Sco" and ".mco", through the score loader. An accepted
// score is played a little and must write back to a file that reads again.
#include "fuzz/tracker_harness.h"

namespace korvel::fuzz {
namespace {

struct ScoreTarget {
    TrackerHarness harness;
    ScratchFile input{"-input.Sco"};
    std::unique_ptr<Tracker> scratch = std::make_unique<Tracker>();
    std::unique_ptr<tracker::ScoreImage> image = std::make_unique<tracker::ScoreImage>();

    void run(const uint8_t* data, size_t size)
    {
        harness.prepare(0);
        input.write({data, size});
        if (!harness.judge(tracker::load_score_file(harness.engine(), input.path()), input.path()))
            return;
        const Tracker& t = harness.engine().tracker;
        check(t.state.score_length >= 1 && t.state.score_length <= kScoreLineCount, "score length out of range");
        std::memcpy(scratch.get(), &t, sizeof(Tracker));
        const Bytes written = tracker::build_score_file(*scratch);
        std::string problem;
        check(tracker::parse_score(written, *image, problem), "a loaded score written back does not read");
        check(image->score_length == scratch->state.score_length, "a loaded score written back changed its length");
        harness.play_a_little();
    }
};

}  // namespace
}  // namespace korvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel::fuzz::ScoreTarget target;
    target.run(data, size);
    return 0;
}
