#include "platform/core/LocalizedStrings.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

std::mutex g_mutex;
bool g_loaded = false;
std::map<std::string, std::string> g_table;
std::vector<std::string> g_conflictingKeys;
// Bumped under g_mutex on each load, but atomic so generation() can read it without taking the
// lock.
std::atomic<uint64_t> g_generation { 0 };

void loadLocked()
{
    g_table.clear();
    g_conflictingKeys.clear();
    g_loaded = true;
    ++g_generation;
    // A missing or unreadable folder sets the error and the loop sees no entries, giving an empty
    // table in which every lookup returns its key.
    std::error_code error;
    auto folder = std::filesystem::path(Paths::resourcesDirectory()) / "strings";
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".strings")
            files.push_back(entry.path());
    }
    // Sorting makes the merge order, and so which text wins a conflict, independent of directory
    // listing order.
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, std::string> table;
        // On a parse error the pairs read before it stay in table and are still merged below.
        if (!LocalizedStrings::parseInto(text.str(), table))
            logLine("LocalizedStrings: cannot parse " + file.string());
        // A key that two tables give different texts would show whichever loads last.
        for (auto& [key, value] : table) {
            auto [at, added] = g_table.try_emplace(key, value);
            if (added || at->second == value)
                continue;
            logLine("LocalizedStrings: two texts for " + key);
            // A key that conflicts across three or more files is still listed once.
            if (std::find(g_conflictingKeys.begin(), g_conflictingKeys.end(), key) == g_conflictingKeys.end())
                g_conflictingKeys.push_back(key);
            at->second = value;
        }
    }
}

// Reads a quoted string starting at text[i] == '"'; answers false on an unterminated one.
bool readQuoted(const std::string& text, size_t& i, std::string& out)
{
    out.clear();
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        // A backslash escapes the next character: n, t and r become control characters and
        // anything else, such as a quote or a backslash, stands for itself; a backslash as the
        // final byte is kept literally and the string ends unterminated.
        if (c == '\\' && i + 1 < text.size()) {
            char e = text[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    return false;
}

void skipSpaceAndComments(const std::string& text, size_t& i)
{
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                i = text.size();
        } else if (text.compare(i, 2, "/*") == 0) {
            // An unclosed block comment swallows the rest of the text.
            i = text.find("*/", i + 2);
            i = i == std::string::npos ? text.size() : i + 2;
        } else {
            return;
        }
    }
}

}

// A key repeated within one text keeps its last value; empty or comment-only text parses as true.
bool LocalizedStrings::parseInto(const std::string& text, std::map<std::string, std::string>& table)
{
    size_t i = 0;
    std::string key, value;
    for (;;) {
        skipSpaceAndComments(text, i);
        if (i >= text.size())
            return true;
        if (text[i] != '"' || !readQuoted(text, i, key))
            return false;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != '=')
            return false;
        ++i;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != '"' || !readQuoted(text, i, value))
            return false;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != ';')
            return false;
        ++i;
        table[key] = value;
    }
}

std::vector<std::string> LocalizedStrings::conflictingKeys()
{
    std::lock_guard lock(g_mutex);
    if (!g_loaded)
        loadLocked();
    return g_conflictingKeys;
}

uint64_t LocalizedStrings::generation()
{
    return g_generation.load();
}

void LocalizedStrings::reload()
{
    std::lock_guard lock(g_mutex);
    loadLocked();
}

std::string localizedString(const std::string& key)
{
    std::lock_guard lock(g_mutex);
    if (!g_loaded)
        loadLocked();
    auto it = g_table.find(key);
    return it == g_table.end() ? key : it->second;
}
