#pragma once

#include <QWidget>

class QLabel;

namespace varnik {

class CloudSyncStatusService;
class SettingsCaptionView;

// The cloud sync tab: whether the store is mirrored to the user's cloud database, in one status row and
// one sentence, with a caption when the service recorded an error. It changes nothing.
class CloudSettingsPane final : public QWidget {
    Q_OBJECT
public:
    explicit CloudSettingsPane(CloudSyncStatusService& cloudSync, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    CloudSyncStatusService& m_cloudSync;
    QLabel* m_status = nullptr;
    QLabel* m_sentence = nullptr;
    SettingsCaptionView* m_error = nullptr;
};

} // namespace varnik
