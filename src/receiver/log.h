#pragma once

#include <QString>

// The diagnostic log: one line, no level, no prefix. Never pass a URL with its user information
// (use Url::withoutUserInfo) or a password.
namespace Log {
void line(const QString &text);
}
