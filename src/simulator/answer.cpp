/*
 * Builds the common answers for the route handlers: either a finished body with its status and
 * type, or a page function and row count for a list written while sent.
 */
#include "answer.h"

namespace sim {

Answer paged(int count, std::function<QByteArray(int, int)> page, const char *type)
{
    Answer a;
    a.contentType = type;
    a.page = std::move(page);
    a.pageCount = count;
    return a;
}

Answer xml(const QByteArray &body, const char *type)
{
    return Answer {200, type, body};
}

Answer html(const QByteArray &body, int status)
{
    return Answer {status, HtmlType, body};
}

Answer noContent()
{
    return Answer {204, std::string(), QByteArray()};
}

Answer notHere()
{
    return Answer {404, std::string(), QByteArray()};
}

} // namespace sim
