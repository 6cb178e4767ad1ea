#include "window_font.h"

#include <QFontDatabase>
#include <QStringList>

QFont windowFont() {
  // Narrow sans fonts first: the labels were laid out for the narrow original font. Font
  // matching would accept any name and substitute, so the choice is made here.
  static const QStringList preferred = {
      QStringLiteral("MS Sans Serif"),         QStringLiteral("Microsoft Sans Serif"),
      QStringLiteral("Liberation Sans"),       QStringLiteral("Arimo"),
      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
  const QStringList installed = QFontDatabase::families();
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  for (const QString& family : preferred)
    if (installed.contains(family, Qt::CaseInsensitive)) {
      font.setFamily(family);
      break;
    }
  font.setPixelSize(11);
  return font;
}
