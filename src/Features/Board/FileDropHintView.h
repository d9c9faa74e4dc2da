#pragma once

#include "Features/Board/EntryFileDropState.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace varnik {

class SymbolView;

// A row's file-drop line: a capsule with "paperclip" and how many files a drop attaches, "exclamationmark.
// circle" when the entry takes no more, or a small progress indicator while dropped files are attached.
// It takes no clicks and no drops.
class FileDropHintView final : public QWidget {
    Q_OBJECT
public:
    explicit FileDropHintView(QWidget* parent = nullptr);

    void setState(const EntryFileDropState& state);
    // What it shows besides its text: the symbol's name, or empty while the progress indicator shows.
    QString symbolName() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    EntryFileDropState m_state;
    SymbolView* m_symbol = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace varnik
