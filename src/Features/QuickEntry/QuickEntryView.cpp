/*
 * Builds the widgets of the Quick Entry panel once and from then on copies the draft into them.
 * Control runs in a circle: the type switch, the input and the clear and remove buttons write to
 * QuickEntryState, its changed signal runs refresh(), and refresh() sets the widgets from the
 * draft again. Boards take a second path, from the store through reloadBoards() to the draft's
 * destination and the toolbar. The signals are connected last in the constructor, because both
 * paths touch widgets that must exist by then.
 */
#include "Features/QuickEntry/QuickEntryView.h"

#include "AppState/AppPreferences.h"
#include "AppState/StoreHub.h"
#include "Features/Common/DateTexts.h"
#include "Features/Common/IconButton.h"
#include "Features/Common/SymbolView.h"
#include "Features/QuickEntry/QuickEntryAttachmentStripView.h"
#include "Features/QuickEntry/QuickEntryFooter.h"
#include "Features/QuickEntry/QuickEntryState.h"
#include "Features/QuickEntry/QuickEntryTextView.h"
#include "Features/QuickEntry/QuickEntryToolbar.h"
#include "Services/BoardService.h"
#include "Shared/AttachmentError.h"
#include "Shared/Timestamp.h"
#include "Shared/Translate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnik {

namespace {

// The size is relative to the inherited font, so a 10 pt font gives an 8.5 pt caption. Plain text
// shows markup characters as typed, and a palette role instead of a fixed colour lets the caption
// follow a change of appearance.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A caption after its symbol, drawn in the caption's colour and as high as its line.
QWidget* symbolCaption(const QString& symbol, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = caption(text, line);
    auto* view = new SymbolView({.name = symbol, .colorRole = label->foregroundRole()}, line);
    view->setFont(label->font());
    layout->addWidget(view);
    // The stretch gives the label all the spare width, which keeps the symbol right beside the
    // text.
    layout->addWidget(label, 1);
    return line;
}

// The card around toolbar and input: a rounded, slightly raised surface with a thin edge.
class QuickEntryCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A one pixel pen is centred on its path. Inset by half a pixel, the path of a 100 pixel
        // wide card runs from 0.5 to 99.5 and the edge covers whole pixels at both sides; on the
        // bare rectangle half of it would be cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        painter.fillPath(path, palette().color(QPalette::Base));
        QColor edge = palette().color(QPalette::Text);
        // Eight per cent of the text colour gives a faint edge on a light and on a dark base
        // alike.
        edge.setAlphaF(0.08);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(path);
    }
};

} // namespace

