#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harvest_year.h"

// What the command line asks for, once checked. Nothing is read or written while parsing.
enum class CliCommand { Merge, Check, Years, History, Restore, Help, Version };
enum class AnswerMode { Ask, AllYes, AllNo };

struct CliArguments {
  CliCommand command = CliCommand::Help;
  std::vector<std::string> folders;  // merge: source 1, source 2, target; the others: one
  std::optional<HarvestYear> year;
  AnswerMode answers = AnswerMode::Ask;
  bool preview = false;        // merge, restore --dry-run
  std::size_t generation = 1;  // restore: which state of the history, 1 the newest
};

struct ParsedArguments {
  std::optional<CliArguments> arguments;
  std::string error;  // why the command line is unusable (set when arguments is empty)
};

// args without the program name.
ParsedArguments parseArguments(const std::vector<std::string>& args);
