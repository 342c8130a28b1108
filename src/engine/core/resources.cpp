#include "resources.h"

#include <fstream>
#include <sstream>

#include "log.h"

namespace engine {

bool Resources::validName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        bool ok = c >= 0x80 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return name.front() != '.';
}

static std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const std::string* Resources::text(std::string_view name) {
    if (auto it = cache.find(name); it != cache.end()) return it->second ? &*it->second : nullptr;
    std::optional<std::string> content;
    if (validName(name) && !dir.empty()) content = readFile(dir / (std::string(name) + ".txt"));
    auto [it, _] = cache.emplace(std::string(name), std::move(content));
    return it->second ? &*it->second : nullptr;
}

void Resources::addText(std::string name, std::string content) { cache[std::move(name)] = std::move(content); }

const Value* Resources::list(std::string_view name) {
    if (auto it = lists.find(name); it != lists.end()) return it->second ? &*it->second : nullptr;
    std::optional<Value> v;
    if (validName(name) && !dir.empty()) {
        auto file = dir / (std::string(name) + ".json");
        if (auto text = readFile(file)) {
            auto parsed = parseJson(*text);
            if (parsed.value) v = std::move(parsed.value);
            else if (log)
                log->error(file.string() + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + parsed.error);
        }
    }
    auto [it, _] = lists.emplace(std::string(name), std::move(v));
    return it->second ? &*it->second : nullptr;
}

void Resources::addList(std::string name, Value v) { lists[std::move(name)] = std::move(v); }

void Resources::addTemplate(std::string name, std::function<GameObject&(Engine&)> build) {
    auto t = std::make_shared<Template>();
    t->name = name;
    t->build = std::move(build);
    templates[std::move(name)] = std::move(t);
}

TemplatePtr Resources::getTemplate(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second;
}

}  // namespace engine
