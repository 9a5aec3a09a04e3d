#pragma once
// The desktop forms' message boxes: information, warning and a yes/no question. What they
// show goes through one replaceable handler, so tests can answer them.
#include <functional>
#include <string>

enum class DesktopMessageKind { Information, Warning, Question, QuestionNoFirst };

// (kind, text, title) -> true for Yes (questions) or OK.
using DesktopMessageHandler =
    std::function<bool(DesktopMessageKind kind, const std::string &text, const std::string &title)>;
// Returns the handler in force before; an empty one puts the message boxes back.
DesktopMessageHandler setDesktopMessageHandler(DesktopMessageHandler handler);

void MSGINFO(const std::string &text, const std::string &title = {});
void MSGWARNING(const std::string &text, const std::string &title = {});
// Yes or No, Yes preselected.
bool MSGYESNO(const std::string &text, const std::string &title = {});
// Yes or No, No preselected.
bool MSGNOYES(const std::string &text, const std::string &title = {});

// Puts MSGNOYES where the company object asks its questions (by name), unless the program
// already has one there.
void registerDesktopQuestions();
