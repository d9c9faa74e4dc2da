#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

namespace varnik {

class AppPreferences;

// Applies the appearance preference to the whole application: a light or a dark palette, or for "System"
// the one the desktop asks for. Later changes of the preference apply at once to every window.
class AppearanceController final : public QObject {
    Q_OBJECT
public:
    explicit AppearanceController(AppPreferences& preferences, QObject* parent = nullptr);

    // Called before the application object exists: lets every widget, style sheet or not, follow later
    // palette changes.
    static void prepareApplication();

    static QPalette lightPalette();
    static QPalette darkPalette();

    // Applies the current preference (start-up calls this once, when launching has finished).
    void apply();
    // The desktop's own choice for "System": dark, light, or none (no preference known).
    void setDesktopPrefersDark(std::optional<bool> prefersDark);
    bool isDark() const { return m_dark; }

private:
    AppPreferences& m_preferences;
    std::optional<bool> m_desktopPrefersDark;
    bool m_dark = false;
};

} // namespace varnik
