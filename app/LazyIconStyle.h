#pragma once

#include <QProxyStyle>

// The desktop's style, with its standard icons read from their files only when first drawn:
// widgets ask for theirs when they are made (a toolbar its overflow arrows, a search field its
// clear button), and the toolkit reads such a file by asking every image plug-in whether it
// reads it, which loads them all with their libraries (TIFF, WebP, JPEG, MNG). With the
// application icon's reading, that was an eighth of the processor time before a locked
// vault's window shows (8 of 62 ms), which draws none of them.
class LazyIconStyle : public QProxyStyle {
 public:
  // Takes over the style, as a proxy does.
  explicit LazyIconStyle(QStyle* desktopStyle);

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};
