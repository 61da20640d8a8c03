// The toolkit through the real QML window (offscreen): push by a button, a table row tapped, an
// alert answered by its button, back, tab switch; screenshots under the build folder.
#include "alerts.h"
#include "appwindow.h"
#include "barbuttonitem.h"
#include "windowtestmain.h"
#include "navigationitem.h"
#include "progresshud.h"
#include "searchbar.h"
#include "toast.h"
#include "tableviewcontroller.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>


KELVARO_IMPORT_QML_PLUGINS

namespace {

class DemoList : public TableViewController, public AlertViewDelegate
{
    Q_OBJECT
public:
    explicit DemoList(QObject *parent) : TableViewController(QStringLiteral("ToolkitDemoList"), QUrl(QStringLiteral("qrc:/Kelvaro/ToolkitDemoList.qml")), parent)
    {
        setTitle(QStringLiteral("Receivers"));
    }
    QList<IndexPath> picked;
    int answer = -1;
    int numberOfSectionsInTableView() override { return 2; }
    int numberOfRowsInSection(int s) override { return s == 0 ? 1 : 3; }
    std::optional<QString> titleForHeaderInSection(int s) override
    {
        return s == 0 ? QStringLiteral("New") : QStringLiteral("Select Dreambox");
    }
    TableViewCell *cellForRowAtIndexPath(const IndexPath &ip) override
    {
        TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell)
            cell = new TableViewCell(QStringLiteral("Cell"));
        static const QStringList names{"Living room", "Bedroom", "Cabin"};
        cell->textLabel().text = ip.section == 0 ? QStringLiteral("Add a new Dreambox") : names.at(ip.row);
        cell->setAccessoryType(ip.section == 0 ? TableViewCell::DetailDisclosureButton
                               : ip.row == 1 ? TableViewCell::Checkmark : TableViewCell::None);
        return cell;
    }
    void didSelectRowAtIndexPath(const IndexPath &ip) override
    {
        picked << ip;
        (new AlertView(QStringLiteral("Use %1?").arg(tableView()->textAt(ip)),
                       QStringLiteral("The receiver becomes the active one."), this,
                       QStringLiteral("Cancel"), {QStringLiteral("Use")}))->show();
    }
    void clickedButtonAtIndex(AlertView *, int index) override { answer = index; }
};

class DemoRoot : public ViewController
{
    Q_OBJECT
public:
    DemoRoot() : ViewController(QStringLiteral("ToolkitDemoRoot"), QUrl(QStringLiteral("qrc:/Kelvaro/ToolkitDemoRoot.qml")))
    {
        setTitle(QStringLiteral("Kelvaro"));
        auto *edit = new BarButtonItem(QStringLiteral("Edit"), BarButtonItem::Plain, this, &DemoRoot::pressOk);
        edit->setObjectName(QStringLiteral("editButtonClicked"));
        navigationItem()->setRightBarButtonItem(edit);
    }
    DemoList *list = nullptr;
    int oks = 0;
    int appearances = 0;
    void viewDidAppear(bool) override { ++appearances; }
    Q_INVOKABLE void pressOk() { ++oks; }
    Q_INVOKABLE void showList()
    {
        if (!list)
            list = new DemoList(this);
        navigationController()->pushViewController(list, true);
    }
};

// The demo cell file's parts.
[[maybe_unused]] const bool demoPartsDeclared = TableViewCell::declareParts({"demoLabel"}, {{"demoFlag", false}});

// One section of rows; a row of identifier "Demo" is drawn by ToolkitDemoCell.qml.
class DemoCells : public TableViewController
{
    Q_OBJECT
public:
    DemoCells() : TableViewController(QStringLiteral("ToolkitDemoCells"), QUrl(QStringLiteral("qrc:/Kelvaro/ToolkitDemoCells.qml"))) { setTitle(QStringLiteral("Cells")); }
    struct Row
    {
        QString identifier;
        QString text;
        bool flag = false;
    };
    QList<Row> rows;
    QList<IndexPath> picked;
    int numberOfRowsInSection(int) override { return int(rows.size()); }
    TableViewCell *cellForRowAtIndexPath(const IndexPath &ip) override
    {
        const Row &row = rows.at(ip.row);
        TableViewCell *cell = tableView()->dequeueReusableCellWithIdentifier(row.identifier);
        if (!cell)
            cell = new TableViewCell(row.identifier);
        cell->textLabel().text = row.text;
        Label &label = cell->label(QStringLiteral("demoLabel"));
        label.text = row.text;
        label.textColor = QColor(0x6a, 0x73, 0x7d);
        label.highlightedTextColor = Qt::white;
        cell->setValue(QStringLiteral("demoFlag"), row.flag);
        return cell;
    }
    void didSelectRowAtIndexPath(const IndexPath &ip) override { picked << ip; }
};

