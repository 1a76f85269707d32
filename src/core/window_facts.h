#pragma once
// Reads a window's styles, its class and its process for the inspector's
// pages and quilbo-cli, and changes single style flags. Whatever the other
// program answers is bounded: messages by time-outs, strings and property
// lists by caps.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/window_system.h"
#include "portable/window_facts.h"

namespace quilbo {

inline constexpr size_t kMaxWindowProperties = 256;
inline constexpr size_t kMaxFactTextLength = 32 * 1024;  // command lines, names

StyleFacts ReadStyleFacts(HWND hwnd);
ClassFacts ReadClassFacts(HWND hwnd);
// The facts of the window's process; the DPI rows are the window's own.
ProcessFacts ReadProcessFacts(HWND hwnd);
// The same for a process by ID, with no window (DPI facts stay unknown).
ProcessFacts ReadProcessFactsById(uint32_t processId);

// The account name of a security identifier as "DOMAIN\name", the SID's own
// text when the system knows no name, or none when the lookup did not
// answer within `timeoutMs`. The lookup may ask a domain controller over the
// network and wait as long as that takes, so it runs on a thread of its own
// that is left to finish (and remembered for the next question about the
// same SID) when it does not answer in time; no more than a few such threads
// wait at once. `lookup` stands in for the system's in tests.
using AccountLookup = std::optional<std::string> (*)(const std::vector<unsigned char>& sid);
inline constexpr DWORD kAccountLookupTimeoutMs = kQueryTimeoutMs;
Fact<std::string> AccountName(PSID sid, DWORD timeoutMs = kAccountLookupTimeoutMs,
                              AccountLookup lookup = nullptr);

// Sets or clears one flag of the window's word: GWL_STYLE / GWL_EXSTYLE by
// SetWindowLongPtr and a frame change, a list view's extended styles by its
// message. A window that does not answer a harmless message within the query
// time-out is left alone (TimedOut); Failed when the window is gone or the
// word cannot be changed.
SendOutcome SetStyleFlag(HWND hwnd, styles::StyleWord word, const styles::StyleFlag& flag, bool on);

}  // namespace quilbo
