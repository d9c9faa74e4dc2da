#pragma once

#include "Features/Editor/EditorFindState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace varnik {

// The find bar over an editor's text: a field for the query, "n of m", previous and next, and the matches
// highlighted in the text. Return and F3 go to the next match, Shift with either to the previous one,
// Escape closes the bar.
class EditorFindBar final : public QWidget {
    Q_OBJECT
public:
    // The bar finds in the text of the given view.
    explicit EditorFindBar(QTextEdit& text, QWidget* parent = nullptr);

    std::function<void()> onClose = [] {};
    // After the matches are shown again (the current one may have changed).
    std::function<void()> onMatchesShown = [] {};

    QLineEdit& field() const { return *m_field; }
    // Puts the query in the field (selected, ready to be typed over) and focuses it.
    void begin(const QString& query);
    // Finds the query again in the text as it is now, the current match at or after the caret.
    void refresh();
    // The caret goes to the next match (step > 0) or the previous one.
    void step(int step);
    // The current match in document positions, if any.
    std::optional<TextRange> currentMatch() const;
    // Takes the matches' highlight off the text.
    void clearMatches();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMatches(bool moveCaret);

    QTextEdit& m_text;
    EditorFindState m_find;
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace varnik
