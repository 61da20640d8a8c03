#pragma once

#include <QByteArray>

// Bytes of an XML answer on their way to a QXmlStreamReader, piece by piece as they arrive.
//
// QXmlStreamReader rejects a whole added piece when it holds one invalid UTF-8 sequence, so one
// mis-encoded channel name would cost the list from that piece on, at a point that depends on how
// the transfer cut the answer. When the answer is UTF-8 (it says so in its XML declaration, or
// declares no encoding and has no UTF-16 byte-order mark), each invalid sequence is replaced here
// by U+FFFD; a sequence split between two pieces is held until it is complete. The output is the
// same whatever the pieces, only cut differently. Answers in other encodings pass unchanged.
class XmlInput
{
public:
    // What can be handed on now; the start waits until the encoding is known.
    QByteArray take(const QByteArray &piece);
    // The input ended: everything still held (an unfinished sequence becomes U+FFFD).
    QByteArray finish();

private:
    bool decide(bool atEnd);
    QByteArray repair(const QByteArray &data);

    bool m_decided = false;
    bool m_utf8 = true;
    QByteArray m_head;    // the start, until the encoding is known
    QByteArray m_pending; // an unfinished sequence at the end of the last piece
    int m_need = 0;       // continuation bytes still expected
    uchar m_lo = 0x80;    // the range of the next continuation byte
    uchar m_hi = 0xBF;
};
