#pragma once

#include "answer.h"
#include "simulatedreceiver.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <span>

namespace httplib {
struct Request;
}

// The web interface's pages as tables: one per firmware, one for the streams' playlists and files
// of each, and one for the pages both answer. A path is dispatched to the first of them that
// knows it (common, streams, the firmware's own); a 404 from a handler is the interface's
// not-found page.
namespace sim {

// The value of a request's field (its query, and for a form-encoded POST its body after it), cut
// and decoded as the receivers' web servers do; empty when it is absent.
QString param(const httplib::Request &req, const char *name);
bool hasParam(const httplib::Request &req, const char *name);

// One request as a handler sees it.
struct Call
{
    const httplib::Request &req;
    const QString &path; // decoded, without the query
    Firmware firmware;
    int oversized;       // the record count of an oversized list answer; 0 for the data set's own lists
    qint64 now;          // seconds since 1970 UTC

    QString param(const char *name) const { return sim::param(req, name); }
    bool hasParam(const char *name) const { return sim::hasParam(req, name); }
    QString rawQuery() const; // the query, percent-decoded, as one text
};

using Handler = Answer (*)(SimulatedReceiver::Private &receiver, const Call &call);

struct Route
{
    QLatin1String path;
    bool prefix; // every path that starts with it; otherwise the path exactly
    Handler handler;
};

// The first route of the table that matches `path`; none when the table does not know it.
const Route *findRoute(std::span<const Route> table, const QString &path);

std::span<const Route> commonRoutes();
std::span<const Route> streamRoutes(Firmware firmware);
std::span<const Route> enigma2Routes();
std::span<const Route> enigma1Routes();

// MPEG transport stream null packets: what a stream or a recording's file is answered with.
QByteArray transportStream();

} // namespace sim
