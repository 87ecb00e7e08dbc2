#include "math/formula/FormulaTree.h"

#include <cstring>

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
    if (text == nullptr)
        return false;
    int nesting = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '(' && ++nesting > TLocalFormulaBuilder<IFunction>::kMaxNesting)
            return false;
        if (*p == ')' && nesting > 0)
            --nesting;
    }
    auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    pANTLR3_INPUT_STREAM input =
        antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(std::strlen(text)), bytes);
    if (input == nullptr)
        return false;
    pFormulaLexer lexer = FormulaLexerNew(input);
    pANTLR3_COMMON_TOKEN_STREAM tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(lexer));
    pFormulaParser parser = FormulaParserNew(tokens);
    FormulaParser_formula_return root = parser->formula(parser);
    const bool ok = parser->pParser->rec->state->errorCount == 0 && root.tree != nullptr;
    if (ok)
        Append(root.tree, tree, 0);
    parser->free(parser);
    tokens->free(tokens);
    lexer->free(lexer);
    input->close(input);
    return ok;
}

} // namespace Velk::Math
