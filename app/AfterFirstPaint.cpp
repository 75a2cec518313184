#include "app/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Watches the application's events for the first paint of a shown window, then queues the
// work and goes away.
class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(std::function<void()> work)
      : QObject(QCoreApplication::instance()), work_(std::move(work)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window()->isVisible() && work_) {
      QCoreApplication::instance()->removeEventFilter(this);
      // Queued: the paint under way finishes and reaches the screen before the work.
      QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(work_, nullptr));
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void()> work_;
};
}  // namespace

void runAfterFirstPaint(std::function<void()> work) {
  if (!QCoreApplication::instance() || !work) return;
  QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(std::move(work)));
}
