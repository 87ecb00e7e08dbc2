// Formula language of skins and models: curves of x, surfaces of x and y,
// parameter values computed from other parameters.
grammar Formula;

// The parser builds its tree through the actions below, into nodes that the parse
// allocates as it goes (FormulaParseActions.h): the runtime's tree adaptor would
// reserve fixed pools of hundreds of kilobytes for every formula.
options {
    language = C;
    tokenVocab = FormulaVocab;
}

tokens {
    PARAM;
    NEGATE;
}

// Rejected text is reported through the error counts alone: the runtime's
// default report prints to stderr, which a host does not show and which a
// hostile skin could flood.
@lexer::postinclude {
#include "math/formula/FormulaParseActions.h"
// Tokens come from a factory that grows with the formula.
#define antlr3LexerNewStream VelkFormulaLexerNewStream

static void FormulaLexerQuietError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
    (void)recognizer;
    (void)tokenNames;
}
}

@lexer::apifuncs {
    RECOGNIZER->displayRecognitionError = FormulaLexerQuietError;
}

@parser::context {
    struct VelkFormulaTree* velkTree;
}

@parser::postinclude {
#include "math/formula/FormulaParseActions.h"

static void FormulaParserQuietError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
    (void)recognizer;
    (void)tokenNames;
}
}

@parser::apifuncs {
    RECOGNIZER->displayRecognitionError = FormulaParserQuietError;
}

formula returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : e=logicalExpression EOF { $node = $e.node; }
    ;

logicalExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=andExpression { $node = $a.node; }
      (op=OR b=andExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

andExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=equalityExpression { $node = $a.node; }
      (op=AND b=equalityExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

equalityExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=relationalExpression { $node = $a.node; }
      (op=(EQUALS | NOTEQUALS) b=relationalExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

relationalExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=additiveExpression { $node = $a.node; }
      (op=(LTH | LTEQ | GT | GTEQ) b=additiveExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

additiveExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=multiplicativeExpression { $node = $a.node; }
      (op=(PLUS | MINUS) b=multiplicativeExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

multiplicativeExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=powerExpression { $node = $a.node; }
      (op=(MULT | DIV | MOD) b=powerExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

// Left-associative: 2^3^2 is (2^3)^2.
powerExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : a=unaryExpression { $node = $a.node; }
      (op=POW b=unaryExpression { $node = VelkFormulaOperator(ctx->velkTree, $op, $node, $b.node); })*
    ;

// A unary operator takes a primary only: it binds tighter than ^ and
// cannot be repeated without parentheses.
unaryExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : p=primaryExpression { $node = $p.node; }
    | op=NOT p=primaryExpression { $node = VelkFormulaAddChild(ctx->velkTree, VelkFormulaToken(ctx->velkTree, $op), $p.node); }
    | MINUS p=primaryExpression { $node = VelkFormulaAddChild(ctx->velkTree, VelkFormulaNamed(ctx->velkTree, NEGATE, "NEGATE"), $p.node); }
    ;

primaryExpression returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : LPAREN e=logicalExpression RPAREN { $node = $e.node; }
    | v=value { $node = $v.node; }
    ;

value returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : t=INTEGER { $node = VelkFormulaToken(ctx->velkTree, $t); }
    | t=FLOAT { $node = VelkFormulaToken(ctx->velkTree, $t); }
    | t=DATETIME { $node = VelkFormulaToken(ctx->velkTree, $t); }
    | t=BOOLEAN { $node = VelkFormulaToken(ctx->velkTree, $t); }
    | t=STRING { $node = VelkFormulaToken(ctx->velkTree, $t); }
    | f=functionCall { $node = $f.node; }
    | p=parameter { $node = $p.node; }
    ;

// The call's node has its arguments as children.
functionCall returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : id=IDENT { $node = VelkFormulaToken(ctx->velkTree, $id); }
      LPAREN
      (a=logicalExpression { $node = VelkFormulaAddChild(ctx->velkTree, $node, $a.node); }
       (COMMA b=logicalExpression { $node = VelkFormulaAddChild(ctx->velkTree, $node, $b.node); })*)?
      RPAREN
    ;

parameter returns [struct VelkFormulaNode* node]
@init { $node = NULL; }
    : id=IDENT { $node = VelkFormulaAddChild(ctx->velkTree, VelkFormulaNamed(ctx->velkTree, PARAM, "PARAM"), VelkFormulaToken(ctx->velkTree, $id)); }
    ;

OR          : '||' | 'or' ;
AND         : '&&' | 'and' ;
EQUALS      : '==' | '=' ;
NOTEQUALS   : '!=' | '<>' ;
LTH         : '<' ;
LTEQ        : '<=' ;
GT          : '>' ;
GTEQ        : '>=' ;
PLUS        : '+' ;
MINUS       : '-' ;
MULT        : '*' ;
DIV         : '/' ;
MOD         : '%' ;
POW         : '^' ;
NOT         : '!' | 'not' ;

INTEGER     : ('0'..'9')+ ;
FLOAT       : ('0'..'9')* '.' ('0'..'9')+ ;

STRING
    : '\'' ( EscapeSequence | ~('\u0000'..'\u001f' | '\'' | '\\') )* '\''
    ;

DATETIME    : '#' (~'#')* '#' ;
BOOLEAN     : 'true' | 'false' ;

IDENT
    : ('$' | 'A'..'Z' | '_' | 'a'..'z') ('$' | '.' | '0'..'9' | 'A'..'Z' | '[' | ']' | '_' | 'a'..'z')*
    ;

fragment EscapeSequence
    : '\\' ('n' | 'r' | 't' | '\'' | '\\' | UnicodeEscape)
    ;

fragment UnicodeEscape
    : 'u' HexDigit HexDigit HexDigit HexDigit
    ;

fragment HexDigit
    : '0'..'9' | 'A'..'F' | 'a'..'f'
    ;

LPAREN      : '(' ;
RPAREN      : ')' ;
COMMA       : ',' ;

WS  : (' ' | '\t' | '\n' | '\u000C' | '\r') { $channel = HIDDEN; } ;
