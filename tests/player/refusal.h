// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check every refused-file case makes: the reader throws, the message
// starts with the file's name and holds the problem, of the kind expected.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/refusal.h"
#include "player/score_reader.h"
#include "tests/support/ym_builders.h"

namespace korvel::test {

inline void expect_refused(const Bytes& file, const std::string& problem,
                           std::optional<RefusalKind> kind = std::nullopt, const std::string& name = "bad.ym")
{
    try {
        parse_score(file, name);
        ADD_FAILURE() << "accepted";
    } catch (const Refused& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind(name + ": ", 0), 0u) << what;
        EXPECT_NE(what.find(problem), std::string::npos) << what;
        if (kind) {
            EXPECT_EQ(e.kind(), *kind) << what;
        }
    }
}

}  // namespace korvel::test
