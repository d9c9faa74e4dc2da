#pragma once

#include <QColor>
#include <QWidget>

namespace varnik {

// The large title at the top of a detail pane: a symbol beside a semibold title.
class PaneTitleWidget final : public QWidget {
    Q_OBJECT
public:
    // `tint` colours the symbol; without one it is drawn as it stands.
    PaneTitleWidget(const QString& symbolName, const QString& title, QWidget* parent = nullptr,
                    const QColor& tint = {});
};

} // namespace varnik
