#include "script.as"
void f() {}
