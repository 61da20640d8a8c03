/*
 * Translates key presses in three steps, the first match winning: named keys by code, then the
 * digit range, then the typed character. digit() turns a digit key back into its number.
 */
#include "remotekeys.h"

#include <Qt>

namespace RemoteKeys {

Key fromKeyboard(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return Key::Ok;
    case Qt::Key_Escape:
    case Qt::Key_Backspace: return Key::Exit;
    case Qt::Key_Menu: return Key::Menu;
    case Qt::Key_F1: return Key::Red;
    case Qt::Key_F2: return Key::Green;
    case Qt::Key_F3: return Key::Yellow;
    case Qt::Key_F4: return Key::Blue;
    case Qt::Key_PageUp: return Key::BouquetUp;
    case Qt::Key_PageDown: return Key::BouquetDown;
    case Qt::Key_VolumeUp: return Key::VolumeUp;
    case Qt::Key_VolumeDown: return Key::VolumeDown;
    case Qt::Key_VolumeMute: return Key::Mute;
    default: break;
    }
    // Relies on both enums listing their digits in order: Qt::Key_7 is 7 past Key_0 and so gives
    // Digit7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return Key(int(Key::Digit0) + (key - Qt::Key_0));
    // By the typed text, so + works whether it needs Shift or comes from the keypad.
    const QString t = text.toLower();
    // On a US keyboard = is what the + key types without Shift.
    if (t == QLatin1String("+") || t == QLatin1String("=")) return Key::VolumeUp;
    if (t == QLatin1String("-")) return Key::VolumeDown;
    if (t == QLatin1String("m")) return Key::Mute;
    if (t == QLatin1String("i")) return Key::Info;
    if (t == QLatin1String("r")) return Key::Red;
    if (t == QLatin1String("g")) return Key::Green;
    if (t == QLatin1String("y")) return Key::Yellow;
    if (t == QLatin1String("b")) return Key::Blue;
    return Key::None;
}

int digit(Key key)
{
    // Digit3 gives 3, while BouquetDown, just before Digit0, gives -1. New keys must not be put
    // between the digits.
    const int d = int(key) - int(Key::Digit0);
    return d >= 0 && d <= 9 ? d : -1;
}

} // namespace RemoteKeys
