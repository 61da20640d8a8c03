/*
 * Presents a data source's sections and rows as one flat list model, where a section's header, if
 * it has one, comes just before its rows. The first look at the table, or a reload, asks only for
 * section counts, headers and row counts. A cell is fetched when a role or an inspection method
 * needs its contents, copied into a cache keyed by flat index, and its object goes to the reuse
 * pool. Taps arrive as flat indexes, are turned back into section and row, and go on to the
 * delegate or data source. Code that changes counts must go through a reload, since flat indexes,
 * cache and selection all depend on them.
 */
#include "tableview.h"

#include <algorithm>

QVariantMap Label::toVariant() const
{
    // An invalid colour becomes an empty QVariant, so the reader can tell "use the theme's colour"
    // from a real one.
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
    // Only the detail font depends on the style: 14 points for Subtitle, 17 for the others.
    m_detail.font = Font::systemFontOfSize(style == Subtitle ? 14 : 17);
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
    // Indexed by the Style value, so the order must match the enum, and a new style needs a name
    // here or the lookup reads past the end.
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

// Only stores the pointers and asks nothing yet, so an object still being constructed can pass
// itself as data source and delegate. Neither is owned.
TableView::TableView(TableViewDataSource *dataSource, TableViewDelegate *delegate, QObject *parent)
    : QAbstractListModel(parent), m_dataSource(dataSource), m_delegate(delegate)
{
}

TableView::~TableView() = default;

TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    // Ownership leaves the pool with release(). The cell comes back when cellForRowAtIndexPath
    // returns it to rowAt; a caller that does not return it must delete it.
    TableViewCell *cell = it->second.back().release();
    it->second.pop_back();
    return cell;
}

void TableView::ensureLoaded() const
{
    if (!m_loaded)
        load();
}

void TableView::load() const
{
    // Set before the data source is asked, so a callback that reads a count sees the partial
    // numbers instead of starting load() again.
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
        // With a header and 3 rows in section 0, and 2 rows without a header in section 1, the
        // starts are 0 and 4 and the count ends at 6.
        m_sectionStart.push_back(m_count);
        std::optional<QString> header = m_dataSource->titleForHeaderInSection(s);
        // An empty title is stored as no header, so it takes up no flat index.
        if (header && header->isEmpty())
            header.reset();
        m_headers.push_back(header);
        if (header)
            ++m_count;
        m_count += std::max(0, m_dataSource->numberOfRowsInSection(s));
    }
}

TableView::Entry TableView::entryAt(int flatIndex) const
{
    // The last section that starts at or before the index; empty sections before it share its start.
    const auto after = std::upper_bound(m_sectionStart.begin(), m_sectionStart.end(), flatIndex);
    const int section = int(after - m_sectionStart.begin()) - 1;
    // In a table with starts 0 and 4 and a header on section 0 only, index 0 lies before first = 1
    // and gives row -1, index 2 gives section 0 row 1, and index 4 gives section 1 row 0.
    const int first = m_sectionStart[section] + (m_headers[section] ? 1 : 0);
    return {section, flatIndex < first ? -1 : flatIndex - first};
}

// Needs the flat index of a row, not of a header, which would ask the data source for row -1;
// callers check through pathAt, flatIndexOf or entryAt first. The returned reference survives
// further insertions into the cache, but not a reload or an erase of that row.
const TableView::RowCache &TableView::rowAt(int flatIndex) const
{
    ensureLoaded();
    if (const auto it = m_cache.find(flatIndex); it != m_cache.end())
        return it->second;
    const Entry e = entryAt(flatIndex);
    RowCache row;
    const IndexPath ip{e.section, e.row};
    if (TableViewCell *cell = m_dataSource ? m_dataSource->cellForRowAtIndexPath(ip) : nullptr) {
        // Copied before pooling, because the same object may be refilled for another row. Fields
        // added by a subclass are not part of the copy.
        row.cell = *cell;
        // Back into the pool: the next row asking for this identifier gets the same object.
        m_pool[cell->reuseIdentifier()].emplace_back(cell);
    }
    double h = m_delegate ? m_delegate->heightForRowAtIndexPath(ip) : -1;
    // Zero is a height of its own; only a negative answer, or no delegate, takes the table's
    // height.
    row.height = h >= 0 ? h : m_rowHeight;
    return m_cache.insert_or_assign(flatIndex, std::move(row)).first->second;
}

