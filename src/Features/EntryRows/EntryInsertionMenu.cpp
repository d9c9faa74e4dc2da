#include "Features/EntryRows/EntryInsertionMenu.h"

#include <QMenu>

namespace varnik {

EntryInsertionMenu::EntryInsertionMenu(Options options, QWidget* parent)
    : QToolButton(parent)
    , m_options(std::move(options)) {
    setText(QStringLiteral("+"));
    setAccessibleName(m_options.accessibilityTitle);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    const auto choose = [this](EntryType type, std::optional<RichTextAction> action) {
        if (m_options.onChoose)
            m_options.onChoose(type, action);
    };
    menu->addAction(tr("Text"), this, [choose] { choose(EntryType::text, std::nullopt); });
    menu->addAction(tr("Todo"), this, [choose] { choose(EntryType::todo, std::nullopt); });
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (m_options.onPresentationChange)
            m_options.onPresentationChange(true);
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        if (m_options.onPresentationChange)
            m_options.onPresentationChange(false);
    });
    setMenu(menu);
}

EntryInsertionMenu::~EntryInsertionMenu() = default;

} // namespace varnik
