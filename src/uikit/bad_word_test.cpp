/*
 * Answers whether a text contains, or equals, an entry of a blocked-word list held by one shared
 * component. HaveBadWord and IsBadWord first run prepare, which creates the component when the
 * instance reference is empty, then loads the word text, then splits it into the list. Each stage
 * keeps what is already there, so once the list is filled a call goes on to a linear scan of it.
 * new_BadWordTest and f_BadWordTest skip the preparation and judge by whatever the instance holds
 * at that moment.
 */
#include "uikit/bad_word_test.h"

#include <algorithm>

#include "ads/vorn_kuozhan.h"
#include "engine/core/single_instance.h"

namespace uikit {

void BadWordTest::reflect(engine::TypeBuilder<BadWordTest>& t) { t.field("BadWordList", &BadWordTest::BadWordList); }

void BadWordTest::awake() {
    engine::claimSingleInstance(*this, instance, {.extraMarkedToo = true});
}

void BadWordTest::setUp() {
    if (gameObject().name() != "BadWordTestManager") gameObject().setName("BadWordTestManager");
    ads::Vorn_KuoZhan::Zero(transform());
    log().info("敏感词检测器已就绪");
}

void BadWordTest::CreateBadWordTestInstance(engine::Engine& e) {
    if (instance) {
        e.log().info("敏感词检测器已创建");
        return;
    }
    e.log().info("敏感词检测器不存在，创建敏感词检测器");
    auto& go = e.createObject("New Game Object");
    auto& c = go.addComponent<BadWordTest>();
    c.setUp();
}

void BadWordTest::LoadBadWordText() {
    if (badWordText) {
        log().info("已加载屏蔽词文件");
        return;
    }
    log().info("没有加载屏蔽词文件");
    std::string why;
    const std::string* text = resources().text("BadWord", &why);
    // On failure badWordText stays unset and the list is not built from it, so the next prepare
    // tries the file again and logs the error again.
    if (!text) {
        log().error((resources().directory() / "BadWord.txt").string() + ": cannot read the word file (" + why +
                    "); no text counts as blocked");
        return;
    }
    badWordText = *text;
    log().info("屏蔽词文件加载成功");
}

std::vector<std::string> BadWordTest::split(std::string_view text) {
    static constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";  // 、
    std::vector<std::string> out;
    // Editors on Windows save UTF-8 with a byte-order mark; it is no part of the first word.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto add = [&](std::string_view piece) {
        while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        if (!piece.empty()) out.emplace_back(piece);
    };
    std::size_t start = 0, i = 0;
    // Scanning byte by byte is sound in UTF-8: no byte inside a multi-byte character equals ',' or
    // a line feed. "ab、cd,,ef\r\n" gives "ab", "cd", an empty piece that is dropped, and "ef" once
    // its '\r' is cut.
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == '\n') {
            add(text.substr(start, i - start));
            start = ++i;
        } else if (text.compare(i, kIdeographicComma.size(), kIdeographicComma) == 0) {
            add(text.substr(start, i - start));
            start = i += kIdeographicComma.size();
        } else {
            ++i;
        }
    }
    // The last word may have no separator after it. When the text ends in one, start equals the
    // size, which substr accepts, and the empty piece is dropped.
    add(text.substr(start));
    return out;
}

void BadWordTest::BuildBadWordList() {
    // A list filled beforehand, for instance through the reflected field, wins over the file.
    if (!BadWordList.empty()) {
        log().info("已加载屏蔽词列表");
        return;
    }
    log().info("没有加载屏蔽词列表");
    if (!badWordText) return;
    BadWordList = split(*badWordText);
    log().info("屏蔽词列表加载成功");
}

void BadWordTest::prepare(engine::Engine& e) {
    CreateBadWordTestInstance(e);
    if (auto* c = instance.get()) {
        c->LoadBadWordText();
        c->BuildBadWordList();
    }
}

bool BadWordTest::new_BadWordTest(const std::string& str) {
    auto* c = instance.get();
    if (!c) return false;
    // Plain byte search, so case matters and a blocked "ab" also matches inside "cabin".
    return std::any_of(c->BadWordList.begin(), c->BadWordList.end(),
                       [&](const std::string& w) { return str.find(w) != std::string::npos; });
}

bool BadWordTest::f_BadWordTest(const std::string& str) {
    auto* c = instance.get();
    if (!c) return false;
    return std::find(c->BadWordList.begin(), c->BadWordList.end(), str) != c->BadWordList.end();
}

bool BadWordTest::HaveBadWord(engine::Engine& e, const std::string& str) {
    prepare(e);
    return new_BadWordTest(str);
}

bool BadWordTest::IsBadWord(engine::Engine& e, const std::string& str) {
    prepare(e);
    return f_BadWordTest(str);
}

bool BadWordTest::IsNotBadWord(engine::Engine& e, const std::string& str) { return !IsBadWord(e, str); }

void BadWordTest::CreateBadWordTestManager(engine::Engine& e) { prepare(e); }

}  // namespace uikit
