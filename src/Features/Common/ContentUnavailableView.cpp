#include "Features/Common/ContentUnavailableView.h"

#include "Features/Common/WrappedTextView.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace varnik {

ContentUnavailableView::ContentUnavailableView(const QString& symbolName, const QString& title,
                                               const QString& description, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 24, 48, 24);
    layout->addStretch();
    auto* symbol = new QLabel(this);
    symbol->setPixmap(QIcon(QStringLiteral(":/icons/%1.svg").arg(symbolName)).pixmap(48, 48));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    // Wrapped, inside a word too, so a title naming what was typed (a long query) stays in the pane and
    // never asks the pane for more width.
    auto* heading = new WrappedTextView(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    heading->setFont(font);
    heading->setObjectName(QStringLiteral("contentUnavailableTitle"));
    layout->addWidget(heading);
    auto* text = new WrappedTextView(description, this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("contentUnavailableDescription"));
    text->setForegroundRole(QPalette::PlaceholderText);
    // Full width (a wrapped label given an alignment in a layout loses its height); the margins keep the
    // lines short.
    layout->addWidget(text);
    layout->addStretch();
}

} // namespace varnik
