/*
 * Builds a screen engine over a mapped framebuffer, a main widget, a key-reading thread and an
 * event queue, then runs the program as a loop of passes. Init must come before Run: it installs
 * the engine and font 0, and points the widget manager at the queue before giving it the main
 * widget. Each pass runs due timers, turns at most one key into an event and dispatches at most
 * one event. It then steps the main widget and either flushes or updates the screen. A pass that
 * found nothing to do sets idle_, and Run then sleeps on the input handler until a key or a
 * timeout.
 */
#include "app/Application.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/KeyMap.h"
#include "gui/WidgetManager.h"
#include "gui/engine/data/BuiltinFont.h"
#include "platform/System.h"
#include "tovrask/DetectPlatform.h"

Application::Application() {
    platform = PlatformInfo{};
    DetectPlatform(platform);
    std::printf("Tovrask\n");
    mainWidget = nullptr;
}

// The engine is made global and font 0 is registered before the main widget is built. The manager
// gets its event container before SetMainWidget.
void Application::Init(void* framebuffer, int32_t width, int32_t height, int32_t lineLength) {
    engine = new gui::ScreenEngineLpc(framebuffer, width, height, lineLength);
    gui::SetEngine(engine);

    engine->RegisterFont(0, gui::LoadBuiltinFont());

    mainWidget = new tovrask::WidgetMain(&platform, width, height);
    input = new InputHandler();
    events = new EventContainer();
    input->Start();

    gui::WidgetManager& manager = gui::WidgetManager::Instance();
    manager.container = events;
    manager.SetMainWidget(mainWidget);
}

// Only the regions Flush reports as copied are passed to the platform, one call each, followed by
// a single FramebufferFlushed. An empty result reports nothing at all.
void Application::FlushScreen() {
    const gui::DirtyRegion copied = engine->Flush();
    if (copied.Empty())
        return;
    platform::System& os = platform::Current();
    for (const gui::Rect& r : copied)
        os.FramebufferWritten(r.left, r.top, r.Width(), r.Height());
    os.FramebufferFlushed();
}

void Application::WaitForWork() {
    // Returns as soon as a key is stored, or after kIdleWaitMs (converted by the platform to real
    // nanoseconds) otherwise.
    input->WaitForKey(std::chrono::nanoseconds(platform::Current().RealNanoseconds(kIdleWaitMs)));
}

// Returns -1 to keep looping, 0 to hand over to the main application, or 1 to reboot.
int Application::RunPass() {
    gui::WidgetManager& manager = gui::WidgetManager::Instance();
    idle_ = false;
    events->ProcessTimers();
    uint16_t code;
    Event e;
    const bool tookKey = input->TakeKey(&code);
    if (tookKey && KeyToEvent(code, &e))
        events->Post(e);
    const bool dispatched = events->Take(&e);
    if (dispatched)
        manager.Dispatch(e);
    bool waiting = true;
    if (mainWidget != nullptr) {
        const int32_t before = mainWidget->m_eState;
        mainWidget->Step();
        // A step that changed m_eState needs another pass at once, so it only counts as waiting if
        // the state stayed the same and the widget reports waiting.
        waiting = mainWidget->m_eState == before && mainWidget->IsWaiting();
        if (mainWidget->m_eState == tovrask::WidgetMain::sExit) {
            if (mainWidget->rebootRequested) {
                std::printf("Rebooting...\n");
                return 1;
            }
            std::printf("Switching to main application.\n");
            return 0;
        }
    }
    // A pending flush takes the rest of the pass: Update is skipped and idle_ stays false, so the
    // next pass starts without sleeping.
    if (manager.redrawState == gui::WidgetManager::FlushNeeded) {
        FlushScreen();
        manager.redrawState = gui::WidgetManager::Idle;
        return -1;
    }
    manager.Update();
    // Sleeping is allowed only when no key was taken and no event dispatched, the widget is
    // waiting, the queue is empty and no redraw is pending.
    idle_ = !tookKey && !dispatched && waiting && events->IsEmpty() &&
            manager.redrawState == gui::WidgetManager::Idle;
    return -1;
}

void Application::Run() {
    std::printf("Entering the main loop ...\n");
    for (;;) {
        const int status = RunPass();
        // The status from RunPass (0 or 1) becomes the process exit code.
        if (status >= 0)
            std::exit(status);
        if (idle_)
            WaitForWork();
    }
}
