#pragma once

#include <QString>

// The keyboard as a remote control on a desktop: which remote key a key press stands for. Arrows
// move, Enter and Space are OK, Escape and Backspace are Exit, digits are digits, + and - the
// volume, M mute, I info, the colour keys on F1-F4 or R, G, Y, B, Page Up/Down the bouquet keys.
namespace RemoteKeys {

enum class Key {
    None,
    Up, Down, Left, Right, Ok, Exit, Menu, Info,
    Red, Green, Yellow, Blue,
    VolumeUp, VolumeDown, Mute,
    BouquetUp, BouquetDown,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
};

// `key` is a Qt::Key, `text` the text the press types (letters are matched case-blind).
Key fromKeyboard(int key, const QString &text);

// 0-9 for a digit key, -1 otherwise.
int digit(Key key);

} // namespace RemoteKeys
