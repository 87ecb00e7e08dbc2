// A program that only loads the library (with its static set-up) and ends: what
// every program of the framework pays before its first line.
int main() { return 0; }
