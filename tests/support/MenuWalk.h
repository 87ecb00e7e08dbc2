#pragma once
// The menu trees `velk-host gui` prints before it answers each menu, read
// back by the tests that walk every choice of a menu.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace VelkTest::MenuWalk {

struct SMenuLine
{
    int depth = 0;
    std::string label;
    bool checked = false;
    bool disabled = false;
};

// The menu trees velk-host printed, in order: each as its lines.
inline std::vector<std::vector<SMenuLine>> MenuTrees(const std::string& out)
{
    std::vector<std::vector<SMenuLine>> trees;
    std::istringstream lines(out);
    std::string line;
    bool inTree = false;
    while (std::getline(lines, line)) {
        if (line == "menu tree:") {
            trees.emplace_back();
            inTree = true;
            continue;
        }
        if (!inTree)
            continue;
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || indent < 2) {
            inTree = false;
            continue;
        }
        SMenuLine item;
        item.depth = int(indent / 2) - 1;
        item.label = line.substr(indent);
        const auto strip = [&](const std::string& suffix, bool& flag) {
            if (item.label.size() > suffix.size() &&
                item.label.compare(item.label.size() - suffix.size(), suffix.size(), suffix) == 0) {
                item.label.resize(item.label.size() - suffix.size());
                flag = true;
            }
        };
        strip(" (disabled)", item.disabled);
        strip(" [x]", item.checked);
        trees.back().push_back(item);
    }
    return trees;
}

// The enabled choices of a tree (items without a sub-menu), as script paths;
// `checked` gets those marked.
inline std::vector<std::string> Choices(const std::vector<SMenuLine>& tree, std::vector<std::string>* checked = nullptr)
{
    std::vector<std::string> choices;
    std::vector<std::string> path;
    std::vector<bool> disabled;
    for (size_t i = 0; i < tree.size(); ++i) {
        const SMenuLine& item = tree[i];
        path.resize(size_t(item.depth));
        disabled.resize(size_t(item.depth));
        const bool parentDisabled = std::find(disabled.begin(), disabled.end(), true) != disabled.end();
        path.push_back(item.label);
        disabled.push_back(item.disabled || parentDisabled);
        const bool leaf = i + 1 == tree.size() || tree[i + 1].depth <= item.depth;
        if (!leaf || item.label == "----" || disabled.back())
            continue;
        std::string joined;
        for (const std::string& part : path)
            joined += (joined.empty() ? "" : "/") + part;
        choices.push_back(joined);
        if (checked && item.checked)
            checked->push_back(joined);
    }
    return choices;
}

inline std::string Text(const std::vector<SMenuLine>& tree)
{
    std::string text;
    for (const SMenuLine& item : tree)
        text += std::string(size_t(item.depth) * 2, ' ') + item.label + (item.checked ? " [x]" : "") +
                (item.disabled ? " (disabled)" : "") + "\n";
    return text;
}

// Whether a step's own lines tell what a choice did besides the menu: a
// dialog or window, a value changed, a file written or removed, something
// handed to the desktop's opener.
inline bool ShowsSomething(const std::string& said)
{
    for (const char* sign : {"file dialog", "message box", "colour dialog", "modal window", "window \"", "changed: ",
                             "wrote: ", "removed: ", "opened: "})
        if (said.find(sign) != std::string::npos)
            return true;
    return false;
}

} // namespace VelkTest::MenuWalk