// Turns an index from outside into a path, giving nothing for headers and for indexes out of
// range, so the tap methods can pass on whatever they receive.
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
    // -1 matches no real count, so the first load emits countChanged even for an empty table. Both
    // old values must be read before load() overwrites them.
    const int before = m_loaded ? m_count : -1;
    const bool hadRows = m_loaded && hasRows();
    beginResetModel();
    load();
    // A reload clears the selection.
    m_selected.reset();
    // The selection is already cleared here, so views that read again on the reset find no
    // selected row.
    endResetModel();
    if (before != m_count)
        emit countChanged();
    if (hadRows != hasRows())
        emit hasRowsChanged();
    emit selectionChanged();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths)
{
    if (!m_loaded)
        return; // nothing drawn yet: the first look asks for every row anyway
    for (const IndexPath &ip : indexPaths) {
        const int flat = flatIndexOf(ip.section, ip.row);
        if (flat < 0)
            continue;
        // Dropping the cached copy is enough: the next read of the row goes through rowAt, which
        // asks for cell and height again. Row counts are not asked again, so added or removed rows
        // need reloadData.
        m_cache.erase(flat);
        emit dataChanged(index(flat), index(flat));
    }
}

void TableView::setRowHeight(double height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    emit rowHeightChanged();
    // Cached rows hold the old height wherever the delegate gave none, so they are fetched anew.
    // As with any reload, the selection is lost.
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
    // Whether a row is deletable is worked out in data() on each read, so the cached cells can
    // stay. The range includes headers, which answer this role with an empty value.
    if (m_loaded && m_count > 0)
        emit dataChanged(index(0), index(m_count - 1), {DeletableRole});
}

void TableView::setPlaceholder(const QString &text, const QString &actionTitle, std::function<void()> action,
                               bool withRows)
{
    m_placeholderText = text;
    // Without an action the title is dropped, so no button appears that would do nothing.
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
    action();
}

void TableView::selectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    Q_UNUSED(animated);
    const int flat = flatIndexOf(indexPath.section, indexPath.row);
    if (flat < 0)
        return;
    // Must be read before m_selected changes, since the index is derived from it; the old row also
    // needs a signal to be drawn unselected.
    const int old = selectedFlatIndex();
    m_selected = indexPath;
    if (old >= 0)
        emit dataChanged(index(old), index(old), {SelectedRole});
    emit dataChanged(index(flat), index(flat), {SelectedRole});
    emit selectionChanged();
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    Q_UNUSED(animated);
    // Deselecting a row other than the selected one changes nothing and emits nothing.
    if (!m_selected || !(*m_selected == indexPath))
        return;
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
    // A section ends where the next one starts, the last one at the total count. Starts 0 and 4,
    // count 6 and a header on section 0 only give 4 - 1 = 3 rows and 6 - 4 = 2 rows.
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

// The reverse of entryAt for rows: with section 1 starting at 4 without a header, its row 1 is at
// 4 + 0 + 1 = 5.
int TableView::flatIndexOf(int section, int row)
{
    ensureLoaded();
    if (section < 0 || section >= int(m_sectionStart.size()) || row < 0 || row >= numberOfRowsInSection(section))
        return -1;
    return m_sectionStart[section] + (m_headers[section] ? 1 : 0) + row;
}

