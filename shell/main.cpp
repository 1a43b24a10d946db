/*
 * Hands control to run and exits with 0 once it returns.
 */
#include "shell/run.hpp"

int main() { velumark::run(); }
