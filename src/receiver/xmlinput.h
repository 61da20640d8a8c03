#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <optional>

// Bytes of an XML answer on their way to a QXmlStreamReader, piece by piece as they arrive.
//
// QXmlStreamReader rejects a whole added piece when it holds one invalid byte sequence, so one
// mis-encoded channel name would cost the list from that piece on, at a point that depends on how
// the transfer cut the answer. Here the reader is always handed valid UTF-8: a UTF-8 answer (so
// declared, or with no declaration, or declaring an encoding Qt does not know) has each invalid
// sequence replaced by U+FFFD, a sequence split between two pieces held until it is complete; an
// answer in another encoding (a UTF-16 byte-order mark, or a declared one such as ISO-8859-1) is
// decoded as it arrives and handed on in UTF-8, its declaration saying so. The output is the same
// whatever the pieces, only cut differently.
class XmlInput
{
public:
    // Where the run of ASCII bytes that starts at `from` ends (`size` when it reaches the end).
    // Nearly all of a channel list is ASCII: it is passed over eight bytes at a time.
    static qsizetype asciiRunEnd(const char *data, qsizetype from, qsizetype size);

    // What can be handed on now; the start waits until the encoding is known.
    QByteArray take(const QByteArray &piece);
    // The input ended: everything still held (an unfinished sequence becomes U+FFFD).
    QByteArray finish();

private:
    bool decide(bool atEnd);
    QByteArray repair(const QByteArray &data);
    QByteArray handOn(const QByteArray &data);
    QByteArray renamed(const QString &text, bool atEnd);

    bool m_decided = false;
    bool m_started = false; // something was handed on
    bool m_utf8 = true;
    bool m_renameEncoding = false; // the declaration names an encoding other than UTF-8
    std::optional<QStringDecoder> m_decoder; // an answer in another encoding
    QString m_declaration; // the decoded start, until its declaration names UTF-8
    QByteArray m_head;    // the start, until the encoding is known
    QByteArray m_pending; // an unfinished sequence at the end of the last piece
    int m_need = 0;       // continuation bytes still expected
    uchar m_lo = 0x80;    // the range of the next continuation byte
    uchar m_hi = 0xBF;
};
