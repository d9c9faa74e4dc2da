#include "Features/Common/AlertDialog.h"

#include "Features/Common/IrreversibleConfirmationDialog.h"
#include "Shared/Translate.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace varnik {

namespace {

// About sixty characters a line: a sentence longer than that wraps rather than stretching the alert.
constexpr int readingMeasure = 60;

QLabel* textLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

int widest(const QFontMetrics& metrics, const QStringList& parts) {
    int width = 0;
    for (const QString& part : parts)
        width = std::max(width, metrics.horizontalAdvance(part));
    return width;
}

int longestLine(const QFontMetrics& metrics, const QString& text) {
    return widest(metrics, text.split(QLatin1Char('\n')));
}

// `text` with a break allowed after every character of each word wider than `width`: a label wraps only
// between words, and a long word would run past the alert's edge.
QString breakingLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString shown;
    qsizetype copied = 0;
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (metrics.horizontalAdvance(found.captured()) <= width)
            continue;
        shown += QStringView(text).mid(copied, found.capturedStart() - copied);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, found.captured());
        qsizetype start = 0;
        for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
            shown += QStringView(found.captured()).mid(start, end - start);
            shown += QChar(0x200B); // zero width space: a place to break
            start = end;
        }
        copied = found.capturedEnd();
    }
    return copied == 0 ? text : shown + QStringView(text).mid(copied);
}

QDialogButtonBox::ButtonRole boxRole(AlertDialog::Button::Role role) {
    switch (role) {
    case AlertDialog::Button::Role::cancel:
        return QDialogButtonBox::RejectRole;
    case AlertDialog::Button::Role::destructive:
        return QDialogButtonBox::DestructiveRole;
    case AlertDialog::Button::Role::normal:
        break;
    }
    return QDialogButtonBox::AcceptRole;
}

// The width a window titled `title` needs for its whole title bar, never wider than `limit`: the title
// followed by the application's name, in a bold face of about the alert's size, beside the bar's icon and
// buttons.
int titleBarWidth(const QString& title, const QFont& font, int limit) {
    QString shown = title;
    const QString name = QGuiApplication::applicationDisplayName();
    if (!name.isEmpty() && !shown.endsWith(name))
        shown += QStringLiteral(" \u2014 ") + name;
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The bar's icon and buttons take about six lines' height beside the title.
    return std::min(metrics.horizontalAdvance(shown) + 6 * metrics.height(), limit);
}

} // namespace

AlertDialog::AlertDialog(Content content, QWidget* parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_choices(std::move(content.buttons)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(content.title);
    if (m_choices.empty())
        m_choices.push_back({.title = tr("OK"), .role = Button::Role::cancel});

    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("alertSymbol"));
    if (content.symbol.isNull()) {
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        content.symbol = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side);
    }
    m_symbol->setPixmap(content.symbol);
    m_headingText = content.heading.isEmpty() ? content.title : content.heading;
    m_messageText = content.message;
    m_heading = textLabel(m_headingText, QStringLiteral("alertHeading"), this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_message = textLabel(content.message, QStringLiteral("alertMessage"), this);
    m_message->setVisible(!content.message.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_heading);
    texts->addWidget(m_message);
    auto* beside = new QHBoxLayout;
    beside->addWidget(m_symbol, 0, Qt::AlignTop);
    beside->addLayout(texts);

    m_buttonBox = new QDialogButtonBox(this);
    QPushButton* preferred = nullptr;
    for (const Button& button : m_choices) {
        QString title = button.title;
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QPushButton* added = m_buttonBox->addButton(title, boxRole(button.role));
        if (button.role == Button::Role::destructive)
            IrreversibleConfirmationDialog::showDestructive(*added);
        if (button.role == Button::Role::cancel && !preferred)
            preferred = added;
        m_buttons.push_back(added);
    }
    // Left to itself the row makes its first accepting button the default, which may be the destructive one.
    preferred = preferred ? preferred : m_buttons.front();
    for (QPushButton* button : m_buttons)
        button->setDefault(button == preferred);
    preferred->setFocus(Qt::OtherFocusReason);

    auto* column = new QVBoxLayout(this);
    column->addLayout(beside);
    column->addWidget(m_buttonBox);
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_buttonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        m_clicked = button;
        const auto at = std::find(m_buttons.begin(), m_buttons.end(), button);
        const bool cancels =
            at != m_buttons.end() && m_choices[size_t(at - m_buttons.begin())].role == Button::Role::cancel;
        cancels ? reject() : accept();
    });
    connect(this, &QDialog::finished, this, [this] {
        const auto at = std::find(m_buttons.begin(), m_buttons.end(), m_clicked);
        if (at != m_buttons.end()) {
            if (const auto& action = m_choices[size_t(at - m_buttons.begin())].action)
                action();
            return;
        }
        const auto cancel = std::find_if(m_choices.begin(), m_choices.end(), [](const Button& button) {
            return button.role == Button::Role::cancel;
        });
        if (cancel != m_choices.end() && cancel->action)
            cancel->action();
    });
}

AlertDialog* AlertDialog::show(QWidget* parent, const QString& title, const QString& message,
                               std::vector<Button> buttons) {
    auto* alert =
        new AlertDialog({.title = title, .message = message, .buttons = std::move(buttons)}, parent);
    // Keys typed while the work behind the alert held the main thread are still queued for the window they
    // were typed in: they go there first (an editor keeps them), and none of them presses a button of an
    // alert not yet seen. Two turns: a turn may run its queued calls before the input it has read.
    QTimer::singleShot(0, alert, [alert] { QTimer::singleShot(0, alert, [alert] { alert->open(); }); });
    return alert;
}

QString AlertDialog::heading() const {
    return m_headingText;
}

QString AlertDialog::message() const {
    return m_messageText;
}

void AlertDialog::setVisible(bool visible) {
    // Sized before the dialog places itself over its parent.
    if (visible)
        fitText();
    QDialog::setVisible(visible);
}

bool AlertDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
    return handled;
}

void AlertDialog::fitText() {
    QLayout* column = layout();
    if (!column)
        return;
    const QMargins margins = column->contentsMargins();
    const int besideText =
        margins.left() + margins.right() + m_symbol->sizeHint().width() + std::max(column->spacing(), 0);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1280;
    const int limit = std::max(screenWidth * 9 / 10 - besideText, 1);

    const QFontMetrics heading(m_heading->font());
    const QFontMetrics message(m_message->font());
    const QString sentence = m_message->isVisibleTo(this) ? m_messageText : QString();
    const int measure = message.averageCharWidth() * readingMeasure;
    int wanted = std::min(longestLine(message, sentence), measure);
    wanted = std::max({wanted, longestLine(heading, m_headingText),
                       m_buttonBox->sizeHint().width() - besideText + margins.left() + margins.right(),
                       titleBarWidth(windowTitle(), font(), screenWidth) - besideText});
    wanted = std::clamp(wanted, 1, limit);
    m_heading->setText(breakingLongWords(m_headingText, heading, wanted));
    m_message->setText(breakingLongWords(m_messageText, message, wanted));
    m_heading->setFixedWidth(wanted);
    m_message->setFixedWidth(wanted);
    column->activate();
}

} // namespace varnik
