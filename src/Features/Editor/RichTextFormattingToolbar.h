#pragma once

#include "Features/Editor/RichTextAction.h"

#include <QWidget>

#include <functional>

namespace varnik {

// The buttons of the formatting panel: bold, italic, underline, strikethrough, the code menu (inline code,
// a language, a code block), Insert Link and Lists. None takes keyboard focus, so the text keeps its
// selection while they are clicked.
class RichTextFormattingToolbar final : public QWidget {
    Q_OBJECT
public:
    RichTextFormattingToolbar(std::function<void(const RichTextAction&)> onAction,
                              std::function<void()> onLink, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(const RichTextAction&)> m_onAction;
    std::function<void()> m_onLink;
};

} // namespace varnik
