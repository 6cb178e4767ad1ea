#pragma once

// The command line's own texts (UTF-8).
extern const char* const kUsage;
extern const char* const kHelp;
