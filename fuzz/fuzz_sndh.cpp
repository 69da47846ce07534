// SPDX-License-Identifier: GPL-3.0-or-later
// SNDH files: the header reader and ICE! unpacker on the input, and an
// accepted file's driver run on the ST machine for its init and a few play
// calls of each of its first subtunes, with short budgets, its STe sound
// logged and mixed into a chip's frames. The machine must stop every
// misbehaving driver with a message and keep its chip writes to the step's
// capacity; the reader must refuse with a message or give a header it can
// stand by (at least one subtune, a rate in range).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "formats/sndh/sndh_file.h"
#include "formats/sndh/st_machine.h"
#include "formats/sndh/ste_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korvel;
    std::string problem;
    const auto file = sndh::parse_sndh({data, size}, problem);
    if (!file) {
        if (problem.empty())
            std::abort();
        return 0;
    }
    if (file->subtunes.empty() || file->rate == 0 || file->rate > 1000 || file->image.size() > sndh::kMaxSndhImage)
        std::abort();
    static auto machine = std::make_unique<sndh::StMachine>(1u << 20);
    static auto writes = std::make_unique<TimedWrites>();
    static auto log = std::make_unique<sndh::SteSoundLog>();
    static auto mixer = std::make_unique<sndh::SteMixer>(*log);
    static auto chip = std::make_unique<Chip>(ChipSettings{}, 1);
    static int16_t frame[kMaxSamplesPerFrame];
    machine->log_sound_to(log.get());
    chip->playing = PlayState::Playing;
    mixer->attach(*chip);
    machine->set_budgets(sndh::StMachine::kCpuClock / 20, sndh::StMachine::kCpuClock / 50);
    for (int subtune = 1; subtune <= 2 && subtune <= int(file->subtunes.size()); ++subtune) {
        if (!machine->start(file->image, subtune, file->rate)) {
            if (!machine->stopped() || machine->problem()[0] == 0)
                std::abort();
            continue;
        }
        log->reset(machine->sound_levels());
        mixer->reset(file->rate);
        for (int i = 0; i < 5 && !machine->stopped(); ++i) {
            writes->clear();
            machine->run_step(writes.get());
            if (writes->writes().size() > TimedWrites::kCapacity)
                std::abort();
            mixer->render(frame, chip->render_settings.samples_per_frame);
        }
        if (machine->stopped() && machine->problem()[0] == 0)
            std::abort();
    }
    return 0;
}
