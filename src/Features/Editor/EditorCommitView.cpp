#include "Features/Editor/EditorCommitView.h"

namespace varnik {

EditorCommitView::EditorCommitView(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace varnik
