// Helpers for headless GUI tests: a fixture that checks no window is left, steps run from
// inside modal loops, and screenshots kept as test output.
#pragma once

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A test that opens windows. TearDown fails when any top-level window is left over.
class GuiTest : public ::testing::Test {
protected:
    void TearDown() override;
};

struct StepRun;

/// Steps queued by `QueueSteps`; those not yet run are dropped when it goes.
class [[nodiscard]] StepQueue {
public:
    explicit StepQueue(std::shared_ptr<StepRun> run)
        : m_run(std::move(run))
    { }
    ~StepQueue();
    StepQueue(const StepQueue&) = delete;
    StepQueue& operator=(const StepQueue&) = delete;

private:
    std::shared_ptr<StepRun> m_run;
};

/// Runs `steps` one by one from the event loop, each from its own queued call. A step that opens
/// a modal dialog has the next step run inside that dialog's loop; a step that queues work has
/// the next step run after it. After a fatal failure the remaining steps are dropped and every
/// dialog is cancelled, so that a test never hangs. Call it before the first modal loop starts.
StepQueue QueueSteps(std::vector<std::function<void()>> steps);

/// The active modal widget as a `Widget`, or null.
template <class Widget> Widget* ActiveModal()
{
    return qobject_cast<Widget*>(QApplication::activeModalWidget());
}

/// Saves `widget` as a PNG named `name` in the test's output folder; gives the path.
std::string SaveScreenshot(QWidget& widget, const std::string& name);
