#include "Features/Search/SearchView.h"

#include "AppState/StoreHub.h"
#include "Features/Common/ContentUnavailableView.h"
#include "Features/Common/FocuslessScrollBar.h"
#include "Features/Common/SteadyScrollBar.h"
#include "Features/Search/NavigationSearchFieldWidget.h"
#include "Features/Search/SearchResultRowDelegate.h"
#include "Features/Search/SearchResultsListView.h"
#include "Features/Sidebar/PaneTitleWidget.h"
#include "Features/Sidebar/SidebarPainting.h"
#include "Persistence/ModelContainer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace varnik {

namespace {

// A query long enough to push the pane wider than the screen is shown by its start.
constexpr qsizetype shownQueryLength = 80;

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SearchView::SearchView(StoreHub& store, QWidget* parent)
    : QWidget(parent)
    , m_state([&store]() -> ModelContext* { return store.contextPointer(); }) {
    setObjectName(QStringLiteral("searchView"));
    setWindowTitle(tr("Search"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);

    // The title's symbol in the accent blue, as the sidebar's selected rows.
    layout->addWidget(
        new PaneTitleWidget(QStringLiteral("magnifyingglass"), tr("Search"), this, SidebarPainting::blue()));

    m_field = new NavigationSearchFieldWidget(tr("Search all boards"), this);
    m_field->onKey = [this](const BoardKeyboardAction& action) { m_state.handleKey(action); };
    connect(m_field, &QLineEdit::textChanged, &m_state, &SearchState::setQuery);
    layout->addWidget(m_field);

    m_stack = new QStackedWidget(this);
    m_unavailable =
        new ContentUnavailableView(QStringLiteral("magnifyingglass"), tr("Search unavailable"),
                                   tr("Your entries could not be read. Try searching again."), m_stack);
    m_prompt = new ContentUnavailableView(QStringLiteral("magnifyingglass"), tr("Search your entries"),
                                          tr("Find todos, text entries and boards."), m_stack);
    m_noResults = new ContentUnavailableView(QStringLiteral("magnifyingglass"), QString(),
                                             tr("Check the spelling or try a new search."), m_stack);
    m_noResultsTitle = m_noResults->findChild<QLabel*>(QStringLiteral("contentUnavailableTitle"));
    m_results = new QWidget(m_stack);
    auto* resultsLayout = new QVBoxLayout(m_results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new SearchResultsListView(m_results);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_list->setModel(&m_state.results());
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SteadyScrollBar::keep(*m_list);
    // The keys act through the field; a click on the list opens a result and leaves the keyboard alone.
    FocuslessScrollBar::keepAway(*m_list);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setResizeMode(QListView::Adjust);
    m_delegate = &m_list->rowDelegate();
    m_delegate->isSelected = [this](int row) { return m_state.selectedRow() == row; };
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { m_state.open(index.row()); });
    resultsLayout->addWidget(m_list, 1);
    auto* hints = plainLabel(tr("↑↓ Select   Return Open   Esc Close"), m_results);
    QFont caption = hints->font();
    caption.setPointSizeF(std::max(8.0, caption.pointSizeF() - 2));
    hints->setFont(caption);
    hints->setForegroundRole(QPalette::PlaceholderText);
    resultsLayout->addWidget(hints);
    for (QWidget* page :
         {static_cast<QWidget*>(m_unavailable), static_cast<QWidget*>(m_prompt), m_noResults, m_results})
        m_stack->addWidget(page);
    layout->addWidget(m_stack, 1);

    connect(&m_state, &SearchState::contentChanged, this, &SearchView::updateContent);
    connect(&m_state, &SearchState::selectionChanged, this, &SearchView::updateSelection);
    // Every save and a replaced context search again once the pause has passed.
    connect(&store, &StoreHub::didSave, &m_state, &SearchState::storeChanged);
    connect(&store, &StoreHub::contextReplaced, &m_state, &SearchState::storeChanged);
    if (const auto container = store.container())
        connect(container.get(), &ModelContainer::didSave, &m_state, &SearchState::storeChanged);
    updateContent();
    // The empty query's first pass, as on every change of the query.
    m_state.storeChanged();
}

QListView& SearchView::list() {
    return *m_list;
}

void SearchView::setTextSize(int points) {
    m_delegate->setTextPointSize(points);
    m_list->doItemsLayout();
}

void SearchView::focusField() {
    m_field->focusField();
}

void SearchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A click on the pane's title or blank space ends the field's editing and leaves no widget with the
    // keyboard: its keys reach the window.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool SearchView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QWidget* focused = QApplication::focusWidget();
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            (!focused || focused == this || isAncestorOf(focused))) {
            m_state.onClose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_state.onClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchView::updateContent() {
    switch (m_state.content()) {
    case SearchState::Content::unavailable:
        m_stack->setCurrentWidget(m_unavailable);
        break;
    case SearchState::Content::prompt:
        m_stack->setCurrentWidget(m_prompt);
        break;
    case SearchState::Content::noResults: {
        QString query = m_state.query();
        if (query.size() > shownQueryLength)
            query = query.left(shownQueryLength) + QChar(0x2026);
        query.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (m_noResultsTitle)
            m_noResultsTitle->setText(tr("No Results for “%1”").arg(query));
        m_stack->setCurrentWidget(m_noResults);
        break;
    }
    case SearchState::Content::results:
        m_stack->setCurrentWidget(m_results);
        break;
    }
}

void SearchView::updateSelection() {
    // The scroll is queued before the repaint, so the frame shows the list where it scrolled to.
    m_scrollLater.request();
    m_list->viewport()->update();
}

void SearchView::scrollToSelection() {
    const auto selected = m_state.selectedID();
    if (!selected) {
        m_scrolledTo.reset();
        return;
    }
    if (m_scrolledTo == selected)
        return;
    m_scrolledTo = selected;
    const auto row = m_state.selectedRow();
    if (!row)
        return;
    // Rows that scroll into view are measured at their text's height as they come, which moves the row
    // scrolled to: it is scrolled to again until it stays in view.
    const QModelIndex index = m_state.results().index(*row);
    for (int pass = 0; pass < 4; ++pass) {
        const QRect before = m_list->visualRect(index);
        m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
        if (m_list->visualRect(index) == before)
            break;
    }
}

} // namespace varnik