QVariantMap TableView::cellAt(const IndexPath &indexPath)
{
    const int flat = flatIndexOf(indexPath.section, indexPath.row);
    if (flat < 0)
        return {};
    const RowCache &row = rowAt(flat);
    QVariantMap cell = row.cell.toVariant();
    // These three keys are added to the cell's own map as shortcuts; the height is kept beside the
    // cell, not in it.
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

QStringList TableView::rowTexts()
{
    ensureLoaded();
    QStringList out;
    for (int i = 0; i < m_count; ++i) {
        // Each row's cell is fetched and cached here, so on a long table this gives up the saving
        // of lazy loading.
        if (entryAt(i).row >= 0)
            out.append(rowAt(i).cell.textLabel().text);
    }
    return out;
}

void TableView::tapRow(int flatIndex)
{
    const std::optional<IndexPath> ip = pathAt(flatIndex);
    // The path is checked first, so rowAt is not reached for a header.
    if (!ip || rowAt(flatIndex).cell.style() == TableViewCell::Heading)
        return;
    // Selected before the delegate is told, so the delegate finds the row selected and may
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
    // A missing value converts to an empty string, so such a row takes the plain tap. A real row
    // action leaves the selection alone.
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
    // The model itself does not change here: the row stays in the list until the data source
    // removes it from its data and the table is reloaded.
    m_dataSource->commitEditingStyle(TableViewDataSource::EditingStyleDelete, *ip);
}

int TableView::rowIndexFrom(int flatIndex, int steps)
{
    ensureLoaded();
    const int n = m_count;
    std::vector<int> rows; // flat indexes of the rows, in order
    int at = -1;          // how many rows lie before flatIndex (its own row counted when it is one)
    for (int i = 0; i < n; ++i) {
        if (entryAt(i).row < 0)
            continue;
        // Ends as the position in rows of flatIndex itself, or of the last row before it when it
        // is a header; -1 if there is none.
        if (i <= flatIndex)
            ++at;
        rows.push_back(i);
    }
    if (rows.empty())
        return -1;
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
        // A section with a header alone spans one entry, so a positive m_count does not by itself
        // mean there are rows.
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
    // A flat list: entries have no children, and Qt asks with a valid parent to find that out.
    if (parent.isValid())
        return 0;
    ensureLoaded();
    return m_count;
}

QVariant TableView::data(const QModelIndex &index, int role) const
{
    ensureLoaded();
    const int i = index.row();
    if (!index.isValid() || i < 0 || i >= m_count)
        return {};
    const Entry e = entryAt(i);
    // Headers are answered from the loaded counts and titles alone, with a fixed height, and do
    // not reach rowAt or the delegate.
    if (e.row < 0) {
        switch (role) {
        case KindRole: return QStringLiteral("header");
        case SectionRole: return e.section;
        case RowRole: return -1;
        case TextRole:
        case Qt::DisplayRole: return m_headers[e.section].value_or(QString());
        case HeightRole: return 28.0;
        default: return {};
        }
    }
    // These roles need no cell, so reading them does not fetch one. Selection and deletability
    // follow the current state, which is why their changes only need dataChanged.
    switch (role) {
    case KindRole: return QStringLiteral("row");
    case SectionRole: return e.section;
    case RowRole: return e.row;
    case SelectedRole: return m_selected && m_selected->section == e.section && m_selected->row == e.row;
    case DeletableRole:
        return m_editing && m_dataSource && m_dataSource->canEditRowAtIndexPath({e.section, e.row});
    default: break;
    }
    const RowCache &row = rowAt(i);
    switch (role) {
    case TextRole:
    case Qt::DisplayRole: return row.cell.textLabel().text;
    case DetailTextRole: return row.cell.detailTextLabel().text;
    case HeightRole: return row.height;
    case AccessoryRole: return int(row.cell.accessoryType());
    case ReuseIdentifierRole: return row.cell.reuseIdentifier();
    case InterfaceFileRole: return row.cell.interfaceFile();
    case TextLabelRole: return row.cell.textLabel().toVariant();
    case DetailTextLabelRole: return row.cell.detailTextLabel().toVariant();
    case LabelsRole: return row.cell.labelsVariant();
    case ValuesRole: return row.cell.values();
    case CellStyleRole: return int(row.cell.style());
    case SelectionStyleRole: return int(row.cell.selectionStyle());
    default: return {};
    }
}

// QML delegates read the roles by these names, so renaming one breaks them. The height is
// "rowHeight" here but "height" in cellAt.
QHash<int, QByteArray> TableView::roleNames() const
{
    return {
        {KindRole, "kind"}, {SectionRole, "section"}, {RowRole, "row"}, {TextRole, "text"},
        {DetailTextRole, "detailText"}, {HeightRole, "rowHeight"}, {AccessoryRole, "accessory"},
        {ReuseIdentifierRole, "reuseIdentifier"}, {InterfaceFileRole, "interfaceFile"},
        {SelectedRole, "selected"}, {DeletableRole, "deletable"}, {TextLabelRole, "textLabel"},
        {DetailTextLabelRole, "detailTextLabel"}, {LabelsRole, "labels"}, {ValuesRole, "values"},
        {CellStyleRole, "cellStyle"}, {SelectionStyleRole, "selectionStyle"},
    };
}
