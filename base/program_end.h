// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a program of ours ends, whatever ends it.
//
// A signal whose default action ends the program would end it anywhere:
// between writing a temporary and renaming it, in the middle of a batch.
// Each program blocks every such signal in all its threads from the first
// line of main and takes them as requests to stop (a signalfd, or a look
// between two files), so that it stops where nothing is left half done.
// With SIGPIPE blocked, a write into a pipe whose reader has gone fails
// with EPIPE like any other write error.
//
// Output that could not be written (a full disk behind standard output, a
// closed standard error, a reader that went away) is a failure of the
// command: finish_standard_output turns it into a non-zero exit.

#include <signal.h>

namespace korvel {

// The signals that end a program unless it takes them, which a program can
// take: SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGXCPU; less those the program was
// started with ignored (SIGHUP under nohup), which stay ignored.
sigset_t ending_signals();

// Blocks the ending signals in this thread, and so in every thread it
// starts afterwards. First thing in main, before any library starts one.
void block_ending_signals();

// An ending signal pending for this thread or the process, 0 when none is;
// it stays pending.
int pending_ending_signal();

// Holds each of the descriptors 0, 1 and 2 that is closed with something
// opened for reading only (/dev/null for input, the root folder for
// output): no file the program opens later takes its number (and the
// program's messages with it), and writing to it still fails, as it did
// while it was closed.
void hold_closed_standard_descriptors();

// At the end of main: flushes standard output and error. Returns `status`;
// when that is 0 and either stream could not be written, 1, and then a line
// on standard error when that still works (none for a broken pipe: its
// reader left on purpose).
int finish_standard_output(const char* program, int status);

// After the program has cleaned up: ends it by an ending signal still
// pending (one it did not take), as the signal itself would have ended it,
// so that the shell sees what ended it. SIGPIPE is dropped: the write that
// raised it has already failed and counts in the exit status. Returns when
// none is pending.
void end_by_pending_signal();

}  // namespace korvel
