/*
 * Starts the greeting and returns cardMain's result as exit code.
 */
#include "templates/card/CardWindow.h"

int main(int argc, char** argv) { return card::cardMain(argc, argv); }
