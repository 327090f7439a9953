#pragma once
// KeyCode: the keys the game listens to. Letters and digits use their ASCII codes.

namespace engine {

enum class KeyCode : int {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    Digit0 = '0',
    Digit9 = '9',
    A = 'A',
    Z = 'Z',
    Left = 1000,
    Right,
    Up,
    Down,
    // The phone's back key. The desktop delivers its Escape key as Escape and then as Back
    // (press and release each), so listen for Back only: a listener handling both hears the
    // one desktop key twice.
    Back,
    Menu,
};

constexpr KeyCode keyForChar(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
    return KeyCode::Unknown;
}

}  // namespace engine
