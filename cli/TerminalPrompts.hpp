// The core's flow on a terminal: the question before an irreversible write asked there (or
// taken as answered by --yes), what a run that did not go ahead says, and the report printed,
// with the exit status it comes to.
#pragma once

#include <initializer_list>
#include <string_view>

#include "Arguments.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Texts.hpp"

namespace cli {

// The text on a line of its own on standard error.
void PrintLine(keydata::TextId id, std::initializer_list<std::string_view> arguments = {});

// The failure's message, with the OS's reason beside the text it belongs to, so a user knows
// what to do; returns kFailure.
int Fail(const keydata::Failure& failure, const Arguments& arguments);

// Each warning of a run that did its work, in the windows' words.
void PrintWarnings(const keydata::RunNotes& notes);

// The prompts for a run of `arguments`; the report sets `status`, which must outlive the run.
keydata::ModifyPrompts TerminalPrompts(const Arguments& arguments, int& status);

}  // namespace cli
