// Automation requests: any line gets exactly one reply, one JSON object with "ok", and the game
// goes on. Each input is up to eight request lines for a fresh game at the title scene.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/automation.h"
#include "engine/core/engine.h"
#include "scenes/scenes.h"

namespace {

// Requests that would only make a run slow (many frames, a new GL context) or write files are left out.
bool slowOrOnDisk(const engine::Value& req) {
    const engine::Value* cmd = req.find("cmd");
    if (!cmd || !cmd->isString()) return false;
    const std::string& c = cmd->asString();
    if (c == "screenshot" || c == "gl_reset" || c == "quit") return true;
    auto num = [&](const char* k, double fallback) {
        const engine::Value* v = req.find(k);
        return v && v->isNumber() ? v->asNumber() : fallback;
    };
    if (c == "step") return num("frames", 1) > 30;
    if (c == "advance") return num("seconds", 0) / num("dt", 1.0 / 60) > 30;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::EngineOptions eo;
    eo.resourceDir = std::filesystem::path(RAGBRAWL_DATA_DIR) / "resources";
    engine::Engine eng(eo);
    auto script = std::make_unique<engine::ScriptTransport>();
    engine::ScriptTransport* s = script.get();
    eng.host().setTransport(std::move(script));
    scenes::registerAll(eng);
    int replies = 0;
    app::AutomationServer server(eng, s, [&](const std::string& line) {
        auto v = engine::parseJson(line);
        if (!v.value || !v.value->isObject() || line.find('\n') != std::string::npos) std::abort();
        if (!v.value->find("event")) {
            if (!v.value->find("ok") || !v.value->find("ok")->isBool()) std::abort();
            ++replies;
        }
    });
    eng.scenes().loadNow(0);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    for (int n = 0; n < 8 && !in.empty() && !server.finished(); ++n) {
        auto nl = in.find('\n');
        std::string line(in.substr(0, nl));
        in = nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1);
        if (auto req = engine::parseJson(line); req.value && slowOrOnDisk(*req.value)) continue;
        int before = replies;
        server.handle(line);
        if (replies != before + 1) std::abort();
    }
    return 0;
}
