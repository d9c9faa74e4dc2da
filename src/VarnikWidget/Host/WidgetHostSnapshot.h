#pragma once

namespace varnik {

class WidgetPlugin;

// For people reviewing the widgets: with VARNIK_SNAPSHOT=<file.png> set, the host draws one scene
// (VARNIK_SNAPSHOT_SCENE: small, medium, large, extra-large or edit; VARNIK_SNAPSHOT_APPEARANCE: light or
// dark; VARNIK_SNAPSHOT_BOARD: a board's name, else the Inbox) from the shared store into that file and
// exits, without showing or remembering any widget.
namespace WidgetHostSnapshot {

bool requested();
int run(WidgetPlugin& plugin);

} // namespace WidgetHostSnapshot

} // namespace varnik
