// Whole-file reading and writing: the bytes of a file as one text. Every
// file that a program of ours writes over goes through ReplaceFileText, so a
// full disk or a failed write never leaves a file cut short.
//
//   std::string text;
//   if (ReadFileText("/proc/self/stat", text)) ...
//   std::string reason;
//   if (!ReplaceFileText("estimate/vms.dat", text, &reason))
//     report(CannotWriteMessage("estimate/vms.dat", reason));
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// The file's bytes into text; false (errno saying why, text unchanged) when
// it cannot be opened or any read of it fails, also for a directory.
bool ReadFileText(const std::string& path, std::string& text);

// Writes text under a temporary name in the same directory, checks every
// write, flushes it to the disk and renames it into place, so that a reader
// sees either the old or the new file whole, and a failed write leaves the
// old file as it was (the temporary one is removed). The file gets `mode`
// when one is given; else an existing file keeps its mode and a new one
// gets 0644. A link is followed, so the file it names is replaced and the
// link stays. False when anything failed; *reason (when given) then says
// why, as the system says it ("No space left on device").
bool ReplaceFileText(const std::string& path, const std::string& text, std::string* reason = nullptr,
                     std::optional<mode_t> mode = std::nullopt);

// The bytes of `from` written over `to` as ReplaceFileText does: `to` is
// the whole copy or stays as it was. False with *reason as above, also when
// `from` cannot be read (then `to` is not touched).
bool ReplaceFileCopy(const std::string& from, const std::string& to, std::string* reason = nullptr);

// The path for messages: a relative path completed with the working
// directory, without "." and ".." steps.
std::string FullPathText(const std::string& path);

// The operator's message for a file that could not be written:
// "Cannot write <full path>", then ": <reason>" when one is known.
std::string CannotWriteMessage(const std::string& path, const std::string& reason = "");
