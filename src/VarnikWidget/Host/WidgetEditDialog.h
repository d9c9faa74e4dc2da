#pragma once

#include "Platform/WidgetHosting/WidgetChoice.h"
#include "Platform/WidgetHosting/WidgetPlugin.h"
#include "Shared/Result.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;

namespace varnik {

// "Edit Widget…": picks the board a widget shows from the boards its configuration suggests. It opens on
// the board the widget shows, and OK without another choice leaves the configuration as it is.
class WidgetEditDialog final : public QDialog {
    Q_OBJECT
public:
    // `choices`: the suggested boards, or the reason they could not be read; `shownID`: the identifier of
    // the choice the widget shows now, none when it shows none of them.
    WidgetEditDialog(const QString& instanceID, const Result<QList<WidgetChoice>>& choices,
                     const std::optional<QString>& shownID, QWidget* parent = nullptr);
    // The same for a widget with `configuration`, asking the plug-in for the choices and the one shown.
    WidgetEditDialog(const QString& instanceID, WidgetPlugin& plugin,
                     const WidgetConfiguration& configuration, QWidget* parent = nullptr);

    const QString& instanceID() const { return m_instanceID; }
    std::optional<WidgetChoice> selectedChoice() const;

Q_SIGNALS:
    void choiceAccepted(const QString& instanceID, const varnik::WidgetChoice& choice);

private:
    WidgetEditDialog(const QString& instanceID, const Result<QList<WidgetChoice>>& choices,
                     WidgetPlugin& plugin, const WidgetConfiguration& configuration, QWidget* parent);

    QString m_instanceID;
    QList<WidgetChoice> m_choices;
    QComboBox* m_boards;
    int m_shownIndex = -1;
};

} // namespace varnik
