#pragma once

#include <QByteArray>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the simulated receiver answers to one request, before its faults are applied.
namespace sim {

inline constexpr char XmlType[] = "text/xml";
inline constexpr char Enigma1XmlType[] = "text/xml; charset=utf-8";
inline constexpr char HtmlType[] = "text/html; charset=utf-8";

struct Answer
{
    Answer(int status = 200, std::string contentType = XmlType, QByteArray body = {})
        : status(status), contentType(std::move(contentType)), body(std::move(body))
    {
    }

    int status = 200;
    std::string contentType = XmlType;
    QByteArray body;
    // A long list is written while it is sent, so its first records leave at once: page(from, to)
    // is the whole answer holding rows [from, to) of pageCount; body is then unused.
    std::function<QByteArray(int from, int to)> page;
    int pageCount = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

Answer paged(int count, std::function<QByteArray(int, int)> page, const char *type = XmlType);
Answer xml(const QByteArray &body, const char *type = XmlType);
Answer html(const QByteArray &body, int status = 200);
Answer noContent();
// A page the interface does not have; its body is made where the request is dispatched.
Answer notHere();

} // namespace sim
