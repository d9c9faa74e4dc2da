#include "Features/Board/EntryRowControlRules.h"

namespace varnik {

EntryRowControlRules::Shown EntryRowControlRules::shown(int textRoom, int word, const Widths& widths,
                                                        const State& state) {
    const bool handleWanted = state.isActive && state.canReorder;
    const int all = widths.check + widths.schedule + widths.attachment + widths.handle + widths.insert;
    if (textRoom - all >= word)
        return {.check = true,
                .schedule = widths.schedule > 0,
                .attachment = widths.attachment > 0,
                .handle = handleWanted,
                .insert = state.isActive,
                .keepsHiddenSpace = true};
    // Each control that shows takes its room while it is left; the trailing buttons and the hover
    // controls show only on the row being worked on.
    Shown shown;
    shown.leadingAbove = widths.leading > 0 && textRoom < word;
    int left = textRoom + (shown.leadingAbove ? widths.leading : 0) - word;
    const auto fits = [&left](bool wanted, int width) {
        if (!wanted || width <= 0 || width > left)
            return false;
        left -= width;
        return true;
    };
    shown.check = fits(true, widths.check);
    if (!shown.check && widths.check > 0) {
        // Above the text, and the circle with it: the text takes the row's whole width.
        shown.check = true;
        shown.checkAbove = true;
        if (!shown.leadingAbove && widths.leading > 0) {
            shown.leadingAbove = true;
            left += widths.leading;
        }
    }
    shown.schedule = fits(state.isActive, widths.schedule);
    shown.attachment = fits(state.isActive, widths.attachment);
    shown.handle = fits(handleWanted && !shown.checkAbove, widths.handle);
    shown.insert = fits(state.isActive && !shown.checkAbove, widths.insert);
    return shown;
}

} // namespace varnik
