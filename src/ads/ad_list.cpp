/*
 * Turns the JSON text of the button list into nine lists of control names and tells which
 * placements a given name leads to. load picks the text, from a file in the resource folder or
 * from the registered list, and hands it to parse, which fills a separate ADList and moves it over
 * the current one only when no fault was found. placementsOf then looks a name up in the result.
 * One index ties it together: a position in kNames, in the JSON array and in the ADList vector is
 * the ADType value, so all must keep the same order.
 */
#include "ads/ad_list.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/core/read_file.h"
#include "engine/core/resources.h"
#include "engine/core/value.h"

namespace ads {

namespace {
// When kADTypeCount grows, add the name here too: with too few initialisers the array still
// compiles and its tail holds empty views.
constexpr std::array<std::string_view, kADTypeCount> kNames = {
    "OV都弹广告按钮", "OPPO广告的按钮", "VIVO广告的按钮", "测试原生的按钮", "测试插屏的按钮",
    "游戏操作的按钮", "激励广告的按钮", "不接广告的按钮", "更新列表的按钮",
};

std::string at(const std::string& file, const engine::Value& v) {
    return file + ":" + std::to_string(v.line) + ":" + std::to_string(v.column);
}
}  // namespace

// ADType has int as its fixed underlying type, so a cast can yield -1 or 9; the range check keeps
// such values from indexing outside kNames.
std::string_view adTypeName(ADType t) {
    int i = static_cast<int>(t);
    return i >= 0 && i < kADTypeCount ? kNames[static_cast<std::size_t>(i)] : std::string_view();
}

bool BtnList::Contains(const std::string& btn_name) const {
    return std::find(按钮列表.begin(), 按钮列表.end(), btn_name) != 按钮列表.end();
}

// Duplicates are kept, so a name added twice is still found by Contains after one Remove.
void BtnList::Add(const std::string& btn_name) { 按钮列表.push_back(btn_name); }

void BtnList::Remove(const std::string& btn_name) {
    auto it = std::find(按钮列表.begin(), 按钮列表.end(), btn_name);
    if (it != 按钮列表.end()) 按钮列表.erase(it);
}

// Creates the lists in enum order, so that 按钮列表[i] is the list of kind i; parse and placementsOf
// index on that basis.
ADList::ADList() {
    for (int i = 0; i < kADTypeCount; ++i) 按钮列表.emplace_back(static_cast<ADType>(i));
}

bool ADList::parse(std::string_view text, const std::string& file, std::string* error, std::vector<std::string>* warnings,
                   std::vector<std::string>* errors) {
    std::vector<std::string> faults;
    // Used for faults that leave nothing further to read. Faults that allow reading on are pushed
    // to `faults` directly and reported together at the end.
    auto fail = [&](std::string why) {
        faults.push_back(std::move(why));
        if (error) *error = faults.front();
        if (errors) *errors = faults;
        return false;
    };
    auto warn = [&](std::string why) {
        if (warnings) warnings->push_back(std::move(why));
    };
    auto parsed = engine::parseJson(text);
    if (!parsed.value)
        return fail(file + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + parsed.error);
    const engine::Value& root = *parsed.value;
    if (!root.isObject()) return fail(at(file, root) + ": expected an object with the three flags and \"按钮列表\"");
    ADList out;
    // The pointers lead into `out`, which still holds the defaults, so the value named in a
    // warning below is the default and not what this list held before.
    const std::pair<const char*, bool*> flags[] = {{"关闭Log", &out.关闭Log}, {"打印按钮名字", &out.打印按钮名字}, {"接口Log", &out.接口Log}};
    for (auto& [key, dst] : flags) {
        const engine::Value* f = root.find(key);
        if (!f) continue;  // a flag left out keeps its default
        // The flags change nothing: a wrong one must not cost the designers their sorting.
        if (!f->isBool()) {
            warn(at(file, *f) + ": \"" + key + "\" must be true or false, not " + f->typeName() + "; using " +
                 (*dst ? "true" : "false"));
            continue;
        }
        *dst = f->asBool();
    }
    const engine::Value* lists = root.find("按钮列表");
    if (!lists) return fail(at(file, root) + ": no \"按钮列表\" (nine lists, one per kind)");
    if (!lists->isArray()) return fail(at(file, *lists) + ": \"按钮列表\" must be an array of nine lists, not " + lists->typeName());
    const auto& arr = lists->asArray();
    // No return here, so the lists that are present still get checked. With 7 lists the message
    // names position 7, 不接广告的按钮; the size is below nine in this branch, which keeps
    // kNames[arr.size()] in range.
    if (arr.size() < static_cast<std::size_t>(kADTypeCount))
        faults.push_back(at(file, *lists) + ": \"按钮列表\" has " + std::to_string(arr.size()) + " lists; it needs " +
                         std::to_string(kADTypeCount) + " (position " + std::to_string(arr.size()) + " is missing: " +
                         std::string(kNames[arr.size()]) + ")");
    // Lookups go by position: the nine come first, whatever follows them.
    if (arr.size() > static_cast<std::size_t>(kADTypeCount))
        warn(at(file, arr[kADTypeCount]) + ": \"按钮列表\" has " + std::to_string(arr.size()) + " lists; the first " +
             std::to_string(kADTypeCount) + " are used, the rest ignored");
    // Each list is read to its end, so one pass names every fault.
    for (std::size_t i = 0; i < std::min(arr.size(), static_cast<std::size_t>(kADTypeCount)); ++i) {
        const engine::Value& entry = arr[i];
        std::string where = at(file, entry) + ": \"按钮列表\" position " + std::to_string(i) + " (" + std::string(kNames[i]) + ")";
        // An entry is {"name": …, "按钮列表": [names]} or just the array of names.
        const engine::Value* names = &entry;
        if (entry.isObject()) {
            // From here `names` is the inner array. The entry's "name" is not read: position alone
            // decides the kind, so reordering entries moves their controls to other kinds.
            names = entry.find("按钮列表");
            if (!names) {
                faults.push_back(where + ": no \"按钮列表\"");
                continue;
            }
        }
        if (!names->isArray()) {
            faults.push_back(where + ": expected a list of control names, not " + names->typeName());
            continue;
        }
        for (std::size_t j = 0; j < names->asArray().size(); ++j) {
            const engine::Value& n = names->asArray()[j];
            if (!n.isString()) {
                faults.push_back(at(file, n) + ": \"按钮列表\" position " + std::to_string(i) + ", name " + std::to_string(j) +
                                 ": expected a string, not " + n.typeName());
                // Skips just this name; the rest of the list is still read, though the fault makes
                // the whole parse fail later.
                continue;
            }
            out.按钮列表[i].Add(n.asString());
        }
    }
    // Nothing has touched this list up to here, so one bad name among many leaves it entirely as
    // it was. Warnings are already in the caller's vector by now, even when the result is false.
    if (!faults.empty()) {
        if (error) *error = faults.front();
        if (errors) *errors = faults;
        return false;
    }
    *this = std::move(out);
    return true;
}

std::vector<std::string> placementsOf(const ADList& list, const std::string& name) {
    // Checks the index against the actual size because 按钮列表 is a public vector that a caller may
    // have shortened.
    auto in = [&](ADType t) {
        auto i = static_cast<std::size_t>(t);
        return i < list.按钮列表.size() && list.按钮列表[i].Contains(name);
    };
    auto says = [](ADType t, std::string_view what) { return std::string(adTypeName(t)) + ": " + std::string(what); };
    std::vector<std::string> out;
    // The independent kinds, in the order a tap asks for them.
    const std::pair<ADType, std::string_view> independent[] = {{OV都弹广告按钮, "ShowOV"},         {OPPO广告的按钮, "ShowOPPO"},
                                                               {VIVO广告的按钮, "ShowVIVO"},       {测试原生的按钮, "ShowTestNative"},
                                                               {测试插屏的按钮, "ShowTestTable"},  {更新列表的按钮, "the list refreshed"}};
    // Kinds add up here: a name listed under both 测试原生的按钮 and 测试插屏的按钮 gets two lines, and one of
    // the lines below still follows.
    for (auto& [t, what] : independent)
        if (in(t)) out.push_back(says(t, what));
    // The first of these takes the default's place.
    if (in(游戏操作的按钮)) out.push_back(says(游戏操作的按钮, "ShowADOnPlay"));
    else if (in(激励广告的按钮)) out.push_back(says(激励广告的按钮, "no placement (its rewarded video is its own)"));
    else if (in(不接广告的按钮)) out.push_back(says(不接广告的按钮, "no placement"));
    else out.push_back("默认广告: ShowADOnAnyWhere");
    return out;
}

ADList ADList::load(engine::Resources& res, engine::Log& log) {
    ADList list;
    std::string file = (res.directory() / "btnManager.json").string();
    std::string text, why = file + ": no resource folder";
    // Starts true so that the registered list is also tried when there is no resource folder and
    // readFile is never called.
    bool missing = true;
    if (auto read = res.directory().empty() ? std::nullopt : engine::readFile(file, engine::Resources::kMaxBytes, &why, &missing)) {
        // The registered list stands in only for a missing file. If `missing` comes back false,
        // the read failed for another reason, and that is logged below rather than covered up by
        // other data.
        text = std::move(*read);
    } else if (const engine::Value* registered = missing ? res.list("btnManager") : nullptr) {
        // `file` changes along with the text, so that messages from parse name the source really
        // used.
        file = "btnManager";
        text = registered->dump();
    } else {
        log.error(why + "; cannot read the button list, so every control gets the default placement");
        return list;
    }
    std::string error;
    std::vector<std::string> warnings;
    // A failed parse leaves `list` as constructed, with nine empty lists, which is why the default
    // placement applies to every control.
    if (!list.parse(text, file, &error, &warnings)) log.error(error + "; every control gets the default placement");
    for (auto& w : warnings) log.warning(w);
    return list;
}

}  // namespace ads
