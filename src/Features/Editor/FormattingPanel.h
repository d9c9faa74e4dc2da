#pragma once

#include "Features/Editor/RichTextAction.h"

#include <QWidget>

#include <functional>

namespace varnik {

// The floating window of formatting buttons above the selection. It never becomes active and never takes
// keyboard focus, so the editor keeps its selection while the buttons are used. It stays above the
// editor's window, as a tool window of it.
class FormattingPanel final : public QWidget {
    Q_OBJECT
public:
    explicit FormattingPanel(QWidget* window);

    std::function<void(const RichTextAction&)> onAction;
    std::function<void()> onLink;

    // Places the panel 8 points above the selection's first line (screen coordinates), or below it when
    // there is no room above, kept 8 points inside the screen's sides; then shows it.
    void placeAbove(const QRect& line);
};

} // namespace varnik
