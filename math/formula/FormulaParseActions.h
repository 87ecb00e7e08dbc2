/* What the generated formula recognizers call (C linkage): the lexer's token
   factory and the parser's tree. */
#ifndef VELK_MATH_FORMULA_PARSE_ACTIONS_H
#define VELK_MATH_FORMULA_PARSE_ACTIONS_H

#include <antlr3.h>

#ifdef __cplusplus
extern "C" {
#endif

struct VelkFormulaTree;
struct VelkFormulaNode;

/* antlr3LexerNewStream with a token factory that allocates in proportion to the text. */
pANTLR3_LEXER VelkFormulaLexerNewStream(ANTLR3_UINT32 sizeHint, pANTLR3_INPUT_STREAM input,
                                        pANTLR3_RECOGNIZER_SHARED_STATE state);

/* A node for a token, or for an imaginary token of a fixed text. Null (and the tree
   marked as failed) when memory runs out. */
struct VelkFormulaNode* VelkFormulaToken(struct VelkFormulaTree* tree, pANTLR3_COMMON_TOKEN token);
struct VelkFormulaNode* VelkFormulaNamed(struct VelkFormulaTree* tree, ANTLR3_UINT32 type, const char* text);
/* Appends child to parent and returns parent; a missing one marks the tree as failed. */
struct VelkFormulaNode* VelkFormulaAddChild(struct VelkFormulaTree* tree, struct VelkFormulaNode* parent,
                                            struct VelkFormulaNode* child);
/* The operator's node with the left and right operands as its children. */
struct VelkFormulaNode* VelkFormulaOperator(struct VelkFormulaTree* tree, pANTLR3_COMMON_TOKEN op,
                                            struct VelkFormulaNode* left, struct VelkFormulaNode* right);

#ifdef __cplusplus
}
#endif

#endif
