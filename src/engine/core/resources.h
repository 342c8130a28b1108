// Resources loaded by name: texts, list assets (JSON) and spawnable templates.
#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "reflect.h"
#include "value.h"

namespace engine {

class Log;

/// Resources by name. Texts come from DIR/NAME.txt and lists from DIR/NAME.json unless
/// registered in code; templates are registered by the scene code.
class Resources {
public:
    explicit Resources(std::filesystem::path dir = {}, Log* log = nullptr) : dir(std::move(dir)), log(log) {}
    void setDirectory(std::filesystem::path d) { dir = std::move(d); cache.clear(); }
    const std::filesystem::path& directory() const { return dir; }

    /// Largest resource file read; a bigger one is refused as the reader stops at this.
    static constexpr std::size_t kMaxBytes = 4u << 20;

    /// A text resource, or nullptr when there is none, with `*why` (if given) set to why, in a
    /// few words without the file's name ("cannot open (No such file or directory)"). Names are
    /// plain (no folders).
    const std::string* text(std::string_view name, std::string* why = nullptr);
    void addText(std::string name, std::string content);
    /// A list asset parsed from JSON, or nullptr (a file that is refused or does not parse logs one line).
    const Value* list(std::string_view name);
    void addList(std::string name, Value v);

    void addTemplate(std::string name, std::function<GameObject&(Engine&)> build);
    TemplatePtr getTemplate(std::string_view name) const;

    /// Names usable as resource file names: letters, digits, '_', '-', '.', space, non-ASCII; no "..".
    static bool validName(std::string_view name);

private:
    std::filesystem::path dir;
    Log* log;
    struct Text {
        std::optional<std::string> content;
        std::string error;  ///< why there is no content
    };
    std::map<std::string, Text, std::less<>> cache;
    std::map<std::string, std::optional<Value>, std::less<>> lists;
    std::map<std::string, TemplatePtr, std::less<>> templates;
};

}  // namespace engine
