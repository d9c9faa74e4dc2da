#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace varnik {

// The find bar over an editor's text: a field for the query, "n of m", previous and next. Return and F3
// go to the next match, Shift with either to the previous one, Escape closes the bar.
class EditorFindBar final : public QWidget {
    Q_OBJECT
public:
    explicit EditorFindBar(QWidget* parent = nullptr);

    std::function<void(const QString& query)> onQueryChange = [](const QString&) {};
    std::function<void(bool backwards)> onStep = [](bool) {};
    std::function<void()> onClose = [] {};

    QLineEdit& field() const { return *m_field; }
    // Puts the query in the field (selected, ready to be typed over) and focuses it.
    void begin(const QString& query);
    void setCountText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace varnik
