/*
 * Answers lookups from in-memory maps and goes to the folder only on the first request for a text
 * or list. The outcome, a failure included, stays in the map, so later requests for that name read
 * no file. Content registered from code lands in the same maps and is therefore found before the
 * disk is tried.
 */
#include "resources.h"

#include "log.h"
#include "read_file.h"

namespace engine {

bool Resources::validName(std::string_view name) {
    // Length counts bytes, not characters. Slashes fail the loop below and ".." fails here, so
    // "a/b" and "a..b" are both refused and a name can't lead out of the folder.
    if (name.empty() || name.size() > 200 || name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        bool ok = c >= 0x80 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return name.front() != '.';
}

const std::string* Resources::text(std::string_view name, std::string* why) {
    auto it = cache.find(name);
    if (it == cache.end()) {
        Text t;
        if (!validName(name)) t.error = "not a resource name";
        else if (dir.empty()) t.error = "no resource folder";
        else {
            auto file = dir / (std::string(name) + ".txt");
            t.content = readFile(file, kMaxBytes, &t.error);
            // For the path "d/a.txt", 7 characters long, the first 9 are cut. An empty error stays
            // empty.
            t.error.erase(0, file.string().size() + 2);  // the caller names the file
        }
        it = cache.emplace(std::string(name), std::move(t)).first;
    }
    if (!it->second.content && why) *why = it->second.error;
    return it->second.content ? &*it->second.content : nullptr;
}

// Replaces a cached failure too. The name isn't checked, and lookup precedes validation, so a name
// validName() refuses still works here.
void Resources::addText(std::string name, std::string content) { cache[std::move(name)] = Text{std::move(content), {}}; }

const Value* Resources::list(std::string_view name) {
    if (auto it = lists.find(name); it != lists.end()) return it->second ? &*it->second : nullptr;
    std::optional<Value> v;
    if (validName(name) && !dir.empty()) {
        auto file = dir / (std::string(name) + ".json");
        std::string error;
        // An absent file is a normal miss: it logs nothing, but is remembered as null.
        bool missing = false;
        if (auto text = readFile(file, kMaxBytes, &error, &missing)) {
            auto parsed = parseJson(*text);
            if (parsed.value) v = std::move(parsed.value);
            else if (log)
                log->error(file.string() + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + parsed.error);
        } else if (!missing && log) {
            log->error(error);
        }
    }
    auto [it, _] = lists.emplace(std::string(name), std::move(v));
    return it->second ? &*it->second : nullptr;
}

void Resources::addList(std::string name, Value v) { lists[std::move(name)] = std::move(v); }

void Resources::addTemplate(std::string name, std::function<GameObject&(Engine&)> build) {
    auto t = std::make_shared<Template>();
    // Copied, because the name is moved into the map key below.
    t->name = name;
    t->build = std::move(build);
    templates[std::move(name)] = std::move(t);
}

TemplatePtr Resources::getTemplate(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second;
}

}  // namespace engine
