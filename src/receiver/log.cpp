#include "log.h"

#include <QDebug>

namespace Log {
void line(const QString &text)
{
    qDebug().noquote() << text;
}
} // namespace Log
