#pragma once

#include "Features/Common/Popover.h"
#include "Features/EntryRows/TableSizeChoice.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace varnik {

// "Insert Table": a row and a column count, checked against the limits before Insert is allowed.
class TableSizePopover : public Popover {
    Q_OBJECT
public:
    struct Options {
        TableSizeChoice initial;
        std::function<void(TableSizeChoice)> onInsert = [](TableSizeChoice) {};
    };

    explicit TableSizePopover(Options options, QWidget* parent = nullptr);

    TableSizeChoice choice() const;
    void setChoice(TableSizeChoice choice);
    bool canInsert() const;
    void insert();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateInsertButton();

    Options m_options;
    QLineEdit* m_rows = nullptr;
    QLineEdit* m_columns = nullptr;
    QPushButton* m_insert = nullptr;
};

} // namespace varnik
