#pragma once

#include "Features/Common/BoardKeyboardAction.h"
#include "Features/Editor/DocumentConversion.h"
#include "RichText/AttributedString.h"

#include <QHash>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace varnik {

// The read-only display of a text entry: selectable, as tall as its text at the width it gets, scrolled
// sideways only when a table is wider than the row. Presses select the row, a release reports the
// selection (the row then begins editing there) and board keys go to the row first.
class RichTextDisplayView : public QTextEdit {
    Q_OBJECT
public:
    struct Options {
        double scale = 1; // the user's text size over the standard one
        std::function<void()> onSelect = [] {};
        std::function<bool(BoardKeyboardAction)> onKey = [](BoardKeyboardAction) { return false; };
        std::function<void(int location, int length)> onSelection = [](int, int) {};
    };

    explicit RichTextDisplayView(Options options, QWidget* parent = nullptr);

    // Replaces the text only when it differs, so the selection survives an equal update.
    void setRichText(const AttributedString& text);
    void setScale(double scale);
    const AttributedString& richText() const { return m_text; }
    // How far below the view's top the middle of its first line lies.
    double firstLineMiddle() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    // Whether the text wraps to the widget at this width (no table wider than it).
    bool wrapsAt(double width) const;
    // Lays text that wraps to the widget out at the viewport's width, unless it is already.
    void fitToViewport() const;
    // One line: the height asked for before the widget has its width.
    int placeholderHeight() const;

    bool isDark() const;
    // Fills the text in anew, its colours resolved for the palette: heights measured before no longer hold.
    void textChanged();

    Options m_options;
    AttributedString m_text;
    double m_tableWidth = 0;
    // The height of the text at each width asked for: the layouts measure a row several times a pass.
    mutable QHash<int, int> m_heights;
    QString m_pressedAnchor;
    // The text's offsets of the shown document's positions, read when a selection is first reported.
    std::optional<DocumentConversion::PositionMap> m_positions;
};

} // namespace varnik
