// SPDX-License-Identifier: GPL-3.0-or-later
#include "tracker/window/key_translation.h"

#include <QKeyEvent>
#include <optional>

namespace korvel::ui {

namespace {

namespace key = tracker::key;

// One direct translation, for keys whose codes are looked up singly; digits of the numeric pad and
// F-keys are computed from a base code instead.
struct NamedKey {
    int qt;
    uint16_t code;
};

// Several Qt keys may share a code: Return and the pad's Enter become Enter, and Backtab, which Qt
// reports for Shift+Tab, becomes Tab while Shift stays visible in the modifiers.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Backspace, key::Backspace}, {Qt::Key_Tab, key::Tab},       {Qt::Key_Backtab, key::Tab},
    {Qt::Key_Return, key::Enter},        {Qt::Key_Enter, key::Enter},   {Qt::Key_Shift, key::Shift},
    {Qt::Key_Control, key::Ctrl},        {Qt::Key_Alt, key::Alt},       {Qt::Key_Pause, key::Pause},
    {Qt::Key_CapsLock, key::CapsLock},   {Qt::Key_Escape, key::Escape}, {Qt::Key_PageUp, key::PageUp},
    {Qt::Key_PageDown, key::PageDown},   {Qt::Key_End, key::End},       {Qt::Key_Home, key::Home},
    {Qt::Key_Left, key::Left},           {Qt::Key_Up, key::Up},         {Qt::Key_Right, key::Right},
    {Qt::Key_Down, key::Down},           {Qt::Key_Insert, key::Insert}, {Qt::Key_Delete, key::Delete},
    {Qt::Key_NumLock, key::NumLock},     {Qt::Key_ScrollLock, key::ScrollLock},
};

// The keys of the numeric pad that type a character.
std::optional<uint16_t> keypad_code(int qt)
{
    // Relies on the ten Numpad codes being consecutive, as Qt's digits are: Key_7 gives Numpad0 +
    // 7.
    if (qt >= Qt::Key_0 && qt <= Qt::Key_9)
        return static_cast<uint16_t>(key::Numpad0 + (qt - Qt::Key_0));
    // Period and comma share one code because the pad's decimal key types one or the other
    // depending on the keyboard layout.
    switch (qt) {
    case Qt::Key_Asterisk: return key::NumpadMultiply;
    case Qt::Key_Plus: return key::NumpadAdd;
    case Qt::Key_Minus: return key::NumpadSubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return key::NumpadDecimal;
    case Qt::Key_Slash: return key::NumpadDivide;
    // Pad keys that type nothing, such as the arrows with Num Lock off, are left to the caller's
    // later lookups.
    default: return std::nullopt;
    }
}

// The pad is tried first, since its digits have the same Qt key values as the main row and only
// the modifier tells them apart. A result of 0 means the key has no name and should be treated as
// typed.
uint16_t named_code(const QKeyEvent& e)
{
    const int qt = e.key();
    if (e.modifiers() & Qt::KeypadModifier)
        if (std::optional<uint16_t> code = keypad_code(qt))
            return *code;
    // Needs consecutive codes from F1 to F12; F5 gives F1 + 4.
    if (qt >= Qt::Key_F1 && qt <= Qt::Key_F12)
        return static_cast<uint16_t>(key::F1 + (qt - Qt::Key_F1));
    for (const NamedKey& k : kNamedKeys)
        if (k.qt == qt)
            return k.code;
    return 0;
}

// The character the key types; with Ctrl the text is a control character,
// and Qt's key (the character of the unshifted key, upper case) stands in.
char32_t typed_character(const QKeyEvent& e)
{
    const QString text = e.text();
    if (!text.isEmpty()) {
        const char32_t c = text.at(0).unicode();
        // Ctrl+B may arrive as the text 0x02, which is rejected here so that the Qt key below
        // supplies 'B'.
        if (c >= 0x20 && c != 0x7F)
            return c;
    }
    const int qt = e.key();
    // In this range Qt's key values equal the Latin-1 characters. Special keys have much larger
    // values and give 0, no character.
    return qt >= 0x20 && qt <= 0xFF ? static_cast<char32_t>(qt) : 0;
}

}  // namespace

// Combines three views of one event: named code or typed character, modifiers, and physical
// position.
tracker::KeyPress key_press_of(const QKeyEvent& e)
{
    uint8_t modifiers = 0;
    if (e.modifiers() & Qt::ShiftModifier)
        modifiers |= tracker::mod::Shift;
    if (e.modifiers() & Qt::AltModifier)
        modifiers |= tracker::mod::Alt;
    if (e.modifiers() & Qt::ControlModifier)
        modifiers |= tracker::mod::Ctrl;
    const uint16_t named = named_code(e);
    std::optional<uint32_t> scan_code;
    // Takes off the offset of 8, so 38 becomes 30. Smaller values, including 0 for an unknown
    // code, leave the position unset; subtracting from them would give 0 or wrap around.
    if (e.nativeScanCode() > 8)
        scan_code = e.nativeScanCode() - 8;
    // A named key carries no character, so a pad digit is not also taken as a typed one.
    return tracker::make_key_press(named, named ? 0 : typed_character(e), modifiers, scan_code, e.isAutoRepeat());
}

}  // namespace korvel::ui
