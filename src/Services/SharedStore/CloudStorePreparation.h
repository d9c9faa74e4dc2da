#pragma once

#include "Shared/Result.h"

#include <QString>

#include <functional>

namespace varnik::CloudStorePreparation {

// Prepares the shared store once before it is first opened for mirroring: keeps a snapshot copy of the store
// as it was, ensures the Inbox, repairs and renumbers the dataset, writes a backup document of the result
// beside the snapshot and writes the marker last. Returns at once when the marker exists.
// `beforeStep`, when given, is consulted before each step and an error from it fails that step: the seam
// through which tests interrupt the preparation at every point.
enum class Step { copy, readCopy, moveSnapshot, open, defaultBoards, repair, backup, marker };
Status prepare(const QString& storeURL, const std::function<Status(Step)>& beforeStep = {});

inline constexpr char markerName[] = "cloud-v11-prepared";
inline constexpr char snapshotFolderName[] = "BeforeCloudV11";
inline constexpr char backupFileName[] = "Migrated.varnikbackup";
inline constexpr char stagingPrefix[] = ".BeforeCloudV11-";

} // namespace varnik::CloudStorePreparation
