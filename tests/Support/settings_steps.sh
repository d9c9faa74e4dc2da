# Shared by the end-to-end scripts that use the Settings window. Sourced after desktop_session.sh.

# Opens Settings with Ctrl+, and shows its Notifications tab; sets `settings` to the window.
open_notification_settings() {
    xdotool key --clearmodifiers ctrl+comma
    settings=""
    for _ in $(seq "$(tries 10)"); do
        settings=$(search_windows --onlyvisible --name '^Settings$' 2>/dev/null | head -n1 || true)
        [ -n "$settings" ] && break
        sleep 0.1
    done
    [ -n "$settings" ] || { echo "FAIL: Settings did not open"; cat "$log"; exit 1; }
    xdotool windowactivate --sync "$settings" 2>/dev/null || xdotool windowfocus --sync "$settings" 2>/dev/null || true
    wait_window_still "Settings" "$settings"
    xdotool mousemove --window "$settings" 282 34 click 1
    wait_window_still "the Notifications tab" "$settings"
}
