#include "core/utilities/StringUtilities.h"

#include "core/utilities/CStringTokenizer.h"

#include <cstring>
#include <string>
#include <vector>

namespace Velk::CoreUtilities {

using Velk::Core::CCharString;
using Velk::Core::CStringTokenizer;

namespace {

// Index of pattern in text at or after from, -1 when absent.
int32_t IndexOf(const std::string& text, const CCharString& pattern, int32_t from)
{
    if (from < 0)
        from = 0;
    if (size_t(from) > text.size())
        return -1;
    const size_t at = text.find(pattern.GetString(), size_t(from), size_t(pattern.GetLength()));
    return at == std::string::npos ? -1 : int32_t(at);
}

void AppendRemainingTokens(CCharString& result, CStringTokenizer& tokenizer)
{
    while (!tokenizer.IsDone()) {
        result.Append(tokenizer.GetToken());
        tokenizer.Next();
    }
}

bool IsPunctuation(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool IsRemovablePunctuation(char c)
{
    return IsPunctuation(c) && c != '(' && c != ')';
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

int32_t RemovePunctuation(std::string& word, int32_t n)
{
    for (int32_t i = int32_t(word.size()) - 1; i >= 0 && n > 0; --i) {
        if (IsRemovablePunctuation(word[size_t(i)])) {
            word.erase(size_t(i), 1);
            --n;
        }
    }
    return n;
}

int32_t RemoveVowels(std::string& word, int32_t n)
{
    for (int32_t i = int32_t(word.size()) - 1; i >= 1 && n > 0; --i) {
        if (IsVowel(word[size_t(i)])) {
            word.erase(size_t(i), 1);
            --n;
        }
    }
    return n;
}

int32_t RemoveDoubledLetters(std::string& word, int32_t n, bool allowPunctuation)
{
    const std::string before = word;
    for (int32_t i = int32_t(before.size()) - 1; i >= 1 && n > 0; --i) {
        const char c = before[size_t(i)];
        if (c != before[size_t(i) - 1])
            continue;
        if (IsLower(c) || (allowPunctuation && IsRemovablePunctuation(c))) {
            word.erase(size_t(i), 1); // only characters to the right have moved
            --n;
        }
    }
    return n;
}

int32_t RemoveInnerLowercase(std::string& word, int32_t n, bool allowPunctuation)
{
    auto removable = [allowPunctuation](char c) {
        return IsLower(c) || (allowPunctuation && IsRemovablePunctuation(c));
    };
    for (int32_t i = int32_t(word.size()) - 2; i >= 1 && n > 0; --i) {
        if (removable(word[size_t(i)])) {
            word.erase(size_t(i), 1);
            --n;
        }
    }
    if (word.size() >= 2 && n > 0 && removable(word.back())) {
        word.pop_back();
        --n;
    }
    return n;
}

// Drops the first `drop` blanks met from the right.
std::string JoinWords(const std::string& text, int32_t drop)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == ' ' && drop > 0) {
            --drop;
            continue;
        }
        result.push_back(text[i]);
    }
    return std::string(result.rbegin(), result.rend());
}

} // namespace

void TranslateWildcardName(CCharString& result,
                           const char* text,
                           const char* fromPattern,
                           const char* toPattern,
                           char wildcard,
                           bool singleCharacter)
{
    result.Clear();
    const std::string source = text ? text : "";
    const CCharString from(fromPattern ? fromPattern : "");
    const CCharString to(toPattern ? toPattern : "");
    CStringTokenizer f(from, wildcard);
    CStringTokenizer t(to, wildcard);
    f.Start();
    t.Start();

    if (f.IsDone()) {
        AppendRemainingTokens(result, t);
        return;
    }

    const int32_t length = int32_t(source.size());
    int32_t position = IndexOf(source, f.GetToken(), 0) + f.GetToken().GetLength();
    f.Next();

    for (;; t.Next()) {
        if (f.IsDone()) {
            AppendRemainingTokens(result, t);
            return;
        }
        if (t.IsDone())
            return;
        result.Append(t.GetToken());

        int32_t end;
        if (!f.GetToken().IsEmpty())
            end = IndexOf(source, f.GetToken(), position);
        else if (singleCharacter)
            end = position + 1;
        else {
            f.Next();
            if (!f.IsDone())
                continue;
            end = length;
        }

        if (position >= 0 && end >= 0) {
            // Bounded by the text: a text that does not match the pattern
            // must not make us read past its end.
            const int32_t first = position < length ? position : length;
            const int32_t last = end < length ? end : length;
            if (last > first)
                result.Append(source.data() + first, last - first, false);
        }
        position = end + f.GetToken().GetLength();
        f.Next();
    }
}

CCharString AbbreviateString(const char* text, int32_t maxLength, bool allowPunctuation)
{
    const std::string source = text ? text : "";
    int32_t excess = int32_t(source.size()) - maxLength;
    if (excess < 0)
        return CCharString(source.c_str());

    int32_t blanks = 0;
    for (char c : source)
        if (c == ' ')
            ++blanks;
    if (excess - blanks <= 0)
        return CCharString(JoinWords(source, excess).c_str());

    excess -= blanks;
    std::vector<std::string> words;
    for (size_t i = 0; i < source.size();) {
        const size_t next = source.find(' ', i);
        const size_t end = next == std::string::npos ? source.size() : next;
        if (end > i)
            words.emplace_back(source, i, end - i);
        i = end + 1;
    }

    auto pass = [&](auto step) {
        for (size_t w = words.size(); w-- > 0 && excess > 0;)
            excess = step(words[w], excess);
    };
    if (allowPunctuation)
        pass([](std::string& word, int32_t n) { return RemovePunctuation(word, n); });
    pass([](std::string& word, int32_t n) { return RemoveVowels(word, n); });
    pass([&](std::string& word, int32_t n) { return RemoveDoubledLetters(word, n, allowPunctuation); });
    pass([&](std::string& word, int32_t n) { return RemoveInnerLowercase(word, n, allowPunctuation); });

    std::string joined;
    for (const std::string& word : words)
        joined += word;
    if (excess > 0) {
        const int32_t keep = int32_t(joined.size()) - excess;
        joined.resize(size_t(keep > 0 ? keep : 0));
    }
    return CCharString(joined.c_str());
}

uint32_t IntToFourCharCode(int value)
{
    CCharString digits;
    Velk::Core::IntToString(value, digits);
    const char* s = digits.GetString();
    const int32_t length = digits.GetLength();
    uint32_t code = 0;
    for (int32_t k = 3; k >= 0; --k) {
        const int32_t i = length - 1 - k; // k-th character from the end
        const unsigned char c = i >= 0 ? static_cast<unsigned char>(s[i]) : '0';
        code |= uint32_t(c) << (8 * k);
    }
    return code;
}

} // namespace Velk::CoreUtilities
