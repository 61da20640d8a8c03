/*
 * Turns a data source's sections and rows into one flat list and answers a view's role queries
 * from it. The first query runs load(), which records where each section starts; flatIndexOf and
 * entryAt then translate between section/row pairs and flat indexes. rowAt fetches a row's cell,
 * caches a copy and returns the object to the pool, and data() and the inspection calls read that
 * copy. Taps come back by flat index, are turned into a path by pathAt and go to the delegate or
 * the data source. Since cached rows are keyed by flat index, a change in the number of rows needs
 * reloadData.
 */
#include "tableview.h"

#include <algorithm>

namespace {

// A declared part of the cell kinds: a label, or a value with the default rows without it get.
struct CellPart
{
    QByteArray name;
    QString key;
    bool label;
    QVariant fallback;
};

// Filled while the program starts (each kind's namespace-scope declaration), read afterwards.
std::vector<CellPart> &declaredParts()
{
    // A function-local static is built on first use, so declarations in other source files can run
    // during start-up in any order.
    static std::vector<CellPart> parts;
    return parts;
}

const QHash<int, QByteArray> &fixedRoleNames()
{
    static const QHash<int, QByteArray> names{
        {TableView::KindRole, "kind"}, {TableView::SectionRole, "section"}, {TableView::RowRole, "row"},
        {TableView::TextRole, "text"}, {TableView::DetailTextRole, "detailText"},
        {TableView::HeightRole, "rowHeight"}, {TableView::AccessoryRole, "accessory"},
        {TableView::ReuseIdentifierRole, "reuseIdentifier"}, {TableView::SelectedRole, "selected"},
        {TableView::DeletableRole, "deletable"}, {TableView::TextLabelRole, "textLabel"},
        {TableView::DetailTextLabelRole, "detailTextLabel"}, {TableView::CellStyleRole, "cellStyle"},
        {TableView::SelectionStyleRole, "selectionStyle"},
        {TableView::AccessibleDescriptionRole, "accessibleDescription"}, {TableView::RowActionRole, "rowAction"},
        {TableView::LogoShownRole, "logoShown"}, {TableView::LogoRole, "logo"},
        {TableView::LogoInitialsRole, "logoInitials"},
    };
    return names;
}

} // namespace

QVariantMap Label::toVariant() const
{
    return {
        {QStringLiteral("text"), text},
        {QStringLiteral("bold"), font.bold},
        {QStringLiteral("size"), font.size},
        {QStringLiteral("color"), textColor.isValid() ? QVariant(textColor) : QVariant()},
        {QStringLiteral("highlightedColor"),
         highlightedTextColor.isValid() ? QVariant(highlightedTextColor) : QVariant()},
        {QStringLiteral("hidden"), hidden},
    };
}

TableViewCell::TableViewCell(const QString &reuseIdentifier, Style style)
    : m_reuseIdentifier(reuseIdentifier), m_style(style)
{
    // A subtitle's second line is smaller (14); the other styles keep the 17 that the main label
    // also starts with.
    m_detail.font = Font::systemFontOfSize(style == Subtitle ? 14 : 17);
}

bool TableViewCell::declareParts(const QList<QByteArray> &labels, const QList<std::pair<QByteArray, QVariant>> &values)
{
    const auto declare = [](const QByteArray &name, bool label, const QVariant &fallback) {
        // Checked in debug builds only: two roles with one name would leave QML unable to tell
        // them apart.
        Q_ASSERT_X(!fixedRoleNames().values().contains(name), "TableViewCell::declareParts",
                   "a part cannot take the name of a role every row has");
        std::vector<CellPart> &parts = declaredParts();
        const auto same = std::find_if(parts.begin(), parts.end(), [&](const CellPart &p) { return p.name == name; });
        if (same != parts.end()) {
            // Two kinds may share a part name, as long as QML gets one type for it.
            Q_ASSERT_X(same->label == label && same->fallback.metaType() == fallback.metaType(),
                       "TableViewCell::declareParts", "a part name declared with two types");
            // The first declaration stays, together with its default: if one kind declares a part
            // with 0 and a later one with 5, rows lacking the value get 0.
            return;
        }
        // The position in this list fixes the role number: the third part declared becomes
        // FirstPartRole + 2. Entries are therefore only appended, never removed or reordered.
        parts.push_back({name, QString::fromUtf8(name), label, fallback});
    };
    for (const QByteArray &name : labels)
        declare(name, true, QVariant::fromValue(Label()));
    for (const auto &[name, fallback] : values)
        declare(name, false, fallback);
    return true;
}

