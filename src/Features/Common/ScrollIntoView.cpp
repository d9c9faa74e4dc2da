#include "Features/Common/ScrollIntoView.h"

namespace varnik {

int ScrollIntoView::value(int current, int page, int top, int height) {
    const int bottom = top + height;
    if (height <= page) {
        if (top < current)
            return top;
        if (bottom > current + page)
            return bottom - page;
        return current;
    }
    // Taller than the view: as much of it as fits is the whole view, so the nearer edge comes in only
    // while the view shows something else beside the row.
    if (top > current)
        return top;
    if (bottom < current + page)
        return bottom - page;
    return current;
}

} // namespace varnik
