// Showing Quick Entry while Varnik runs, as a person waits for it: from the command `varnik --quick-entry`
// (the route bound in a desktop's shortcut settings) to the panel mapped on the screen, beside the hot key
// (Ctrl+Alt+Space, sent through xdotool as the command's baseline) in the same run. Each round closes the
// panel with Escape. Needs the running application on $DISPLAY and the session bus, and the path of the
// `varnik` binary in VARNIK_BINARY: bench/quick_entry_command.sh sets all of that up.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <poll.h>

namespace {

const QByteArray panelName = "Quick Entry";

// Watches the windows the window manager maps and unmaps at the top of the screen.
class TopLevelWatch {
public:
    TopLevelWatch()
        : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
        if (xcb_connection_has_error(m_connection.get()))
            std::abort();
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection.get(), m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection.get());
    }

    // Waits until the panel's window (or the frame holding it) is mapped; false after 10 s.
    bool waitForPanel(bool mapped) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10'000) {
            pollfd fd{xcb_get_file_descriptor(m_connection.get()), POLLIN, 0};
            ::poll(&fd, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection.get())) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
                const uint8_t type = event->response_type & 0x7f;
                if (mapped && type == XCB_MAP_NOTIFY &&
                    holdsPanel(reinterpret_cast<xcb_map_notify_event_t*>(event)->window))
                    return true;
                if (!mapped && type == XCB_UNMAP_NOTIFY &&
                    holdsPanel(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window))
                    return true;
            }
        }
        return false;
    }

private:
    QByteArray name(xcb_window_t window) {
        const auto cookie = xcb_get_property(m_connection.get(), 0, window, XCB_ATOM_WM_NAME,
                                             XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection.get(), cookie, nullptr), &std::free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }
    // The window itself, or one of its children when the window manager framed it.
    bool holdsPanel(xcb_window_t window) {
        if (name(window) == panelName)
            return true;
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection.get(), xcb_query_tree(m_connection.get(), window), nullptr),
            &std::free);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int child = 0; child < xcb_query_tree_children_length(tree.get()); ++child) {
            if (name(children[child]) == panelName)
                return true;
        }
        return false;
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
};

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10'000) || process.exitCode() != 0)
        std::abort();
}

void closePanel(TopLevelWatch& watch) {
    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    if (!watch.waitForPanel(false))
        std::abort();
}

// Times from starting `program` to the panel shown; the panel is closed again outside the time.
void timeToPanel(benchmark::State& state, const QString& program, const QStringList& arguments) {
    TopLevelWatch watch;
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!watch.waitForPanel(true))
            state.SkipWithError("the panel never showed");
        state.PauseTiming();
        process.waitForFinished(10'000);
        closePanel(watch);
        state.ResumeTiming();
    }
}

void BM_QuickEntryCommandToPanelShown(benchmark::State& state) {
    timeToPanel(state, QString::fromLocal8Bit(qgetenv("VARNIK_BINARY")), {QStringLiteral("--quick-entry")});
}

// The baseline: the hot key, from the xdotool command that sends it to the panel shown.
void BM_QuickEntryHotKeyToPanelShown(benchmark::State& state) {
    timeToPanel(state, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
}

} // namespace

// Medians over single rounds, as a person presses the key now and then.
BENCHMARK(BM_QuickEntryCommandToPanelShown)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);
BENCHMARK(BM_QuickEntryHotKeyToPanelShown)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

BENCHMARK_MAIN();
