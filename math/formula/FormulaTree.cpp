#include "math/formula/FormulaTree.h"

#include <vector>

#include "math/formula/CFormulaParse.h"
#include "math/formula/FormulaBuilders.h"

#include "math/formula/FormulaLexer.h"
#include "math/formula/FormulaParser.h"

namespace Velk::Math {

namespace {

void AppendText(pANTLR3_BASE_TREE node, std::string& out)
{
    pANTLR3_STRING text = node->getText(node);
    out += text ? reinterpret_cast<const char*>(text->chars) : "?";
}

// Written with an explicit stack: a long flat formula is a deep chain of operators.
void Append(pANTLR3_BASE_TREE root, std::string& out)
{
    struct CFrame
    {
        pANTLR3_BASE_TREE node;
        unsigned next;
        unsigned count;
    };
    std::vector<CFrame> open;
    auto start = [&](pANTLR3_BASE_TREE node) {
        AppendText(node, out);
        const unsigned count = node->getChildCount(node);
        if (count > 0) {
            out += '(';
            open.push_back({node, 0, count});
        }
    };
    start(root);
    while (!open.empty()) {
        CFrame& frame = open.back();
        if (frame.next == frame.count) {
            out += ')';
            open.pop_back();
            continue;
        }
        if (frame.next > 0)
            out += ", ";
        auto* child = static_cast<pANTLR3_BASE_TREE>(frame.node->getChild(frame.node, frame.next++));
        start(child);
    }
}

} // namespace

bool FormulaTreeToText(const char* text, std::string& tree)
{
    tree.clear();
    const Detail::CFormulaParse parse(text, TLocalFormulaBuilder<IFunction>::kMaxNesting);
    if (parse.GetRoot() == nullptr)
        return false;
    Append(parse.GetRoot(), tree);
    return true;
}

} // namespace Velk::Math
