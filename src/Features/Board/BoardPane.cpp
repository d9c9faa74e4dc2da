#include "Features/Board/BoardPane.h"

#include "App/StoreHub.h"
#include "Shared/Logging.h"

#include <QVBoxLayout>

namespace varnik {

BoardPane::BoardPane(StoreHub& store, const QUuid& boardID, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_store(store) {
    m_model.setBoardID(boardID);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("boardTitle"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    m_title->setFont(font);
    layout->addWidget(m_title);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("boardEntries"));
    m_list->setModel(&m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListView#boardEntries::item { padding: 5px 8px; }"));
    layout->addWidget(m_list, 1);
    setName(name);

    // Coalesced: however many saves happen in one turn, the rows are read once, after them.
    store.refreshOncePerTurn(this, [this] { refresh(); });
    refresh();
}

void BoardPane::setName(const QString& name) {
    m_title->setText(name);
}

void BoardPane::apply(const MainNavigationRequest& request) {
    if (!request.entryID)
        return;
    const int row = m_model.rowOf(*request.entryID);
    if (row >= 0) {
        m_list->setCurrentIndex(m_model.index(row));
        m_list->scrollTo(m_model.index(row));
    }
}

void BoardPane::refresh() {
    if (!m_store.hasStore())
        return;
    if (const Status status = m_model.refresh(m_store.context()); !status)
        qCWarning(logApplication).noquote() << QStringLiteral("Unable to read the board's entries: %1 (%2)")
                                                   .arg(status.error().domain())
                                                   .arg(status.error().code());
}

} // namespace varnik
