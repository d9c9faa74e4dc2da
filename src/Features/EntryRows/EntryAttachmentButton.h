#pragma once

#include "Features/Common/BoardEntrySnapshot.h"
#include "Features/Common/IconButton.h"
#include "Features/EntryRows/EntryViewEnvironment.h"

#include <QPointer>

class QFileDialog;

namespace varnik {

// The paperclip button that attaches files to an entry.
class EntryAttachmentButton : public IconButton {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
    };

    explicit EntryAttachmentButton(Options options, QWidget* parent = nullptr);
    ~EntryAttachmentButton() override;

    void setEntry(const BoardEntrySnapshot& entry);
    // Attaches the files as if chosen in the file chooser.
    void attach(const QList<QUrl>& urls);
    bool isAttaching() const { return m_attaching; }

Q_SIGNALS:
    // An attachment finished (successfully or with its alert shown).
    void attachingFinished();

private:
    void choose();
    void setAttaching(bool attaching);

    Options m_options;
    QPointer<QFileDialog> m_dialog;
    bool m_attaching = false;
};

} // namespace varnik
