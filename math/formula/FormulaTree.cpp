#include "math/formula/FormulaTree.h"

#include "math/formula/CFormulaParse.h"
#include "math/formula/FormulaBuilders.h"

#include "math/formula/FormulaLexer.h"
#include "math/formula/FormulaParser.h"

namespace Velk::Math {

namespace {

void Append(pANTLR3_BASE_TREE node, std::string& out, int depth)
{
    pANTLR3_STRING text = node->getText(node);
    out += text ? reinterpret_cast<const char*>(text->chars) : "?";
    const unsigned count = node->getChildCount(node);
    if (count == 0 || depth > TLocalFormulaBuilder<IFunction>::kMaxDepth)
        return;
    out += '(';
    for (unsigned i = 0; i < count; ++i) {
        if (i > 0)
            out += ", ";
        Append(static_cast<pANTLR3_BASE_TREE>(node->getChild(node, i)), out, depth + 1);
    }
    out += ')';
}

} // namespace

bool FormulaTreeToText(const char* text, std::string& tree)
{
    tree.clear();
    const Detail::CFormulaParse parse(text, TLocalFormulaBuilder<IFunction>::kMaxNesting);
    if (parse.GetRoot() == nullptr)
        return false;
    Append(parse.GetRoot(), tree, 0);
    return true;
}

} // namespace Velk::Math
