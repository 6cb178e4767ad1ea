/*
 * Turns errno values into the German texts that file errors carry to the user. Common codes have a
 * fixed wording, and any other shows its number and the system's own description.
 */
#include "file_error.h"

#include <cerrno>
#include <cstring>

#include "open_flags.h"

#include "cp1252.h"

std::string errnoText(int err) {
  switch (err) {
    case ENOENT:
      return W("Datei oder Ordner nicht gefunden");
    case EACCES:
    case EPERM:
      return W("Zugriff verweigert");
    case EIO:
      return W("Ein-/Ausgabefehler");
    case ENOSPC:
      return W("Kein Platz mehr auf dem Datenträger");
    case EISDIR:
      return W("Ist ein Ordner");
    case ENOTDIR:
      return W("Ein Teil des Pfades ist kein Ordner");
    case EROFS:
      return W("Datenträger ist schreibgeschützt");
    case EEXIST:
      return W("Existiert bereits");
    case ENAMETOOLONG:
      return W("Name zu lang");
    case ELOOP:
      return W("Zu viele Ebenen symbolischer Verknüpfungen");
    case ENXIO:
      return W("Gerät oder Adresse nicht vorhanden");
    case EDQUOT:
      return W("Speicherkontingent überschritten");
    default:
      return W("Systemfehler ") + std::to_string(err) + " (" + std::strerror(err) + ")";
  }
}

// Reads errno as it stands, so call it directly after the failing call. Where cleanup comes in
// between, save errno first and throw FileError with errnoText of the saved value.
void throwErrno() {
  throw FileError(errnoText(errno));
}
