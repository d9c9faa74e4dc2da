#pragma once

#include <QList>
#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace varnik {

// Brings the signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) into the event loop: the handler
// only writes the signal's number into a socket pair, and a socket notifier reads it on the main thread,
// where `received` is emitted. One at a time per process; the previous handlers come back when it goes.
class UnixSignalNotifier final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalNotifier(QList<int> watched = {SIGTERM, SIGINT, SIGHUP}, QObject* parent = nullptr);
    ~UnixSignalNotifier() override;

    // False when the socket pair or a handler could not be set up; no signal is then watched.
    bool isWatching() const { return m_notifier != nullptr; }
    // Whether a watched signal has come and the event loop has not yet read it: work that holds the main
    // thread (a wait for another process's lock) asks this to give way to the ending. Any thread.
    static bool hasPendingSignal();

Q_SIGNALS:
    void received(int signal);

private:
    static void handle(int signal);
    void readPending();

    QList<int> m_watched;
    QList<struct sigaction> m_previous;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace varnik
