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

// Names and descriptions from files reach the terminal without a control character it would obey
// (an escape sequence, a bell, a C1 control); tabs and line breaks stay.
TEST(TerminalInteraction, ShowsNoControlCharacterOfATextButTabsAndLineBreaks) {
  EXPECT_EQ(terminalText(Text::fromCp1252("a\x1b]0;T\x07\tb\x7f\x9b"
                                          "2J\n\rc\x81\x80")),
            "a?]0;T?\tb?\u203a2J\nc?\u20ac");
  EXPECT_EQ(terminalText(Text::fromUtf8("x\u009by\u00e4")), "x?y\u00e4");
}

// What the user types for one question, and what the question then shows and takes.
struct AnswerCase {
  const char* input;
  BoxResult answer;
  std::string shown;  // on err after the question's own "?: [j/n] "
};

TEST(TerminalInteraction, UnderstandsTheAnswerWordsAndAsksAgainOnAnythingElse) {
  const std::string again = "Bitte j oder n eingeben [j/n] ";
  const AnswerCase cases[] = {
      {"j\n", BoxResult::Yes, ""},
      {"ja\n", BoxResult::Yes, ""},
      {"y\n", BoxResult::Yes, ""},
      {"yes\n", BoxResult::Yes, ""},
      {"  Ja\t\r\n", BoxResult::Yes, ""},
      {"YES", BoxResult::Yes, ""},
      {"n\n", BoxResult::No, ""},
      {"nein\n", BoxResult::No, ""},
      {"no\n", BoxResult::No, ""},
      {" NEIN \n", BoxResult::No, ""},
      {"N\r\n", BoxResult::No, ""},
      // Neither word: asked again, at most three times in all.
      {"jein\nja\n", BoxResult::Yes, again},
      {"\n \nn\n", BoxResult::No, again + again},
      // Then taken as No, but not as one the user gave: the ending names it.
      {"vielleicht\nj a\nyes please\nj\n", BoxResult::NotUnderstood,
       again + again + "Nicht verstanden: Nein\n"},
      {"jo\n", BoxResult::NoAnswer, again + "\n"},  // then the end of input
      // Nobody there to answer.
      {"", BoxResult::NoAnswer, "\n"},
  };
  for (const AnswerCase& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out, err;
    TerminalInteraction ui(in, out, err, AnswerMode::Ask);
    EXPECT_EQ(ui.messageBox(BoxKind::Confirmation, "?", BoxButtons::YesNo, 0), c.answer) << c.input;
    EXPECT_EQ(err.str(), "Bestätigen: ? [j/n] " + c.shown) << c.input;
  }
}

TEST(TerminalInteraction, TakesOneLinePerQuestion) {
  std::istringstream in("ja\nnein\ny\n\nJ");
  std::ostringstream out, err;
  TerminalInteraction ui(in, out, err, AnswerMode::Ask);
  std::vector<BoxResult> answers;
  for (int i = 0; i < 5; ++i)
    answers.push_back(ui.messageBox(BoxKind::Confirmation, "?", BoxButtons::YesNo, 0));
  // The empty line is asked again and answered by the next; then the input has ended.
  EXPECT_EQ(answers, (std::vector<BoxResult>{BoxResult::Yes, BoxResult::No, BoxResult::Yes,
                                             BoxResult::Yes, BoxResult::NoAnswer}));
}

}  // namespace
