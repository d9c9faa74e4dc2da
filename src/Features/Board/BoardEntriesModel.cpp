#include "Features/Board/BoardEntriesModel.h"

#include "Persistence/ModelContext.h"

#include <QSet>

namespace varnik {

BoardEntriesModel::BoardEntriesModel(QObject* parent)
    : QAbstractListModel(parent) {}

int BoardEntriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BoardEntriesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.type == EntryType::todo ? QStringLiteral("☐  ") + row.text : row.text;
    case IdRole:
        return row.id;
    case TypeRole:
        return rawValue(row.type);
    case CompletedRole:
        return row.isCompleted;
    default:
        return {};
    }
}

QHash<int, QByteArray> BoardEntriesModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(IdRole, "entryID");
    names.insert(TypeRole, "type");
    names.insert(CompletedRole, "isCompleted");
    return names;
}

BoardEntriesModel::Row BoardEntriesModel::rowOf(const QString& content, const QUuid& id, EntryType type,
                                                bool isCompleted) {
    QStringView text(content);
    if (const qsizetype newline = text.indexOf(u'\n'); newline >= 0)
        text = text.first(newline);
    if (text.size() > maximumRowText)
        text = text.first(maximumRowText);
    return Row{id, type, text.toString(), isCompleted};
}

Status BoardEntriesModel::refresh(ModelContext& context) {
    if (m_boardID.isNull()) {
        apply({});
        return {};
    }
    const auto entries =
        context.fetch(EntryFetch{.predicate = EntryPredicate::equal(EntryField::boardID, m_boardID) &&
                                              EntryPredicate::equal(EntryField::isCompleted, false),
                                 .sortBy = standardEntryOrder()});
    if (!entries)
        return entries.error();
    std::vector<Row> rows;
    rows.reserve(entries->size());
    for (const Entry* entry : *entries)
        rows.push_back(rowOf(entry->content(), entry->id(), entry->type(), entry->isCompleted()));
    apply(rows);
    return {};
}

int BoardEntriesModel::rowOf(const QUuid& id) const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

void BoardEntriesModel::apply(const std::vector<Row>& rows) {
    QSet<QUuid> wanted;
    wanted.reserve(qsizetype(rows.size()));
    for (const Row& row : rows)
        wanted.insert(row.id);
    // Removals first, from the end so the indexes stay valid.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows[size_t(i)].id)) {
            beginRemoveRows({}, i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (i < m_rows.size() && m_rows[i].id == row.id) {
            if (!(m_rows[i] == row)) {
                m_rows[i] = row;
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        const int from = rowOf(row.id);
        if (from > int(i)) {
            beginMoveRows({}, from, from, {}, int(i));
            Row moved = std::move(m_rows[size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + qsizetype(i), std::move(moved));
            endMoveRows();
            if (!(m_rows[i] == row)) {
                m_rows[i] = row;
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        m_rows.insert(m_rows.begin() + qsizetype(i), row);
        endInsertRows();
    }
}

} // namespace varnik
