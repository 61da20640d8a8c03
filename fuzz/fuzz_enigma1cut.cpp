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
    return 0;
}
