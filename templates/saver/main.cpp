/*
 * Passes the arguments to saverMain and returns its exit code.
 */
#include "templates/saver/SaverWindow.h"

int main(int argc, char** argv) { return saver::saverMain(argc, argv); }
