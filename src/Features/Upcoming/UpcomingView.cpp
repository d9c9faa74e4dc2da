#include "Features/Upcoming/UpcomingView.h"

#include "App/ContentUnavailableView.h"
#include "Features/Board/BoardKeyboardAction.h"
#include "Features/Board/BoardRecords.h"
#include "Features/Common/SymbolPixmap.h"
#include "Features/Upcoming/UpcomingEntryRow.h"
#include "Models/Entry.h"
#include "Persistence/ModelContext.h"
#include "Services/EntryService.h"
#include "Services/Reminders/ScheduleClock.h"
#include "Services/UserFacingError.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace varnik {

namespace {

Timestamp clockNow() {
    const ScheduleClock* clock = ScheduleClock::shared();
    return clock ? clock->now() : now();
}

QLabel* titleLabel(const QString& text, qreal scale, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

UpcomingView::UpcomingView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("upcomingView"));
    setFocusPolicy(Qt::StrongFocus);
    m_controller = new UpcomingController({.contextSource = m_options.environment.contextSource,
                                           .undoManager = m_options.environment.undoManager},
                                          this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        SymbolPixmap::make(QStringLiteral("calendar"), QColor(0xff, 0x95, 0x00), 28, devicePixelRatioF()));
    header->addWidget(icon);
    header->addWidget(titleLabel(tr("Upcoming"), 1.9, QFont::DemiBold, this));
    header->addStretch(1);
    layout->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll, 1);
    m_empty =
        new ContentUnavailableView(QStringLiteral("calendar"), tr("No upcoming todos."), QString(), this);
    layout->addWidget(m_empty, 1);

    connect(m_controller, &UpcomingController::changed, this, &UpcomingView::rebuild);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        if (value < bar->maximum() - bar->pageStep() || m_rows.size() < m_rowLimit)
            return;
        m_rowLimit += rowPage;
        rebuild();
    });
    if (ScheduleClock* clock = ScheduleClock::shared())
        connect(clock, &ScheduleClock::nowChanged, this, &UpcomingView::rebuild);
    rebuild();
}

UpcomingView::~UpcomingView() = default;

void UpcomingView::rebuild() {
    const QList<UpcomingGroup> groups = m_controller->groups(clockNow());
    m_keyboardIDs = UpcomingController::keyboardIDs(groups);

    // Take everything out of the list, keep the rows that stay, and lay the sections out again.
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item; // the layout item only; widgets are reused or deleted below
    for (const QPointer<QLabel>& header : std::as_const(m_headers))
        if (header)
            header->deleteLater();
    m_headers.clear();

    QHash<QUuid, QPointer<UpcomingEntryRow>> kept;
    const std::optional<QUuid>& selected = m_controller->selectedEntryID();
    // Rows are built a page at a time as the list scrolls; a selection further down extends the page.
    if (selected)
        if (const qsizetype index = m_keyboardIDs.indexOf(*selected); index >= m_rowLimit)
            m_rowLimit = (index / rowPage + 1) * rowPage;
    qsizetype built = 0;
    for (const UpcomingGroup& group : groups) {
        if (built >= m_rowLimit)
            break;
        auto* header = titleLabel(title(group.section), 1.1, QFont::DemiBold, m_list);
        header->setContentsMargins(0, m_headers.isEmpty() ? 0 : 16, 0, 2);
        m_headers.append(header);
        m_listLayout->addWidget(header);
        for (const TodoListItem& item : group.entries) {
            if (built++ >= m_rowLimit)
                break;
            QPointer<UpcomingEntryRow> row = m_rows.take(item.id());
            const QUuid id = item.id();
            if (!row) {
                row = new UpcomingEntryRow(
                    m_options.environment, item,
                    {.onSelect = [this, id] { m_controller->setSelectedEntryID(id); },
                     .onBeginEditing = [this, id] { m_controller->beginEditing(id); },
                     .onFinishEditing = [this] { m_controller->setEditingID(std::nullopt); },
                     .onComplete = [this, id] { return m_controller->complete(id); },
                     .onUpdate = [this, id](const QString& text) -> Status {
                         ModelContext* context = m_controller->source().context();
                         Entry* entry = context ? BoardRecords::entry(*context, id) : nullptr;
                         if (!entry)
                             return EntryServiceError::entryUnavailable;
                         const EntryService service{.modelContext = *context};
                         return service.updateTodo(*entry, text, now());
                     },
                     .onOpenBoard = [this, id] { m_options.openEntry(id); },
                     .onContextMenu = [this, id](const QPoint& at) { showContextMenu(id, at); }},
                    m_list);
            } else {
                row->setItem(item);
            }
            row->setSelected(selected == id);
            row->setEditing(m_controller->editingID() == id);
            m_listLayout->addWidget(row);
            row->show();
            kept.insert(id, row);
        }
    }
    m_listLayout->addStretch(1);
    for (const QPointer<UpcomingEntryRow>& gone : std::as_const(m_rows))
        if (gone)
            gone->deleteLater();
    m_rows = std::move(kept);

    m_empty->setVisible(groups.isEmpty());
    m_scroll->setVisible(!groups.isEmpty());
    if (selected)
        if (const QPointer<UpcomingEntryRow> row = m_rows.value(*selected))
            m_scroll->ensureWidgetVisible(row, 0, 0);
    showErrorIfAny();
}

void UpcomingView::keyPressEvent(QKeyEvent* event) {
    const std::optional<BoardKeyboardAction> action = BoardKeyboardAction::fromEvent(*event);
    if (action && !m_controller->editingID() && m_controller->handleKey(*action, m_keyboardIDs)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpcomingView::mousePressEvent(QMouseEvent* event) {
    // A click on the pane outside every row drops the selection.
    m_controller->setSelectedEntryID(std::nullopt);
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void UpcomingView::showContextMenu(const QUuid& id, const QPoint& globalPosition) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool oversized = [&] {
        ModelContext* context = m_controller->source().context();
        const Entry* entry = context ? BoardRecords::entry(*context, id) : nullptr;
        return !entry || BoardEntrySnapshot::isOversized(
                             entry->content(), entry->richTextData() ? entry->richTextData()->size() : 0);
    }();
    QAction* edit = menu->addAction(QIcon(QStringLiteral(":/icons/pencil.svg")), tr("Edit"), this,
                                    [this, id] { m_controller->beginEditing(id); });
    edit->setEnabled(!oversized);
    menu->addAction(QIcon(QStringLiteral(":/icons/checkmark.svg")), tr("Complete"), this, [this, id] {
        if (const Status status = m_controller->complete(id); !status)
            m_controller->showError(status.error());
    });
    menu->addAction(QIcon(QStringLiteral(":/icons/rectangle.stack.svg")), tr("Open in Board"), this,
                    [this, id] { m_options.openEntry(id); });
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/icons/trash.svg")), tr("Delete"), this, [this, id] {
        if (const Status status = m_controller->deleteEntry(id); !status)
            m_controller->showError(status.error());
    });
    menu->popup(globalPosition);
}

void UpcomingView::showErrorIfAny() {
    if (m_alertShown || m_controller->errorMessage().isEmpty())
        return;
    m_alertShown = true;
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Unable to Complete Action"),
                                  m_controller->errorMessage(), QMessageBox::Ok, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this] {
        m_alertShown = false;
        m_controller->clearError();
    });
    alert->open();
}

} // namespace varnik
