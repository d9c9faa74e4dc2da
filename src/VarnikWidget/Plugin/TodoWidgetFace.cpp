/*
 * Passes entries and the motion setting to the view, and the view's requests out through onAction
 * and onOpenLink. The view starts without a parent and may be destroyed elsewhere, which the
 * QPointer reveals by turning null.
 */
#include "VarnikWidget/Plugin/TodoWidgetFace.h"

#include "Shared/UuidText.h"
#include "VarnikWidget/Plugin/TodoTimelineEntry.h"
#include "VarnikWidget/Plugin/TodoWidgetView.h"

namespace varnik {

TodoWidgetFace::TodoWidgetFace(WidgetFamily family)
    : m_view(new TodoWidgetView(family)) {
    QObject::connect(m_view, &TodoWidgetView::completionRequested, m_view, [this](const QUuid& id) {
        if (onAction)
            onAction({completeIntent(), uuidText(id)});
    });
    QObject::connect(m_view, &TodoWidgetView::openRequested, m_view, [this](const QUrl& link) {
        if (onOpenLink)
            onOpenLink(link);
    });
}

TodoWidgetFace::~TodoWidgetFace() {
    // A view the host took into a window of its own goes with that window.
    if (m_view) {
        // The connected lambdas hold `this`, and a view with a parent outlives the face: left
        // connected, a later click would call into a destroyed object.
        m_view->disconnect();
        if (!m_view->parent())
            delete m_view;
    }
}

QObject* TodoWidgetFace::view() {
    return m_view;
}

void TodoWidgetFace::setReduceMotion(bool reduce) {
    if (m_view)
        m_view->setReduceMotion(reduce);
}

void TodoWidgetFace::show(const WidgetTimelineEntryPointer& entry) {
    const auto* todoEntry = dynamic_cast<const TodoTimelineEntry*>(entry.get());
    // A null entry or one of another type leaves the view as it was.
    if (todoEntry && m_view)
        m_view->setEntry(todoEntry->entry());
}

} // namespace varnik
