#pragma once

namespace varnik {

class VarnikApp;

// For people reviewing the look (scripts/screenshots): when VARNIK_SNAPSHOT names a PNG file, the main
// window is drawn into it once it has been shown, at VARNIK_SNAPSHOT_SIZE ("900x600", or "minimum"), and
// the application quits. VARNIK_SNAPSHOT_SCENE draws another window instead (see the source); with
// VARNIK_SNAPSHOT_SETTINGS naming a settings tab ("general", "quickEntry", "notifications", "desktop", "iCloud",
// "data"), that tab of the settings window is drawn. Nothing happens without the variables.
namespace WindowSnapshot {

void takeWhenAsked(VarnikApp& app);

} // namespace WindowSnapshot

} // namespace varnik
