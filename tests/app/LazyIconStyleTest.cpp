/*
 * Tests LazyIconStyle, a style that wraps another style passed to its constructor. The first test
 * wraps a style that counts its icon requests. It shows that asking the wrapper for a standard
 * icon makes nothing until the icon is first drawn, and that later draws at another size and scale
 * make nothing new. The second test draws each listed icon through the wrapper and through a
 * separate instance of the desktop's own style, and compares pixels and reported sizes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCommonStyle>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>

#include "app/LazyIconStyle.h"

namespace {

// The desktop's style, counting the icons it is asked to make.
class CountingStyle : public QCommonStyle {
 public:
  // made points at a counter owned by the test, which must outlive this style.
  explicit CountingStyle(int* made) : made_(made) {}
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    // Counts every request, whatever icon is asked for, so the test sees how often the wrapped
    // style really made an icon.
    ++*made_;
    return QCommonStyle::standardIcon(icon, option, widget);
  }

 private:
  int* made_;
};

// Asks for size by size logical pixels at the given device pixel ratio, so 32 at scale 2 asks for
// a 64-pixel image.
QImage drawn(const QIcon& icon, int size, qreal scale) {
  return icon.pixmap(QSize(size, size), scale).toImage();
}

TEST(LazyIconStyleTest, AnIconIsMadeWhenFirstDrawnAndThenOnlyOnce) {
  int made = 0;
  LazyIconStyle style(new CountingStyle(&made));
  const QIcon icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  // Nothing has been drawn yet, so the wrapped style must not have been asked.
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(drawn(icon, 16, 1).isNull());
  EXPECT_FALSE(drawn(icon, 32, 2).isNull());
  // Two draws at different sizes and scales still made exactly one icon.
  EXPECT_EQ(made, 1);
}

// Each icon at each size and scale, and in each direction, as the desktop's style draws it.
TEST(LazyIconStyleTest, DrawsWhatTheDesktopsStyleDraws) {
  const struct {
    QStyle::StandardPixmap icon;
    Qt::LayoutDirection direction;
  } cases[] = {
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
      {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
      {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
      {QStyle::SP_LineEditClearButton, Qt::LeftToRight},
      {QStyle::SP_MessageBoxWarning, Qt::LeftToRight},
      {QStyle::SP_ArrowBack, Qt::RightToLeft},
      {QStyle::SP_DirIcon, Qt::LeftToRight},
  };
  // A second instance of the running style, created by its name; the test deletes it at the end.
  QStyle* desktop = QStyleFactory::create(QApplication::style()->name());
  ASSERT_NE(desktop, nullptr);
  // The wrapper gets yet another instance of the same style, so the expected and tested icons come
  // from distinct style objects.
  LazyIconStyle lazy(QStyleFactory::create(desktop->name()));
  for (const auto& c : cases) {
    QStyleOption option;
    // Both styles receive the same option, so right-to-left cases are compared in the same
    // direction.
    option.direction = c.direction;
    const QIcon expected = desktop->standardIcon(c.icon, &option);
    const QIcon icon = lazy.standardIcon(c.icon, &option);
    for (const int size : {16, 32})
      for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "icon " << c.icon << ", direction " << c.direction
                                        << ", " << size << " px at scale " << scale);
        const QImage image = drawn(icon, size, scale);
        EXPECT_FALSE(image.isNull());
        // Pixel-for-pixel equality of the two images.
        EXPECT_EQ(image, drawn(expected, size, scale));
        // The size each icon reports for a request must agree too, not only the drawn pixels.
        EXPECT_EQ(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
      }
  }
  delete desktop;
}

}  // namespace
