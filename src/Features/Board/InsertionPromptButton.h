#pragma once

#include <QAbstractButton>

namespace varnik {

// The insertion line's prompt: a flat button whose text wraps onto more lines where the line is narrow
// (the Desktop Board), instead of being cut.
class InsertionPromptButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit InsertionPromptButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int minimumHeight = 22;
};

} // namespace varnik
