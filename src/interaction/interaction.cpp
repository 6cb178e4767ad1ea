#include "interaction.h"

#include "text.h"

Text boxTitle(BoxKind kind) {
  switch (kind) {
    case BoxKind::Warning:
      return Text("Warnung");
    case BoxKind::Error:
      return Text("Fehler");
    case BoxKind::Information:
      return Text("Information");
    case BoxKind::Confirmation:
      return Text("Bestätigen");
  }
  return {};
}
