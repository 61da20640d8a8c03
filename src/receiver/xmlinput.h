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

// What follows an XML document's root element. Fed on, QXmlStreamReader reports the end of the
// document as soon as the root closes at the end of what it was given, and calls what comes in a
// later piece an error only if it is fed that too; so its verdict on the rest depends on where
// the transfer cut the answer. Here the rest is kept as text from the root's end on, and judged
// once the input is over.
class XmlAfterRoot
{
public:
    // A piece of valid UTF-8 (whole characters, as XmlInput hands them on) about to be added to
    // the reader, while the root is still open.
    void added(const QByteArray &utf8);
    // The root element has just closed, the reader standing at `characterOffset`: the rest of the
    // last piece added is the start of what follows.
    void rootClosed(qint64 characterOffset);
    // Input that comes after the root's end. A run of blanks is kept as one (blanks only separate
    // what may stand there, so the verdict stays), so an answer padded with blanks to its limit is
    // not held whole. False once more than MaxKeptBytes of anything else have come.
    bool keep(const QByteArray &utf8);
    static constexpr qsizetype MaxKeptBytes = 1024 * 1024;

    bool isRootClosed() const { return m_rootClosed; }
    // Only blanks, comments and processing instructions follow the root.
    bool holdsNothingMore() const;

    // UTF-16 units in valid UTF-8: one per sequence, two for a four-byte one; what the reader
    // counts its character offset in.
    static qint64 utf16Length(const QByteArray &utf8);
    // Where in valid UTF-8 the character (UTF-16 unit) numbered `unit` begins.
    static qsizetype byteOfUnit(const QByteArray &utf8, qint64 unit);

private:
    qint64 m_fed = 0;        // characters (UTF-16 units) added so far
    QByteArray m_piece;      // the last of them; its rest is looked at only if the root ends in it
    qint64 m_pieceUnits = 0; // its length in characters
    bool m_rootClosed = false;
    QByteArray m_after;
    qsizetype m_kept = 0;     // bytes kept of what came in after the root's last piece
    bool m_blankKept = false; // the last of them stands for a run of blanks
};

// Whether the reader is caught in one token past a bound. QXmlStreamReader holds the token it is
// in whole until it ends, handing none of it on, so a text without end would grow in the reader
// unseen: a token that has not ended since the last piece that ended one is at least as long as
// what came in since. Judged per piece, so a token just within the bound is never taken for one
// past it.
class XmlTokenProgress
{
public:
    // After the reader has read what it could of a piece, standing at `characterOffset`;
    // `tokenRead`: a token came out of it. False when the token it is in is longer than `bound`.
    bool withinBound(qint64 characterOffset, bool tokenRead, qint64 bound)
    {
        if (tokenRead)
            m_endedBy = characterOffset;
        return characterOffset - m_endedBy <= bound;
    }

private:
    qint64 m_endedBy = 0; // the reader's character offset after the last piece that ended a token
};
