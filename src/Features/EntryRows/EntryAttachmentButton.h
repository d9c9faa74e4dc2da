#pragma once

#include "Features/Board/BoardEntrySnapshot.h"
#include "Features/EntryRows/EntryViewEnvironment.h"

#include <QWidget>

namespace varnik {

// The paperclip button that attaches files to an entry.
class EntryAttachmentButton : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
    };

    explicit EntryAttachmentButton(Options options, QWidget* parent = nullptr);
    ~EntryAttachmentButton() override;

    void setEntry(const BoardEntrySnapshot& entry);

private:
    Options m_options;
};

} // namespace varnik
