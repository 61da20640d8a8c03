/*
 * Shows one recording and carries out play, watch and delete for it. The movie is handed over
 * through showResult, and viewDidLoad turns it into the texts and detail rows that textsChanged
 * announces to the window. Requests go to the receiver that is active when the action runs, whose
 * type selects the form of the URL. Deleting takes two steps: the button only opens a sheet, and
 * the sheet's answer sends the request and leaves the screen.
 */
#include "currentmovieviewcontroller.h"

#include "answers.h"
#include "connectionstatus.h"
#include "fuzzydateformatter.h"
#include "http.h"
#include "log.h"
#include "navigationcontroller.h"
#include "requests.h"
#include "url.h"
#include "watching.h"

#include <QLocale>

namespace {

QVariantMap detail(const QString &name, const QString &value)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}};
}

} // namespace

CurrentMovieViewController::CurrentMovieViewController(QObject *parent)
    : ViewController(QStringLiteral("CurrentMovieViewController"),
                     QUrl(QStringLiteral("qrc:/Kelvaro/Recordings/CurrentMovieView.qml")), parent)
{
    setTitle(QStringLiteral("Recording"));
}

void CurrentMovieViewController::showResult(const std::shared_ptr<Movie> &movie)
{
    m_myMovie = movie;
    // Before the view is loaded only the pointer is kept; viewDidLoad reads it later and builds
    // the texts.
    if (isViewLoaded()) {
        m_textView = movie ? movie->edescription().value_or(QString()) : QString();
        emit textsChanged();
    }
}

void CurrentMovieViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Stands in for a missing movie so the reads below need no null checks. The reference binds to
    // it without a copy, so it must live as long as the reference.
    const Movie empty;
    const Movie &movie = m_myMovie ? *m_myMovie : empty;
    m_eventTitle.text = movie.title().value_or(QString());
    m_eventTitle.font = Font::boldSystemFontOfSize(15);
    m_eventStartEnd = movie.sdescription().value_or(QString());
    const std::optional<QString> extended = movie.edescription();
    // A missing or empty long description falls back to the short one: with "" and "Evening news",
    // both the line under the title and the text area show "Evening news".
    m_textView = extended && !extended->isEmpty() ? *extended : movie.sdescription().value_or(QString());
    fillDetails();
    // The grouped background is the interface file's; the delete control's red is deleteButtonTint.
    emit textsChanged();
}

void CurrentMovieViewController::fillDetails()
{
    // Cleared first so that a repeated call does not double the rows. The order of the appends is
    // the order in the list.
    m_details.clear();
    if (!m_myMovie)
        return;
    const Movie &movie = *m_myMovie;
    if (movie.sname() && !movie.sname()->isEmpty())
        m_details << detail(QStringLiteral("Channel"), *movie.sname());
    if (movie.time()) {
        FuzzyDateFormatter formatter;
        formatter.setDateStyle(FuzzyDateFormatter::MediumStyle);
        formatter.setTimeStyle(FuzzyDateFormatter::ShortStyle);
        if (const std::optional<QString> when = formatter.stringForObjectValue(movie.time()))
            m_details << detail(QStringLiteral("Recorded"), *when);
    }
    // The receiver's length figure is whole minutes; 0 is what an unknown length ("?:??") reads as.
    if (movie.length() > 0)
        m_details << detail(QStringLiteral("Length"), QStringLiteral("%1 min").arg(movie.length()));
    // The traditional format counts in steps of 1024 with two decimals: 1572864 bytes gives "1.50
    // MB" in an English locale.
    if (movie.size() > 0)
        m_details << detail(QStringLiteral("Size"),
                            QLocale().formattedDataSize(movie.size(), 2, QLocale::DataSizeTraditionalFormat));
    if (movie.tags()) {
        QStringList tags = *movie.tags();
        tags.removeAll(QString()); // two blanks in a row leave an empty tag: nothing to show
        if (!tags.isEmpty())
            m_details << detail(QStringLiteral("Tags"), tags.join(QStringLiteral(", ")));
    }
}

void CurrentMovieViewController::playButtonAction()
{
    // The answer is not shown: the receiver's picture is the result.
    zapTo(m_myMovie ? m_myMovie->sref().value_or(QString()) : QString());
}

void CurrentMovieViewController::watchButtonAction()
{
    if (m_myMovie)
        Watching::watchRecording(*m_myMovie);
}

// The receiver type is read once, so the URL and the judging of its answer agree. The status is
// part of the return value, so the request has ended when this returns.
bool CurrentMovieViewController::zapTo(const QString &serviceReference)
{
    ConnectionStatus *status = ConnectionStatus::connectionStatus();
    const bool isEnigma2 = status->isEnigma2();
    const QString url = Requests::zapRecording(status->hostNameDNS().value_or(QString()), isEnigma2, serviceReference);
    if (!isEnigma2)
        Log::line(Url::withoutUserInfo(url));
    return Answers::zapSucceeded(isEnigma2, Http::sendB(url).status);
}

void CurrentMovieViewController::deleteButtonAction()
{
    // Only logged here; the type that decides the request is read again when the sheet is
    // answered.
    if (ConnectionStatus::connectionStatus()->isEnigma2())
        Log::line(QStringLiteral("Dette er en enigma2"));
    auto *sheet = new ActionSheet(QStringLiteral("Are you sure?"), this, QStringLiteral("Cancel"),
                                  QStringLiteral("Delete"), {});
    sheet->showInView(this);
}

void CurrentMovieViewController::didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex)
{
    // The null test must come first, because the sheet itself is asked for its delete index.
    // Cancel ends here with nothing sent.
    if (!actionSheet || buttonIndex != actionSheet->destructiveButtonIndex())
        return;
    if (ConnectionStatus::connectionStatus()->isEnigma2())
        deleteEnigma2Movie();
    else
        deleteEnigma1Movie();
}

void CurrentMovieViewController::deleteEnigma2Movie()
{
    deleteMovie(true);
}

void CurrentMovieViewController::deleteEnigma1Movie()
{
    deleteMovie(false);
}

void CurrentMovieViewController::deleteMovie(bool isEnigma2)
{
    const QString base = ConnectionStatus::connectionStatus()->hostNameDNS().value_or(QString());
    const QString url = Requests::movieDelete(base, isEnigma2, m_myMovie ? m_myMovie->sref().value_or(QString()) : QString());
    // The base URL can carry the login, so it is stripped before logging.
    Log::line(Url::withoutUserInfo(url));
    Http::sendB(url); // not judged: the list fetched on the way back shows what the receiver did
    // Leaving comes after the request, because the list fetches as soon as it appears and would
    // otherwise still include the deleted recording.
    if (NavigationController *navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// Feeds deleteButtonOutlet, a CONSTANT property: the window gets no change signal, so the colour
// must stay the same at run time.
QColor CurrentMovieViewController::deleteButtonTint() const
{
    return QColor(0xd3, 0x2f, 0x2f); // a red that keeps white text on it at 4.5:1
}
