/*
 * The standard streams stay untouched here, so Buffers holds nothing.
 */
#include "terminal_streams.h"

struct TerminalStreams::Buffers {};

TerminalStreams::TerminalStreams() = default;
TerminalStreams::~TerminalStreams() = default;
