/*
 * Lets the user pick a table size in two number fields and passes it to the caller's onInsert.
 * Typing and the step buttons both change a field's text, and that change enables or disables the
 * Insert button. The button and the Return key end in the same insert(), which reads the fields
 * again and goes on only with a size inside the limits. Numbers are written and read through
 * QLocale(), so a change to one direction needs the same change in the other.
 */
#include "Features/EntryRows/TableSizePopover.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

// A number field with − and + beside it.
QLineEdit* numberRow(QVBoxLayout* layout, const QString& title, int maximum, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title, parent));
    row->addStretch(1);
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(title);
    field->setFixedWidth(60);
    // The range is far wider than the table limits, so a number such as 500 can be typed; it then
    // disables Insert instead of being blocked key by key.
    field->setValidator(new QIntValidator(-999999, 999999, field));
    row->addWidget(field);
    for (const int step : {-1, +1}) {
        auto* button = new QToolButton(parent);
        button->setText(step < 0 ? QStringLiteral("−") : QStringLiteral("+"));
        button->setAccessibleName(title);
        QObject::connect(button, &QToolButton::clicked, field, [field, step, maximum] {
            // Empty or unreadable text counts as 0, so either button then gives 1. With a maximum
            // of 20, a typed 500 steps down to 499 and is clamped to 20.
            const int value = QLocale().toInt(field->text());
            field->setText(QLocale().toString(std::clamp(value + step, 1, maximum)));
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    return field;
}

} // namespace

TableSizePopover::TableSizePopover(Options options, QWidget* parent)
    : Popover(parent)
    , m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    setFixedWidth(270);
    auto* title = new QLabel(tr("Insert Table"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);
    m_rows = numberRow(layout, tr("Rows"), TableSizeChoice::maximumRows, this);
    m_columns = numberRow(layout, tr("Columns"), TableSizeChoice::maximumColumns, this);
    auto* limits = new QLabel(tr("Up to 100 rows and 20 columns"), this);
    limits->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(limits);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"), this);
    m_insert = new QPushButton(tr("Insert"), this);
    m_insert->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_insert);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_insert, &QPushButton::clicked, this, &TableSizePopover::insert);
    // Connected only now that m_insert exists, because updateInsertButton() uses it on each change
    // of text, including the first one made by setChoice() below.
    for (QLineEdit* field : {m_rows, m_columns})
        connect(field, &QLineEdit::textChanged, this, &TableSizePopover::updateInsertButton);
    setChoice(m_options.initial);
}

TableSizeChoice TableSizePopover::choice() const {
    bool rowsOK = false;
    bool columnsOK = false;
    const int rows = QLocale().toInt(m_rows->text(), &rowsOK);
    const int columns = QLocale().toInt(m_columns->text(), &columnsOK);
    // A field that can't be read becomes 0, which is below the minimum of 1, so isValid() refuses
    // it without a separate error state.
    return {.rows = rowsOK ? rows : 0, .columns = columnsOK ? columns : 0};
}

void TableSizePopover::setChoice(TableSizeChoice choice) {
    m_rows->setText(QLocale().toString(choice.rows));
    m_columns->setText(QLocale().toString(choice.columns));
    // textChanged stays silent when a text is set to what it already was, so the button is brought
    // up to date here in any case.
    updateInsertButton();
}

bool TableSizePopover::canInsert() const {
    return choice().isValid();
}

void TableSizePopover::updateInsertButton() {
    m_insert->setEnabled(canInsert());
}

void TableSizePopover::insert() {
    // Return comes here without passing through the button, so its disabled state doesn't protect
    // this path.
    if (!canInsert())
        return;
    m_options.onInsert(choice());
    hide();
}

void TableSizePopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is used up even when the size is refused; Popover then never sees it.
        insert();
        return;
    }
    Popover::keyPressEvent(event);
}

} // namespace varnik
