/*
 * Hands control to app::run and exits with 0 once it returns.
 */
#include "app/run.hpp"

int main() { app::run(); }
