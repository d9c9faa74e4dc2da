#pragma once

#include "Platform/WidgetHosting/WidgetChoice.h"
#include "Shared/Result.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;

namespace varnik {

// "Edit Widget…": picks the board a widget shows from the boards its configuration suggests.
class WidgetEditDialog final : public QDialog {
    Q_OBJECT
public:
    // `choices`: the suggested boards, or the reason they could not be read; `current`: the widget's choice.
    WidgetEditDialog(const QString& instanceID, const Result<QList<WidgetChoice>>& choices,
                     const std::optional<WidgetChoice>& current, QWidget* parent = nullptr);

    const QString& instanceID() const { return m_instanceID; }
    std::optional<WidgetChoice> selectedChoice() const;

Q_SIGNALS:
    void choiceAccepted(const QString& instanceID, const varnik::WidgetChoice& choice);

private:
    QString m_instanceID;
    QList<WidgetChoice> m_choices;
    QComboBox* m_boards;
};

} // namespace varnik
