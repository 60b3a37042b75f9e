#include "GuiTest.h"

#include <QDialog>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kStepsBound{30000};

void CancelModalDialogs()
{
    // Every dialog still open: a test that failed half-way must not hang in its modal loop.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

// Fatal failures of the running test so far: a run reacts only to its own.
int FatalFailures()
{
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        count += result->GetTestPartResult(i).fatally_failed() ? 1 : 0;
    return count;
}

}  // namespace

struct StepRun {
    std::vector<std::function<void()>> steps;
    std::unique_ptr<QTimer> bound;  // ends the modal loops of steps that never end
    int fatalFailuresBefore = FatalFailures();
    std::size_t running = static_cast<std::size_t>(-1);  // the step whose call has not returned
    QPointer<QWidget> modalAtStart;                      // the modal dialog when it started
};

namespace {

void RunStep(const std::shared_ptr<StepRun>& run, std::size_t index);

// Starts step `index` once the previous one has either opened a modal dialog (we are inside its
// loop now) or returned and the events it queued have had their turn.
void PostStep(const std::shared_ptr<StepRun>& run, std::size_t index, bool requeued)
{
    QMetaObject::invokeMethod(
        qApp,
        [run, index, requeued] {
            const bool previousRunning = index > 0 && run->running == index - 1;
            if (previousRunning && QApplication::activeModalWidget() == run->modalAtStart) {
                // Events processed inside the previous step, before its dialog is up: look again
                // from the event loop's next round.
                QTimer::singleShot(0, qApp, [run, index] { PostStep(run, index, false); });
            } else if (index > 0 && !previousRunning && !requeued) {
                PostStep(run, index, true);
            } else {
                RunStep(run, index);
            }
        },
        Qt::QueuedConnection);
}

void RunStep(const std::shared_ptr<StepRun>& run, std::size_t index)
{
    if (index >= run->steps.size())
        return;
    if (FatalFailures() > run->fatalFailuresBefore) {
        run->steps.clear();
        CancelModalDialogs();
        return;
    }
    if (index + 1 < run->steps.size())
        PostStep(run, index + 1, false);
    // A modal dialog is the active window on a desktop; offscreen it becomes one a little later.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !modal->isActiveWindow()) {
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal)) << modal->windowTitle().toStdString();
    }
    const std::size_t outer = std::exchange(run->running, index);
    const QPointer<QWidget> outerModal = std::exchange(run->modalAtStart, QApplication::activeModalWidget());
    run->steps[index]();
    run->running = outer;
    run->modalAtStart = outerModal;
    if (FatalFailures() > run->fatalFailuresBefore) {
        run->steps.clear();
        CancelModalDialogs();
    }
}

}  // namespace

void GuiTest::TearDown()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QStringList left;
    for (const QWidget* window : QApplication::topLevelWidgets())
        left << QStringLiteral("%1 \"%2\"")
                    .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
    EXPECT_TRUE(left.isEmpty()) << "windows left over: " << left.join(QStringLiteral(", ")).toStdString();
}

StepQueue::~StepQueue()
{
    m_run->steps.clear();
    m_run->bound.reset();
}

StepQueue QueueSteps(std::vector<std::function<void()>> steps)
{
    auto run = std::make_shared<StepRun>();
    run->steps = std::move(steps);
    // The steps of a test take well under a second. A dialog that no step closes would keep its
    // modal loop, and the test, running forever: past the bound the test fails, and every dialog
    // is cancelled, again each second, until the loops have returned.
    run->bound = std::make_unique<QTimer>();
    run->bound->setInterval(kStepsBound);
    QObject::connect(run->bound.get(), &QTimer::timeout, run->bound.get(),
        [bound = run->bound.get(), weak = std::weak_ptr<StepRun>(run)] {
            if (bound->interval() == kStepsBound.count())
                ADD_FAILURE() << "the steps did not end within " << kStepsBound.count() / 1000
                              << " s: a dialog was left open; every dialog is cancelled";
            bound->setInterval(1000);
            if (const auto running = weak.lock())
                running->steps.clear();
            CancelModalDialogs();
        });
    run->bound->start();
    PostStep(run, 0, true);
    return StepQueue(run);
}

std::string SaveScreenshot(QWidget& widget, const std::string& name)
{
    const std::string path = std::string(QUORVEL_TEST_OUTPUT_DIR) + "/" + name;
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(path), "PNG")) << path;
    return path;
}
