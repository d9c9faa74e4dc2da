#pragma once

#include "Shared/EntryAttachment.h"

#include <QScrollArea>

#include <functional>

namespace varnik {

// The files attached to the Quick Entry draft, one chip each (name and a remove button), scrolling
// sideways when they do not fit.
class QuickEntryAttachmentStripView final : public QScrollArea {
    Q_OBJECT
public:
    explicit QuickEntryAttachmentStripView(std::function<void(const QUuid&)> onRemove,
                                           QWidget* parent = nullptr);

    // Rebuilds the chips when the list changed.
    void setAttachments(const QList<EntryAttachment>& attachments);

private:
    std::function<void(const QUuid&)> m_onRemove;
    QList<QUuid> m_shown;
};

} // namespace varnik
