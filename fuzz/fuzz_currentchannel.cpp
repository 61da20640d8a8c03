// Both current-channel answers: the Enigma2 one as text, the Enigma1 one as bytes.
#include "answers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(body);
    QString rest;
    const std::optional<QString> name = Answers::enigma2ChannelName(text, &rest);
    if (name && !text.contains(QLatin1String("<e2servicename>")))
        std::abort();
    if (name && name->size() > text.size())
        std::abort();
    const std::optional<QString> e1 = Answers::enigma1ChannelName(body);
    if (e1 && e1->toUtf8() != body)
        std::abort(); // valid UTF-8 comes back as it was sent
    return 0;
}
