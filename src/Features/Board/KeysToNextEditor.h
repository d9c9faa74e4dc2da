#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace varnik {

// Keys typed right after Return are queued behind it, and a busy machine delivers them before the board has
// built the next editor on a later turn: they would reach the editor that has just finished, or nothing.
// Armed by that Return, this gives the next editor the keyboard before the window's next key is delivered,
// or as soon as the board shows the editor, whichever comes first.
class KeysToNextEditor final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Brings the board's widgets up to date now, so that the next editor is built.
        std::function<void()> build;
        // The widget of the next editor that takes the keys, once it is built.
        std::function<QWidget*()> nextEditor;
    };

    // Watches the keys of `scope`'s window.
    KeysToNextEditor(QWidget& scope, Options options);
    ~KeysToNextEditor() override;

    void arm();
    bool isArmed() const { return m_armed; }
    // When armed and the next editor is built: it takes the keyboard now.
    void handOver();

    // The text view of the shown rich-text editor inside `holder`, if any.
    static QWidget* editorTextIn(QWidget* holder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disarm();
    bool isInScope(QObject* receiver) const;

    QWidget& m_scope;
    Options m_options;
    bool m_armed = false;
};

} // namespace varnik
