#pragma once

#include "RichText/AttributedString.h"
#include "Shared/Result.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace varnik {

// The draft of a text entry being edited, and when it is stored: a pause after the last change, the end
// of editing, the view going away, a commit asked by the window. A failed store keeps the draft dirty
// until it is stored or discarded; changes of the stored entry do not replace a dirty draft.
// A store the store refuses never takes the keyboard while the person types: the refusal is made known
// through `refusal()` (shown beside the text) and the store is tried again quietly, every `retry`, until it
// goes through, so the text is stored once another process's lock is gone without waiting for a key. The
// alert (storeFailed) comes when the editor is left, or once the typing has stopped for `longStop`.
class TextEntryDraft : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::function<Status(const AttributedString&)> store = [](const AttributedString&) {
            return Status();
        };
        std::chrono::milliseconds pause = std::chrono::milliseconds(500);
        std::chrono::milliseconds retry = std::chrono::milliseconds(250);
        std::chrono::milliseconds longStop = std::chrono::milliseconds(5000);
    };

    explicit TextEntryDraft(Options options, QObject* parent = nullptr);

    const AttributedString& text() const { return m_text; }
    bool isLoaded() const { return m_isLoaded; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isAutosavePending() const { return m_timer.isActive(); }
    // Why the last store failed while the draft is still unsaved; none once stored or clean.
    const std::optional<Error>& refusal() const { return m_refusal; }

    // The stored text was read; a dirty draft keeps its own text.
    void load(const AttributedString& stored);
    // The stored text changed. Returns whether the draft took it (false while dirty).
    bool reload(const AttributedString& stored);
    // The editor changed the text: the draft is dirty and the autosave waits for the next pause.
    void change(const AttributedString& text);
    // Stores a dirty, loaded draft now, when it differs from the stored text. A failure is reported through
    // storeFailed.
    Status persistIfNeeded();
    // Stores; true when nothing is left unsaved (editing may end).
    bool commit();
    // Drops a pending autosave without storing (a split stores both halves itself).
    void cancelAutosave();
    // A split or discard succeeded: the draft is clean (with `stored` as its text when given).
    void markClean();
    void discard(const AttributedString& stored);

Q_SIGNALS:
    // The alert: the editor was left, or the typing stopped for long, with the draft refused.
    void storeFailed(const varnik::Error& error);
    // refusal() changed: a store was refused, or the draft is stored or clean again.
    void refusalChanged();

private:
    // Stores without reporting a failure.
    Status store();
    void autosave();
    void setRefusal(std::optional<Error> refusal);

    Options m_options;
    QTimer m_timer;
    QElapsedTimer m_sinceChange;
    AttributedString m_text;
    AttributedString m_stored; // the entry's text as last read or stored
    bool m_isLoaded = false;
    bool m_hasUnsavedChanges = false;
    std::optional<Error> m_refusal;
    bool m_alerted = false; // the alert was asked for since the last change
};

} // namespace varnik