QVariantMap TableViewCell::labelsVariant() const
{
    QVariantMap labels;
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        labels.insert(it.key(), it.value().toVariant());
    return labels;
}

QVariantMap TableViewCell::toVariant() const
{
    // Indexed by the Style value, so the names must follow the enum's order and a new style needs
    // an entry here.
    static const char *const styles[] = {"default", "subtitle", "value1", "value2", "heading"};
    return {
        {QStringLiteral("reuseIdentifier"), m_reuseIdentifier},
        {QStringLiteral("interfaceFile"), m_interfaceFile},
        {QStringLiteral("style"), QString::fromLatin1(styles[m_style])},
        {QStringLiteral("textLabel"), m_text.toVariant()},
        {QStringLiteral("detailTextLabel"), m_detail.toVariant()},
        {QStringLiteral("labels"), labelsVariant()},
        {QStringLiteral("values"), m_values},
        {QStringLiteral("accessory"), int(m_accessory)},
        {QStringLiteral("selectionStyle"), int(m_selectionStyle)},
    };
}

TableView::TableView(TableViewDataSource *dataSource, TableViewDelegate *delegate, QObject *parent)
    : QAbstractListModel(parent), m_dataSource(dataSource), m_delegate(delegate)
{
    // A label role read from C++ (tests, inspection) converts to the map cellAt gives.
    static const bool labelsConvert = QMetaType::registerConverter<Label, QVariantMap>(&Label::toVariant);
    Q_UNUSED(labelsConvert);
}

TableView::~TableView() = default;

// Takes the cell most recently put back. Ownership passes to the caller until it returns the cell
// from cellForRowAtIndexPath, where rowAt puts it into the pool again.
TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    TableViewCell *cell = it->second.back().release();
    it->second.pop_back();
    return cell;
}

void TableView::ensureLoaded() const
{
    if (!m_loaded)
        load();
}

// Rebuilds the counts and section starts and drops the cached rows; pooled cells survive for
// reuse. For example, a section with a header and 3 rows followed by one with 2 rows and no header
// gives starts 0 and 4 and a count of 6. Without a data source the table is simply empty.
void TableView::load() const
{
    // Set before the data source is asked, so a data source that calls count() while answering
    // gets the total so far instead of starting another load.
    m_loaded = true;
    m_count = 0;
    m_sectionStart.clear();
    m_headers.clear();
    m_cache.clear();
    if (!m_dataSource)
        return;
    const int sections = std::max(0, m_dataSource->numberOfSectionsInTableView());
    m_sectionStart.reserve(sections);
    m_headers.reserve(sections);
    for (int s = 0; s < sections; ++s) {
        m_sectionStart.push_back(m_count);
        std::optional<QString> header = m_dataSource->titleForHeaderInSection(s);
        // An empty title is turned into no title here, so the rest of the code only has to test
        // whether a header is set.
        if (header && header->isEmpty())
            header.reset();
        m_headers.push_back(header);
        if (header)
            ++m_count;
        m_count += std::max(0, m_dataSource->numberOfRowsInSection(s));
    }
}

// With a header and 3 rows in section 0, nothing in section 1 and rows without a header in section
// 2, the starts are 0, 4, 4. Index 3 gives section 0, row 2; index 4 gives section 2, row 0,
// because upper_bound passes both equal starts; index 0 is the header, so its row is -1.
TableView::Entry TableView::entryAt(int flatIndex) const
{
    // The last section that starts at or before the index; empty sections before it share its start.
    const auto after = std::upper_bound(m_sectionStart.begin(), m_sectionStart.end(), flatIndex);
    const int section = int(after - m_sectionStart.begin()) - 1;
    const int first = m_sectionStart[section] + (m_headers[section] ? 1 : 0);
    return {section, flatIndex < first ? -1 : flatIndex - first};
}

