/*
 * Passes boxes on to the front end's port and logs each yes/no question with its answer as a
 * single line.
 */
#include "answer_log.h"

Text answerLogText(const Text& question, BoxResult answer) {
  // A box's line breaks would break the log line.
  std::string oneLine;
  for (const char c : question.cp1252()) {
    // A break is LF CR: the CR goes and the LF becomes one blank, so "A\n\rB" gives "A B".
    if (c == '\r') continue;
    oneLine += c == '\n' ? ' ' : c;
  }
  const Text said = answer == BoxResult::Yes  ? Text("Ja")
                    : answer == BoxResult::No ? Text("Nein")
                                              : "Nein (" + notYesReason(answer, {}) + ")";
  return "Frage: " + Text::fromCp1252(oneLine) + " Antwort: " + said;
}

BoxResult AnswerLog::messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                                int helpContext) {
  const BoxResult answer = ui_.messageBox(kind, text, buttons, helpContext);
  // A plain Ok box decides nothing and leaves no line.
  if (buttons == BoxButtons::YesNo) log_.LogAblauf(answerLogText(text, answer));
  return answer;
}
