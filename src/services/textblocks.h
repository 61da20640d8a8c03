#pragma once

#include <QString>
#include <QStringView>

// The field texts of one parse, packed side by side into a few shared blocks. Each text is an
// ordinary QString that points into its block and holds a reference to it, so a list of 10,000
// channels costs neither an allocation nor a string header per name and reference. A text that
// is changed later copies itself out first, as any shared QString does, and a block is freed
// with the last text in it. Like QString's own data, every text is followed by a null.
class TextBlocks
{
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks &) = delete;
    TextBlocks &operator=(const TextBlocks &) = delete;
    TextBlocks(TextBlocks &&) = default;
    TextBlocks &operator=(TextBlocks &&) = default;

    QString add(QStringView text);

private:
    // 8 KB: a text kept alone (the current channel's name) keeps no more than that alive.
    static constexpr qsizetype BlockChars = 4096;
    QString::DataPointer m_block; // this object's own reference to the block being filled
    qsizetype m_used = 0;
};
