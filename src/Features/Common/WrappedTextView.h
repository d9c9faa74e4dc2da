#pragma once

#include <QHash>
#include <QLabel>

#include <optional>

namespace varnik {

class WrappedLines;

// A plain-text label (a QLabel) that wraps its text to the width it is given, breaking inside a word
// that is wider than a line (a pasted web address), so it never asks for more width than a couple of
// characters. It remembers its sizes for the text, font and width it measured them at: the layouts around
// a row ask for them many times in a pass. Without word wrap it is a plain QLabel.
class WrappedTextView final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Asks for the width of its text on one line, so a layout with room to spare never wraps it; it wraps
    // only where it is given less. (A word-wrapped QLabel asks for a width of its own choosing, which wraps
    // a short text after a few words.)
    void setPrefersOneLine(bool prefers);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the sizes depend on, as it was when they were measured.
    struct Measured {
        QString text;
        QFont font;
        QMargins margins;
        QSizePolicy policy;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool wraps = false;
        int dpi = 0;
        friend bool operator==(const Measured&, const Measured&) = default;
    };
    Measured current() const;
    // Forgets the sizes measured for anything else than what the label shows now.
    void keepCurrent() const;
    // The space around the text: the contents margins and the label's margin.
    QMargins textMargins() const;
    WrappedLines lines(int width) const;
    int oneLineWidth() const;

    mutable std::optional<Measured> m_measured;
    mutable QHash<int, int> m_heights;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
    // The text laid out without a width to keep to: its widest line and its height. Every width at least
    // that wide has this height, so a layout trying several wide widths lays the text out once.
    struct Unwrapped {
        int width = 0;
        int height = 0;
    };
    mutable std::optional<Unwrapped> m_unwrapped;
    mutable std::optional<int> m_oneLineWidth;
    bool m_prefersOneLine = false;
};

} // namespace varnik
