/*
 * Lists the ALSA input ports through RtMidi, listens to one of them at a time, and reads raw
 * messages as note on or note off. The RtMidi object is made on first use by whichever of listing
 * or opening comes first, and is then kept. Messages pass from RtMidi's callback through a static
 * function to the handler given at opening, on the library's thread. Closing takes the callback
 * away again but keeps the object for the next port.
 */
#include "tracker/window/midi_input.h"

#include <RtMidi.h>

namespace korvel::ui {

namespace {

class SystemMidiInput : public MidiInput {
public:
    std::vector<std::string> ports(std::string& reason) override
    {
        std::vector<std::string> out;
        if (!make(reason)) return out;
        try {
            const unsigned n = in_->getPortCount();
            for (unsigned i = 0; i < n; ++i) out.push_back(in_->getPortName(i));
        } catch (const RtMidiError& e) {
            reason = e.getMessage();
        }
        // A reason that is already set is kept; this text covers a list that is empty without one.
        if (out.empty() && reason.empty()) reason = "no MIDI device is connected";
        return out;
    }

    bool open(const std::string& port, Handler on_message, std::string& error) override
    {
        // The object holds one connection and one callback, so the old ones go first. A call that
        // then finds no such port leaves nothing open.
        close();
        if (!make(error)) return false;
        try {
            const unsigned n = in_->getPortCount();
            for (unsigned i = 0; i < n; ++i) {
                // Port numbers can shift as devices come and go, so the name is looked up afresh.
                // Of two ports with the same name the first is taken.
                if (in_->getPortName(i) != port) continue;
                // Handler, callback and filter are in place before the port opens, so the first
                // message already finds them.
                handler_ = std::move(on_message);
                in_->setCallback(&SystemMidiInput::arrived, this);
                in_->ignoreTypes(true, true, true);   // no sysex, timing or active sensing
                in_->openPort(i, "Korvel Tracker");
                open_ = port;
                return true;
            }
            error = port + ": the MIDI port is not there";
        } catch (const RtMidiError& e) {
            error = e.getMessage();
        }
        return false;
    }

    void close() override
    {
        if (!in_) return;
        try {
            if (in_->isPortOpen()) in_->closePort();
            in_->cancelCallback();
        } catch (const RtMidiError&) {
        }
        open_.clear();
    }

    std::string open_port() const override { return open_; }

    // Members are destroyed in reverse order, handler_ before in_. Closing first keeps a late
    // message from reaching a handler that is gone.
    ~SystemMidiInput() override { close(); }

private:
    bool make(std::string& reason)
    {
        // When construction throws, in_ stays null, so the next call tries again.
        if (in_) return true;
        try {
            in_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, "Korvel");
            in_->setErrorCallback(&SystemMidiInput::ignore_error, nullptr);
            return true;
        } catch (const RtMidiError&) {
            reason = "the system has no MIDI sequencer (ALSA)";
            return false;
        }
    }

    static void arrived(double, std::vector<unsigned char>* message, void* self)
    {
        auto* me = static_cast<SystemMidiInput*>(self);
        if (message && me->handler_) me->handler_(std::vector<uint8_t>(message->begin(), message->end()));
    }
    static void ignore_error(RtMidiError::Type, const std::string&, void*) {}

    std::unique_ptr<RtMidiIn> in_;
    Handler handler_;
    std::string open_;
};

}  // namespace

std::unique_ptr<MidiInput> make_system_midi_input() { return std::make_unique<SystemMidiInput>(); }

bool read_midi_note(const std::vector<uint8_t>& message, MidiNote& out)
{
    if (message.size() < 3) return false;
    const uint8_t kind = message[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) return false;
    out.note = message[1] & 0x7F;
    // Many keyboards send note on with velocity 0 for a release: 0x91 0x3C 0x00 gives note 60,
    // off. The low four bits of the first byte, the channel, were masked away above.
    out.on = kind == 0x90 && (message[2] & 0x7F) != 0;
    return true;
}

}  // namespace korvel::ui
