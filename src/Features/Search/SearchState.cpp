/*
 * Turns edits of the query and changes of the store into searches, and keeps the selection in step
 * with what they find. Both kinds of change start one shared single-shot timer, whose timeout runs
 * refresh(). That replaces the model's rows, finds the selected identifier again and then signals.
 * The selected identifier and its row are stored side by side, so code that changes the results
 * must update both.
 */
#include "Features/Search/SearchState.h"

#include "Features/Search/MovedSelection.h"
#include "Services/SearchService.h"

#include <QLoggingCategory>

namespace varnik {

namespace {
Q_LOGGING_CATEGORY(logSearch, "varnik.Search")
} // namespace

SearchState::SearchState(ContextSource contextSource, QObject* parent)
    : QObject(parent)
    , m_contextSource(std::move(contextSource)) {
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(debounceMilliseconds);
    connect(&m_debounce, &QTimer::timeout, this, &SearchState::refresh);
}

void SearchState::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    m_results.clear();
    setSelectedID(std::nullopt);
    // Starting a running timer restarts it, so each keystroke pushes the search back by the full
    // interval.
    m_debounce.start();
    Q_EMIT contentChanged();
}

void SearchState::storeChanged() {
    // A pending search is left to its time: saves at 0, 100 and 200 ms search at 150 ms and again
    // at 350 ms, rather than being put off by every save.
    if (!m_debounce.isActive())
        m_debounce.start();
}

void SearchState::refresh() {
    m_debounce.stop();
    ModelContext* context = m_contextSource();
    // Without a context the search counts as failed, just as when the service returns an error.
    auto found = context ? SearchService{*context}.search(m_query) : Result<SearchResults>(Error());
    if (!found) {
        qCWarning(logSearch) << "Unable to fetch search results";
        m_results.clear();
        m_failed = true;
        setSelectedID(std::nullopt);
        Q_EMIT contentChanged();
        return;
    }
    m_results.setResults(std::move(*found));
    m_failed = false;
    // A selected result that moved from row 4 to row 6 keeps its identifier and gets row 6; one no
    // longer found gives way to row 0, or to no selection when nothing was found. Both fields are
    // set directly because setSelectedID() returns early on an unchanged identifier and would
    // leave the old row.
    m_selectedRow = m_selectedID ? m_results.rowOf(*m_selectedID) : std::nullopt;
    if (!m_selectedRow) {
        m_selectedID = m_results.size() > 0 ? std::optional(m_results.id(0)) : std::nullopt;
        m_selectedRow = m_selectedID ? std::optional(0) : std::nullopt;
    }
    Q_EMIT contentChanged();
    // Also when the same result stays selected: its row may have moved.
    Q_EMIT selectionChanged();
}

SearchState::Content SearchState::content() const {
    if (m_failed)
        return Content::unavailable;
    if (m_query.trimmed().isEmpty())
        return Content::prompt;
    return m_results.size() == 0 ? Content::noResults : Content::results;
}

void SearchState::setSelectedID(const std::optional<SearchResult::ID>& id) {
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    m_selectedRow = id ? m_results.rowOf(*id) : std::nullopt;
    Q_EMIT selectionChanged();
}

void SearchState::handleKey(const BoardKeyboardAction& action) {
    switch (action.kind) {
    case BoardKeyboardAction::Kind::navigate: {
        // The selection's row is known: a step costs the same however many results there are.
        const auto place = m_selectedRow ? std::optional(std::size_t(*m_selectedRow)) : std::nullopt;
        const auto to = movedPlace(place, m_results.size(), action.offset);
        setSelectedID(to ? std::optional(m_results.id(*to)) : std::nullopt);
        break;
    }
    case BoardKeyboardAction::Kind::edit:
        if (const auto row = selectedRow())
            onOpen(m_results.result(std::size_t(*row)));
        break;
    case BoardKeyboardAction::Kind::clearSelection:
        onClose();
        break;
    case BoardKeyboardAction::Kind::move:
    case BoardKeyboardAction::Kind::remove:
    case BoardKeyboardAction::Kind::complete:
        break;
    }
}

void SearchState::open(int row) {
    if (row >= 0 && std::size_t(row) < m_results.size())
        onOpen(m_results.result(std::size_t(row)));
}

} // namespace varnik
