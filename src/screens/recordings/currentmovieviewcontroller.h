#pragma once

#include "alerts.h"
#include "movie.h"
#include "tableview.h"
#include "viewcontroller.h"

#include <QColor>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// One recording: its title, short and long description and what else the receiver told about it;
// play switches the receiver to the recording, delete asks first and then removes it from the
// receiver's disk and goes back to the list (which fetches again).
class CurrentMovieViewController : public ViewController, public ActionSheetDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    // The outlets as the window shows them: labels as {text, bold, size, color, ...}.
    Q_PROPERTY(QVariantMap eventTitle READ eventTitleVariant NOTIFY textsChanged)
    Q_PROPERTY(QString eventStartEnd READ eventStartEnd NOTIFY textsChanged)
    Q_PROPERTY(QString textView READ textView NOTIFY textsChanged)
    // Further facts of the recording ({name, value}): channel and time, length, size, tags; only
    // those the receiver sent.
    Q_PROPERTY(QVariantList details READ details NOTIFY textsChanged)
    // The delete control's look: {tintColor}.
    Q_PROPERTY(QVariantMap deleteButtonOutlet READ deleteButtonOutlet CONSTANT)
public:
    explicit CurrentMovieViewController(QObject *parent = nullptr);

    // showResult: — the movie shown; once the view exists the text area follows at once.
    void showResult(const std::shared_ptr<Movie> &movie);
    std::shared_ptr<Movie> myMovie() const { return m_myMovie; }

    void viewDidLoad() override;

    Q_INVOKABLE void playButtonAction();
    // The recording in a player on this device (Watching::watchRecording).
    Q_INVOKABLE void watchButtonAction();
    Q_INVOKABLE void deleteButtonAction();
    // The delete question's answer, once its sheet has closed.
    void didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex) override;
    void deleteEnigma2Movie();
    void deleteEnigma1Movie();
    // zapTo: — switches the active receiver to the recording; true when it accepted.
    bool zapTo(const QString &serviceReference);

    const Label &eventTitleLabel() const { return m_eventTitle; }
    QVariantMap eventTitleVariant() const { return m_eventTitle.toVariant(); }
    QString eventStartEnd() const { return m_eventStartEnd; }
    QString textView() const { return m_textView; }
    QVariantList details() const { return m_details; }
    QColor deleteButtonTint() const;
    QVariantMap deleteButtonOutlet() const { return {{QStringLiteral("tintColor"), deleteButtonTint()}}; }

signals:
    void textsChanged();

private:
    void deleteMovie(bool isEnigma2);
    void fillDetails();

    std::shared_ptr<Movie> m_myMovie;
    Label m_eventTitle;
    QString m_eventStartEnd;
    QString m_textView;
    QVariantList m_details;
};
