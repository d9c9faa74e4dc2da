#pragma once

#include <QPixmap>
#include <QString>

namespace varnik {

class QuickEntryWindow;

// The Quick Entry panel as people review it (scripts/screenshots): shown with a sample draft of a scene
// ("todo", "text" or "schedule", the last with its schedule popover open) and drawn into a pixmap.
namespace QuickEntrySceneView {

// A null pixmap for an unknown scene.
QPixmap draw(QuickEntryWindow& window, const QString& scene);

} // namespace QuickEntrySceneView

} // namespace varnik
