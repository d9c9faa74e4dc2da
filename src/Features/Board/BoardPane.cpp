#include "Features/Board/BoardPane.h"

#include "App/StoreHub.h"

#include <QVBoxLayout>

namespace varnik {

BoardPane::BoardPane(StoreHub& store, const QUuid& boardID, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_model([&store] { return store.contextPointer(); }, boardID) {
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

    // The model follows the context's saves itself (once per turn); a replaced context is the hub's news.
    connect(&store, &StoreHub::contextReplaced, &m_model, &BoardEntriesModel::contextReplaced);
    m_model.refreshNow();
}

void BoardPane::setName(const QString& name) {
    m_title->setText(name);
}

void BoardPane::apply(const MainNavigationRequest& request) {
    if (!request.entryID)
        return;
    if (const auto row = m_model.rowOf(*request.entryID)) {
        m_list->setCurrentIndex(m_model.index(*row));
        m_list->scrollTo(m_model.index(*row));
    }
}

} // namespace varnik