// The draft and the store are held by reference and must outlive the view. The preferences may be
// null: the body size then falls back to the standard one.
QuickEntryView::QuickEntryView(QuickEntryState& state, StoreHub& store, EntryViewEnvironment environment,
                               Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_store(store)
    , m_callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("quick-entry-view"));
    m_preferences = environment.preferences;
    AppPreferences* preferences = m_preferences;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(18);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* logo = new QLabel(this);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/varnik.svg")).pixmap(32, 32));
    logo->setFixedSize(32, 32);
    header->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(tr("Quick Entry"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titles->addWidget(title);
    titles->addWidget(caption(QStringLiteral("Varnik"), this));
    header->addLayout(titles);
    header->addStretch(1);
    m_typeSwitch = new QButtonGroup(this);
    auto* switchBox = new QWidget(this);
    switchBox->setAccessibleName(tr("Entry Type"));
    switchBox->setToolTip(tr("Todo: Ctrl+1 · Text: Ctrl+2"));
    // The chosen segment stands out in both appearances.
    switchBox->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 3px 12px; border: 1px solid palette(mid); background: palette(button); }"
        "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
    auto* switchLayout = new QHBoxLayout(switchBox);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    // Each segment's id in the group is the integer value of its entry type, so a click can be
    // cast back to the type and refresh() can find the button of the current type.
    for (const auto& [type, text] :
         {std::pair{EntryType::todo, tr("Todo")}, std::pair{EntryType::text, tr("Text")}}) {
        auto* segment = new QToolButton(switchBox);
        segment->setText(text);
        segment->setCheckable(true);
        segment->setMinimumWidth(64);
        segment->setObjectName(type == EntryType::todo ? QStringLiteral("quick-entry-type-todo")
                                                       : QStringLiteral("quick-entry-type-text"));
        m_typeSwitch->addButton(segment, int(type));
        switchLayout->addWidget(segment);
    }
    // idClicked reports clicks only. When refresh() checks a button itself, nothing is written
    // back to the draft; the group is exclusive by default and unchecks the other segment.
    connect(m_typeSwitch, &QButtonGroup::idClicked, this,
            [this](int id) { m_state.setEntryType(static_cast<EntryType>(id)); });
    header->addWidget(switchBox);
    root->addLayout(header);

    // Card.
    auto* card = new QuickEntryCard(this);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    m_toolbar = new QuickEntryToolbar(
        m_state, environment, [this] { m_callbacks.onFocusInput(); }, card);
    cardLayout->addWidget(m_toolbar);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(14, 0, 14, 0);
    dividerRow->addWidget(divider);
    cardLayout->addLayout(dividerRow);

    auto* inputArea = new QWidget(card);
    inputArea->setMinimumHeight(74);
    auto* inputGrid = new QGridLayout(inputArea);
    inputGrid->setContentsMargins(8, 8, 8, 8);
    m_input = new QuickEntryTextView(inputArea);
    m_input->onSave = [this] { m_callbacks.onSave(); };
    m_input->onCancel = [this] { m_callbacks.onCancel(); };
    inputGrid->addWidget(m_input, 0, 0);
    // The placeholder shares the grid cell of the input and is created after it, so it lies on
    // top.
    m_placeholder = new QLabel(inputArea);
    m_placeholder->setTextFormat(Qt::PlainText);
    // Without this a click on the placeholder would stop at the label instead of reaching the
    // input below.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    QFont placeholderFont = m_placeholder->font();
    placeholderFont.setPointSize(17);
    m_placeholder->setFont(placeholderFont);
    m_placeholder->setContentsMargins(10, 9, 10, 0);
    inputGrid->addWidget(m_placeholder, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    cardLayout->addWidget(inputArea, 1);
    // The draft is the one source for the text: the input reports its changes here, and refresh()
    // hands the draft's content back to it.
    connect(m_input, &QPlainTextEdit::textChanged, this,
            [this] { m_state.setContent(m_input->toPlainText()); });

    m_scheduleRow = new QWidget(card);
    auto* scheduleLayout = new QHBoxLayout(m_scheduleRow);
    scheduleLayout->setContentsMargins(16, 0, 16, 12);
    m_scheduleSummary = caption(QString(), m_scheduleRow);
    scheduleLayout->addWidget(m_scheduleSummary);
    scheduleLayout->addStretch(1);
    auto* clearSchedule = new IconButton({.iconName = QStringLiteral("xmark.circle.fill"),
                                          .title = tr("Clear Schedule"),
                                          .colorRole = QPalette::PlaceholderText},
                                         m_scheduleRow);
    connect(clearSchedule, &QToolButton::clicked, this, [this] {
        // The row is not hidden here: refresh() does that once it finds the draft's schedule
        // empty.
        m_state.setSchedule(TodoSchedule{});
        m_callbacks.onFocusInput();
    });
    scheduleLayout->addWidget(clearSchedule);
    cardLayout->addWidget(m_scheduleRow);

    // The strip names an attachment by its id, so the removal does not depend on its position in
    // the strip.
    m_attachments = new QuickEntryAttachmentStripView(
        [this](const QUuid& id) {
            m_state.removeAttachment(id);
            m_callbacks.onFocusInput();
        },
        card);
    auto* attachmentRow = new QHBoxLayout;
    attachmentRow->setContentsMargins(14, 0, 14, 12);
    attachmentRow->addWidget(m_attachments);
    cardLayout->addLayout(attachmentRow);
    root->addWidget(card, 1);

    // Status lines.
    m_conflictLine = symbolCaption(QStringLiteral("paperclip"),
                                   Error(AttachmentError::multipleTodos).errorDescription(), this);
    root->addWidget(m_conflictLine);
    m_progressLine = caption(tr("Attaching files…"), this);
    root->addWidget(m_progressLine);
    m_keptLine = caption(tr("This draft was kept when Varnik last quit."), this);
    m_keptLine->setObjectName(QStringLiteral("quick-entry-kept"));
    root->addWidget(m_keptLine);
    m_errorLine = new QWidget(this);
    auto* errorLayout = new QHBoxLayout(m_errorLine);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top, the symbol stays beside the first line when a long message wraps.
    auto* errorIcon = new SymbolView(
        {.name = QStringLiteral("exclamationmark.triangle.fill"), .color = QColor(255, 59, 48)}, m_errorLine);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorLine);
    m_errorText->setObjectName(QStringLiteral("quick-entry-error"));
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText, 1);
    root->addWidget(m_errorLine);

    m_footer = new QuickEntryFooter(
        m_state, [this] { m_callbacks.onSave(); }, [this] { m_callbacks.onCancel(); }, this);
    root->addWidget(m_footer);

    connect(&m_state, &QuickEntryState::changed, this, &QuickEntryView::refresh);
    if (preferences)
        connect(preferences, &AppPreferences::fontSizeChanged, this, &QuickEntryView::refresh);
    m_store.refreshOncePerTurn(this, [this] { reloadBoards(); });
    // The boards are loaded once directly, without waiting for a change in the store. The
    // refresh() after it fills the widgets even when loading the boards changed nothing in the
    // draft.
    reloadBoards();
    refresh();
}

