#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "app/AfterFirstPaint.h"

namespace {

// A window that notes, at each paint, how often the work had run by then.
class NotingWindow : public QWidget {
 public:
  explicit NotingWindow(const int* runs) : runs_(runs) { resize(120, 80); }
  QList<int> runsAtPaint;

 protected:
  void paintEvent(QPaintEvent*) override { runsAtPaint << *runs_; }

 private:
  const int* runs_;
};

TEST(AfterFirstPaintTest, RunsOnceAfterTheFirstPaintAndNeverBefore) {
  int runs = 0;
  runAfterFirstPaint([&runs] { ++runs; });
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0);  // no window yet

  NotingWindow window(&runs);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 10000));
  ASSERT_FALSE(window.runsAtPaint.isEmpty());
  EXPECT_EQ(window.runsAtPaint.first(), 0);  // the paint came first

  for (int i = 0; i < 3; ++i) window.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);
}

// Hidden windows do not count; two pieces of work both run, each once.
TEST(AfterFirstPaintTest, WaitsForAShownWindowAndRunsEveryPieceOfWork) {
  int first = 0, second = 0;
  runAfterFirstPaint([&first] { ++first; });
  runAfterFirstPaint([&second] { ++second; });
  QWidget hidden;
  hidden.resize(50, 50);
  hidden.grab();  // painted, never shown
  QCoreApplication::processEvents();
  EXPECT_EQ(first + second, 0);

  NotingWindow window(&first);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first > 0 && second > 0; }, 10000));
  window.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
