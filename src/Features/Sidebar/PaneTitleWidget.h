#pragma once

#include <QWidget>

namespace varnik {

// The large title at the top of a detail pane: a symbol beside a semibold title.
class PaneTitleWidget final : public QWidget {
    Q_OBJECT
public:
    PaneTitleWidget(const QString& symbolName, const QString& title, QWidget* parent = nullptr);
};

} // namespace varnik