QuickEntryView::~QuickEntryView() = default;

// Without a context, or after a failed read, the previous boards and the destination stay as they
// are.
void QuickEntryView::reloadBoards() {
    ModelContext* context = m_store.contextPointer();
    if (!context)
        return;
    const auto boards = BoardService{*context}.boards();
    // A failed read keeps the last list: the destination is resolved only against boards that loaded.
    if (!boards)
        return;
    std::vector<QuickEntryBoard> active = QuickEntryBoard::activeBoards(*boards);
    const auto ids = [](const std::vector<QuickEntryBoard>& list) {
        QList<QUuid> result;
        for (const auto& board : list)
            result.append(board.id);
        return result;
    };
    // The ids are compared in order, so A, B against B, A counts as a change. The flag makes the
    // first successful load count even when it brings no boards, where two empty lists would look
    // equal. This must come before the move below, which gives away the new list.
    const bool idsChanged = !m_boardsLoaded || ids(active) != ids(m_activeBoards);
    m_activeBoards = std::move(active);
    m_boardsLoaded = true;
    // The destination is resolved again only when boards came, went or moved. The toolbar gets the
    // list each time, so it also receives boards whose ids stayed the same but whose other details
    // changed.
    if (idsChanged)
        m_state.resolveBoard(m_activeBoards);
    m_toolbar->setBoards(m_activeBoards);
}

// Sets all parts of the view from the draft, whatever changed, so it can run at any time and in
// any number. Only the last steps depend on the previous run, through the remembered type and
// heading.
void QuickEntryView::refresh() {
    const EntryType type = m_state.entryType();
    const bool todo = type == EntryType::todo;
    if (QAbstractButton* button = m_typeSwitch->button(int(type)))
        button->setChecked(true);
    const int bodySize =
        m_preferences ? int(m_preferences->fontSize()) : int(AppPreferences::FontSize::standard);
    m_input->configure(type, m_state.heading(), bodySize);
    m_input->setContent(m_state.content());
    m_placeholder->setText(todo ? tr("What needs to get done?") : tr("What’s on your mind?"));
    m_placeholder->setVisible(m_state.content().isEmpty());

    const TodoSchedule& schedule = m_state.schedule();
    // The draft may hold a schedule while its type is text. The row is then only hidden; the
    // schedule itself is not touched here.
    m_scheduleRow->setVisible(todo && !schedule.isEmpty());
    if (todo && !schedule.isEmpty()) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // Either part may be missing: with both, the separator stands between them, and with a
        // reminder alone the line has no separator. The time zone is read anew at each refresh,
        // for the due label and the reminder alike.
        QStringList parts;
        if (const auto due = schedule.dueLabel(now(), zone))
            parts.append(*due);
        if (schedule.reminderDate)
            parts.append(tr("Reminder: ") + DateTexts::abbreviatedDateTime(*schedule.reminderDate, zone));
        m_scheduleSummary->setText(parts.join(QStringLiteral(" · ")));
    }
    m_attachments->setAttachments(m_state.attachments());
    m_attachments->setVisible(!m_state.attachments().isEmpty());
    m_conflictLine->setVisible(m_state.hasAttachmentConflict());
    m_progressLine->setVisible(m_state.isAttachingFiles());
    m_keptLine->setVisible(m_state.wasKeptAtQuit());
    m_errorLine->setVisible(m_state.errorMessage().has_value());
    m_errorText->setText(m_state.errorMessage().value_or(QString()));
    m_toolbar->refresh();
    m_footer->refresh();

    // A new type closes the schedule popover; a new type or style returns the focus to the input.
    const int heading = m_state.heading() ? rawValue(*m_state.heading()) : 0;
    const bool typeChanged = m_lastType >= 0 && m_lastType != int(type);
    const bool headingChanged = m_lastHeading >= 0 && m_lastHeading != heading;
    // Remembered before the calls below: should one of them lead to another refresh(), that run
    // finds no change and does not repeat them.
    m_lastType = int(type);
    m_lastHeading = heading;
    if (typeChanged)
        m_toolbar->closeSchedule();
    if (typeChanged || headingChanged)
        m_callbacks.onFocusInput();
}

// The card paints only inside its rounded outline, so this fill also shows at its corners.
void QuickEntryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace varnik
