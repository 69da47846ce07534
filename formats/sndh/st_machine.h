// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An Atari ST around our 68000, for SNDH drivers: RAM with the system's low
// memory and vectors, the sound chip at $FF8800/$FF8802, the 68901 timer
// chip, the 50 Hz vertical blank, STe DMA sound's registers, and the few
// system calls drivers make (answered here; the rest refused with the
// system's "invalid function"). The driver runs in a sandbox: nothing
// outside RAM and these devices answers (a bus error), init and each play
// call have a budget of processor time, and a driver that breaks them, or
// takes an exception it has no handler for, is stopped with a message
// saying what it did. After construction nothing allocates.
//
// Memory: vectors and system variables below $600, the machine's own code
// from $600 (the idle loop the processor waits in between calls, the call
// stub, the system's entry points), a fake OS header and cookie jar, the
// supervisor stack below the program, loaded at $10000.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/sndh/mfp.h"
#include "formats/sndh/ste_sound.h"
#include "formats/song_source.h"
#include "m68k/cpu.h"

namespace korvel::sndh {

class StMachine : public m68k::Bus {
public:
    static constexpr uint32_t kCpuClock = kStClock;  // PAL ST, Hz
    static constexpr uint32_t kFrameCycles = 160256; // 313 lines of 512 cycles
    static constexpr uint32_t kLoadAddress = 0x10000;
    static constexpr uint32_t kMaxRam = 4u << 20;
    static constexpr uint64_t kInitBudget = uint64_t(kCpuClock) * 5;  // 5 s
    static constexpr uint64_t kPlayBudget = kCpuClock;               // 1 s

    explicit StMachine(uint32_t ram_bytes = kMaxRam);
    // Processor time allowed to init and to each play call (a fuzzer's
    // shorter budgets); kInitBudget and kPlayBudget unless set.
    void set_budgets(uint64_t init_cycles, uint64_t play_cycles)
    {
        init_budget_ = init_cycles;
        play_budget_ = play_cycles;
    }
    StMachine(const StMachine&) = delete;
    StMachine& operator=(const StMachine&) = delete;

    // Resets the machine, loads `image` and runs its init with `subtune`
    // (1-based) in d0; the play routine is then called `rate` times a
    // second. False when the driver was stopped (see problem()).
    bool start(std::span<const uint8_t> image, int subtune, uint32_t rate);

    // One replay period: the play call at its start, the timers' interrupts
    // through it; chip writes go to `out` at their position in the period,
    // DMA sound and the LMC1992's settings to the log given to
    // log_sound_to (nothing when `out` is null: a seek's silent replay).
    void run_step(TimedWrites* out);
    void log_sound_to(SteSoundLog* log) { log_ = log; }
    // The LMC1992's settings as the driver last sent them.
    const Lmc1992& sound_levels() const { return s_.lmc_; }

    bool stopped() const { return s_.dead_; }
    // What stopped the driver ("" while it runs).
    const char* problem() const { return s_.problem_; }
    // The chip's registers as the driver last wrote them.
    const uint8_t* chip_registers() const { return s_.ym_; }
    uint64_t steps() const { return s_.steps_; }
    uint64_t cycles() const { return now(); }
    // System calls refused, and the number of the last one.
    uint32_t refused_calls() const { return s_.refused_calls_; }
    uint32_t last_refused_call() const { return s_.last_refused_; }
    // Whether the chip sounded in the last step.
    bool audible() const { return s_.audible_; }
    // Whether the driver started STe DMA sound.
    bool dma_started() const { return s_.dma_started_; }
    // The DMA frame last started: its samples (signed 8-bit, left and right
    // in turn when stereo) in RAM, empty when it lies outside; its rate.
    struct DmaFrame {
        std::span<const uint8_t> samples;
        bool stereo = false;
        uint32_t rate = 0;
    };
    DmaFrame dma_frame() const;

    // The machine between two play calls, to resume from: its memory up to
    // the highest address written, the processor and everything else it
    // holds (State, copied whole). Made only where allocation is allowed
    // (never on the sound thread); loading one allocates nothing.
    class Snapshot;
    // Memory is kept whole, or as the pages that differ from `base`, a
    // snapshot taken earlier in the same run of the same subtune (kept alive
    // as long as this one). Null while the processor is not waiting between
    // two play calls or the driver was stopped.
    std::unique_ptr<Snapshot> save(const Snapshot* base = nullptr) const;
    // Resumes from `from`, taken from a machine of the same memory size
    // playing the same program: from then on this machine runs as that one
    // did, cycle for cycle.
    void load(const Snapshot& from);

