// BadWordTest: whether a text is, or contains, a blocked word. The words come from the text
// resource "BadWord" (BadWord.txt), split once and kept for the run; the checker makes itself
// on first use.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace uikit {

class BadWordTest : public engine::Component {
public:
    static constexpr std::string_view typeName = "BadWordTest";
    static void reflect(engine::TypeBuilder<BadWordTest>& t);

    static inline engine::Ref<BadWordTest> instance;
    /// The word file's text; set in the editor or loaded on first use.
    std::optional<std::string> badWordText;
    std::vector<std::string> BadWordList;

    /// Contains some blocked word (prepares first).
    static bool HaveBadWord(engine::Engine& e, const std::string& str);
    static bool new_BadWordTest(const std::string& str);
    /// Is exactly a blocked word (prepares first).
    static bool IsBadWord(engine::Engine& e, const std::string& str);
    static bool f_BadWordTest(const std::string& str);
    static bool IsNotBadWord(engine::Engine& e, const std::string& str);
    /// Prepares the checker without checking anything.
    static void CreateBadWordTestManager(engine::Engine& e);

    /// The entries of a word file: pieces between "、", "," and line feeds, in file order.
    /// Empty pieces are dropped and a carriage return ending a piece is cut, so a trailing
    /// line end or CRLF line ends do not make every text blocked or hide a word.
    static std::vector<std::string> split(std::string_view text);

    /// Editor set-up: fixed name "BadWordTestManager", zeroed transform, "敏感词检测器已就绪".
    void setUp();
    void awake() override;

private:
    static void prepare(engine::Engine& e);
    static void CreateBadWordTestInstance(engine::Engine& e);
    void LoadBadWordText();
    void BuildBadWordList();
};

}  // namespace uikit
