#pragma once

// What the benchmarks share: figures from per-iteration samples, and the bare token loop that is
// the floor of every list-reading figure.
#include <QXmlStreamReader>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace bench {

// The q-quantile of the samples (0.5: the median), interpolated between the two nearest; 0 for
// none.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const auto below = std::size_t(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

inline double mean(const std::vector<double> &values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Reads tokens until the reader ends or wants more data, counting start elements and the
// characters of text: the least a reader of the lists has to do.
inline void readTokens(QXmlStreamReader &reader, int &elements, qsizetype &characters)
{
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            benchmark::DoNotOptimize(reader.qualifiedName());
            ++elements;
            break;
        case QXmlStreamReader::Characters:
            characters += reader.text().size();
            break;
        default:
            break;
        }
    }
}

// The spread of per-iteration samples as the benchmarks report it: `<name>_median`, `_p10`, `_p90`.
inline void reportSpread(benchmark::State &state, const std::string &name, const std::vector<double> &samples)
{
    state.counters[name + "_median"] = quantile(samples, 0.5);
    state.counters[name + "_p10"] = quantile(samples, 0.1);
    state.counters[name + "_p90"] = quantile(samples, 0.9);
}

// The diagnostic log would drown the figures: only warnings and worse are printed.
inline void printWarningsOnly()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

} // namespace bench
