// The application-wide hook: an event filter on the application that reports global mouse and key
// input, moved windows, activation, minimize and restore, screen changes and the session's end, and
// an application object that turns exceptions escaping a handler into a report instead of an abort.
#pragma once

#include <QApplication>
#include <QObject>
#include <functional>

#include "platform/platform.h"

class QScreen;

namespace rova::platform {

class QtApplicationHook final : public QObject {
  public:
    QtApplicationHook();
    void set_events(ApplicationEvents* events) { m_events = events; }
    // An exception left a handler: reported when events are installed, else written to standard error.
    void report_exception(const char* what);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch_screen(QScreen* screen);
    // Engine work runs after the event has been delivered: a handler may free the window it came to.
    void later(GlobalInput kind, int key);

    ApplicationEvents* m_events = nullptr;
    bool m_minimized = false;
};

// The application object: every delivery goes through `notify`, which catches what a handler throws.
class QtApplication final : public QApplication {
  public:
    QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
    QtApplicationHook hook;
    // Runs (on the application's thread) when a message finds the X connection broken.
    std::function<void()> display_lost;
    QtMessageHandler previous_message_handler = nullptr;
};

// The message handler while the application lives. Qt's xcb platform says in a warning that the X
// connection broke and then ends the process; this is the last moment at which the engine can still
// end in order, so the warning runs `display_lost` first. Every message goes on to the handler before.
void watch_messages(QtMsgType type, const QMessageLogContext& context, const QString& text);

} // namespace rova::platform
