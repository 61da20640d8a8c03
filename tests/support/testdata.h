#pragma once

// Small helpers for test data: firmware rows of a data table, request logs, XML answers.
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

namespace KelvaroTest {

// The rows "enigma2" and "enigma1" of a data table with the one column isEnigma2.
inline void addFirmwareRows()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("enigma2") << true;
    QTest::newRow("enigma1") << false;
}

// The request targets of a log that start with `prefix`, in the log's order.
inline QStringList requestsStartingWith(const QStringList &log, const QString &prefix)
{
    QStringList found;
    for (const QString &target : log)
        if (target.startsWith(prefix))
            found << target;
    return found;
}

// The texts of every element of that name, entity references decoded.
inline QStringList texts(const QByteArray &body, const QString &element)
{
    QStringList list;
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            list << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return list;
}

} // namespace KelvaroTest
