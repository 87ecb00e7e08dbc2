// Formula language of skins and models: curves of x, surfaces of x and y,
// parameter values computed from other parameters.
grammar Formula;

options {
    language = C;
    output = AST;
    ASTLabelType = pANTLR3_BASE_TREE;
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
static void FormulaLexerQuietError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
    (void)recognizer;
    (void)tokenNames;
}
}

@lexer::apifuncs {
    RECOGNIZER->displayRecognitionError = FormulaLexerQuietError;
}

@parser::postinclude {
static void FormulaParserQuietError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8* tokenNames)
{
    (void)recognizer;
    (void)tokenNames;
}
}

@parser::apifuncs {
    RECOGNIZER->displayRecognitionError = FormulaParserQuietError;
}

formula
    : logicalExpression EOF!
    ;

logicalExpression
    : andExpression (OR^ andExpression)*
    ;

andExpression
    : equalityExpression (AND^ equalityExpression)*
    ;

equalityExpression
    : relationalExpression ((EQUALS | NOTEQUALS)^ relationalExpression)*
    ;

relationalExpression
    : additiveExpression ((LTH | LTEQ | GT | GTEQ)^ additiveExpression)*
    ;

additiveExpression
    : multiplicativeExpression ((PLUS | MINUS)^ multiplicativeExpression)*
    ;

multiplicativeExpression
    : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
    ;

// Left-associative: 2^3^2 is (2^3)^2.
powerExpression
    : unaryExpression (POW^ unaryExpression)*
    ;

// A unary operator takes a primary only: it binds tighter than ^ and
// cannot be repeated without parentheses.
unaryExpression
    : primaryExpression
    | NOT^ primaryExpression
    | MINUS primaryExpression -> ^(NEGATE primaryExpression)
    ;

primaryExpression
    : LPAREN! logicalExpression RPAREN!
    | value
    ;

value
    : INTEGER
    | FLOAT
    | DATETIME
    | BOOLEAN
    | STRING
    | functionCall
    | parameter
    ;

functionCall
    : IDENT^ LPAREN! (logicalExpression (COMMA! logicalExpression)*)? RPAREN!
    ;

parameter
    : IDENT -> ^(PARAM IDENT)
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
