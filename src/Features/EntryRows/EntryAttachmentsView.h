#pragma once

#include "Features/Board/BoardEntrySnapshot.h"
#include "Features/EntryRows/EntryViewEnvironment.h"

#include <QWidget>

namespace varnik {

// The attachment strip of one entry: open, save, reorder, remove, drag; files can be dropped on it.
class EntryAttachmentsView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        EntryViewEnvironment environment;
        BoardEntrySnapshot entry;
    };

    explicit EntryAttachmentsView(Options options, QWidget* parent = nullptr);
    ~EntryAttachmentsView() override;

    void setEntry(const BoardEntrySnapshot& entry);

private:
    Options m_options;
};

} // namespace varnik
