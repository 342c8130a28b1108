// The designers' list asset "btnManager": which control names fall into which ad kind.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Resources;
class Log;
}  // namespace engine

namespace ads {

/// The kind of a control; the enumerator names are what designers see.
enum ADType : int {
    OV都弹广告按钮 = 0,
    OPPO广告的按钮 = 1,
    VIVO广告的按钮 = 2,
    测试原生的按钮 = 3,
    测试插屏的按钮 = 4,
    游戏操作的按钮 = 5,
    激励广告的按钮 = 6,
    不接广告的按钮 = 7,
    更新列表的按钮 = 8,
};
inline constexpr int kADTypeCount = 9;

/// The enumerator name of a kind ("" outside 0…8).
std::string_view adTypeName(ADType t);

/// The control names of one kind.
struct BtnList {
    explicit BtnList(ADType t) : name(adTypeName(t)), m_adType(t) {}
    std::string name;  ///< the kind's enumerator name
    ADType m_adType;
    std::vector<std::string> 按钮列表;

    ADType adType() const { return m_adType; }
    bool Contains(const std::string& btn_name) const;
    void Add(const std::string& btn_name);
    /// Removes the first occurrence.
    void Remove(const std::string& btn_name);
};

/// The asset: three logging flags (kept, read by nothing) and nine lists, one per kind, by position.
struct ADList {
    ADList();
    bool 关闭Log = false;
    bool 打印按钮名字 = true;
    bool 接口Log = false;
    std::vector<BtnList> 按钮列表;

    /// Parses the asset's JSON text. On a fault returns false with one line in `error`
    /// (naming `file` and the position; the first fault) and leaves this list as it was; every
    /// fault it can find goes to `errors`. What it can read past (a flag that is not a bool,
    /// lists past the nine) is a line in `warnings`.
    bool parse(std::string_view text, const std::string& file, std::string* error, std::vector<std::string>* warnings = nullptr,
               std::vector<std::string>* errors = nullptr);
    /// Loads the resource "btnManager" (btnManager.json). A missing or faulty file logs one
    /// error line and gives nine empty lists, so every control gets the default placement.
    static ADList load(engine::Resources& res, engine::Log& log);
};

/// What a tap on the control of this name asks the host for, as the binder decides it: the
/// placement of each kind that lists it, in the order they are asked for, then the one that
/// takes the default's place, else the default ("ShowADOnAnyWhere"). Each is "kind: placement".
std::vector<std::string> placementsOf(const ADList& list, const std::string& name);

}  // namespace ads
