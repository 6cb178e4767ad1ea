#pragma once

#include <string>

// The folder that a user-dirs.dirs text (as xdg-user-dirs writes it into $XDG_CONFIG_HOME) names
// for the key, e.g. "XDG_DOCUMENTS_DIR", with "$HOME" at its start replaced by home. "" when the
// text does not name it in a form we can use: only "$HOME/..." and absolute paths count.
std::string userDirFromText(const std::string& text, const std::string& key,
                            const std::string& home);
