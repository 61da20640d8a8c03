#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The names under which a receiver keeps a channel's logo ("picon") and the text drawn in its
// place when there is none.
namespace LogoNames {

// The picon file names of a channel (without ".png"), in the order a receiver looks for them: the
// reference's first ten fields joined with "_" (trailing colons dropped), then, each applied on top
// of the one before, the namespace (seventh field) with its last four hex digits set to 0000, the
// first field set to 1 and the third field set to 1; last the name form. A name already listed is
// not listed again; a reference of fewer than ten fields gives the name form only.
QStringList fileNames(const QString &reference, const std::optional<QString> &serviceName);

// The name form: NFKD-normalised, lower-cased, "&" as "and", "+" as "plus", "*" as "star", and
// everything outside a-z and 0-9 dropped ("Food & Drink" is "foodanddrink"). Empty when nothing is
// left.
QString nameForm(const QString &serviceName);

// The placeholder's letters: the first letter of each of the first two words, upper-cased ("Das
// Erste HD" is "DE"); a quality word (HD, SD, UHD, 4K) counts only when it is the sole word. The
// DVB emphasis marks are dropped. Empty for a name without letters or digits.
QString initials(const std::optional<QString> &serviceName);

// A file name for the logo cache, the same for a reference in every session: the first picon name
// where it is made of letters, digits and "_" only, else a hash of the reference.
QString cacheKey(const QString &reference);

} // namespace LogoNames
