/*
 * Reads what a receiver sends back after a timer change: an Enigma2 XML result is streamed into a
 * state and its text, while an Enigma1 HTML page is searched for the confirming parameter or
 * reduced to plain words. The functions are independent, keep nothing between calls and work on a
 * complete answer body.
 */
#include "timeranswers.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace TimerAnswers {

std::optional<SimpleResult> simpleXMLResult(const QByteArray &body)
{
    QXmlStreamReader xml(body);
    std::optional<QString> state;
    QString text;
    bool inResult = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty())
                return std::nullopt; // no receiver declares entities; expanding them is a risk only
            break;
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"e2simplexmlresult") {
                inResult = true;
            } else if (inResult && xml.name() == u"e2state") {
                state = xml.readElementText().trimmed();
            } else if (inResult && xml.name() == u"e2statetext") {
                text = xml.readElementText().trimmed();
            }
            break;
        default:
            break;
        }
    }
    // An empty or cut-off body leaves the reader in error, as does a child element inside e2state,
    // and a well-formed page without e2state leaves the state unset. All of these give none rather
    // than a false outcome.
    if (xml.hasError() || !state)
        return std::nullopt;
    return SimpleResult {state->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0, text};
}

bool asksToForce(const QByteArray &body)
{
    return body.contains("force=yes");
}

QString pageText(const QByteArray &body)
{
    QString html = QString::fromUtf8(body);
    static const QRegularExpression head(QStringLiteral("<head\\b.*?</head>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    // Links are the page's answers (a question's "Yes" and "No"), not its words.
    static const QRegularExpression link(QStringLiteral("<a\\b.*?</a>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Head and links go first, while their tags are still there to find; entities are decoded
    // after the tags are dropped, so a decoded "<" is not taken for markup.
    html.remove(head);
    html.remove(link);
    html.replace(tag, QStringLiteral(" "));
    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Decoded last so that nothing is decoded twice: "&amp;lt;" becomes "&lt;", not "<".
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html.simplified();
}

} // namespace TimerAnswers
