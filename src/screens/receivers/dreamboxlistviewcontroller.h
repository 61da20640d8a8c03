#pragma once

#include "barbuttonitem.h"
#include "tableviewcontroller.h"

#include <QPointer>

// The receiver list: one row per profile, a check mark on the active one (same host). A tap in
// normal mode makes that profile active; in edit mode (the "Edit"/"Done" bar button) a tap opens
// the settings screen on that profile, or on a new one from the "Add a new Dreambox" row. Every tap
// returns the tabs at positions 1 to 3 to their first screens.
class DreamboxListViewController : public TableViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool editMode READ editMode NOTIFY editModeChanged)
public:
    explicit DreamboxListViewController(QObject *parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    Q_INVOKABLE void editButtonClicked();
    bool editMode() const { return m_editMode; }
    BarButtonItem *editButton() const { return m_editButton; }

    int numberOfSectionsInTableView() override;
    int numberOfRowsInSection(int section) override;
    std::optional<QString> titleForHeaderInSection(int section) override;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(const IndexPath &indexPath) override;

signals:
    void editModeChanged();

private:
    QVariantList profiles() const;

    QPointer<BarButtonItem> m_editButton;
    bool m_editMode = false;
};