QQuickItem *inside(QQuickItem *item, const QString &name)
{
    return item ? item->findChild<QQuickItem *>(name) : nullptr;
}

// Any item of that name under `item`, shown or not, in the visual tree.
QQuickItem *built(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = built(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestToolkitWindow : public QObject
{
    Q_OBJECT
private slots:
    void pushTapAnswerBack()
    {
        auto *root = new DemoRoot;
        auto *remote = KelvaroTest::tabStack(root, QStringLiteral("Remote"), QStringLiteral("remote"));
        auto *keypad = new DemoRoot;
        keypad->setTitle(QStringLiteral("Keypad"));
        auto *keypadNav = KelvaroTest::tabStack(keypad, QStringLiteral("Keypad"), QStringLiteral("keypad"));

        KelvaroTest::TabsWindow window({remote, keypadNav});
        AppWindow &w = window.w;
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(w.window()->size(), QSize(390, 844));
        QCOMPARE(root->appearances, 1);
        QCOMPARE(w.findItem("title")->property("text").toString(), QString("Kelvaro"));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("toolkit-root")));

        QVERIFY(KelvaroTest::click(w, "editButtonClicked")); // the right bar button
        QVERIFY(KelvaroTest::click(w, "btn352ok"));
        QCOMPARE(root->oks, 2);

        QVERIFY(KelvaroTest::click(w, "showList"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(KelvaroTest::top<DemoList>(remote), root->list);
        QCOMPARE(w.findItem("title")->property("text").toString(), QString("Receivers"));
        QQuickItem *list = w.findItem("demoList");
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 6);
        QQuickItem *row = w.findItem("row_1_1");
        QVERIFY(row);
        QCOMPARE(row->property("text").toString(), QString("Bedroom"));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("toolkit-list")));

        QVERIFY(KelvaroTest::click(w, "row_1_1"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(root->list->picked, (QList<IndexPath>{{1, 1}}));
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QVERIFY(w.findItem("alertView"));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("toolkit-alert")));
        QQuickItem *use = w.findItem("popupButton1");
        QVERIFY(use);
        QCOMPARE(use->property("text").toString(), QString("Use"));
        QVERIFY(KelvaroTest::click(w, "popupButton1"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(root->list->answer, 1);
        QVERIFY(AlertView::visibleAlerts().isEmpty());
        QVERIFY(!w.findItem("alertView"));

        // The row is still marked selected until the list appears again.
        QCOMPARE(root->list->tableView()->selectedFlatIndex(), root->list->tableView()->flatIndexOf(1, 1));
        QVERIFY(KelvaroTest::click(w, "goBack"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(remote->topViewController(), root);
        QCOMPARE(root->appearances, 2);
        QVERIFY(w.findItem("showList"));

        QVERIFY(KelvaroTest::click(w, "tabKeypad"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(window.tabs->selectedIndex(), 1);
        QCOMPARE(w.findItem("title")->property("text").toString(), QString("Keypad"));
        QCOMPARE(keypad->appearances, 1);

        // The shared pieces later screens use compile against the modules they import (the web
        // view is only compiled here: showing it needs WebEngine).
        for (const char *piece : {"KelvaroToolkit/KWebView", "KelvaroToolkit/KWebPage", "KelvaroToolkit/KTableView", "KelvaroToolkit/KeyButton",
                                  "KelvaroToolkit/Spinner", "Kelvaro/MissingInterface"}) {
            QQmlComponent component(w.engine(), QUrl(QStringLiteral("qrc:/%1.qml").arg(piece)));
            QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        }
    }

    // A cell kind with a file of its own is drawn by it, chosen by its reuse identifier, beside
    // the toolkit's rows; its parts arrive typed, a reload updates the row it has in place, and a
    // row reloaded as that kind is drawn by the file from then on.
    void cellFilesByReuseIdentifier()
    {
        auto *cells = new DemoCells;
        cells->rows = {{QStringLiteral("Demo"), QStringLiteral("Tom"), false},
                       {QStringLiteral("Cell"), QStringLiteral("Jerry"), false}};
        KelvaroTest::TabsWindow window({KelvaroTest::tabStack(cells, QStringLiteral("Remote"), QStringLiteral("remote"))});
        AppWindow &w = window.w;
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));

        QPointer<QQuickItem> demoRow = w.findItem("row_0_0");
        QPointer<QQuickItem> label = inside(demoRow, "demoLabel");
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Tom"));
        QCOMPARE(label->property("color").value<QColor>(), QColor(0x6a, 0x73, 0x7d));
        QPointer<QQuickItem> badge = inside(demoRow, "demoBadge");
        QVERIFY(badge);
        QVERIFY(!badge->isVisible());
        QQuickItem *plainRow = w.findItem("row_0_1");
        QVERIFY(plainRow);
        QCOMPARE(plainRow->property("text").toString(), QStringLiteral("Jerry"));
        QVERIFY(!inside(plainRow, "demoLabel"));
        QVERIFY(w.saveScreenshot(KelvaroTest::shot("toolkit-cells")));

        // New parts reach the same items: nothing is made anew.
        cells->rows[0] = {QStringLiteral("Demo"), QStringLiteral("Thomas"), true};
        cells->tableView()->reloadRowsAtIndexPaths({{0, 0}});
        QTRY_COMPARE(label ? label->property("text").toString() : QString(), QStringLiteral("Thomas"));
        QVERIFY(badge && badge->isVisible());
        QCOMPARE(w.findItem("row_0_0"), demoRow.data());

        // A tap on the file's row is the row's tap; the selected row lights its labels.
        QVERIFY(KelvaroTest::click(w, "row_0_0"));
        QVERIFY(KelvaroTest::settle(w));
        QCOMPARE(cells->picked, (QList<IndexPath>{{0, 0}}));
        QVERIFY(label);
        QCOMPARE(label->property("color").value<QColor>(), QColor(Qt::white));

        // The plain row comes back as a demo cell: the file draws it now.
        cells->rows[1] = {QStringLiteral("Demo"), QStringLiteral("Spike"), true};
        cells->tableView()->reloadRowsAtIndexPaths({{0, 1}});
        QTRY_VERIFY(inside(w.findItem("row_0_1"), "demoLabel"));
        QCOMPARE(inside(w.findItem("row_0_1"), "demoLabel")->property("text").toString(), QStringLiteral("Spike"));
        QVERIFY(inside(w.findItem("row_0_1"), "demoBadge")->isVisible());
        QCOMPARE(w.findItem("demoCells")->property("count").toInt(), 2);
    }

    // The overlays and the search field are not built for a start that shows none of them: they
    // come on first use, take their touches and answers as before, and stay for the next use.
    void overlaysAndSearchFieldOnFirstUse()
    {
        auto *tabs = new TabBarController;
        auto *root = new DemoRoot;
        auto *stack = new NavigationController(root);
        stack->tabBarItem()->setTitle(QStringLiteral("Remote"));
        stack->tabBarItem()->setGlyph(QStringLiteral("remote"));
        tabs->setViewControllers({stack});
        AppWindow w(tabs);
        w.setAnimated(false);
        QVERIFY(w.show());
        QVERIFY(KelvaroTest::settle(w));
        QQuickItem *content = w.window()->contentItem();
        for (const char *name : {"busyOverlay", "cancelRequest", "toast", "searchField",
                                 "searchBarCancelButtonClicked"})
            QVERIFY2(!built(content, QString::fromLatin1(name)), name);

        ProgressHUD hud;
        hud.setText(QStringLiteral("Loading"));
        hud.showInView(root);
        QTRY_VERIFY(w.findItem("busyOverlay"));
        QPointer<QQuickItem> busy = w.findItem("busyOverlay");
        hud.hide();
        QTRY_VERIFY(!w.findItem("busyOverlay"));
        QVERIFY(busy); // kept for the next one
        hud.showInView(root);
        QTRY_COMPARE(w.findItem("busyOverlay"), busy.data());
        hud.hide();

        Toast::show(QStringLiteral("Saved"));
        QTRY_VERIFY(w.findItem("toast"));
        QCOMPARE(w.findItem("toastText")->property("text").toString(), QStringLiteral("Saved"));
        QVERIFY(KelvaroTest::click(w, "toast")); // a tap hides it
        QTRY_VERIFY(!w.findItem("toast"));

        auto *search = new SearchBar(root);
        search->setText(QStringLiteral("ard"));
        search->setShowsCancelButton(true);
        search->becomeFirstResponder();
        root->navigationItem()->setTitleView(search);
        QTRY_VERIFY(w.findItem("searchField"));
        QQuickItem *field = w.findItem("searchField");
        // Built for the search that shows: its text, and the keyboard focus it asked for.
        QCOMPARE(field->property("text").toString(), QStringLiteral("ard"));
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(!w.findItem("title"));
        QVERIFY(w.findItem("searchBarCancelButtonClicked"));
        root->navigationItem()->setTitleView(nullptr);
        QTRY_VERIFY(!w.findItem("searchField"));
        QVERIFY(w.findItem("title"));
    }
};

KELVARO_WINDOW_TEST_MAIN(TestToolkitWindow)

#include "tst_toolkitwindow.moc"
