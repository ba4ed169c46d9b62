// The replay reader's JSON validation must accept exactly what cJSON (the
// parser the format names) accepts and end the root value where cJSON ends
// it; the strings and numbers it reads must be cJSON's. cJSON itself is the
// reference for every case here.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "json_control_bytes.h"
#include "json_text.h"

namespace {

struct Reference {
    bool valid;
    size_t end;  // offset of the end of the root value
};

// cJSON on the bytes followed by a zero byte, as replay opening hands them,
// except that the replay reader takes only JSON's own whitespace between
// tokens where cJSON skips every byte below 33.
Reference cjson_reference(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    const char* end = nullptr;
    cJSON* root = cJSON_ParseWithLengthOpts(copy.data(), copy.size(), &end, false);
    Reference r{root != nullptr, root != nullptr ? static_cast<size_t>(end - copy.data()) : 0};
    cJSON_Delete(root);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (r.valid && json_control_outside_strings(bytes, std::min(r.end, text.size()))) r = Reference{false, 0};
    return r;
}

// Control bytes between tokens are not whitespace to the replay reader, as
// they are to cJSON: a byte flipped into a replay file is found.
TEST(JsonText, OnlyJsonWhitespaceSeparatesTokens) {
    for (char c = 1; c < 32; ++c) {
        const bool space = c == '\t' || c == '\n' || c == '\r';
        for (const std::string& text : {std::string("[1,") + c + "2]", std::string(1, c) + "{}",
                                        std::string("{\"a\"") + c + ":1}"}) {
            const JsonValidation got = json_text_validate(text.data(), text.size());
            EXPECT_EQ(got.validity == JsonValidity::kValid, space) << "byte " << static_cast<int>(c);
            EXPECT_EQ(cjson_reference(text).valid, space) << "byte " << static_cast<int>(c);
        }
    }
    const std::string in_string = "[\"a\x01b\"]";
    EXPECT_EQ(json_text_validate(in_string.data(), in_string.size()).validity, JsonValidity::kValid)
        << "inside a string the byte is the string's (cJSON's rule)";
}

TEST(JsonText, AcceptsAndEndsExactlyAsCJson) {
    const std::string deep_ok = std::string(999, '[') + std::string(999, ']');
    const std::string too_deep = std::string(1001, '[') + std::string(1001, ']');
    const std::string at_limit = std::string(1000, '[') + std::string(1000, ']');
    const std::string long_number = "[" + std::string(70, '1') + "]";
    const std::string number_62 = "[" + std::string(62, '7') + "]";
    const std::string number_63 = "[" + std::string(63, '7') + "]";
    const std::vector<std::string> texts = {
        "{}", "[]", "3", "-0", "-", "01", "1.", ".5", "1e5", "1e", "1E+2", "1-2", "0x10", "+1", "1.5e-3",
        "null", "nul", "nullx", "true", "false", "fals", "\"a\"", "\"a", "\"\\\"\"", "\"\\u0041\"",
        "\"\\uZZZZ\"", "\"\\ud800\"", "\"\\ud800\\udc00\"", "\"\\udc00\"", "\"\\q\"", "\"a\\", "\"\\",
        "[1,]", "[,1]", "[1 2]", "[1,2]", "[ ]", "{\"a\":1,}", "{\"a\" 1}", "{\"a\":}", "{a:1}", "{\"a\":1 \"b\":2}",
        "{\"a\":[1,{\"b\":\"]}\"}],\"c\":null}", "  {}  ", "{}x", "{} {}", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF",
        "\xEF\xBB\xBF" "1", std::string("{\0\"a\":1}", 8), std::string("[1,\0 2]", 7), std::string("\"a\0b\"", 5),
        "\x01[1]", "[1]\x01", "", " ", "[", "{", "]", "[\"\\u00e9\"]", "[1e999]", "[-1e-999]",
        deep_ok, at_limit, too_deep, long_number, number_62, number_63, "[1.0e+]", "[--1]", "[1ee2]", "[0.e1]",
        "{\"a\":1}garbage", "[\"tab\there\"]", "[\"\\/\\b\\f\\n\\r\\t\"]"};
    for (const std::string& text : texts) {
        const Reference expected = cjson_reference(text);
        const JsonValidation got = json_text_validate(text.data(), text.size());
        EXPECT_EQ(got.validity == JsonValidity::kValid, expected.valid) << "text: " << text;
        if (expected.valid && got.validity == JsonValidity::kValid) {
            EXPECT_EQ(static_cast<size_t>(got.value_end - text.data()), expected.end) << "text: " << text;
        }
    }
}

TEST(JsonText, ReadsStringsNumbersAndMembersAsCJson) {
    const std::string text =
        R"({"s":"plain","e":"tab\tquote\"\u00e9\ud83d\ude00","z":"\u0000after","n":[3,-0.5,1e3,2.0,-2147483648,1.7976931348623157e308],)"
        R"("o":{"k":"first","k":"second"},"deep":[[1,[2]],{"x":"]"}],"last":true})";
    const JsonValidation v = json_text_validate(text.data(), text.size());
    ASSERT_EQ(v.validity, JsonValidity::kValid);
    const JsonValue root{v.root, v.value_end};
    cJSON* reference = cJSON_Parse(text.c_str());
    ASSERT_NE(reference, nullptr);

    for (const char* name : {"s", "e", "z"}) {
        std::string s;
        bool longer = true;
        ASSERT_TRUE(json_string(json_member(root, name), &s, 4096, &longer));
        EXPECT_FALSE(longer);
        EXPECT_EQ(s, cJSON_GetObjectItemCaseSensitive(reference, name)->valuestring) << name;
    }
    std::string capped;
    bool longer = false;
    ASSERT_TRUE(json_string(json_member(root, "s"), &capped, 3, &longer));
    EXPECT_EQ(capped, "pla");
    EXPECT_TRUE(longer);

    const cJSON* numbers = cJSON_GetObjectItemCaseSensitive(reference, "n");
    size_t i = 0;
    for (JsonValue n = json_first(json_member(root, "n")); json_present(n); n = json_next(n), ++i) {
        EXPECT_EQ(json_number(n), cJSON_GetArrayItem(numbers, static_cast<int>(i))->valuedouble) << i;
    }
    EXPECT_EQ(i, static_cast<size_t>(cJSON_GetArraySize(numbers)));
    EXPECT_EQ(json_count(json_member(root, "n"), 100), 6u);
    EXPECT_EQ(json_count(json_member(root, "n"), 2), 3u);  // stops once past the limit

    // The first of two equal names, as cJSON's member lookup finds it.
    std::string k;
    ASSERT_TRUE(json_string(json_member(json_member(root, "o"), "k"), &k, 64, &longer));
    EXPECT_EQ(k, "first");
    // Members after nested containers holding brackets in strings are found.
    EXPECT_EQ(json_kind(json_member(root, "last")), JsonKind::kTrue);
    EXPECT_EQ(json_count(json_member(root, "deep"), 10), 2u);
    EXPECT_EQ(json_kind(json_member(root, "missing")), JsonKind::kAbsent);
    cJSON_Delete(reference);
}


