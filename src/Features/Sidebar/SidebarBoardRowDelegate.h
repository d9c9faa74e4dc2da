#pragma once

#include "Features/Sidebar/SidebarBoardDropDecision.h"

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <optional>

namespace varnik {

// Draws one board row of the sidebar: the board's symbol in its colour and its name on one line, the
// selected, hover and keyboard-focus looks, the highlight of an entry drag and the insertion line of a
// board drag. What is selected and where a drag is comes from the list through the two functions.
class SidebarBoardRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SidebarBoardRowDelegate(QObject* parent = nullptr);

    std::function<bool(const QUuid&)> isSelected = [](const QUuid&) { return false; };
    std::function<bool(const QUuid&)> isFocused = [](const QUuid&) { return false; };
    std::function<SidebarDropIndicators(const QUuid&)> indicators = [](const QUuid&) {
        return SidebarDropIndicators{};
    };
    // How far below its resting place a row is drawn while the boards' order changes.
    std::function<double(const QUuid&)> rowOffset = [](const QUuid&) { return 0.0; };

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace varnik
