#include "Features/Board/BoardInsertionLineView.h"

#include "Features/EntryRows/EntryInsertionMenu.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace varnik {

BoardInsertionLineView::BoardInsertionLineView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options)) {
    setObjectName(QStringLiteral("boardInsertionLine"));
    auto* layout = new QHBoxLayout(this);
    const int inset = m_options.spacing == AppPreferences::BoardSpacing::comfortable ? 10 : 6;
    // Lined up with the rows' content: check box and handle stand before the menu.
    layout->setContentsMargins(6 + 22 + 6 + 22 + 6, inset, 6, inset);
    layout->setSpacing(6);
    auto* menu = new EntryInsertionMenu(
        EntryInsertionMenu::Options{.onChoose =
                                        [this](EntryType type, std::optional<RichTextAction> action) {
                                            if (m_options.onChoose)
                                                m_options.onChoose(type, action);
                                        },
                                    .accessibilityTitle = tr("Choose entry type")},
        this);
    menu->setObjectName(QStringLiteral("insertionLineMenu"));
    menu->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(menu, 0, Qt::AlignTop);
    auto* prompt = new QPushButton(tr("Write, or type / for commands…"), this);
    prompt->setObjectName(QStringLiteral("newTextPrompt"));
    prompt->setAccessibleName(tr("New text entry"));
    prompt->setFlat(true);
    prompt->setFocusPolicy(Qt::NoFocus);
    prompt->setCursor(Qt::IBeamCursor);
    prompt->setMinimumHeight(22);
    prompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    prompt->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding-left: 0px; border: none; }"));
    QPalette muted = prompt->palette();
    muted.setColor(QPalette::ButtonText, muted.color(QPalette::PlaceholderText));
    prompt->setPalette(muted);
    connect(prompt, &QPushButton::clicked, this, [this] {
        if (m_options.onChoose)
            m_options.onChoose(EntryType::text, std::nullopt);
    });
    layout->addWidget(prompt, 1);
}

} // namespace varnik
