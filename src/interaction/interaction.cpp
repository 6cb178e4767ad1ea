/*
 * Maps box kinds and answers to the fixed German words that box titles and closing lines show.
 */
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
  // Each of the four kinds returned above, so only a value outside the enumeration gets here.
  return {};
}

Text notYesReason(BoxResult answer, const Text& ifNo) {
  switch (answer) {
    case BoxResult::NotUnderstood:
      return Text("Antwort nicht verstanden");
    case BoxResult::NoAnswer:
      return Text("keine Antwort");
    default:
      return ifNo;
  }
}
