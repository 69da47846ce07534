// SPDX-License-Identifier: GPL-3.0-or-later
// korvel-cli info on an AY file: the header and a table of its songs.
#include <cstdio>

#include "cli/commands.h"
#include "export/sound_file.h"
#include "formats/ay/ay_song.h"

namespace korvel::cli {

namespace {

// Prints an AY file's header and then two lines for each song: a table row and its memory blocks.
// Everything comes from the already parsed AyFile, and nothing is played. Frame counts are divided
// by 50 to get seconds, addresses go through hex4, and the text fields are converted from Latin-1
// to UTF-8 for the terminal.
std::string hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", v & 0xFFFF);
    return text;
}

}  // namespace

void print_ay_info(const std::string& path, const ay::AyFile& file)
{
    std::printf("%s\n", path.c_str());
    std::printf("  format       ZXAYEMUL (file version %u, player version %u)\n", file.file_version,
                file.player_version);
    for (const std::string& w : file.warnings)
        std::printf("  warning      %s\n", w.c_str());
    std::printf("  machine      ZX Spectrum 128 (Z80 %u Hz, chip %u Hz); Amstrad CPC (chip %u Hz) for a song\n"
                "               that drives the chip through the PPI\n",
                ay::kSpectrumCpuClock, kSpectrumClock, kAmstradClock);
    std::printf("  author       %s\n", latin1_to_utf8(file.author).c_str());
    std::printf("  misc         %s\n", latin1_to_utf8(file.misc).c_str());
    // first_song counts from 0, while the table below numbers songs from 1.
    std::printf("  songs        %zu, the first played: %d\n", file.songs.size(), file.first_song + 1);
    std::printf("    %3s  %-8s  %-8s  %-5s  %-5s  %-9s  %-5s  %s\n", "#", "length", "fade", "init", "play",
                "registers", "stack", "name");
    for (size_t i = 0; i < file.songs.size(); ++i) {
        const ay::AySong& s = file.songs[i];
        // 7500 frames are 150 seconds and print as 2:30.0; a count of 0 prints as a dash.
        const std::string length = s.length_frames ? seconds_text(s.length_frames / 50.0) : "-";
        const std::string fade = s.fade_frames ? seconds_text(s.fade_frames / 50.0) : "-";
        // An interrupt address of 0 means there is no play routine to show, so the interrupt mode
        // is named instead.
        const std::string play = s.interrupt ? hex4(s.interrupt) : "IM 2";
        // An init address of 0 falls back to the start of the first block, so such a song must
        // have at least one block.
        const std::string init = hex4(s.init ? s.init : s.blocks.front().address);
        uint32_t bytes = 0;
        for (const ay::AyBlock& b : s.blocks)
            bytes += b.length;
        // The two register bytes are shown as one word, high byte first: 0x12 and 0x34 print as
        // $1234.
        std::printf("    %3zu  %-8s  %-8s  %-5s  %-5s  %-9s  %-5s  %s\n", i + 1, length.c_str(), fade.c_str(),
                    init.c_str(), play.c_str(), hex4(uint32_t(s.hi_reg) << 8 | s.lo_reg).c_str(),
                    hex4(s.stack).c_str(), latin1_to_utf8(s.name).c_str());
        std::printf("         blocks  ");
        for (size_t b = 0; b < s.blocks.size(); ++b)
            std::printf("%s%s+%u", b ? ", " : "", hex4(s.blocks[b].address).c_str(), s.blocks[b].length);
        std::printf(" (%u bytes)\n", bytes);
    }
    std::printf("  lengths      minutes and seconds; a song without one plays up to %s and ends after %u s of silence\n",
                seconds_text(ay::kDefaultSongFrames / 50.0).c_str(), ay::kSilenceEndFrames / 50);
}

}  // namespace korvel::cli