// Must be called with the index of a row, not of a header, since the path goes straight to the
// data source and the delegate. The returned reference survives later insertions into the map, but
// not a load() or the erasing of this row.
const TableView::RowCache &TableView::rowAt(int flatIndex) const
{
    ensureLoaded();
    if (const auto it = m_cache.find(flatIndex); it != m_cache.end())
        return it->second;
    const Entry e = entryAt(flatIndex);
    RowCache row;
    const IndexPath ip{e.section, e.row};
    if (TableViewCell *cell = m_dataSource ? m_dataSource->cellForRowAtIndexPath(ip) : nullptr) {
        // Copied before the object is pooled, because the next row may refill the same object.
        // Only the TableViewCell part is copied; fields added by a subclass stay with the pooled
        // object.
        row.cell = *cell;
        // Back into the pool: the next row asking for this identifier gets the same object.
        m_pool[cell->reuseIdentifier()].emplace_back(cell);
    }
    double h = m_delegate ? m_delegate->heightForRowAtIndexPath(ip) : -1;
    // Zero is a valid height; only a negative answer falls back to the table's row height. The
    // result is stored with the row, so a later change of the default does not reach it by itself.
    row.height = h >= 0 ? h : m_rowHeight;
    return m_cache.insert_or_assign(flatIndex, std::move(row)).first->second;
}

// The filter in front of the tap and delete handlers: an index outside the list or on a header
// gives no path, so they do nothing.
std::optional<IndexPath> TableView::pathAt(int flatIndex) const
{
    ensureLoaded();
    if (flatIndex < 0 || flatIndex >= m_count)
        return std::nullopt;
    const Entry e = entryAt(flatIndex);
    if (e.row < 0)
        return std::nullopt;
    return IndexPath{e.section, e.row};
}

void TableView::reloadData()
{
    // -1 differs from any real count, so the first load reports countChanged even when the table
    // turns out empty.
    const int before = m_loaded ? m_count : -1;
    const bool hadRows = m_loaded && hasRows();
    beginResetModel();
    // Runs between the begin and end of the reset, so views do not read the model while counts and
    // cache are being replaced.
    load();
    // A reload clears the selection.
    m_selected.reset();
    endResetModel();
    if (before != m_count)
        emit countChanged();
    if (hadRows != hasRows())
        emit hasRowsChanged();
    emit selectionChanged();
}

// Refreshes contents only: the counts are not asked again, so the data source must still have the
// same sections and rows. Paths that do not exist are skipped, and the selection is kept.
void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths)
{
    if (!m_loaded)
        return; // nothing drawn yet: the first look asks for every row anyway
    for (const IndexPath &ip : indexPaths) {
        const int flat = flatIndexOf(ip.section, ip.row);
        if (flat < 0)
            continue;
        const auto drawn = m_cache.find(flat);
        if (drawn == m_cache.end()) { // never shown: asked for when it is
            emit dataChanged(index(flat), index(flat));
            continue;
        }
        // Identifier and style are copied out because the erase below destroys the cached cell
        // they come from.
        const QString identifier = drawn->second.cell.reuseIdentifier();
        const TableViewCell::Style style = drawn->second.cell.style();
        m_cache.erase(drawn);
        // The entry is gone from the cache, so this asks the data source and the delegate anew.
        const TableViewCell &cell = rowAt(flat).cell;
        if (cell.reuseIdentifier() == identifier && cell.style() == style) {
            emit dataChanged(index(flat), index(flat));
            continue;
        }
        // The view keeps the delegate a row was made with: a row of another kind goes and comes
        // back, so the view makes the new kind's. Meanwhile the model shows the list without it.
        beginRemoveRows({}, flat, flat);
        // rowCount must still give the old number at beginRemoveRows and one less at
        // endRemoveRows, so the mark is set between them. With 5 entries and flat index 2, the
        // model reports 5, then 4, then 5 again, and meanwhile its row 2 answers with entry 3.
        m_removedRow = flat;
        endRemoveRows();
        beginInsertRows({}, flat, flat);
        // Cleared before endInsertRows, when the view may already ask for the row that has come
        // back.
        m_removedRow = -1;
        endInsertRows();
    }
}

void TableView::setRowHeight(double height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    emit rowHeightChanged();
    // Cached rows hold the old default as their height, so they have to be fetched again. This
    // also clears the selection, as any reload does.
    if (m_loaded)
        reloadData();
}

