#pragma once

#include "Features/Board/BoardEntrySnapshot.h"
#include "Features/EntryRows/EntryViewEnvironment.h"

#include <QWidget>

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

private:
    Options m_options;
};

} // namespace varnik
