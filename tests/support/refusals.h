// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a refusal (base/refusal.h) in a test: its kind or message, none
// when done, and the message in GoogleTest's failure reports.

#include <optional>
#include <ostream>
#include <string>

#include "base/refusal.h"

namespace korvel {

inline void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << "refused (kind " << static_cast<int>(r.kind) << "): " << r.message();
}

namespace test {

inline std::optional<RefusalKind> kind_of(const std::optional<Refusal>& r)
{
    return r ? std::optional<RefusalKind>(r->kind) : std::nullopt;
}

inline std::string message_of(const std::optional<Refusal>& r) { return r ? r->message() : std::string(); }

}  // namespace test
}  // namespace korvel