void TableView::setEditing(bool editing, bool animated)
{
    Q_UNUSED(animated);
    if (editing == m_editing)
        return;
    m_editing = editing;
    emit editingChanged();
    // Only the delete buttons depend on edit mode, so the cached cells stay. The count is checked
    // because an empty table has no first or last index to report.
    if (m_loaded && m_count > 0)
        emit dataChanged(index(0), index(m_count - 1), {DeletableRole});
}

void TableView::setPlaceholder(const QString &text, const QString &actionTitle, std::function<void()> action,
                               bool withRows)
{
    m_placeholderText = text;
    // Without an action the title is dropped, so no dead button appears. The test has to come
    // before the move on the next line, which empties the parameter.
    m_placeholderActionTitle = action ? actionTitle : QString();
    m_placeholderAction = std::move(action);
    m_placeholderWithRows = withRows;
    emit placeholderChanged();
}

void TableView::triggerPlaceholderAction()
{
    if (m_placeholderText.isEmpty() || !m_placeholderAction)
        return;
    // A copy: the action usually reads the list again and sets a new placeholder meanwhile.
    const std::function<void()> action = m_placeholderAction;
    // Calling the member directly would let a setPlaceholder inside the action destroy the
    // function while it is still running.
    action();
}

void TableView::selectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    Q_UNUSED(animated);
    const int flat = flatIndexOf(indexPath.section, indexPath.row);
    if (flat < 0)
        return;
    // Worked out from m_selected, so it has to be read before the new path is stored; otherwise
    // the old row would not be told to redraw.
    const int old = selectedFlatIndex();
    m_selected = indexPath;
    if (old >= 0)
        emit dataChanged(index(old), index(old), {SelectedRole});
    // The delegate is not called from here; tapRow does that, so selecting from code raises no
    // didSelectRowAtIndexPath.
    emit dataChanged(index(flat), index(flat), {SelectedRole});
    emit selectionChanged();
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    Q_UNUSED(animated);
    if (!m_selected || !(*m_selected == indexPath))
        return;
    // Read before the reset, after which the row could no longer be found.
    const int flat = selectedFlatIndex();
    m_selected.reset();
    if (flat >= 0)
        emit dataChanged(index(flat), index(flat), {SelectedRole});
    emit selectionChanged();
}

