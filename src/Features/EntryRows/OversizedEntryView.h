#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/EntryRows/EntryViewEnvironment.h"

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

namespace varnik {

// Shown instead of the editors for an entry beyond the content limits: a preview and export.
class OversizedEntryView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
    };

    explicit OversizedEntryView(Options options, QWidget* parent = nullptr);
    ~OversizedEntryView() override;

    void setEntry(const BoardEntrySnapshot& entry);
    // How far below the view's top the middle of the preview's first line lies.
    int firstLineMiddle() const;
    // How far below the view's top the preview's first line stands on its baseline.
    int firstBaseline() const;

    // Puts the entry's whole plain text on the clipboard.
    void copyFullText();
    // Asks for a file and writes the plain text or the stored formatted text there.
    void exportEntry(bool formatted);

private:
    // The inherited font at the user's text size.
    QFont previewFont() const;
    void showTextSize();

    Options m_options;
    QPlainTextEdit* m_preview = nullptr;
    QToolButton* m_export = nullptr;
};

} // namespace varnik
