#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How the answers to the timer list's changes are read. The receiver's texts are in its own
// language: the outcome is judged by the answer's state, never by its words.
namespace TimerAnswers {

// Enigma2's e2simplexmlresult: e2state ("True"/"False") and e2statetext.
struct SimpleResult
{
    bool state = false;
    QString text;
};
// None when the body is not such an answer (an error page, nothing, broken XML).
std::optional<SimpleResult> simpleXMLResult(const QByteArray &body);

// Enigma1's delete answer for a running timer is a question whose confirming link sends the
// request again with force=yes.
bool asksToForce(const QByteArray &body);

// The words an HTML page shows outside its links: tags dropped, entities decoded, white space
// collapsed.
QString pageText(const QByteArray &body);

} // namespace TimerAnswers
