/*
 * Picks the German title for a box kind; a value outside the enumeration gets an empty string.
 */
#include "interaction.h"

#include "cp1252.h"

std::string boxTitle(BoxKind kind) {
  switch (kind) {
    case BoxKind::Warning:
      return W("Warnung");
    case BoxKind::Error:
      return W("Fehler");
    case BoxKind::Information:
      return W("Information");
    case BoxKind::Confirmation:
      return W("Bestätigen");
  }
  return {};
}
