#include "app/LazyIconStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>
#include <functional>
#include <optional>

namespace {
// An icon made by its maker the first time it is drawn or measured; until then it is only
// the way to make it.
class DeferredIconEngine : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // Asked in device pixels; the icon is asked in its own terms, which it turns into the same.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    const QSize logical(qRound(size.width() / scale), qRound(size.height() / scale));
    return icon().pixmap(logical, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  const QIcon& icon() {
    if (!icon_) icon_ = make_();
    return *icon_;
  }

  std::function<QIcon()> make_;
  std::optional<QIcon> icon_;
};
}  // namespace

LazyIconStyle::LazyIconStyle(QStyle* desktopStyle) : QProxyStyle(desktopStyle) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const {
  // Only the option's direction chooses among the files; it is taken now, with the widget's
  // when there is no option: neither may be there when the icon is first drawn.
  QStyleOption taken = option ? *option : QStyleOption();
  if (!option)
    taken.direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
  const QPointer<const QStyle> base(baseStyle());
  return QIcon(new DeferredIconEngine(
      [base, icon, taken] { return base ? base->standardIcon(icon, &taken) : QIcon(); }));
}
