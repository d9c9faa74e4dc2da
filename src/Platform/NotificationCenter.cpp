#include "Platform/NotificationCenter.h"

namespace varnik {

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent) {}

NotificationCenter::~NotificationCenter() = default;

} // namespace varnik
