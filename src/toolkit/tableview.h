#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QVector>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TableView;

// A row's place: section and row within it.
struct IndexPath
{
    Q_GADGET
    Q_PROPERTY(int section MEMBER section)
    Q_PROPERTY(int row MEMBER row)
public:
    int section = 0;
    int row = 0;
    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }
    friend bool operator==(const IndexPath &a, const IndexPath &b) = default;
};
Q_DECLARE_METATYPE(IndexPath)

// A font as the screens name it: the (bold) system font of a size in points.
struct Font
{
    bool bold = false;
    double size = 17;
    static Font systemFontOfSize(double size) { return {false, size}; }
    static Font boldSystemFontOfSize(double size) { return {true, size}; }
    friend bool operator==(const Font &a, const Font &b) = default;
};

// One label of a cell: text, font, colours (the highlighted colour is used while the row is
// selected/pressed). An invalid colour means the theme's default. QML reads it as a `cellLabel`
// value (a cell file's `required property cellLabel titleLabel`).
struct Label
{
    Q_GADGET
    QML_VALUE_TYPE(cellLabel)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool bold READ isBold)
    Q_PROPERTY(double size READ size)
    Q_PROPERTY(QColor color READ color)
    Q_PROPERTY(bool hasColor READ hasColor)
    Q_PROPERTY(QColor highlightedColor READ highlightedColor)
    Q_PROPERTY(bool hasHighlightedColor READ hasHighlightedColor)
    Q_PROPERTY(bool hidden MEMBER hidden)
public:
    QString text;
    Font font;
    QColor textColor;
    QColor highlightedTextColor;
    bool hidden = false;

    bool isBold() const { return font.bold; }
    double size() const { return font.size; }
    QColor color() const { return textColor; }
    bool hasColor() const { return textColor.isValid(); }
    QColor highlightedColor() const { return highlightedTextColor; }
    bool hasHighlightedColor() const { return highlightedTextColor.isValid(); }
    // {text, bold, size, color, highlightedColor, hidden}; an unset colour is absent. A Label in a
    // QVariant converts to this map too (QVariant::toMap), for inspection.
    QVariantMap toVariant() const;
    friend bool operator==(const Label &a, const Label &b) = default;
};

// The cell's enums, in a namespace so QML reads them as TableViewCell.Checkmark and so on.
namespace TableViewCellEnums {
Q_NAMESPACE
QML_NAMED_ELEMENT(TableViewCell)
// Heading: a row that titles the rows after it inside a section (drawn like a section header,
// never selected or tapped, no accessory).
enum Style { Default, Subtitle, Value1, Value2, Heading };
Q_ENUM_NS(Style)
enum AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
Q_ENUM_NS(AccessoryType)
enum SelectionStyle { SelectionNone, SelectionBlue, SelectionGray };
Q_ENUM_NS(SelectionStyle)
} // namespace TableViewCellEnums

// A table cell: plain data the data source fills. The table copies what the cell shows when the
// data source returns it and puts the cell back into its reuse pool, so a table of any length needs
// only one cell object per reuse identifier (Qt Quick's ListView recycles the rows it draws).
// The toolkit's row draws every cell whose reuse identifier the screen's KTableView does not name;
// a cell kind with a layout of its own (its interface file, a KTableRow) is chosen by its reuse
// identifier and takes each of its parts as a typed required property (see declareParts).
class TableViewCell
{
public:
    using Style = TableViewCellEnums::Style;
    using AccessoryType = TableViewCellEnums::AccessoryType;
    using SelectionStyle = TableViewCellEnums::SelectionStyle;
    using enum TableViewCellEnums::Style;
    using enum TableViewCellEnums::AccessoryType;
    using enum TableViewCellEnums::SelectionStyle;

    // A cell of the kind `reuseIdentifier` names, in one of the toolkit row's layouts.
    explicit TableViewCell(const QString &reuseIdentifier = QStringLiteral("Cell"), Style style = Default);
    // Cells with fields of their own (an event they show) go back into the pool as TableViewCell.
    virtual ~TableViewCell() = default;
    TableViewCell(const TableViewCell &) = default;
    TableViewCell &operator=(const TableViewCell &) = default;
    TableViewCell(TableViewCell &&) = default;
    TableViewCell &operator=(TableViewCell &&) = default;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // The file a kind with a layout of its own is drawn by (what its reuse identifier picks in
    // the screen's KTableView); empty for the toolkit's row.
    QUrl interfaceFile() const { return m_interfaceFile; }
    void setInterfaceFile(const QUrl &file) { m_interfaceFile = file; }
    Style style() const { return m_style; }

