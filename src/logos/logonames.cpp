/*
 * Turns a service reference and a channel name into file names to try, a cache key and placeholder
 * letters. fileNames builds its candidates from the reference's fields and ends with nameForm's
 * result, while appendNew keeps the order and skips repeats. cacheKey takes the first of those
 * names, so a change to how fileNames begins also orphans logos already stored.
 */
#include "logonames.h"

#include <QCryptographicHash>

namespace LogoNames {

namespace {

QStringList referenceFields(const QString &reference)
{
    QString trimmed = reference;
    // Trailing colons would otherwise count as empty fields and let a short reference pass the
    // check for ten.
    while (trimmed.endsWith(QLatin1Char(':')))
        trimmed.chop(1);
    QStringList fields = trimmed.split(QLatin1Char(':'));
    if (fields.size() < 10)
        return {};
    return fields.mid(0, 10);
}

void appendNew(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name))
        names << name;
}

bool isSafeFileName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QStringList fileNames(const QString &reference, const std::optional<QString> &serviceName)
{
    QStringList names;
    QStringList fields = referenceFields(reference);
    // For 1:0:19:2B66:3F3:1:C00000:0:0:0: only two names result, 1_0_19_2B66_3F3_1_C00000_0_0_0
    // and the same with 1 as third field; the steps between change nothing and are skipped.
    if (!fields.isEmpty()) {
        appendNew(names, fields.join(QLatin1Char('_')));
        // FFFF0123 becomes FFFF0000; a field of four digits or fewer has nothing in front of them
        // to keep and stays as it is.
        if (fields.at(6).size() > 4) {
            fields[6] = fields.at(6).chopped(4) + QStringLiteral("0000");
            appendNew(names, fields.join(QLatin1Char('_')));
        }
        fields[0] = QStringLiteral("1");
        appendNew(names, fields.join(QLatin1Char('_')));
        fields[2] = QStringLiteral("1");
        appendNew(names, fields.join(QLatin1Char('_')));
    }
    if (serviceName)
        appendNew(names, nameForm(*serviceName));
    return names;
}

QString nameForm(const QString &serviceName)
{
    // Decomposition splits an accented letter into base letter and mark, so "é" survives the
    // filter below as "e". The signs must be spelled out before that filter drops them.
    QString text = serviceName.normalized(QString::NormalizationForm_KD).toLower();
    text.replace(QLatin1Char('&'), QLatin1String("and"));
    text.replace(QLatin1Char('+'), QLatin1String("plus"));
    text.replace(QLatin1Char('*'), QLatin1String("star"));
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            out += c;
    }
    return out;
}

QString initials(const std::optional<QString> &serviceName)
{
    if (!serviceName)
        return QString();
    QStringList words;
    QString word;
    for (const QChar c : *serviceName) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    static const QStringList quality = {QStringLiteral("HD"), QStringLiteral("SD"), QStringLiteral("UHD"),
                                        QStringLiteral("FHD"), QStringLiteral("4K")};
    QStringList kept;
    for (const QString &w : std::as_const(words))
        if (!quality.contains(w, Qt::CaseInsensitive))
            kept << w;
    // A name made only of quality words keeps them: "HD" gives "H", while "BBC One HD" gives "BO".
    if (kept.isEmpty())
        kept = words;
    QString letters;
    for (qsizetype i = 0; i < kept.size() && i < 2; ++i)
        letters += kept.at(i).left(1).toUpper();
    return letters;
}

QString cacheKey(const QString &reference)
{
    // No service name is passed, so renaming a channel does not change its key.
    const QStringList names = fileNames(reference, std::nullopt);
    if (!names.isEmpty() && isSafeFileName(names.first()))
        return names.first();
    return QString::fromLatin1(QCryptographicHash::hash(reference.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace LogoNames
