#pragma once

#include <string>
#include <vector>

// The arguments the program was started with (without the program itself), as UTF-8 whatever the
// system's code page: on Windows they are taken from the wide-character command line, since
// argv there holds them in the ANSI code page, which cannot hold every name.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes the console, where one is attached, show UTF-8 text as such (the protocol and messages
// are UTF-8 on every system), and standard output and error take the program's bytes unchanged.
void useUtf8Console();
