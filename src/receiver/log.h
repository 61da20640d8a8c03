#pragma once

#include <QString>

// The diagnostic log: one line, no level, no prefix, in the logging category "kelvaro.diagnostic"
// (debug level), which is off unless switched on. Never pass a URL with its user information
// (use Url::withoutUserInfo) or a password.
namespace Log {
void line(const QString &text);
// Switches the category on or off (`--verbose`; tests that read the lines).
void setVerbose(bool on);
}
