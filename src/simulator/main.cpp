// kelvaro-receiver: the simulated receiver as a program, in the foreground until SIGINT or SIGTERM.
#include "simulatedreceiver.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 1 is the end onSignal writes to and index 0 the end the notifier in main watches. Both
// stay -1 until socketpair fills them, and the handlers are installed only after that, so onSignal
// finds a real descriptor.
int signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions, which write() is and Qt's are not.
// So it just sends one byte, and the event loop does the actual quitting in normal context.
void onSignal(int)
{
    const char byte = 1;
    // The result is taken because write() may be declared to warn when it is ignored; a handler
    // has no way to report a failure anyway.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Flushes after each line, because stdout is fully buffered when it goes to a pipe or file: a
// program waiting for the "listening on" line would otherwise not see it while the event loop
// runs.
void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Returns the exit status 2, so main can leave with "return fail(...)". Errors go to stderr, which
// keeps stdout to the address and the sample commands.
int fail(const QString &message)
{
    std::fputs(qPrintable(QStringLiteral("kelvaro-receiver: ") + message + QLatin1Char('\n')), stderr);
    return 2;
}

} // namespace

// Checks the options first, then sets up the receiver's faults, then signal handling, and only
// then starts to listen, so a bad option ends the program before any client can connect.
int main(int argc, char *argv[])
{
    // The screenshot picture is drawn with fonts, which need a GUI application; no window is ever
    // shown, so the off-screen platform serves everywhere, with or without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the environment variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro-receiver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated Dreambox receiver: answers the Enigma2 (/web/...) or Enigma1 web interface on "
        "127.0.0.1, from a fixed data set of bouquets, channels, guides and recordings."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks a free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QStringLiteral("enigma2 (default) or enigma1."),
                                      QStringLiteral("NAME"), QStringLiteral("enigma2"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("With --password: require HTTP Basic."),
                                  QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("With --user: require HTTP Basic."),
                                      QStringLiteral("P"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Write each request target, exactly as received, as a line to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("Wait N milliseconds before each answer."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Fault for every request whose path starts with PREFIX (repeatable). KIND: "
                       "no-answer (accept, never answer), http500, truncated (body cut inside an element), "
                       "malformed (mismatched end tag), oversized (10,000 records in list answers), "
                       "entity-bomb (nested entities in a DTD), bad-utf8 (one invalid byte in a name), "
                       "missing-times (events without start or duration), drip (the body one byte at a time, "
                       "see --drip-ms), endless (a body that never ends), reset (the connection closed halfway "
                       "through the body), padded (blanks after the answer, see --padded-bytes), redirect (302 to "
                       "the same target at --redirect-to), http405 (405 with Allow: POST to any method)."),
        QStringLiteral("PREFIX=KIND"));
    const QCommandLineOption drip(QStringLiteral("drip-ms"), QStringLiteral("With the drip fault: N milliseconds between two bytes."),
                                  QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption sessionMode(
        QStringLiteral("session-mode"),
        QStringLiteral("Answer as current Dreambox images do: every /web/ request needs the sessionid from "
                       "/web/session (else 412), and commands that change state refuse GET with parameters (405)."));
    const QCommandLineOption listenFd(
        QStringLiteral("listen-fd"),
        QStringLiteral("Serve on the listening socket inherited as descriptor N instead of a port of its own, "
                       "and end with the program that started this one (how kelvaro --demo runs its receiver)."),
        QStringLiteral("N"));
    const QCommandLineOption commandsNeedPost(
        QStringLiteral("commands-need-post"),
        QStringLiteral("Refuse commands that change state as GET with parameters (405, Allow: POST) also without "
                       "session mode, as some images do; the same command as a form POST is carried out."));
    const QCommandLineOption redirectTo(QStringLiteral("redirect-to"),
                                        QStringLiteral("With the redirect fault: the base URL the requests are sent on to "
                                                       "(default: this receiver, under /moved)."),
                                        QStringLiteral("BASE"));
    const QCommandLineOption paddedBytes(QStringLiteral("padded-bytes"),
                                         QStringLiteral("With the padded fault: the length of each answer in bytes."),
                                         QStringLiteral("N"), QStringLiteral("1048576"));
    const QCommandLineOption streamFault(QStringLiteral("stream-fault"),
                                         QStringLiteral("Fault for every request to the stream server: no-answer or redirect."),
                                         QStringLiteral("KIND"));
    parser.addOptions({port, firmware, user, password, log, delay, fault, drip, sessionMode, commandsNeedPost,
                       redirectTo, paddedBytes, streamFault, listenFd});
    // Prints the help or an unknown-option error and ends the process itself in those cases; the
    // code below sees only arguments that parsed.
    parser.process(app);

    sim::Options options;
    bool ok = false;
    // Parsed as a wider type than the port has, so that 65536 is refused by the range check
    // instead of wrapping to 0 in the quint16 conversion. Text and negative numbers clear ok.
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535)
        return fail(QStringLiteral("--port wants a number from 0 to 65535"));
    options.port = quint16(portNumber);
    // The comparison is exact, case included. "enigma2" assigns nothing and so relies on the
    // default that sim::Options carries.
    if (parser.value(firmware) == QLatin1String("enigma1"))
        options.firmware = sim::Firmware::Enigma1;
    else if (parser.value(firmware) != QLatin1String("enigma2"))
        return fail(QStringLiteral("--firmware is enigma2 or enigma1"));
    options.user = parser.value(user);
    options.password = parser.value(password);
    // Compares the values, not whether the options were given, so an empty --user counts as none.
    if (options.user.isEmpty() != options.password.isEmpty())
        return fail(QStringLiteral("--user and --password go together"));
    options.logFile = parser.value(log);
    // ok is shared by all the conversions and overwritten by each, so it must be tested before the
    // next one. Without the test, "abc" would pass as 0, which is a valid delay.
    options.delayMs = parser.value(delay).toInt(&ok);
    if (!ok || options.delayMs < 0)
        return fail(QStringLiteral("--delay-ms wants a number of milliseconds"));

    options.dripMs = parser.value(drip).toInt(&ok);
    if (!ok || options.dripMs < 0)
        return fail(QStringLiteral("--drip-ms wants a number of milliseconds"));
    options.sessionMode = parser.isSet(sessionMode);
    options.commandsNeedPost = parser.isSet(commandsNeedPost);
    options.redirectTarget = parser.value(redirectTo);
    // Read as 64 bits, so lengths beyond the range of an int are accepted too.
    options.paddedBytes = parser.value(paddedBytes).toLongLong(&ok);
    if (!ok || options.paddedBytes < 0)
        return fail(QStringLiteral("--padded-bytes wants a number of bytes"));
    if (parser.isSet(listenFd)) {
        options.listenFd = parser.value(listenFd).toInt(&ok);
        if (!ok || options.listenFd < 0)
            return fail(QStringLiteral("--listen-fd wants a descriptor number"));
        // The demo's receiver must not outlive the app, even one that crashed: the signal comes
        // when the parent ends; a parent gone before this line leaves us with another one.
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended between getppid and prctl, no death signal would ever come; the
        // changed parent id reveals that. An id of 1 means that init had already adopted this
        // process before the first call. Until the handlers below are installed, SIGTERM ends the
        // process by its default action.
        if (::getppid() != parent || parent == 1)
            return fail(QStringLiteral("the program that started this one has ended"));
    }

    // The faults are set between construction and start(), so the very first request already meets
    // them.
    sim::SimulatedReceiver receiver(options);
    for (const QString &item : parser.values(fault)) {
        // Splits at the last "=", since a prefix may contain one but no kind does.
        // "/web/epg=http500" gives equals = 8, the prefix "/web/epg" and the kind "http500".
        const qsizetype equals = item.lastIndexOf(QLatin1Char('='));
        // Without any "=" the index is -1, and with an empty prefix it is 0; both become an empty
        // kind and are refused below, as an unknown name is.
        const std::optional<sim::FaultKind> kind = equals > 0 ? sim::faultKindFromName(item.mid(equals + 1)) : std::nullopt;
        if (!kind)
            return fail(QStringLiteral("--fault wants PREFIX=KIND, KIND one of no-answer, http500, truncated, malformed, oversized, "
                                "entity-bomb, bad-utf8, missing-times, drip, endless, reset, padded, redirect, http405: ") + item);
        receiver.setFault(item.left(equals), *kind);
    }
    if (parser.isSet(streamFault)) {
        const std::optional<sim::FaultKind> kind = sim::faultKindFromName(parser.value(streamFault));
        // An empty optional is unequal to both kinds, so an unknown name fails here as well,
        // without a test of its own.
        if (kind != sim::FaultKind::NoAnswer && kind != sim::FaultKind::Redirect)
            return fail(QStringLiteral("--stream-fault is no-answer or redirect"));
        receiver.setStreamFault(kind);
    }

    // Must come before the sigaction calls: a signal handled earlier would write to descriptor -1
    // and be lost.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("cannot set up signal handling"));
    // A signal that arrives after the handlers are installed but before exec() is not lost: its
    // byte waits in the socket, and the notifier fires once the loop runs. Nobody reads the byte
    // back, as the first activation already ends the loop.
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls such as a blocking read resume instead of failing with EINTR.
    // poll() is not resumed this way; waitFor in receiverserver.cpp repeats it itself.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // start() gives only a yes or no, so the message names the log file as a second possible cause
    // when one was asked for.
    if (!receiver.start())
        return fail(options.logFile.isEmpty() ? QStringLiteral("cannot listen on port %1").arg(options.port)
                                              : QStringLiteral("cannot listen on port %1 or open %2").arg(options.port).arg(options.logFile));

    // Asked for only after start(), because with --port 0 the port is not known before the
    // receiver listens.
    const QString base = receiver.baseUrl();
    // Either empty or with its own leading space, so "curl%1 '" reads correctly both ways. The
    // two-argument arg() replaces both places in one pass, so a user name containing "%2" is not
    // filled in again.
    const QString credentials = options.user.isEmpty() ? QString() : QStringLiteral(" -u '%1:%2'").arg(options.user, options.password);
    out(QStringLiteral("listening on ") + base);
    out(QStringLiteral("firmware: %1; stop with Ctrl+C").arg(options.firmware == sim::Firmware::Enigma2 ? "enigma2" : "enigma1"));
    out(QStringLiteral("try:"));
    if (options.firmware == sim::Firmware::Enigma2) {
        out(QStringLiteral("  curl%1 '%2/web/getservices'").arg(credentials, base));
        out(QStringLiteral("  curl%1 '%2/web/subservices'").arg(credentials, base));
        out(QStringLiteral("  curl%1 '%2/web/zap?sRef=1:0:19:2B66:3F3:1:C00000:0:0:0:'").arg(credentials, base));
        out(QStringLiteral("  curl%1 -o picture.jpg '%2/grab?'").arg(credentials, base));
    } else {
        out(QStringLiteral("  curl%1 '%2/xml/services?mode=0&submode=4'").arg(credentials, base));
        out(QStringLiteral("  curl%1 '%2/channels/getcurrent'").arg(credentials, base));
        out(QStringLiteral("  curl%1 -i '%2/cgi-bin/zapTo?mode=zap&path=1:0:19:2B66:3F3:1:C00000:0:0:0:'").arg(credentials, base));
    }

    // Blocks until the notifier calls quit(), which makes the status 0. The receiver is stopped
    // explicitly while the application object still exists.
    const int status = app.exec();
    receiver.stop();
    return status;
}
