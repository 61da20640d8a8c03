#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How the receiver's answers are judged.
namespace Answers {

// Enigma2 answers a zap with 200, Enigma1 with 204; anything else (0: no response) failed. An
// Enigma2 200 whose body is an e2simplexmlresult counts only when its e2state says True: the
// receiver refuses with 200 and False. A 200 without an e2state (older interfaces) succeeds.
bool zapSucceeded(bool isEnigma2, int status, const QByteArray &body = {});

// The e2state of an Enigma2 e2simplexmlresult answer, white space around it ignored: true for
// "True", false for any other text; none when the body holds no e2state element.
std::optional<bool> enigma2State(const QByteArray &body);
// The timer answer's body carries the firmware's success text.
bool timerSucceeded(bool isEnigma2, const QByteArray &body);

// Decodes XML character references: the five predefined entities and numeric ones (&#38;, &#x26;).
// Anything else, a lone "&" included, stays as it is.
QString decodeXmlCharacterReferences(const QString &text);

// The channel name in an Enigma2 current-channel answer: the text between the first
// "<e2servicename>" and the first "</e2servicename>" after it, with character references
// decoded; none when either tag is missing. `rest` receives the text after the start tag.
std::optional<QString> enigma2ChannelName(const QString &answer, QString *rest = nullptr);

// The Enigma1 current-channel body as text; none when it is not valid UTF-8.
std::optional<QString> enigma1ChannelName(const QByteArray &body);

} // namespace Answers
