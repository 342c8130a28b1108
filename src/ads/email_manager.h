// EmailManager: the support mail label. When shown it tells the host its name and set-method;
// the host answers with the mailbox, or "-1" to hide the label.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

/// Longest service setting taken: a page address (kMaxPageAddress) and the mail suffix, an at
/// sign and a domain name (at most 253 bytes).
inline constexpr std::size_t kMaxServiceSetting = 2048, kMaxMailSuffix = 254;
/// Longest mailbox a host answer may name (the local part of an address).
inline constexpr std::size_t kMaxMailbox = 64;

class EmailManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "EmailManager";
    static void reflect(engine::TypeBuilder<EmailManager>& t);

    /// The suffix when the "services" settings give none.
    static constexpr std::string_view kDefaultMailSuffix = "@ragbrawl.example.com";

    engine::Ref<engine::Text> EmailNum;
    std::string TestValue = "1234567890";
    /// The at sign and the support mail domain appended to the mailbox; empty: from the
    /// "services" settings ("mailSuffix").
    std::string mailSuffix;

    /// Guarded three-argument "SetEmail"; a failure logs its note.
    void SetEmail(const std::string& EmailManagerName, const std::string& SetMethod, const std::string& testValue);
    /// Host answer: "-1" hides the label, anything else is the mailbox shown.
    void setEmail(const std::string& value);
    /// The suffix in use.
    const std::string& suffix();
    /// Editor set-up: fixed name, top-left placement and the label's style.
    void setUp();
    void onEnable() override;
};

/// A text setting of the "services" resource (services.json), or `fallback` when the file or
/// the key is missing; a key that is not a string, or longer than `maxBytes`, logs one line
/// (with the file's line:column) and gives the fallback.
std::string serviceSetting(engine::Engine& e, std::string_view key, std::string_view fallback,
                           std::size_t maxBytes = kMaxServiceSetting);
/// The same check of an already parsed services document (null: none); `*warning` is set to
/// the line to log when the fallback is given for a reason.
std::string serviceSetting(const engine::Value* services, std::string_view key, std::string_view fallback, std::size_t maxBytes,
                           std::string* warning);

/// The built-in service pages, for a services.json without them.
inline constexpr std::string_view kDefaultMoreGamesUrl = "https://www.example.com/ragbrawl/more-games";
inline constexpr std::string_view kDefaultPolicyUrl = "https://www.example.com/ragbrawl/privacy";

}  // namespace ads
