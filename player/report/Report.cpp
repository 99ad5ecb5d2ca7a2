/*
 * Puts failures into words. Report, and through it ReportNote, ReportErrors and Fail, leads each
 * line with the program's name, while ReportReadErrors prints the place of each error instead. The
 * text functions print nothing: they build strings for a caller to put into its own message, the
 * two for system codes sharing SystemText.
 */
#include "player/report/Report.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace player {

void Report(const std::string& line) { std::fprintf(stderr, "%s: %s\n", kProgramName, line.c_str()); }

void ReportNote(const std::string& line) { Report("note: " + line); }

void ReportErrors(const std::vector<std::string>& errors) {
    constexpr size_t kShown = 20;
    for (size_t i = 0; i < errors.size() && i < kShown; ++i) Report(errors[i]);
    // With 25 errors, 20 are printed and this line says "and 5 more errors, not shown".
    if (errors.size() > kShown) Report("and " + std::to_string(errors.size() - kShown) + " more errors, not shown");
}

void ReportReadErrors(const std::vector<ReadError>& errors) {
    for (const ReadError& error : errors) std::fprintf(stderr, "%s\n", error.Text().c_str());
}

ExitCode Fail(const std::string& message, ExitCode code) {
    Report(message);
    return code;
}

std::string Counted(size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string OpenFailureText(const std::string& path) {
    // Saved before anything else, since the folder check below makes system calls of its own that
    // may change errno.
    int error = errno;
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored) ? "it is a folder" : std::strerror(error);
}

namespace {

// The system's text for `code` followed by `number`, or `number` alone when it has none.
std::string SystemText(unsigned long code, const std::string& number) {
    char* text = nullptr;
    // The system allocates the text and stores its address in `text`, hence the cast of a pointer
    // to the pointer. Inserts are ignored because no arguments are passed for placeholders such as
    // %1.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = text ? text : "";
    // When no text was found the pointer is still null, which LocalFree accepts.
    LocalFree(text);
    // System messages end in a line break, which would push the number onto a line of its own.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? number : message + " " + number;
}

}  // namespace

std::string Win32ErrorText(unsigned long code) { return SystemText(code, "(error " + std::to_string(code) + ")"); }

std::string HresultText(long result) {
    char number[16];
    std::snprintf(number, sizeof number, "(0x%08lX)", static_cast<unsigned long>(result));
    return SystemText(static_cast<unsigned long>(result), number);
}

}  // namespace player