    Label &textLabel() { return m_text; }
    const Label &textLabel() const { return m_text; }
    Label &detailTextLabel() { return m_detail; }
    const Label &detailTextLabel() const { return m_detail; }
    // A named label of an interface-file cell (titleLabel, startLabel, endLabel, ...), made on use.
    Label &label(const QString &name) { return m_labels[name]; }
    bool hasLabel(const QString &name) const { return m_labels.contains(name); }
    const QMap<QString, Label> &labels() const { return m_labels; }
    // Other values a row shows. The toolkit's row reads "accessibleDescription", "rowAction",
    // "logoShown", "logo" and "logoInitials"; a cell kind's own values are its declared parts.
    void setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    QVariant value(const QString &key) const { return m_values.value(key); }
    const QVariantMap &values() const { return m_values; }

    AccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(AccessoryType type) { m_accessory = type; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }

    // Every part in one map (inspection by tests).
    QVariantMap toVariant() const;
    QVariantMap labelsVariant() const;

    // The named labels and values a cell kind with a layout of its own shows, declared once per
    // kind before any table reaches QML (a namespace-scope constant in the kind's source file):
    // every table then offers each as a model role of that name, a label as a `cellLabel` and a
    // value as the type of its default, which rows that lack the value get. A name declared
    // twice must be of the same sort. Returns true, to initialise that constant.
    static bool declareParts(const QList<QByteArray> &labels,
                             const QList<std::pair<QByteArray, QVariant>> &values = {});

private:
    QString m_reuseIdentifier;
    QUrl m_interfaceFile;
    Style m_style;
    Label m_text;
    Label m_detail;
    QMap<QString, Label> m_labels;
    QVariantMap m_values;
    AccessoryType m_accessory = None;
    SelectionStyle m_selectionStyle = SelectionBlue;
};

// The table's data source. The calls do not name the asking table; a screen with two tables tells
// them apart itself.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView() { return 1; }
    virtual int numberOfRowsInSection(int section) = 0;
    // std::nullopt (and an empty text): no header for that section.
    virtual std::optional<QString> titleForHeaderInSection(int section) { Q_UNUSED(section); return std::nullopt; }
    // Return a dequeued cell (TableView::dequeueReusableCellWithIdentifier) or a new one; the
    // table owns it afterwards. Fill every field each time: a reused cell keeps its old contents.
    virtual TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) = 0;
    virtual bool canEditRowAtIndexPath(const IndexPath &indexPath) { Q_UNUSED(indexPath); return false; }
    enum EditingStyle { EditingStyleNone, EditingStyleDelete, EditingStyleInsert };
    // The row's delete button in edit mode was tapped (EditingStyleDelete).
    virtual void commitEditingStyle(EditingStyle style, const IndexPath &indexPath) { Q_UNUSED(style); Q_UNUSED(indexPath); }
};

// The table's delegate: row heights, taps.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    // A negative answer means the table's rowHeight.
    virtual double heightForRowAtIndexPath(const IndexPath &indexPath) { Q_UNUSED(indexPath); return -1; }
    virtual void didSelectRowAtIndexPath(const IndexPath &indexPath) { Q_UNUSED(indexPath); }
    // The row's detail-disclosure button was tapped (not the row itself).
    virtual void accessoryButtonTappedForRowWithIndexPath(const IndexPath &indexPath) { Q_UNUSED(indexPath); }
    // The row's own action button (a cell whose value "rowAction" names it), beside the row's tap.
    virtual void rowActionTappedForRowWithIndexPath(const IndexPath &indexPath) { Q_UNUSED(indexPath); }
};