    // m68k::Bus
    bool read_byte(uint32_t address, m68k::FunctionCode fc, uint8_t& value) override;
    bool read_word(uint32_t address, m68k::FunctionCode fc, uint16_t& value) override;
    bool write_byte(uint32_t address, m68k::FunctionCode fc, uint8_t value) override;
    bool write_word(uint32_t address, m68k::FunctionCode fc, uint16_t value) override;
    int acknowledge_interrupt(int level) override;

private:
    uint64_t now() const { return cpu_.clock() + s_.skipped_; }
    uint64_t device_now() const { return clock + s_.skipped_; }
    uint64_t mfp_time(uint64_t cycles) const { return cycles * Mfp::kClock / kCpuClock; }
    void reset_memory();
    void run_until(uint64_t target);
    void call(uint32_t address, uint32_t d0, uint64_t budget);
    void jump(m68k::Registers& r, uint32_t target);
    void service();
    void fault_stub(uint32_t address);
    void system_call(int which);
    void stop(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void update_interrupts();
    void events(uint64_t t);
    void ym_select(uint8_t r) { s_.latch_ = r & 15; }
    void ym_write(uint8_t v);
    uint8_t io_read(uint32_t address);
    bool io_write(uint32_t address, uint8_t value);
    bool io_mapped(uint32_t address) const;
    uint16_t rd16(uint32_t a) const;
    uint32_t rd32(uint32_t a) const;
    void wr16(uint32_t a, uint16_t v);
    void wr32(uint32_t a, uint32_t v);
    // The STe's sound registers at $FF8900 + i.
    uint8_t sound_read(uint32_t i);
    void sound_write(uint32_t i, uint8_t v);
    void dma_latch();
    void dma_run(uint64_t to);
    // Fetches the next sample; true at the frame's end.
    bool dma_fetch();
    void dma_schedule();
    uint32_t dma_hold() const { return 8u >> (s_.dma_regs_[0x21] & 3); }
    uint16_t microwire_read(uint32_t i) const;
    void microwire_send(uint64_t t);
    uint64_t line_after(uint64_t t) const;

    std::vector<uint8_t> ram_;
    uint32_t ram_size_;
    m68k::Cpu cpu_;
    // Everything but memory and the processor, as a value a snapshot copies
    // whole: whatever the machine changes as it runs belongs here (or in RAM
    // or the processor), so that a snapshot cannot leave a part behind.
    struct State {
        Mfp mfp_;
        uint64_t skipped_ = 0;       // cycles passed over while the processor waited
        uint64_t next_event_ = UINT64_MAX;
        uint64_t next_vbl_ = 0;
        bool vbl_pending_ = false;

        // The calls into the driver.
        uint32_t play_address_ = 0;
        uint32_t rate_ = 50;
        uint64_t steps_ = 0;
        uint64_t step_start_ = 0;
        bool in_idle_ = false;
        bool in_call_ = false;
        bool play_due_ = false;
        uint64_t call_start_ = 0;
        uint64_t call_budget_ = 0;
        bool calling_init_ = false;
        uint32_t service_address_ = 0;
        uint32_t high_water_ = 0;    // the highest RAM address written, plus one

        // The chip: the latch and the registers as written, and where they go.
        uint8_t latch_ = 0;
        uint8_t ym_[16] = {};
        bool audible_ = false;
        bool sounded_ = false;

        // STe DMA sound: its registers as written (the counter aside), and
        // the frame playing.
        uint8_t dma_regs_[0x40] = {};
        bool dma_started_ = false;
        struct Dma {
            bool playing = false;
            uint32_t from = 0, position = 0, end = 0;
            DmaSample out;          // what the converter holds
            uint64_t clock = 0;     // the cycle of the next grid sample
            uint32_t hold = 0;      // grid samples `out` still lasts
        } dma_;
        uint64_t dma_next_ = UINT64_MAX;   // the cycle the frame ends at
        // The microwire: busy shifting until `until`; and the LMC1992 behind it.
        uint64_t microwire_until_ = 0;
        Lmc1992 lmc_;
        // Timer B's event input: the next end of a displayed line while it counts.
        uint64_t next_line_ = UINT64_MAX;
        // Other registers answered as plain memory (video, keyboard ACIA).
        uint8_t video_regs_[0x300] = {};

        uint32_t refused_calls_ = 0;
        uint32_t last_refused_ = 0;
        uint32_t fault_address_ = 0;
        bool fault_write_ = false;
        bool dead_ = false;
        char problem_[200] = {};
    };
    State s_;
    // Not the machine's state: where this step's writes go, and the budgets
    // it was given when built.
    TimedWrites* sink_ = nullptr;
    SteSoundLog* log_ = nullptr;
    uint64_t init_budget_ = kInitBudget;
    uint64_t play_budget_ = kPlayBudget;
};

class StMachine::Snapshot {
public:
    // The step the machine had played when taken.
    uint64_t step() const { return state_.steps_; }
    // The memory it holds, in bytes.
    size_t bytes() const { return sizeof *this + ram_.size() + pages_.size() * sizeof(uint32_t); }

    static constexpr uint32_t kPageBytes = 1024;

private:
    friend class StMachine;
    const Snapshot* base_ = nullptr;
    // The whole memory up to high_water_ (no base), or the pages listed in
    // pages_ back to back (with a base).
    std::vector<uint8_t> ram_;
    std::vector<uint32_t> pages_;
    uint32_t ram_size_ = 0;
    m68k::Registers registers_;
    m68k::RunState run_state_ = m68k::RunState::stopped;
    uint64_t now_ = 0;
    State state_;
};

}  // namespace korvel::sndh
