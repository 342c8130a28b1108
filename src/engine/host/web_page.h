// Opening a web page in the system's browser, the one way the game and the stand-in hosts do it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

/// The system's browser: takes an address, true when it was handed over.
using SystemBrowser = std::function<bool(const std::string& url)>;

/// Longest page address opened (browsers take about this much).
inline constexpr std::size_t kMaxPageAddress = 2048;

/// Opens an https address (anything else is refused): with the command named by
/// $RAGBRAWL_BROWSER when that is set (a stand-in for tests and kiosks, given the address as its
/// one argument, no shell), else with `browser` where there is one. Returns the line to log.
std::string openWebPage(const std::string& url, const SystemBrowser& browser);

}  // namespace engine
