#include "Features/EntryRows/TextEntryDraft.h"

#include "Features/EntryRows/DraftChange.h"

#include <algorithm>

namespace varnik {

TextEntryDraft::TextEntryDraft(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TextEntryDraft::autosave);
}

void TextEntryDraft::load(const AttributedString& stored) {
    m_stored = stored;
    m_text = stored;
    m_isLoaded = true;
}

bool TextEntryDraft::reload(const AttributedString& stored) {
    m_stored = stored;
    if (m_hasUnsavedChanges)
        return false;
    m_text = stored;
    m_isLoaded = true;
    return true;
}

void TextEntryDraft::change(const AttributedString& text) {
    m_text = text;
    m_hasUnsavedChanges = true;
    m_sinceChange.start();
    m_timer.start(m_options.pause);
}

void TextEntryDraft::autosave() {
    const Status status = store();
    if (status)
        return;
    // Keys still arrive: try again without taking the keyboard; report once the typing has paused.
    const auto quiet = std::chrono::milliseconds(m_sinceChange.elapsed());
    if (quiet < m_options.quietTyping)
        m_timer.start(std::min(m_options.retry, m_options.quietTyping - quiet));
    else
        Q_EMIT storeFailed(status.error());
}

Status TextEntryDraft::persistIfNeeded() {
    Status status = store();
    if (!status)
        Q_EMIT storeFailed(status.error());
    return status;
}

Status TextEntryDraft::store() {
    m_timer.stop();
    if (!m_isLoaded || !m_hasUnsavedChanges)
        return {};
    // Edited back to what is stored (or never changed): storing would only move the modification date.
    if (!DraftChange::changesText(m_text, m_stored)) {
        m_hasUnsavedChanges = false;
        return {};
    }
    Status status = m_options.store(m_text);
    if (status) {
        m_stored = m_text;
        m_hasUnsavedChanges = false;
    }
    return status;
}

bool TextEntryDraft::commit() {
    (void)persistIfNeeded();
    return !m_hasUnsavedChanges;
}

void TextEntryDraft::cancelAutosave() {
    m_timer.stop();
}

void TextEntryDraft::markClean() {
    m_timer.stop();
    m_hasUnsavedChanges = false;
}

void TextEntryDraft::discard(const AttributedString& stored) {
    markClean();
    (void)reload(stored);
}

} // namespace varnik