int TableView::numberOfSections()
{
    ensureLoaded();
    return int(m_sectionStart.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureLoaded();
    if (section < 0 || section >= int(m_sectionStart.size()))
        return 0;
    const int start = m_sectionStart[section] + (m_headers[section] ? 1 : 0);
    // A section ends where the next one starts, and the last one at the total. With starts 0 and
    // 4, a count of 6 and a header on the first section only, the sections have 4 - 1 = 3 and 6 -
    // 4 = 2 rows.
    const int end = section + 1 < int(m_sectionStart.size()) ? m_sectionStart[section + 1] : m_count;
    return end - start;
}

std::optional<QString> TableView::headerTitle(int section)
{
    ensureLoaded();
    if (section < 0 || section >= int(m_headers.size()))
        return std::nullopt;
    return m_headers[section];
}

int TableView::flatIndexOf(int section, int row)
{
    ensureLoaded();
    if (section < 0 || section >= int(m_sectionStart.size()) || row < 0 || row >= numberOfRowsInSection(section))
        return -1;
    // The reverse of entryAt: in a section that starts at 4 and has a header, row 2 is at 4 + 1 +
    // 2 = 7.
    return m_sectionStart[section] + (m_headers[section] ? 1 : 0) + row;
}

QVariantMap TableView::cellAt(const IndexPath &indexPath)
{
    const int flat = flatIndexOf(indexPath.section, indexPath.row);
    if (flat < 0)
        return {};
    const RowCache &row = rowAt(flat);
    QVariantMap cell = row.cell.toVariant();
    cell.insert(QStringLiteral("text"), row.cell.textLabel().text);
    cell.insert(QStringLiteral("detailText"), row.cell.detailTextLabel().text);
    cell.insert(QStringLiteral("height"), row.height);
    return cell;
}

QString TableView::textAt(const IndexPath &indexPath)
{
    const int flat = flatIndexOf(indexPath.section, indexPath.row);
    return flat < 0 ? QString() : rowAt(flat).cell.textLabel().text;
}

TableViewCell::AccessoryType TableView::accessoryAt(const IndexPath &indexPath)
{
    const int flat = flatIndexOf(indexPath.section, indexPath.row);
    return flat < 0 ? TableViewCell::None : rowAt(flat).cell.accessoryType();
}

// Fetches every row's cell that is not cached yet, so on a long table this undoes the saving of
// asking only for shown rows.
QStringList TableView::rowTexts()
{
    ensureLoaded();
    QStringList out;
    for (int i = 0; i < m_count; ++i) {
        if (entryAt(i).row >= 0)
            out.append(rowAt(i).cell.textLabel().text);
    }
    return out;
}

void TableView::tapRow(int flatIndex)
{
    const std::optional<IndexPath> ip = pathAt(flatIndex);
    if (!ip || rowAt(flatIndex).cell.style() == TableViewCell::Heading)
        return;
    // Selected before the delegate is told, so the delegate already finds the row selected and can
    // deselect it. The path is a local copy and stays usable if the delegate reloads the table.
    selectRowAtIndexPath(*ip, false);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(*ip);
}

void TableView::tapAccessory(int flatIndex)
{
    const std::optional<IndexPath> ip = pathAt(flatIndex);
    if (!ip)
        return;
    if (rowAt(flatIndex).cell.accessoryType() != TableViewCell::DetailDisclosureButton) {
        tapRow(flatIndex); // only the detail-disclosure accessory is a button of its own
        return;
    }
    if (m_delegate)
        m_delegate->accessoryButtonTappedForRowWithIndexPath(*ip);
}

void TableView::tapRowAction(int flatIndex)
{
    const std::optional<IndexPath> ip = pathAt(flatIndex);
    if (!ip)
        return;
    // A row has an action when this value is not empty, the same value RowActionRole gives to QML.
    if (rowAt(flatIndex).cell.value(QStringLiteral("rowAction")).toString().isEmpty()) {
        tapRow(flatIndex);
        return;
    }
    if (m_delegate)
        m_delegate->rowActionTappedForRowWithIndexPath(*ip);
}

void TableView::commitDelete(int flatIndex)
{
    const std::optional<IndexPath> ip = pathAt(flatIndex);
    if (!ip || !m_editing || !m_dataSource || !m_dataSource->canEditRowAtIndexPath(*ip))
        return;
    // Nothing is removed from the model here: the row stays until the data source changes its data
    // and the table is reloaded.
    m_dataSource->commitEditingStyle(TableViewDataSource::EditingStyleDelete, *ip);
}

// Collects the flat indexes of the rows and moves within that list, so headers never count as a
// step. It walks the whole table but asks for no cells.
int TableView::rowIndexFrom(int flatIndex, int steps)
{
    ensureLoaded();
    const int n = m_count;
    std::vector<int> rows; // flat indexes of the rows, in order
    int at = -1;          // how many rows lie before flatIndex (its own row counted when it is one)
    for (int i = 0; i < n; ++i) {
        if (entryAt(i).row < 0)
            continue;
        if (i <= flatIndex)
            ++at;
        rows.push_back(i);
    }
    if (rows.empty())
        return -1;
    // Take a header at 0, rows at 1 to 3, a header at 4 and rows at 5 and 6. From header 4, three
    // rows lie before it, so at is 2: one step down gives position 3, flat index 5. One step up
    // gives 2 - 1 + 1 = 2, flat index 3; without the added 1 it would skip that row and land on 2.
    int target;
    if (flatIndex < 0)
        target = steps > 0 ? steps - 1 : 0;
    else if (flatIndex >= n)
        target = int(rows.size()) + (steps < 0 ? steps : 0);
    else
        target = at + steps + ((steps < 0 && (entryAt(flatIndex).row < 0)) ? 1 : 0);
    target = std::clamp(target, 0, int(rows.size()) - 1);
    return rows[target];
}

bool TableView::hasRows() const
{
    ensureLoaded();
    for (size_t s = 0; s < m_sectionStart.size(); ++s) {
        const int end = s + 1 < m_sectionStart.size() ? m_sectionStart[s + 1] : m_count;
        // The span of a section includes its header, so a section with a header needs more than
        // one entry to have a row.
        if (end - m_sectionStart[s] > (m_headers[s] ? 1 : 0))
            return true;
    }
    return false;
}

int TableView::count()
{
    ensureLoaded();
    return m_count;
}

int TableView::selectedFlatIndex()
{
    return m_selected ? flatIndexOf(m_selected->section, m_selected->row) : -1;
}

int TableView::rowCount(const QModelIndex &parent) const
{
    // The list is flat: an entry has no children, so any valid parent has no rows.
    if (parent.isValid())
        return 0;
    ensureLoaded();
    return m_removedRow < 0 ? m_count : m_count - 1;
}

QVariant TableView::data(const QModelIndex &index, int role) const
{
    ensureLoaded();
    int i = index.row();
    if (!index.isValid() || i < 0 || i >= rowCount())
        return {};
    // While a row is taken out, model rows from its place on stand for the entry one further
    // along.
    if (m_removedRow >= 0 && i >= m_removedRow)
        ++i;
    const Entry e = entryAt(i);
    // These roles are answered from the section starts and the table's own state, so reading them
    // does not fetch a cell. Whether a row can be deleted is asked of the data source each time
    // and not cached.
    switch (role) {
    case KindRole: return e.row < 0 ? QStringLiteral("header") : QStringLiteral("row");
    case SectionRole: return e.section;
    case RowRole: return e.row;
    case SelectedRole: return e.row >= 0 && m_selected && m_selected->section == e.section && m_selected->row == e.row;
    case DeletableRole:
        return e.row >= 0 && m_editing && m_dataSource && m_dataSource->canEditRowAtIndexPath({e.section, e.row});
    default: break;
    }
    // Headers have no cell, so they must be answered before rowAt; their height is fixed and the
    // delegate is not asked.
    if (e.row < 0) {
        switch (role) {
        case TextRole:
        case Qt::DisplayRole: return m_headers[e.section].value_or(QString());
        case HeightRole: return 28.0;
        case AccessibleDescriptionRole: return QString(); // headers and heading rows share a delegate
        default: return {};
        }
    }
    const RowCache &row = rowAt(i);
    const TableViewCell &cell = row.cell;
    switch (role) {
    case TextRole:
    case Qt::DisplayRole: return cell.textLabel().text;
    case DetailTextRole: return cell.detailTextLabel().text;
    case HeightRole: return row.height;
    case AccessoryRole: return int(cell.accessoryType());
    case ReuseIdentifierRole: return cell.reuseIdentifier();
    case TextLabelRole: return QVariant::fromValue(cell.textLabel());
    case DetailTextLabelRole: return QVariant::fromValue(cell.detailTextLabel());
    case CellStyleRole: return int(cell.style());
    case SelectionStyleRole: return int(cell.selectionStyle());
    case AccessibleDescriptionRole: return cell.value(QStringLiteral("accessibleDescription")).toString();
    case RowActionRole: return cell.value(QStringLiteral("rowAction")).toString();
    case LogoShownRole: return cell.value(QStringLiteral("logoShown")).toBool();
    case LogoRole: return cell.value(QStringLiteral("logo")).toString();
    case LogoInitialsRole: return cell.value(QStringLiteral("logoInitials")).toString();
    default: break;
    }
    const std::vector<CellPart> &parts = declaredParts();
    // Part roles count up from FirstPartRole by position, so FirstPartRole + 1 reads the second
    // declared part; a role outside the list gives an invalid value.
    if (role < FirstPartRole || role >= FirstPartRole + int(parts.size()))
        return {};
    const CellPart &part = parts[size_t(role - FirstPartRole)];
    // A label the cell never set comes back as a default Label with empty text, still of the type
    // QML expects.
    if (part.label)
        return QVariant::fromValue(cell.labels().value(part.key));
    // Always the declared type, so the cell file's typed property takes it.
    QVariant value = cell.value(part.key);
    // For a part whose default is the integer 0, the text "12" arrives as 12, while "abc" cannot
    // be converted and gives 0.
    if (!value.isValid() || !value.convert(part.fallback.metaType()))
        return part.fallback;
    return value;
}

QHash<int, QByteArray> TableView::roleNames() const
{
    QHash<int, QByteArray> names = fixedRoleNames();
    const std::vector<CellPart> &parts = declaredParts();
    // Uses the same numbering that data() undoes, so the two must change together.
    for (size_t p = 0; p < parts.size(); ++p)
        names.insert(FirstPartRole + int(p), parts[p].name);
    return names;
}
