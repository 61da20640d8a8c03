#include "log.h"

#include <QLoggingCategory>

// Off unless switched on: `kelvaro --verbose`, or QT_LOGGING_RULES="kelvaro.diagnostic.debug=true".
Q_LOGGING_CATEGORY(kelvaroDiagnostic, "kelvaro.diagnostic", QtInfoMsg)

namespace Log {
void line(const QString &text)
{
    qCDebug(kelvaroDiagnostic).noquote() << text;
}

void setVerbose(bool on)
{
    QLoggingCategory::setFilterRules(on ? QStringLiteral("kelvaro.diagnostic.debug=true")
                                        : QStringLiteral("kelvaro.diagnostic.debug=false"));
}
} // namespace Log
