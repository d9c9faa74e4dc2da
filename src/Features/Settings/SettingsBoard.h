#pragma once

#include "AppState/BoardPreferences.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace varnik {

class ModelContext;

// An active board as the settings' board pickers show it: a value, never the record.
struct SettingsBoard {
    QUuid id;
    QString name;
    BoardPreferences::Candidate candidate;

    bool operator==(const SettingsBoard&) const = default;

    // The boards the board service shows, in its order, without the archived ones; empty when they cannot
    // be read.
    static std::vector<SettingsBoard> activeBoards(ModelContext& context);
    static std::vector<QUuid> ids(const std::vector<SettingsBoard>& boards);
    static std::vector<BoardPreferences::Candidate> candidates(const std::vector<SettingsBoard>& boards);
};

} // namespace varnik
