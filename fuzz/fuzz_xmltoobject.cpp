// The XML-to-object reader: the same bytes parsed whole and fed in two pieces (cut where the
// input's first byte says) give the same records and the same verdict.
#include "xmltoobjectparser.h"

#include <QDebug>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// Turns each record into one line that can be compared. A missing value is written as "-" and a
// present one in brackets, so an absent name ("name-") differs from an empty one ("name[]").
QStringList describe(const XMLToObjectParser::Items &items, const QStringList &keys)
{
    QStringList out;
    for (const auto &item : items) {
        QString line;
        for (const QString &key : keys) {
            const std::optional<QString> value = item->valueForKey(key);
            line += key + (value ? QLatin1Char('[') + *value + QLatin1Char(']') : QStringLiteral("-"));
        }
        out << line;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two bytes steer the run and the rest is the document, which may be empty.
    if (size < 2)
        return 0;
    const bool enigma2 = data[0] & 1;
    const QString className = enigma2 ? QStringLiteral("e2service") : QStringLiteral("service");
    const QStringList keys = enigma2 ? QStringList {"e2servicereference", "e2servicename"}
                                     : QStringList {"reference", "name", "provider", "orbital_position"};
    const QByteArray xml(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    // Scales the second byte to a position: 0 leaves the first piece empty, 255 puts everything in
    // it, and 128 with 100 bytes cuts at 50. The cut can fall inside a tag or a multi-byte
    // character.
    const qsizetype cut = xml.isEmpty() ? 0 : qsizetype(data[1]) * xml.size() / 255;

    QString wholeError;
    const QStringList whole = describe(XMLToObjectParser().parseXMLAtData(xml, className, &wholeError).items(), keys);

    XMLToObjectParser parser;
    parser.beginParse(className);
    parser.addData(xml.left(cut));
    parser.addData(xml.mid(cut));
    QString piecesError;
    parser.endParse(true, QString(), &piecesError);
    const QStringList pieces = describe(parser.items(), keys);
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        qWarning() << whole << wholeError << pieces << piecesError;
    // Errors are compared only by presence, not by wording.
    if (pieces != whole || piecesError.isEmpty() != wholeError.isEmpty())
        std::abort();
    return 0;
}
