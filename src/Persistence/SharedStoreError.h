/*
 * Defines the store layer's refusals and gives the shared error type their domain and text through
 * a traits specialisation, so a function returning Status or Result can return an enumerator
 * directly.
 */
#pragma once

#include "Shared/Error.h"

namespace varnik {

// The refusals of the store layer. Their sentences are fixed English texts.
enum class SharedStoreError { appGroupUnavailable, notPrepared, incompleteStore, cloudMigrationRequired };

template <> struct ErrorTraits<SharedStoreError> {
    static QString domain() { return QStringLiteral("SharedStoreError"); }
    static QString description(SharedStoreError e) {
        switch (e) {
        case SharedStoreError::appGroupUnavailable:
            return QStringLiteral(
                "The Varnik App Group is unavailable. Check signing and App Group entitlements.");
        case SharedStoreError::notPrepared:
            return QStringLiteral("Open Varnik once to prepare the shared store.");
        case SharedStoreError::incompleteStore:
            return QStringLiteral("The shared store is incomplete. Existing local data has been preserved.");
        case SharedStoreError::cloudMigrationRequired:
            return QStringLiteral("Open Varnik to upgrade the shared store safely before using the widget.");
        }
        // Reached only by a value outside the enumerators. With no default label, compilers that
        // check enum switches can warn when a new enumerator has no sentence.
        return {};
    }
};

} // namespace varnik
