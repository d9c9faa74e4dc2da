#pragma once

#include <QPushButton>

namespace varnik {

// A push button for a person's text (a board's name) that fits any width: it asks for room for the whole
// text, takes less, and then ends the text in "…". The text is shown as typed, never as a mnemonic.
class ElidedTextButton final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }
    // The text as drawn at the button's width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The button's size with `text` as its label.
    QSize sizeWith(const QString& text) const;

    QString m_fullText;
};

} // namespace varnik