// Walks `value` against cJSON's tree of the same text: kinds, numbers,
// element counts and member names, asking for each container's count both
// before and after its elements have been walked (the walker remembers the
// ends and counts it has found).
void expect_same_tree(JsonValue value, const cJSON* reference, const std::string& where) {
    if (cJSON_IsArray(reference)) {
        ASSERT_EQ(json_kind(value), JsonKind::kArray) << where;
        const size_t size = static_cast<size_t>(cJSON_GetArraySize(reference));
        EXPECT_EQ(json_count(value, 1000), size) << where;
        size_t i = 0;
        for (JsonValue e = json_first(value); json_present(e); e = json_next(e), ++i) {
            ASSERT_LT(i, size) << where;
            expect_same_tree(e, cJSON_GetArrayItem(reference, static_cast<int>(i)), where + "[" + std::to_string(i) + "]");
        }
        EXPECT_EQ(i, size) << where;
        EXPECT_EQ(json_count(value, 1000), size) << where;
        if (size > 0) {
            EXPECT_EQ(json_count(value, size - 1), size) << where;  // limit + 1 once past it
        }
    } else if (cJSON_IsObject(reference)) {
        ASSERT_EQ(json_kind(value), JsonKind::kObject) << where;
        const cJSON* child = reference->child;
        for (JsonMember m = json_first_member(value); m.name.at != nullptr; m = json_next_member(m)) {
            ASSERT_NE(child, nullptr) << where;
            std::string name;
            bool longer = false;
            ASSERT_TRUE(json_string(m.name, &name, 4096, &longer));
            EXPECT_EQ(name, child->string) << where;
            expect_same_tree(m.value, child, where + "." + name);
            child = child->next;
        }
        EXPECT_EQ(child, nullptr) << where;
    } else if (cJSON_IsNumber(reference)) {
        ASSERT_EQ(json_kind(value), JsonKind::kNumber) << where;
        const double got = json_number(value);
        EXPECT_EQ(got, reference->valuedouble) << where;
        EXPECT_EQ(std::signbit(got), std::signbit(reference->valuedouble)) << where;
    }
}

TEST(JsonText, WalksNestedContainersAndNumbersAsCJsonAcrossDocumentsInOneBuffer) {
    // Two documents of the same length, one after the other in the same
    // buffer: nothing found in the first may answer for the second.
    std::string first =
        R"({"a":[{"s":1,"v":[1,2,3]},{"s":2,"v":[]}],"b":[[],[[]],[1,[2,[3]]]],"c":{"x":{"y":[4,5]}},"n":[-0,0,7]})";
    const std::string second =
        R"({"a":[{"s":1},{"s":2,"v":[9]},{"s":3,"v":[1,2]}],"b":[[[]],[]],"c":{"x":[4]},"n":[123456789012345,-1234567890123456,99999999999999999999,1.5]})";
    ASSERT_LT(first.size(), second.size());
    first.insert(first.size() - 1, second.size() - first.size(), ' ');
    std::vector<char> buffer(second.size() + 4);
    for (const std::string* text : {static_cast<const std::string*>(&first), &second}) {
        std::memset(buffer.data(), ' ', buffer.size());
        std::memcpy(buffer.data(), text->data(), text->size());
        const JsonValidation v = json_text_validate(buffer.data(), buffer.size());
        ASSERT_EQ(v.validity, JsonValidity::kValid);
        std::string terminated(buffer.begin(), buffer.end());
        cJSON* reference = cJSON_Parse(terminated.c_str());
        ASSERT_NE(reference, nullptr);
        expect_same_tree(JsonValue{v.root, v.value_end}, reference, "root");
        // Walked a second time, from what was remembered the first time.
        expect_same_tree(JsonValue{v.root, v.value_end}, reference, "root");
        cJSON_Delete(reference);
    }
}

}  // namespace
