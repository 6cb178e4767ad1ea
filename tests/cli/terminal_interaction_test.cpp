#include "terminal_interaction.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cp1252.h"

namespace {

TEST(TerminalInteraction, ShowsBoxesInUtf8WithPlainLineBreaksAfterTheProtocol) {
  std::istringstream in;
  std::ostringstream out, err;
  TerminalInteraction ui(in, out, err, AnswerMode::Ask);
  out << "Zeile\n";

  const BoxResult r = ui.messageBox(BoxKind::Warning,
                                    Text("Der Datensatz vom Schlag Aistmehrfach vorhanden\n\rSoll "
                                         "dieser Fehler beseitigt werden? Größe"),
                                    BoxButtons::Ok, 300);

  EXPECT_EQ(r, BoxResult::Ok);
  EXPECT_EQ(err.str(),
            "Warnung: Der Datensatz vom Schlag Aistmehrfach vorhanden\n"
            "Soll dieser Fehler beseitigt werden? Größe\n");
  EXPECT_EQ(out.str(), "Zeile\n");
}

TEST(TerminalInteraction, TakesOneLinePerQuestion) {
  std::istringstream in("ja\nnein\ny\n\nJ");
  std::ostringstream out, err;
  TerminalInteraction ui(in, out, err, AnswerMode::Ask);
  std::vector<BoxResult> answers;
  for (int i = 0; i < 6; ++i)
    answers.push_back(ui.messageBox(BoxKind::Confirmation, "?", BoxButtons::YesNo, 0));
  EXPECT_EQ(answers, (std::vector<BoxResult>{BoxResult::Yes, BoxResult::No, BoxResult::Yes,
                                             BoxResult::No, BoxResult::Yes, BoxResult::No}));
}

}  // namespace
