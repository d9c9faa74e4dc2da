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
    m_alerted = false;
    m_sinceChange.start();
    m_timer.start(m_options.pause);
}

void TextEntryDraft::autosave() {
    const Status status = store();
    if (status)
        return;
    // Shown without taking the keyboard and tried again quietly; the alert only once the typing has
    // stopped for long, so it never opens as the person resumes.
    const auto still = std::chrono::milliseconds(m_sinceChange.elapsed());
    if (!m_alerted && still >= m_options.longStop) {
        m_alerted = true;
        Q_EMIT storeFailed(status.error());
    }
    const auto untilLongStop = m_options.longStop - still;
    m_timer.start(m_alerted || untilLongStop <= std::chrono::milliseconds(0)
                      ? m_options.retry
                      : std::min(m_options.retry, untilLongStop));
}

Status TextEntryDraft::persistIfNeeded() {
    Status status = store();
    if (!status) {
        m_alerted = true;
        Q_EMIT storeFailed(status.error());
        // Kept trying quietly, so the text is stored once the cause is gone, with no key needed.
        m_timer.start(m_options.retry);
    }
    return status;
}

void TextEntryDraft::setRefusal(std::optional<Error> refusal) {
    if (!refusal && !m_refusal)
        return;
    m_refusal = std::move(refusal);
    Q_EMIT refusalChanged();
}

Status TextEntryDraft::store() {
    m_timer.stop();
    if (!m_isLoaded || !m_hasUnsavedChanges)
        return {};
    // Edited back to what is stored (or never changed): storing would only move the modification date.
    if (!DraftChange::changesText(m_text, m_stored)) {
        m_hasUnsavedChanges = false;
        setRefusal(std::nullopt);
        return {};
    }
    Status status = m_options.store(m_text);
    if (status) {
        m_stored = m_text;
        m_hasUnsavedChanges = false;
        setRefusal(std::nullopt);
    } else {
        setRefusal(status.error());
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
    setRefusal(std::nullopt);
}

void TextEntryDraft::discard(const AttributedString& stored) {
    markClean();
    (void)reload(stored);
}

} // namespace varnik
