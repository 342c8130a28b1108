// Resources loaded by name: texts, list assets (JSON) and spawnable templates.
#pragma once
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

    /// A text resource, or nullptr when there is none. Names are plain (no folders).
    const std::string* text(std::string_view name);
    void addText(std::string name, std::string content);
    /// A list asset parsed from JSON, or nullptr (a file that does not parse logs one line).
    const Value* list(std::string_view name);
    void addList(std::string name, Value v);

    void addTemplate(std::string name, std::function<GameObject&(Engine&)> build);
    TemplatePtr getTemplate(std::string_view name) const;

    /// Names usable as resource file names: letters, digits, '_', '-', '.', space, non-ASCII; no "..".
    static bool validName(std::string_view name);

private:
    std::filesystem::path dir;
    Log* log;
    std::map<std::string, std::optional<std::string>, std::less<>> cache;
    std::map<std::string, std::optional<Value>, std::less<>> lists;
    std::map<std::string, TemplatePtr, std::less<>> templates;
};

}  // namespace engine