// The table as a list model: section headers and rows flattened into one list for QML's
// KTableView. Counts are asked on the first look and on reloadData (a model reset); each row's cell
// is asked for only when that row is first shown or inspected, then kept until reloadData or
// reloadRowsAtIndexPaths for that row (dataChanged for those rows only).
class TableView : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TableViewModel) // QtQuick and QtWebView have their own TableView
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether any section has a row (section headers alone do not count).
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY hasRowsChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(bool editing READ isEditing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(int selectedIndex READ selectedFlatIndex NOTIFY selectionChanged)
    // What the table says where its rows would be (KTableView draws it while the table has no
    // rows, or, for a failure, also under the rows it has): a short sentence and, when its title
    // is not empty, one button that calls the action given with it ("Try again").
    Q_PROPERTY(QString placeholderText READ placeholderText NOTIFY placeholderChanged)
    Q_PROPERTY(QString placeholderActionTitle READ placeholderActionTitle NOTIFY placeholderChanged)
    Q_PROPERTY(bool placeholderWithRows READ placeholderWithRows NOTIFY placeholderChanged)
public:
    enum Roles {
        KindRole = Qt::UserRole + 1, // "header" or "row"
        SectionRole, RowRole, TextRole, DetailTextRole, HeightRole, AccessoryRole,
        ReuseIdentifierRole, SelectedRole, DeletableRole,
        // The cell's labels (each a Label), its style and selection style.
        TextLabelRole, DetailTextLabelRole, CellStyleRole, SelectionStyleRole,
        // The values every row may show (texts, and whether a logo is shown).
        AccessibleDescriptionRole, RowActionRole, LogoShownRole, LogoRole, LogoInitialsRole,
        // The declared parts of the cell kinds follow, one role each, in the order declared.
        FirstPartRole
    };
    Q_ENUM(Roles)

    explicit TableView(TableViewDataSource *dataSource, TableViewDelegate *delegate, QObject *parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }

    // A free cell of that identifier, or nullptr (then make one).
    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);

    void reloadData();
    // Asks the data source again for these rows' cells and heights; the rest stay as drawn. A
    // drawn row whose cell comes back of another kind (reuse identifier or style) is replaced, so
    // the view draws it with that kind's layout.
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);

    // The sentence (and the button) shown in place of rows (while no section has any); an empty
    // sentence shows nothing.
    // `withRows`: shown also when the table has rows (a list read only in part).
    void setPlaceholder(const QString &text, const QString &actionTitle = {},
                        std::function<void()> action = {}, bool withRows = false);
    QString placeholderText() const { return m_placeholderText; }
    QString placeholderActionTitle() const { return m_placeholderActionTitle; }
    bool placeholderWithRows() const { return m_placeholderWithRows; }
    // The placeholder's button, as a tap (or the accessibility press) gives it.
    Q_INVOKABLE void triggerPlaceholderAction();

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated);
    // Clears the selection when it is that row (the row's SelectedRole changes).
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);

    // Inspection (tests, accessibility): the sections and rows as the table shows them.
    int numberOfSections();
    int numberOfRowsInSection(int section);
    std::optional<QString> headerTitle(int section);
    // The cell's contents as shown for that row (asks the data source if not yet asked).
    QVariantMap cellAt(const IndexPath &indexPath);
    QString textAt(const IndexPath &indexPath);
    TableViewCell::AccessoryType accessoryAt(const IndexPath &indexPath);
    QStringList rowTexts(); // every row's text, sections in order

    // What the user does (QML and tests; index is the flat list index).
    Q_INVOKABLE void tapRow(int flatIndex);
    Q_INVOKABLE void tapAccessory(int flatIndex);
    Q_INVOKABLE void commitDelete(int flatIndex);
    // The row action button; a row without one takes it as a tap on the row.
    Q_INVOKABLE void tapRowAction(int flatIndex);
    // flat index of a row (the header of section s is before its rows), -1 when there is none.
    Q_INVOKABLE int flatIndexOf(int section, int row);
    // Keyboard moves: the flat index of the row `steps` rows on from `flatIndex` (negative: up),
    // headers skipped, held at the first and last row; -1 when the table has no rows. From -1 a
    // step down lands on the first row, from count() a step up on the last.
    Q_INVOKABLE int rowIndexFrom(int flatIndex, int steps);

    int count();
    bool hasRows() const;
    int selectedFlatIndex();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void hasRowsChanged();
    void rowHeightChanged();
    void editingChanged();
    void selectionChanged();
    void placeholderChanged();

private:
    struct Entry
    {
        int section;
        int row; // -1: the section's header
    };
    struct RowCache
    {
        TableViewCell cell;
        double height = 44;
    };
    void ensureLoaded() const;
    void load() const;
    // The section and row at a flat index (0 <= flatIndex < count), found from the sections'
    // starts: a table of any length keeps nothing per row until the row is asked for.
    Entry entryAt(int flatIndex) const;
    const RowCache &rowAt(int flatIndex) const;
    std::optional<IndexPath> pathAt(int flatIndex) const;

    TableViewDataSource *m_dataSource;
    TableViewDelegate *m_delegate;
    double m_rowHeight = 44;
    bool m_editing = false;
    std::optional<IndexPath> m_selected;
    QString m_placeholderText;
    QString m_placeholderActionTitle;
    std::function<void()> m_placeholderAction;
    bool m_placeholderWithRows = false;
    // Filled lazily from const accessors (the model's data() is const).
    mutable bool m_loaded = false;
    mutable int m_count = 0;                 // headers and rows
    mutable std::vector<int> m_sectionStart; // flat index of each section's first entry
    mutable std::vector<std::optional<QString>> m_headers;
    // The rows asked for so far, by flat index (a long list shows a screenful of them).
    mutable std::unordered_map<int, RowCache> m_cache;
    mutable std::map<QString, std::vector<std::unique_ptr<TableViewCell>>> m_pool;
    // While a row that changed kind is taken out and put back: its flat index (else -1).
    int m_removedRow = -1;
};
