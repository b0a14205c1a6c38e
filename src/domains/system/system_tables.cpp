/*
 * Turns operating-system version numbers and language numbers into fixed upper-case names by
 * scanning constant tables, and rewrites script paths with forward slashes. version_name checks
 * every rule and keeps the last one that matches, while language_name stops at the first entry
 * whose id equals the masked number.
 */
#include "domains/system/system_tables.h"

namespace rova {

namespace {

struct VersionRule {
    int major;    // -1: any
    int minor;    // -1: any
    int platform; // -1: any
    std::string_view name;
};

// Order matters because later matches replace earlier ones. Version 5.1 matches only WINXP.
// Version 6.1 matches WINXP first and then VISTA, so it gives "VISTA".
constexpr VersionRule kVersionRules[] = {
    {-1, 0, 1, "WIN95"},  {-1, 10, -1, "WIN98"},      {-1, 51, -1, "NT3"},
    {4, 0, 2, "NT4"},     {5, 0, -1, "NT2000"},       {-1, 90, -1, "WINME"},
    {-1, 1, -1, "WINXP"}, {-1, 2, -1, "WINXPSERVER"}, {6, -1, -1, "VISTA"},
};

struct LanguageName {
    int id;
    std::string_view name;
};

// The ids are not consecutive. A missing id, such as 23, gives "unknown".
constexpr LanguageName kLanguageNames[] = {
    {1, "ARABIC"},      {2, "BULGARIAN"},   {3, "CATALAN"},   {4, "CHINESE"},    {5, "CZECH"},
    {6, "DANISH"},      {7, "GERMAN"},      {8, "GREEK"},     {9, "ENGLISH"},    {10, "SPANISH"},
    {11, "FINNISH"},    {12, "FRENCH"},     {13, "HEBREW"},   {14, "HUNGARIAN"}, {15, "ICELANDIC"},
    {16, "ITALIAN"},    {17, "JAPANESE"},   {18, "KOREAN"},   {19, "DUTCH"},     {20, "NORWEGIAN"},
    {21, "POLISH"},     {22, "PORTUGUESE"}, {24, "ROMANIAN"}, {25, "RUSSIAN"},   {26, "CROATIAN"},
    {27, "SLOVAK"},     {29, "SWEDISH"},    {30, "THAI"},     {31, "TURKISH"},   {33, "INDONESIAN"},
    {35, "BELARUSIAN"}, {36, "SLOVENIAN"},  {37, "ESTONIAN"}, {38, "LATVIAN"},   {39, "LITHUANIAN"},
    {41, "FARSI"},      {42, "VIETNAMESE"}, {45, "BASQUE"},   {54, "AFRIKAANS"}, {56, "FAEROESE"},
};

// A negative rule value matches any number.
bool matches(int rule, int value) {
    return rule < 0 || rule == value;
}

} // namespace

std::string_view version_name(int major, int minor, int platform) {
    std::string_view name = "unknown";
    for (const VersionRule& rule : kVersionRules)
        if (matches(rule.major, major) && matches(rule.minor, minor) && matches(rule.platform, platform))
            name = rule.name;
    return name;
}

std::string_view language_name(int language_id) {
    // For example, 0x409 & 0x3FF is 9, which names "ENGLISH".
    int primary = language_id & 0x3FF;
    for (const LanguageName& entry : kLanguageNames)
        if (entry.id == primary) return entry.name;
    return "unknown";
}

std::string script_path(std::string_view path) {
    // Only backslashes change. For example, "a\b\c.txt" becomes "a/b/c.txt", and nothing else is
    // normalised.
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

} // namespace rova
