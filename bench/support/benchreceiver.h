#pragma once

// main() of a benchmark program that drives the screens against one simulated receiver.
#include "benchstats.h"
#include "simulatedreceiver.h"
#include "threads.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace bench {

// Runs the benchmarks offscreen, against a simulated receiver that `receiver` points at meanwhile,
// with settings in a folder of their own (not the user's) and only warnings printed. Returns the
// program's exit code.
inline int runAgainstSimulatedReceiver(int argc, char **argv, sim::SimulatedReceiver *&receiver)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir prefs;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, prefs.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, prefs.path());
    printWarningsOnly();
    sim::SimulatedReceiver simulated;
    if (!simulated.start())
        return 1;
    receiver = &simulated;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Background::waitForAll();
    receiver = nullptr;
    return 0;
}

} // namespace bench
