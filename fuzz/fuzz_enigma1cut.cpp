// Cutting the Enigma1 service list into bouquets, their names and their channels.
#include "servicelists.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList chunks = ServiceLists::splitEnigma1ServiceList(answer);
    if (chunks.size() > answer.count(QLatin1String("<bouquet>")) + 1)
        std::abort();
    for (const QString &chunk : chunks) {
        // The name is cut from the chunk with its character references decoded, which never
        // lengthens it ("&amp;" is one letter).
        const QString name = ServiceLists::enigma1BouquetName(chunk);
        if (name.size() > chunk.size())
            std::abort();
        const ServiceList channels = ServiceLists::cutEnigma1Channels(chunk);
        if (channels.size() > chunk.count(QLatin1String("<service")))
            std::abort();
    }
    // The bouquets kept of a list cut short are some of its chunks, in order, each with its end.
    const QStringList whole = ServiceLists::wholeEnigma1Bouquets(chunks);
    qsizetype next = 0;
    for (const QString &chunk : whole) {
        next = chunks.indexOf(chunk, next);
        if (next < 0 || !chunk.contains(QLatin1String("</bouquet>")))
            std::abort();
        ++next;
    }
    // Blanks and a comment after a list change nothing; a letter after it is never whole.
    const bool isWhole = ServiceLists::enigma1ServiceListIsWhole(answer);
    if (ServiceLists::enigma1ServiceListIsWhole(answer + QLatin1String("\n<!-- -->\n")) != isWhole
        || ServiceLists::enigma1ServiceListIsWhole(answer + QLatin1String("x")))
        std::abort();
    return 0;
}
