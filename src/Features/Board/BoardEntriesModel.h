#pragma once

#include "Models/EntryType.h"
#include "Shared/Result.h"

#include <QAbstractListModel>
#include <QUuid>

#include <vector>

namespace varnik {

class ModelContext;

// The active entries of one board, in board order, as value snapshots. refresh() reads them again and
// turns the difference into row removals, insertions, moves and data changes, so a selection survives.
class BoardEntriesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TypeRole, CompletedRole };

    struct Row {
        QUuid id;
        EntryType type = EntryType::text;
        QString text; // the first line, shortened for the list
        bool isCompleted = false;
        bool operator==(const Row&) const = default;
    };

    // Longest text a row shows; the rest of the entry is the editor's.
    static constexpr qsizetype maximumRowText = 500;

    explicit BoardEntriesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QUuid& boardID() const { return m_boardID; }
    void setBoardID(const QUuid& boardID) { m_boardID = boardID; }
    // Reads the board's active entries from `context`; a failed read leaves the rows as they were.
    Status refresh(ModelContext& context);
    // Makes the rows exactly `rows` with the smallest changes this simple diff finds.
    void apply(const std::vector<Row>& rows);
    int rowOf(const QUuid& id) const;
    const std::vector<Row>& rows() const { return m_rows; }

    static Row rowOf(const QString& content, const QUuid& id, EntryType type, bool isCompleted);

private:
    QUuid m_boardID;
    std::vector<Row> m_rows;
};

} // namespace varnik
