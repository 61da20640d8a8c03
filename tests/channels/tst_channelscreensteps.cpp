// The screen flow of a bouquet choice against the simulated receiver: which steps a choice's
// worker takes, in which order, around the request (or the cut) and the caching, and that the
// steps a screen carries out run on the GUI thread, with the list reaching the screen pushed.
#include "channelscreensteps.h"
#include "channelviewcontroller.h"
#include "connectionstatus.h"
#include "simulatedreceiver.h"
#include "testchannellists.h"

#include <QThread>
#include <QtTest>

using ServiceLists::ChannelList;

namespace {

ConnectionStatus *status()
{
    return ConnectionStatus::connectionStatus();
}

} // namespace

class TestChannelScreenSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void showChannelsStepOrder_data();
    void showChannelsStepOrder();
    void screenStepsRunOnTheGuiThread_data();
    void screenStepsRunOnTheGuiThread();

private:
    QString base() const { return m_sim.baseUrl(); }

    sim::SimulatedReceiver m_sim;
    QList<sim::SimulatedReceiver::Bouquet> m_bouquets;
};

void TestChannelScreenSteps::initTestCase()
{
    QVERIFY(m_sim.start());
    m_bouquets = m_sim.bouquets();
    QVERIFY(m_bouquets.size() >= 3);
}

void TestChannelScreenSteps::init()
{
    KelvaroTest::useAsActiveReceiver(m_sim);
}

void TestChannelScreenSteps::showChannelsStepOrder_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("Enigma2") << true;
    QTest::newRow("Enigma1") << false;
}

void TestChannelScreenSteps::showChannelsStepOrder()
{
    QFETCH(bool, isEnigma2);
    m_sim.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    status()->setActiveReceiver(m_sim.hostAndPort(), QString(), QString(), isEnigma2);
    const ServiceLists::Bouquet bouquet = ServiceLists::fetchBouquetList(base(), isEnigma2).at(1);
    const QStringList expected = KelvaroTest::namesOf(m_bouquets.at(1));

    for (int choice = 0; choice < 2; ++choice) {
        // The steps run on the worker; they only note what they saw, the checks follow the run.
        QStringList steps;
        QList<QStringList> lists;
        int requestsAtPush = -1;
        const int before = m_sim.commandLog().size();
        ChannelScreens::ChannelScreenSteps screen;
        screen.showCached = [&](const ChannelList &list) {
            steps << QStringLiteral("cached %1").arg(list.count());
            lists << KelvaroTest::namesOf(list);
        };
        screen.pushBeforeLoading = [&] {
            steps << QStringLiteral("pushed");
            requestsAtPush = m_sim.commandLog().size();
        };
        screen.showLoaded = [&](const ChannelList &list) {
            steps << QStringLiteral("loaded %1").arg(list.count());
            lists << KelvaroTest::namesOf(list);
        };
        // As a bouquet choice runs it: on a worker thread of its own.
        QThread *worker = QThread::create([&] { ChannelScreens::showChannels(bouquet, screen); });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(lists, QList<QStringList>{expected});
        if (choice == 0) // the screen is on screen before anything is asked for
            QCOMPARE(requestsAtPush, before);
        const QString count = QString::number(expected.size());
        if (choice == 0)
            QCOMPARE(steps, (QStringList{QStringLiteral("pushed"), QStringLiteral("loaded ") + count}));
        else
            QCOMPARE(steps, QStringList{QStringLiteral("cached ") + count});
        QCOMPARE(m_sim.commandLog().size(), before + (isEnigma2 && choice == 0 ? 1 : 0));
    }
}

void TestChannelScreenSteps::screenStepsRunOnTheGuiThread_data()
{
    QTest::addColumn<bool>("isEnigma2");
    QTest::newRow("Enigma2") << true;
    QTest::newRow("Enigma1") << false;
}

void TestChannelScreenSteps::screenStepsRunOnTheGuiThread()
{
    QFETCH(bool, isEnigma2);
    m_sim.setFirmware(isEnigma2 ? sim::Firmware::Enigma2 : sim::Firmware::Enigma1);
    status()->setActiveReceiver(m_sim.hostAndPort(), QString(), QString(), isEnigma2);
    const ServiceLists::Bouquet bouquet = ServiceLists::fetchBouquetList(base(), isEnigma2).at(1);
    const QStringList expected = KelvaroTest::namesOf(m_bouquets.at(1));
    QThread *const gui = QThread::currentThread();

    for (int choice = 0; choice < 2; ++choice) { // a miss, then a hit
        ChannelViewController screen;
        QList<bool> pushedOnGui; // for each push: was it on this thread
        QList<std::optional<QStringList>> handedOver; // what each push was given
        QList<bool> shownOnGui;
        // Direct: the thread that hands the list over is the one noted.
        connect(&screen, &ChannelListController::listChanged, this, [&] { shownOnGui << (QThread::currentThread() == gui); },
                Qt::DirectConnection);
        const ChannelScreens::ChannelScreenSteps steps = ChannelScreens::stepsOnMainThread(
            [&](const std::optional<ChannelList> &cached) -> ChannelListController * {
                pushedOnGui << (QThread::currentThread() == gui);
                handedOver << (cached ? std::optional<QStringList>(KelvaroTest::namesOf(*cached)) : std::nullopt);
                if (cached)
                    screen.showResult(*cached);
                return &screen;
            });
        QThread *worker = QThread::create([&] { ChannelScreens::showChannels(bouquet, steps); });
        worker->start();
        // The worker waits for each step it hands to this thread: keep this thread's queue going.
        QVERIFY(QTest::qWaitFor([&] { return worker->isFinished(); }, 30000));
        delete worker;
        QCOMPARE(pushedOnGui, QList<bool>{true});
        QCOMPARE(handedOver, (QList<std::optional<QStringList>>{choice == 0 ? std::nullopt : std::optional<QStringList>(expected)}));
        // The list reached the pushed screen once, on this thread, whichever way it came.
        QCOMPARE(shownOnGui, QList<bool>{true});
        const std::optional<ChannelList> cached = ServiceLists::cachedChannels(bouquet);
        QVERIFY(cached);
        QCOMPARE(KelvaroTest::namesOf(screen.resultArray()), KelvaroTest::namesOf(cached->withoutHidden()));
    }
}

QTEST_MAIN(TestChannelScreenSteps)

#include "tst_channelscreensteps.moc"
