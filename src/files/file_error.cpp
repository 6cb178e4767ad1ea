/*
 * Supplies the German wording for failures of the file layer. errnoText maps an errno value to a
 * sentence, throwErrno wraps the current errno in a FileError, and the other functions return a
 * fixed sentence or put one before a reason or a list of names. No state is kept and nothing is
 * logged here.
 */
#include "file_error.h"

#include <cerrno>
#include <cstring>

#include "open_flags.h"
#include "text.h"

Text errnoText(int err) {
  switch (err) {
    case ENOENT:
      return Text("Datei oder Ordner nicht gefunden");
    case EACCES:
    case EPERM:
      return Text("Zugriff verweigert");
    case EBUSY:
    case ETXTBSY:
      return Text("Die Datei wird von einem anderen Programm benutzt");
    case EIO:
      return Text("Ein-/Ausgabefehler");
    case ENOSPC:
      return Text("Kein Platz mehr auf dem Datenträger");
    case EISDIR:
      return Text("Ist ein Ordner");
    case ENOTDIR:
      return Text("Ein Teil des Pfades ist kein Ordner");
    case EROFS:
      return Text("Datenträger ist schreibgeschützt");
    case EEXIST:
      return Text("Existiert bereits");
    case ENAMETOOLONG:
      return Text("Name zu lang");
    case ELOOP:
      return Text("Zu viele Ebenen symbolischer Verknüpfungen");
    case ENXIO:
      return Text("Gerät oder Adresse nicht vorhanden");
    case EDQUOT:
      return Text("Speicherkontingent überschritten");
    default:
      // A value without its own case keeps its number beside the system's wording: EINVAL, 22 on
      // Linux, gives "Systemfehler 22 (Invalid argument)" in the C locale.
      return "Systemfehler " + Text::fromUtf8(std::to_string(err)) + " (" +
             Text::fromUtf8(std::strerror(err)) + ")";
  }
}

void throwErrno() {
  // errno is read only here, so a call made between the failure and this one, even a cleanup
  // close, may replace the reason. Code that must close first saves errno and throws FileError
  // itself.
  throw FileError(errnoText(errno));
}

Text readPastEndText() {
  return Text("Lesen über das Dateiende hinaus");
}

Text changedSinceReadText() {
  return Text("Die Datei wurde seit dem Lesen von einem anderen Programm geändert");
}

Text groupLockedOutText() {
  return Text(
      "Besitzer und Gruppe der Datei können nicht übernommen werden; ihre Gruppe könnte sie "
      "nicht mehr lesen");
}

Text accessListNotKeptText(const Text& reason) {
  return "Die Zugriffsliste (ACL) der Datei kann nicht übernommen werden: " + reason;
}

Text accessNotKeptText(const Text& reason) {
  return "Zugriffsliste oder Attribute der Datei nicht übernommen: " + reason;
}

Text systemAttributesNotKeptText(const Text& names) {
  return "Systemattribute der Datei nicht übernommen: " + names;
}
