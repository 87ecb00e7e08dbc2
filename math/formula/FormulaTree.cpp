#include "math/formula/FormulaTree.h"

#include <vector>

#include "math/formula/CFormulaParse.h"
#include "math/formula/FormulaBuilders.h"

#include "math/formula/FormulaLexer.h"
#include "math/formula/FormulaParser.h"

namespace Velk::Math {

namespace {

void AppendText(const VelkFormulaNode* node, std::string& out) { out += node->text ? node->text : "?"; }

// Written with an explicit stack: a long flat formula is a deep chain of operators.
void Append(const VelkFormulaNode* root, std::string& out)
{
    struct CFrame
    {
        const VelkFormulaNode* next;  // the child to write next
        bool first;
    };
    std::vector<CFrame> open;
    auto start = [&](const VelkFormulaNode* node) {
        AppendText(node, out);
        if (node->firstChild != nullptr) {
            out += '(';
            open.push_back({node->firstChild, true});
        }
    };
    start(root);
    while (!open.empty()) {
        CFrame& frame = open.back();
        const VelkFormulaNode* child = frame.next;
        if (child == nullptr) {
            out += ')';
            open.pop_back();
            continue;
        }
        if (!frame.first)
            out += ", ";
        frame.next = child->next;
        frame.first = false;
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
