/*
 * Judges whether a run may act on a file or folder it finds in a data folder, and words the German
 * messages for when it may not. folderFacts asks the system about the folder, trustOf weighs a
 * thing's status against those facts, and the text functions turn the resulting Trust into
 * sentence parts. The order of the checks in trustOf decides which reason gets named.
 */
#include "folder_trust.h"

#include <map>
#include <memory>

#include "file_services.h"

namespace {
using Type = sys::Status::Type;
constexpr mode_t kSticky = 01000;
}  // namespace

std::optional<FolderFacts> folderFacts(const std::string& folder) {
  sys::Status st;
  if (sys::stat(folder.c_str(), st) != 0) return std::nullopt;
  FolderFacts facts;
  facts.owner = st.owner;
  facts.device = st.device;
  facts.sticky = (st.permissions & kSticky) != 0;
  facts.runner = sys::currentUser();
  // Asked once per user: the answer takes the user's groups from the system's user database.
  auto known = std::make_shared<std::map<std::uint32_t, bool>>();
  // Copies of the facts share one map through the pointer, so an answer found through one copy
  // serves the others too. The answers last as long as the facts: a change of permissions shows
  // only after folderFacts is called again.
  facts.mayWrite = [folder, known](std::uint32_t user) {
    const auto found = known->find(user);
    if (found != known->end()) return found->second;
    // Any result but 1 counts as no, and that no is remembered as well.
    return (*known)[user] = sys::userMayWrite(folder.c_str(), user) == 1;
  };
  return facts;
}

Trust trustOf(const sys::Status& thing, Type wanted, const FolderFacts& folder) {
  if (thing.type == Type::Symlink) return Trust::Link;
  if (thing.type != wanted) return Trust::NotOurs;
  // A folder mounted there holds what is not the folder's; a file's device may differ where a
  // file system stacks others (an overlay), and only root could mount one on a file.
  if (wanted == Type::Folder && thing.device != folder.device) return Trust::Elsewhere;
  // Comes before the root and sticky tests, so root still acts on what the folder's owner made.
  // With runner 0 and owner 1000, a thing of user 1000 gives Act, one of user 1002 gives Stranger
  // even if 1002 may write there.
  if (thing.owner == folder.runner || thing.owner == folder.owner) return Trust::Act;
  if (folder.runner == 0 || folder.sticky) return Trust::Stranger;
  // Facts built without folderFacts may have an empty mayWrite; calling that would throw, so it
  // counts as no.
  return folder.mayWrite && folder.mayWrite(thing.owner) ? Trust::Act : Trust::Stranger;
}

Text userText(std::uint32_t user) {
  const std::string name = sys::userName(user);
  return Text::fromUtf8(name.empty() ? std::to_string(user) : name);
}

Text trustProblemText(Trust trust, const sys::Status& thing, Type wanted) {
  switch (trust) {
    case Trust::Act:
      return {};
    case Trust::Link:
      return Text("ist eine symbolische Verknüpfung");
    case Trust::NotOurs:
      return wanted == Type::Folder ? Text("ist kein Ordner") : Text("ist keine reguläre Datei");
    case Trust::Elsewhere:
      return Text("liegt auf einem anderen Dateisystem als der Ordner");
    case Trust::Stranger:
      break;
  }
  // Reached only for Stranger; the clause is left open at its end, so the caller adds the comma or
  // full stop.
  return "wurde von " + userText(thing.owner) +
         Text(" angelegt, der die Daten des Ordners nicht ändern darf");
}

Text leftAloneText(const std::string& path, Trust trust, const sys::Status& thing, Type wanted) {
  // The maker's relative clause ends with a comma.
  return pathText(path) + " " + trustProblemText(trust, thing, wanted) +
         (trust == Trust::Stranger ? Text(", und bleibt unberührt")
                                   : Text(" und bleibt unberührt"));
}

Text whoCompletesText(std::uint32_t maker, const FolderFacts& folder) {
  // Names a user once where maker and owner are the same.
  const Text who =
      maker == folder.owner ? userText(maker) : userText(maker) + " oder " + userText(folder.owner);
  return Text("nur ein Lauf von ") + who +
         Text(" in diesen Ordner kann das unterbrochene Speichern abschließen");
}

Text removeFirstText(const FolderFacts& folder) {
  return Text(
             "das unterbrochene Speichern wird erst abgeschlossen, wenn es entfernt ist (vom "
             "Eigentümer des Ordners, ") +
         userText(folder.owner) + ")";
}

Text waitingSaveText(std::uint32_t maker, const FolderFacts& folder) {
  return Text("ein unterbrochenes Speichern wartet hier auf seinen Abschluss; ") +
         whoCompletesText(maker, folder);
}
