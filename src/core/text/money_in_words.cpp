/*
 * Writes an amount in Russian words. The magnitude splits into roubles and kopecks. The roubles
 * are spelled in groups of three digits, each followed by its scale word in the right plural form.
 * The kopecks stay as two digits, and the first letter is capitalised last. Words are gathered as
 * views of static literals and of the local kopeck string, then joined with single spaces.
 */
#include "core/text/money_in_words.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kavro {

namespace {

struct PluralForms {
    std::string_view one;
    std::string_view few;
    std::string_view many;
};

constexpr PluralForms kRouble{"рубль", "рубля", "рублей"};
constexpr PluralForms kKopeck{"копейка", "копейки", "копеек"};
// The word of each group of three digits above the units; the largest int64 amount reaches the
// quadrillions of roubles.
constexpr std::array<PluralForms, 5> kScales{{
    {"тысяча", "тысячи", "тысяч"},
    {"миллион", "миллиона", "миллионов"},
    {"миллиард", "миллиарда", "миллиардов"},
    {"триллион", "триллиона", "триллионов"},
    {"квадриллион", "квадриллиона", "квадриллионов"},
}};

std::string_view plural(std::uint64_t n, const PluralForms& forms) {
    // 11 to 14 always take the many form; otherwise the last digit decides: 21 takes one, 22 takes
    // few and 25 takes many.
    if (const std::uint64_t lastTwo = n % 100; lastTwo >= 11 && lastTwo <= 14) return forms.many;
    switch (n % 10) {
        case 1:
            return forms.one;
        case 2:
        case 3:
        case 4:
            return forms.few;
        default:
            return forms.many;
    }
}

void chunkInWords(unsigned group, bool feminine, std::vector<std::string_view>& words) {
    static constexpr std::array<std::string_view, 10> hundreds{
        "", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
    static constexpr std::array<std::string_view, 10> teens{"десять",       "одиннадцать", "двенадцать",  "тринадцать",
                                                            "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                                                            "восемнадцать", "девятнадцать"};
    static constexpr std::array<std::string_view, 10> tens{
        "", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
    static constexpr std::array<std::string_view, 10> units{"",     "один",  "два",  "три",    "четыре",
                                                            "пять", "шесть", "семь", "восемь", "девять"};
    if (group / 100 != 0) words.push_back(hundreds[group / 100]);
    const unsigned t = group % 100;
    // The numbers 10 to 19 are single words and end the group.
    if (t >= 10 && t <= 19) {
        words.push_back(teens[t - 10]);
        return;
    }
    if (t / 10 >= 2) words.push_back(tens[t / 10]);
    const unsigned u = t % 10;
    if (u == 0) return;
    // Thousands are feminine, so their one and two take the feminine forms.
    if (feminine && u == 1)
        words.push_back("одна");
    else if (feminine && u == 2)
        words.push_back("две");
    else
        words.push_back(units[u]);
}

void numberInWords(std::uint64_t n, std::vector<std::string_view>& words) {
    if (n == 0) {
        words.push_back("ноль");
        return;
    }
    // Six groups hold 18 digits, more than the 17 digits of the largest rouble count an int64
    // amount holds.
    std::array<unsigned, kScales.size() + 1> groups{};
    for (unsigned& group : groups) {
        group = static_cast<unsigned>(n % 1000);
        n /= 1000;
    }
    // Groups are read from the highest down and zero groups are skipped whole, so 1 000 005 has no
    // thousands word.
    for (std::size_t g = groups.size(); g-- > 0;) {
        if (groups[g] == 0) continue;
        chunkInWords(groups[g], g == 1, words);
        // The scale word agrees with its own group: 21 000 takes тысяча and 3 000 takes тысячи.
        if (g > 0) words.push_back(plural(groups[g], kScales[g - 1]));
    }
}

// Upper-cases the text's first letter when it is a small Cyrillic letter а..я (every word of
// this file starts with one).
void capitalizeFirst(std::string& text) {
    if (text.size() < 2) return;
    auto lead = static_cast<unsigned char>(text[0]);
    auto next = static_cast<unsigned char>(text[1]);
    // In UTF-8 each small letter is two bytes. а..п share their lead byte with their capitals, and
    // the second byte drops by 0x20. р..я also change the lead byte.
    if (lead == 0xD0 && next >= 0xB0 && next <= 0xBF) {
        text[1] = static_cast<char>(next - 0x20);
    } else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
        text[0] = static_cast<char>(0xD0);
        text[1] = static_cast<char>(next + 0x20);
    }
}

}  // namespace

std::string moneyInWords(Money amount) {
    const std::int64_t minor = amount.minor();
    // The magnitude in unsigned arithmetic: negating the most negative int64 would overflow.
    const std::uint64_t magnitude =
        minor < 0 ? static_cast<std::uint64_t>(-(minor + 1)) + 1 : static_cast<std::uint64_t>(minor);
    const std::uint64_t roubles = magnitude / 100;
    const std::uint64_t kopecks = magnitude % 100;

    std::vector<std::string_view> words;
    // A negative amount starts with the minus word, so capitalising after the join makes that word
    // the capital one.
    if (minor < 0) words.push_back("минус");
    numberInWords(roubles, words);
    words.push_back(plural(roubles, kRouble));
    // Kopecks stay as two digits, so 1 kopeck is 01 and none is 00 with the many form.
    const std::string kopeckDigits{static_cast<char>('0' + kopecks / 10), static_cast<char>('0' + kopecks % 10)};
    words.push_back(kopeckDigits);
    words.push_back(plural(kopecks, kKopeck));

    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    capitalizeFirst(text);
    return text;
}

}  // namespace kavro
