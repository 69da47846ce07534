// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/loaded_score.h"

#include <algorithm>

#include "base/refusal.h"
#include "chip/chip.h"

namespace korvel {

// Fills the text fields of a LoadedScore and maps machines to chip clocks and back. The names are
// read in file order, each search starting one byte past the previous terminator.
size_t read_names(std::span<const uint8_t> f, size_t at, const std::string& name, LoadedScore& out)
{
    std::string* fields[3] = {&out.song_name, &out.author, &out.converter_name};
    static constexpr const char* kWhat[3] = {"song name", "author", "converter name"};
    for (int i = 0; i < 3; ++i) {
        // An offset equal to the size passes this test; the search below then covers an empty
        // range and the missing terminator is reported instead.
        if (at > f.size())
            refuse(name, std::string("the ") + kWhat[i] + " starts past the end of the file");
        const auto end = std::find(f.begin() + static_cast<std::ptrdiff_t>(at), f.end(), uint8_t{0});
        if (end == f.end())
            refuse(name, std::string("the ") + kWhat[i] + " is not terminated by a zero byte");
        fields[i]->assign(f.begin() + static_cast<std::ptrdiff_t>(at), end);
        at = static_cast<size_t>(end - f.begin()) + 1;
    }
    return at;
}

uint32_t machine_clock(Machine machine)
{
    switch (machine) {
    case Machine::Amstrad: return kAmstradClock;
    case Machine::Spectrum: return kSpectrumClock;
    // Any machine without a case above gets the Atari clock, which machine_of_clock turns back
    // into AtariST.
    default: return kAtariClock;
    }
}

std::optional<Machine> machine_of_clock(uint32_t clock)
{
    if (clock == kAtariClock)
        return Machine::AtariST;
    if (clock == kAmstradClock)
        return Machine::Amstrad;
    if (clock == kSpectrumClock)
        return Machine::Spectrum;
    return std::nullopt;
}

}  // namespace korvel
